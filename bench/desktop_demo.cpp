// The bundled demo colony running in the desktop program's simulation window for 100,000 cycles with
// each page shown (Graphics with the picture refreshed every 9 cycles, Population, Inspect, Plot):
// cycles per second, and the memory in use after the first simulated day (12,000 cycles) and at the end,
// whose difference shows whether the page keeps growing. The demo is loaded from its seed through the
// launcher, in a copy of the program folder. It needs a display: run it under
// xvfb-run -a -s "-screen 0 1600x1000x24".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "benchhome.h"
#include "kernel/scheduler.h"
#include "text/strutils.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/speedcontrol.h"

namespace {

constexpr int32_t oneDay = 12000;
constexpr int32_t runCycles = 100000;

// The resident memory of the process, in megabytes.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A control of the launcher by its object name.
template <class T>
T* launcherControl(const char* name) {
    return Launcher->findChild<T*>(QString::fromLatin1(name));
}

bool choose(QComboBox* combo, const char* text) {
    int index = combo->findText(QString::fromLatin1(text));
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// A control of the simulation window by its object name.
template <class T>
T* control(const char* name) {
    return SimulationWindow->findChild<T*>(QString::fromLatin1(name));
}

// Loads the demo's seed through the launcher, for the run's cycles and no further run.
bool loadDemo() {
    Launcher->fillExperimentList();
    if (!choose(launcherControl<QComboBox>("Load_ExpList"), "demo") || !choose(launcherControl<QComboBox>("Load_FileList"), "seed.exp")) return false;
    launcherControl<QCheckBox>("Load_ExpDurationBtn")->setChecked(false);
    launcherControl<QLineEdit>("Load_ExpDurationBox")->setText(QString::number(2 * runCycles));
    launcherControl<QCheckBox>("Load_ExpLoopBtn")->setChecked(false);
    launcherControl<QLineEdit>("Load_ExpNumberBox")->setText(QStringLiteral("1"));
    Launcher->closeAndRunLoading();
    return SimulationWindow->isVisible() && control<QToolBar>("RunControls")->isVisible();
}

void DesktopDemoPage(benchmark::State& state, const char* page) {
    const std::string home = makeBenchHome();
    if (home.empty()) {
        state.SkipWithError("cannot make a temporary program folder");
        return;
    }
    TOrlixApplication orlix(home);
    int64_t cycles = 0;
    double seconds = 0;
    double afterDay = 0;
    double atEnd = 0;
    for (auto _ : state) {
        if (!loadDemo()) {
            state.SkipWithError("the demo did not load");
            break;
        }
        SimulationWindow->resize(1280, 800);
        control<TSpeedControl>("SpeedControl")->setFastest();
        control<QToolButton>(page)->click();
        control<QLineEdit>("graphicsInterval")->setText(QStringLiteral("9"));
        QApplication::processEvents();

        const int32_t first = cycleCount;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [first, &afterDay] {
            if (afterDay == 0 && cycleCount - first >= oneDay) afterDay = residentMegabytes();
            if (cycleCount - first >= runCycles) SimulationWindow->PauseBtnClick();
        });
        watch.start(2);
        auto start = std::chrono::steady_clock::now();
        SimulationWindow->StartSimulationBtnClick();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        atEnd = residentMegabytes();
        state.SetIterationTime(elapsed);
        cycles += cycleCount - first;
        seconds += elapsed;
    }
    state.counters["cycles"] = static_cast<double>(cycles);
    state.counters["cycles_per_second"] = seconds > 0 ? static_cast<double>(cycles) / seconds : 0.0;
    state.counters["rss_after_day_MB"] = afterDay;
    state.counters["rss_end_MB"] = atEnd;
    state.counters["rss_growth_after_day_MB"] = atEnd - afterDay;
}

void DesktopDemoGraphics(benchmark::State& state) { DesktopDemoPage(state, "GraphicsBtn"); }
void DesktopDemoPopulation(benchmark::State& state) { DesktopDemoPage(state, "PopulationBtn"); }
void DesktopDemoInspect(benchmark::State& state) { DesktopDemoPage(state, "InspectBtn"); }
void DesktopDemoPlot(benchmark::State& state) { DesktopDemoPage(state, "PlotBtn"); }

BENCHMARK(DesktopDemoGraphics)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(DesktopDemoPopulation)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(DesktopDemoInspect)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(DesktopDemoPlot)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The remembered settings of the windows (such as the speed) are not the user's here.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
