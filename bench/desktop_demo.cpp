// The bundled demo colony running in the desktop program's simulation window for one simulated day
// (12,000 cycles): cycles per second with the nest picture refreshed every 9 cycles, and with the
// graphics off. The demo is loaded from its seed through the launcher, in a copy of the program folder.
// It needs a display: run it under xvfb-run -a -s "-screen 0 1600x1000x24".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <memory>
#include <string>

#include "benchhome.h"
#include "kernel/scheduler.h"
#include "text/strutils.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"

namespace {

constexpr int32_t oneDay = 12000;

bool choose(QComboBox* combo, const char* text) {
    int index = combo->findText(QString::fromLatin1(text));
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// Loads the demo's seed through the launcher, for one day and no further run.
bool loadDemo() {
    Launcher->fillExperimentList();
    if (!choose(Launcher->Load_ExpList, "demo") || !choose(Launcher->Load_FileList, "seed.exp")) return false;
    Launcher->Load.ExpDurationBtn->setChecked(false);
    Launcher->Load.ExpDurationBox->setText(QString::number(oneDay));
    Launcher->Load.ExpLoopBtn->setChecked(false);
    Launcher->Load.ExpNumberBox->setText(QStringLiteral("1"));
    Launcher->closeAndRunLoading();
    return SimulationWindow->isVisible() && SimulationWindow->RunControls->isVisible();
}

void DesktopDemoOneDay(benchmark::State& state, bool graphics) {
    const std::string home = makeBenchHome();
    if (home.empty()) {
        state.SkipWithError("cannot make a temporary program folder");
        return;
    }
    TOrlixApplication orlix(home);
    int64_t cycles = 0;
    double seconds = 0;
    for (auto _ : state) {
        if (!loadDemo()) {
            state.SkipWithError("the demo did not load");
            break;
        }
        SimulationWindow->resize(1440, 900);
        SimulationWindow->SimulationTabEnter();
        SimulationWindow->ShowGraphicsBtn->setChecked(graphics);
        SimulationWindow->graphicsInterval->setText(QStringLiteral("9"));
        QApplication::processEvents();

        const int32_t first = cycleCount;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [first] {
            if (cycleCount - first >= oneDay) SimulationWindow->PauseBtnClick();
        });
        watch.start(2);
        auto start = std::chrono::steady_clock::now();
        SimulationWindow->StartSimulationBtnClick();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        cycles += cycleCount - first;
        seconds += elapsed;
    }
    state.counters["cycles"] = static_cast<double>(cycles);
    state.counters["cycles_per_second"] = seconds > 0 ? static_cast<double>(cycles) / seconds : 0.0;
}

void DesktopDemoGraphicsEvery9(benchmark::State& state) { DesktopDemoOneDay(state, true); }
void DesktopDemoGraphicsOff(benchmark::State& state) { DesktopDemoOneDay(state, false); }

BENCHMARK(DesktopDemoGraphicsEvery9)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);
BENCHMARK(DesktopDemoGraphicsOff)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
