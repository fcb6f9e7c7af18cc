#pragma once
// The launcher's page "Open an Experiment": the experiments of the program folder and their files,
// what the chosen file holds (its species, time and demography, its nest), and its settings group.

#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TLauncher;
class TSettingsGroup;

class TLoadPage : public QWidget {
    Q_OBJECT
public:
    // The page sets the launcher's experiment and file as they are chosen.
    explicit TLoadPage(TLauncher& launcher, QWidget* parent = nullptr);

    // The experiment folders of EXP, sorted.
    void fillExperimentList();
    // The lists again, keeping the entries chosen: the files only while the experiment chosen is the
    // launcher's and exists.
    void refillLists();
    // Chooses the experiment and its file as the user does; a name not listed is chosen as none.
    void chooseExperiment(const std::string& name, const std::string& fileName);
    // Chooses the experiment chosen last time, when it is still listed, as the user does.
    void chooseRememberedExperiment();
    // The experiment the list shows (its prompt when none is chosen), and the name to run it under.
    std::string chosenExperiment() const;
    std::string nameToRunUnder() const;
    TSettingsGroup& settings() const { return *group; }

signals:
    // The click of Start.
    void start();

private:
    void fillFileList();
    void Load_ExpListChange();
    void Load_FileListChange();

    TLauncher& launcher;
    QComboBox* Load_ExpList;
    QComboBox* Load_FileList;
    QPlainTextEdit* Load_ExpTimeElapsed;
    QPlainTextEdit* Load_ExpDemography;
    // Launch_NestBitmap is the old control name of this page's nest preview.
    QLabel* Launch_NestBitmap;
    QToolButton* Load_RunBtn;
    TSettingsGroup* group;
};
