#pragma once
// The simulation window's tool bar of the nest editor: the nest files to start from, the tools that edit
// a place when it is clicked (Obstacle, Blank, Food Location, Humidity, Light, Outside), Save and Exit.

#include <string>

#include "ui/modebar.h"

class QButtonGroup;
class QComboBox;
class QFileDialog;

class TNestCreationControls : public TModeBar {
    Q_OBJECT
public:
    explicit TNestCreationControls(QWidget* parent);

    // The nest files of NESTS, none chosen.
    void fillNestList();
    // The nest file shown in the list, and showing one (none when the list has no such file).
    std::string chosenNest() const;
    void showNest(const QString& file);
    // No tool chosen.
    void clearTool();
    // Saves the nest of the world in force in a file chosen in the save dialog (SaveNestDlg), which then
    // shows in the list; false when none was chosen or it could not be written (an error box tells).
    // The typed name gets the extension ".nst"; a file outside NESTS, or one there that is no nest file,
    // is refused with a warning, and an existing nest is replaced only when the user agrees.
    bool saveNest();
    // Whether the file holds a nest: its first record is the nest's size record and no record of an
    // experiment file follows.
    static bool isNestFile(const std::string& path);

signals:
    void nestChosen();
    // A tool was clicked: its caption without blanks ("FoodLocation").
    void toolChosen(const std::string& tool);
    void saveClicked();
    void exitClicked();

private:
    QComboBox* Create_NestList;
    QButtonGroup* nestToolGroup;  // Obstacle, Blank, Food Location, Humidity, Light, Outside
    QToolButton* SaveNestBtn;
    QToolButton* ExitNestBtn;
    QFileDialog* SaveNestDlg;
};
