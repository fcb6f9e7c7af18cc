#pragma once
// The speed control of the Controls tool bar: a slider from a few cycles a second up to "as fast as
// possible", remembered from one session to the next. The run loop asks it to pace each cycle; while it
// waits, the windows go on handling the user's events.

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QSlider;

class TSpeedControl : public QWidget {
    Q_OBJECT
public:
    explicit TSpeedControl(QWidget* parent = nullptr);

    // The slider's positions below the last, in cycles a second; the last position has no limit.
    static constexpr std::array<int32_t, 10> rates{2, 5, 10, 20, 50, 100, 200, 500, 1000, 5000};

    // Cycles a second, or 0 for as fast as possible.
    int32_t cyclesPerSecond() const;
    void setFastest();
    // Pacing starts afresh (a run starts).
    void restart();
    // Returns when the next cycle is due at the chosen speed, or at once when `stopped` says so; the
    // events of the windows are handled meanwhile.
    void pace(const std::function<bool()>& stopped);

private:
    QSlider* SpeedSlider;
    QLabel* SpeedLabel;
    void showSpeed();
    QElapsedTimer clock;
    int64_t paced = 0;  // cycles paced since the clock started
};
