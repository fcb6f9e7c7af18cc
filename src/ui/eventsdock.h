#pragma once
// The simulation window's Events tool bar of run mode, docked at the left: the events of the run (births,
// deaths and what the species's tasks tell), the simulated time, and whether and how often the nest
// picture is refreshed while the colony runs.

#include <cstdint>
#include <string>

#include "ui/modebar.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class TRefreshSetting;

class TEventsControls : public TModeBar {
    Q_OBJECT
public:
    explicit TEventsControls(QWidget* parent);

    // Adds an event at the current cycle, while "Show Events" is ticked.
    void logEvent(const std::string& text);
    // Empties the events box; starts it afresh with the text shown before the first event.
    void clearEvents();
    void resetEvents();
    // The time of a cycle count, and whether it is shown while the colony runs.
    void showTime(int32_t cycles);
    bool timeShowing() const;
    // Whether the picture is refreshed while the colony runs ("Update graphics"), and every how many cycles.
    TRefreshSetting& pictureRefresh() const { return *refreshing; }

private:
    QCheckBox* ShowEventsBtn;
    QPlainTextEdit* EventsBox;
    QCheckBox* showTimeBtn;
    QLabel* daysTime;
    QLabel* hoursTime;
    QLabel* cyclesTime;
    TRefreshSetting* refreshing;  // ShowGraphicsBtn and graphicsInterval
};
