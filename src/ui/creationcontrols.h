#pragma once
// The simulation window's tool bar of experiment creation: the names of the species and the experiment,
// the species's classes to drag onto the nest (each with the count dropped so far), Exit and Start.

#include "ui/modebar.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;

class TCreationControls : public TModeBar {
    Q_OBJECT
public:
    explicit TCreationControls(QWidget* parent);

    // The names and the classes of the species in force, the first class chosen.
    void fill(const std::string& experiment);
    // Whether a drag comes from the list of classes.
    bool isClassList(const QObject* source) const;
    // The class entry chosen, or none.
    QListWidgetItem* chosenClass() const;

signals:
    void exitClicked();
    void startClicked();

private:
    QLineEdit* SpeciesName;
    QLineEdit* ExperimentName;
    // ListView1 (its old name) is the list of the species's classes, one icon each, dragged onto the nest
    // to place agents of that class.
    QListWidget* ListView1;
    QToolButton* ExitCreationBtn;
    QToolButton* ExpCreationBtn;
};
