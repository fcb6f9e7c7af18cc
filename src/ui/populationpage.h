#pragma once
// The Population page of the simulation window (DemographyView): a column for each of the species's
// types with its births, deaths, number alive and the time to its next birth.

#include <QWidget>

#include "text/strutils.h"

class QTableWidget;
class TAgent;

class TPopulationPage : public QWidget {
    Q_OBJECT
public:
    explicit TPopulationPage(QWidget* parent = nullptr);

    // The table afresh for the types of the species in force, every count 0.
    void setup();
    // The types that have a column, in their order.
    TStringList types() const;
    // Counts a birth or a death of the agent; false when its type has no column (beyond the sixth).
    bool count(const TAgent& agent, bool birth);
    // The numbers alive and the times to the next births, from the scheduler's lists. With `leaving`, the
    // agent whose death is being told counts no more.
    void showNumbers(const TAgent* leaving = nullptr);

private:
    QTableWidget* demographyMatrix;
};
