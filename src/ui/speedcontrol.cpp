/*
 * Holds a run to the rate picked on a slider by counting cycles against an elapsed clock. The
 * slider's position is an index into `rates`, with one more position past the end for no limit,
 * and it goes to QSettings on every change. pace() works out when the counted cycle is due and
 * waits in short nested event loops until then, asking `stopped` before each wait. `clock` and
 * `paced` belong together, so restart() resets both.
 */
#include "ui/speedcontrol.h"

#include <QEventLoop>
#include <QVBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

const char* const speedKey = "simulation/speed";
constexpr int fastest = static_cast<int>(TSpeedControl::rates.size());
// The longest wait between two looks at the user's events and at the pause.
constexpr int64_t slice = 50;

}  // namespace

TSpeedControl::TSpeedControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SpeedControl"));
    SpeedSlider = new QSlider(Qt::Horizontal);
    SpeedSlider->setObjectName(QStringLiteral("SpeedSlider"));
    SpeedSlider->setRange(0, fastest);
    SpeedSlider->setPageStep(1);
    SpeedSlider->setTickPosition(QSlider::TicksBelow);
    SpeedSlider->setFixedWidth(120);
    SpeedSlider->setToolTip(QStringLiteral("Speed of the run: from a few cycles a second to as fast as possible"));
    // A stored position outside the range goes to the nearer end, and with nothing stored the run
    // is unlimited. The value is set before the connect below, so restoring it writes no setting.
    SpeedSlider->setValue(std::clamp(QSettings().value(speedKey, fastest).toInt(), 0, fastest));
    SpeedLabel = new QLabel;
    SpeedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    SpeedLabel->setMinimumWidth(SpeedLabel->fontMetrics().horizontalAdvance(QStringLiteral("as fast as possible")));
    SpeedLabel->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    layout->addWidget(SpeedSlider, 0, Qt::AlignHCenter);
    layout->addWidget(SpeedLabel);
    connect(SpeedSlider, &QSlider::valueChanged, this, [this](int value) {
        QSettings().setValue(speedKey, value);
        showSpeed();
        restart();
    });
    showSpeed();
}

int32_t TSpeedControl::cyclesPerSecond() const {
    const int position = SpeedSlider->value();
    return position >= fastest ? 0 : rates[static_cast<size_t>(position)];
}

void TSpeedControl::setFastest() { SpeedSlider->setValue(fastest); }

void TSpeedControl::showSpeed() {
    const int32_t rate = cyclesPerSecond();
    SpeedLabel->setText(rate == 0 ? QStringLiteral("as fast as possible") : QStringLiteral("%1 cycles/s").arg(rate));
}

void TSpeedControl::restart() {
    clock.restart();
    paced = 0;
}

void TSpeedControl::pace(const std::function<bool()>& stopped) {
    const int32_t rate = cyclesPerSecond();
    if (rate == 0) return;
    if (!clock.isValid()) restart();
    ++paced;
    // Far behind (the machine was busy): the pace starts again from now rather than catching up at once.
    if (clock.elapsed() - paced * 1000 / rate > 500) {
        restart();
        // This cycle counts as the first of the new start: at 10 cycles/s it is due 100 ms from
        // now.
        paced = 1;
    }
    // Taken from the whole count, so that rounding never adds up: at 5000 cycles/s cycles 1 to 4
    // are due at 0 ms and the fifth at 1 ms.
    const int64_t due = paced * 1000 / rate;
    while (!stopped()) {
        const int64_t left = due - clock.elapsed();
        if (left <= 0) return;
        QEventLoop wait;
        QTimer::singleShot(static_cast<int>(std::min(left, slice)), &wait, &QEventLoop::quit);
        wait.exec();
    }
}
