/*
 * Builds the tool bar used while a new experiment is set up: the species and experiment names, a
 * row of agent classes to drag onto the nest, and the Exit and Start buttons. The constructor only
 * lays out empty controls; fill must be called to show the species in use, and again when it
 * changes. The nest side can then ask isClassList where a drag came from and chosenClass which
 * entry is meant. The buttons do no work here but pass their clicks on as signals.
 */
#include "ui/creationcontrols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <algorithm>

#include "display/displaymanager.h"
#include "kernel/species.h"
#include "ui/controls.h"

TCreationControls::TCreationControls(QWidget* parent)
    : TModeBar(QStringLiteral("CreationControls"), QStringLiteral("Experiment creation"), false, parent) {
    auto* names = new QWidget;
    auto* namesLayout = new QGridLayout(names);
    namesLayout->setContentsMargins(4, 2, 8, 2);
    SpeciesName = new QLineEdit;
    SpeciesName->setObjectName(QStringLiteral("SpeciesName"));
    SpeciesName->setReadOnly(true);
    SpeciesName->setFixedWidth(150);
    ExperimentName = new QLineEdit;
    ExperimentName->setObjectName(QStringLiteral("ExperimentName"));
    ExperimentName->setReadOnly(true);
    ExperimentName->setFixedWidth(150);
    namesLayout->addWidget(new QLabel(QStringLiteral("Species")), 0, 0);
    namesLayout->addWidget(SpeciesName, 0, 1);
    namesLayout->addWidget(new QLabel(QStringLiteral("Experiment")), 1, 0);
    namesLayout->addWidget(ExperimentName, 1, 1);

    auto* agents = new QWidget;
    auto* agentsLayout = new QHBoxLayout(agents);
    agentsLayout->setContentsMargins(4, 2, 4, 2);
    auto* addLabel = new QLabel(QStringLiteral("Add Agents"));
    addLabel->setToolTip(QStringLiteral("Drag a class onto the nest"));
    ListView1 = new QListWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(false);
    ListView1->setMovement(QListView::Static);
    // Has to follow setMovement, since static movement switches dragging off in Qt. Together the
    // two settings keep the entries in place within the row while still letting them be dragged
    // out.
    ListView1->setDragEnabled(true);
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    // A drag counts as a copy, so the class stays in the list and can be dropped again.
    ListView1->setDefaultDropAction(Qt::CopyAction);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSpacing(6);
    ListView1->setFixedHeight(84);
    ListView1->setMinimumWidth(420);
    agentsLayout->addWidget(addLabel);
    agentsLayout->addWidget(ListView1, 1);

    ExitCreationBtn = toolButton(QStringLiteral("ExitCreationBtn"), QStringLiteral("Exit"), QStringLiteral(":/orlix/images/exit.png"));
    ExpCreationBtn = toolButton(QStringLiteral("ExpCreationBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start.png"));
    ExitCreationBtn->setToolTip(QStringLiteral("Abandon the new experiment and go back to the launcher"));
    ExpCreationBtn->setToolTip(QStringLiteral("Write the experiment's files and start running it"));
    connect(ExitCreationBtn, &QToolButton::clicked, this, &TCreationControls::exitClicked);
    connect(ExpCreationBtn, &QToolButton::clicked, this, &TCreationControls::startClicked);

    addWidget(names);
    addSeparator();
    addWidget(agents);
    addSeparator();
    addWidget(ExitCreationBtn);
    addWidget(ExpCreationBtn);
}

// Starts by clearing the list, which deletes its entries, so a pointer got earlier from
// chosenClass must not be used after this call. Without a species the name and the list are left
// empty.
void TCreationControls::fill(const std::string& experiment) {
    ExperimentName->setText(QString::fromStdString(experiment));
    SpeciesName->setText(QString::fromStdString(species ? species->name : std::string()));
    ListView1->clear();
    // The lower bound of 1 keeps the icon size positive when the cell size is 0.
    const int side = std::max<int>(displayManager.cellSize, 1);
    // Small cells are shown at double size to be recognisable: 16 gives 32 and 24 gives 48, while
    // 25 stays 25.
    const int shown = side <= 24 ? 2 * side : side;
    ListView1->setIconSize(QSize(shown, shown));
    if (species) {
        for (const auto& [name, classDescriptor] : species->classes) {
            // Read-only classes are left out, so they cannot be dragged onto the nest.
            if (classDescriptor->readOnly) continue;
            const QString className = QString::fromStdString(name);
            auto* item = new QListWidgetItem(QIcon(classPicture(*classDescriptor, shown)), className);
            item->setToolTip(QStringLiteral("%1 (%2): drag it onto the nest")
                                 .arg(className, QString::fromStdString(classDescriptor->type)));
            // The list takes ownership of the entry here and deletes it on the next clear.
            ListView1->addItem(item);
        }
    }
    // Gives chosenClass an entry to return from the start, provided the species has a class that
    // is not read-only.
    if (ListView1->count() > 0) ListView1->setCurrentRow(0);
}

// Compares addresses only, so a drag from another widget, or one with no source object, gives
// false.
bool TCreationControls::isClassList(const QObject* source) const { return source == ListView1; }

// The result is null when the list has no current entry, as when it is empty, and the entry still
// belongs to the list.
QListWidgetItem* TCreationControls::chosenClass() const { return ListView1->currentItem(); }
