#pragma once
// Whether a view of the simulation window is refreshed while the colony runs (a check box) and every how
// many cycles (an edit box beside it). The inspector page and the events tool bar each hold one.

#include <QObject>
#include <cstdint>

class QCheckBox;
class QLineEdit;

class TRefreshSetting : public QObject {
    Q_OBJECT
public:
    // The check box, ticked, and the interval box at 9 cycles, with their object names; the owner lays
    // them out.
    TRefreshSetting(const QString& checkName, const QString& caption, const QString& intervalName, QObject* parent);

    QCheckBox* checkBox() const { return check; }
    QLineEdit* intervalBox() const { return interval; }
    bool isOn() const;
    void setOn(bool on);
    // The period the run loop uses: the interval box's number, until it is set otherwise.
    int32_t period() const { return cycles; }
    void setPeriod(int32_t value) { cycles = value; }

signals:
    // The check box was ticked by the user.
    void ticked();

private:
    QCheckBox* check;
    QLineEdit* interval;
    int32_t cycles = 9;
};
