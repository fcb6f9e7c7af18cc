/*
 * Shows births, deaths, living number and time to the next birth in a table with one column per
 * type. setup() writes the type names into row 0, and types(), count() and showNumbers() find
 * their columns by that text, so it has to run first. Births and deaths are kept nowhere but in
 * their cells, so another setup() loses them; showNumbers() works out the other two rows afresh
 * from the scheduler.
 */
#include "ui/populationpage.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kernel/agent.h"
#include "kernel/scheduler.h"
#include "kernel/species.h"
#include "kernel/variables.h"
#include "ui/simulationgrids.h"

TPopulationPage::TPopulationPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DemographyView"));  // the page's old name
    demographyMatrix = grid(QStringLiteral("demographyMatrix"), 7, 80, 24);
    demographyMatrix->setRowCount(5);
    // A view does not own its delegate, so the table is made its parent and frees it.
    demographyMatrix->setItemDelegate(new TGridDelegate(TGridDelegate::TStyle::population, demographyMatrix));
    demographyMatrix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    demographyMatrix->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off the fixed size must hold the whole table: five rows of 24 pixels,
    // 120 in all, plus the frame above and below.
    demographyMatrix->setFixedSize(gridWidth(demographyMatrix), 5 * 24 + 2 * demographyMatrix->frameWidth());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTitle(QStringLiteral("Demography")));
    layout->addWidget(demographyMatrix);
    layout->addStretch(1);
}

void TPopulationPage::setup() {
    demographyMatrix->clearContents();
    static const char* const rowTitles[5] = {"Type", "Born", "Dead", "Number", "Next in"};
    for (int row = 0; row < 5; ++row) setCell(demographyMatrix, row, 0, rowTitles[row]);
    TStringList types = species ? species->userTypes() : TStringList{};
    // Column 0 holds the row titles, so type i goes to column i + 1, and types past the last
    // column are left out.
    for (size_t i = 0; i < types.size() && i + 1 < static_cast<size_t>(demographyMatrix->columnCount()); ++i) {
        int column = static_cast<int>(i) + 1;
        setCell(demographyMatrix, 0, column, types[i]);
        for (int row = 1; row <= 4; ++row) setCell(demographyMatrix, row, column, "0");
    }
}

TStringList TPopulationPage::types() const {
    TStringList shown;
    for (int column = 1; column < demographyMatrix->columnCount(); ++column) {
        // Columns without a type have no title cell after setup() and are passed over.
        if (QTableWidgetItem* item = demographyMatrix->item(0, column)) shown.push_back(item->text().toStdString());
    }
    return shown;
}

bool TPopulationPage::count(const TAgent& agent, bool birth) {
    const std::string& type = agent.typeName();
    const int row = birth ? 1 : 2;
    bool counted = false;
    for (int column = 1; column < demographyMatrix->columnCount(); ++column) {
        QTableWidgetItem* title = demographyMatrix->item(0, column);
        if (title == nullptr || title->text().toStdString() != type) continue;
        QTableWidgetItem* cell = demographyMatrix->item(row, column);
        // The cell text is the counter: "4" is read back and written as "5", and a missing cell
        // counts as 0.
        int32_t count = cell != nullptr ? textToInt(cell->text().toStdString()) : 0;
        setCell(demographyMatrix, row, column, std::to_string(count + 1));
        counted = true;
    }
    return counted;
}

void TPopulationPage::showNumbers(const TAgent* leaving) {
    TStringList counts = scheduler ? scheduler->countByType() : TStringList{};
    // An agent destroyed outside the scheduler's purge is still in its lists when its death is told.
    bool leavingListed = leaving != nullptr && scheduler && leaving->isActive() &&
                         (std::find(scheduler->activeAgents.begin(), scheduler->activeAgents.end(), leaving) !=
                              scheduler->activeAgents.end() ||
                          std::find(scheduler->newAgents.begin(), scheduler->newAgents.end(), leaving) !=
                              scheduler->newAgents.end());
    for (int column = 1; column < demographyMatrix->columnCount(); ++column) {
        QTableWidgetItem* title = demographyMatrix->item(0, column);
        if (title == nullptr) continue;
        const std::string type = title->text().toStdString();
        int32_t number = 0;
        for (const std::string& entry : counts) {
            // The equals sign must follow the name directly, or "Ant" would also take the number
            // of "AntQueen=3".
            if (entry.size() > type.size() && entry.compare(0, type.size(), type) == 0 && entry[type.size()] == '=') {
                number = textToInt(std::string_view(entry).substr(type.size() + 1));
            }
        }
        // The scheduler's count still includes an agent that is dying while listed, so it is taken
        // off its own type here.
        if (leavingListed && leaving->typeName() == type) --number;
        setCell(demographyMatrix, 3, column, number > 0 ? std::to_string(number) : std::string("- 0 -"));

        // Stands for no birth in sight; best keeps exactly this value until a candidate below it
        // is found, which the comparison at the end relies on.
        constexpr double none = 6000000.0;
        double best = none;
        if (scheduler && species) {
            // Tells whether a class name, as found in next or gives, leads to a class of this
            // column's type; an empty or unknown name does not.
            auto ofType = [&type](const std::string& className) {
                TClassDescriptor* target = className.empty() ? nullptr : species->classes.atKey(className);
                return target != nullptr && target->type == type;
            };
            for (TAgent* agent : scheduler->activeAgents) {
                if (agent == nullptr || agent == leaving || agent->classDescriptor == nullptr) continue;
                // An agent whose next class is of this type adds to it when its lifeTime reaches
                // the maximum: at 12 of 20 there are 8 left.
                if (ofType(agent->classDescriptor->next)) {
                    if (TVariable* lifeTime = agent->variables.atKey("lifeTime")) {
                        double left = lifeTime->getMax() - lifeTime->value;
                        // The candidate must lie below the whole part of the best so far: after
                        // 7.8, a 7.5 changes nothing and a 6.9 is taken.
                        if (left < std::trunc(best)) best = left;
                    }
                }
                if (agent->isReproductive() && ofType(agent->classDescriptor->gives)) {
                    if (TVariable* interval = agent->variables.atKey("reproducingInterval")) {
                        // Here the value itself is the time left, with no maximum to subtract, and
                        // it competes with the lifeTime candidates under the same whole-part rule.
                        if (interval->value < std::trunc(best)) best = interval->value;
                    }
                }
            }
        }
        setCell(demographyMatrix, 4, column, best == none ? std::string(" - ") : realToText(8, best));
    }
}
