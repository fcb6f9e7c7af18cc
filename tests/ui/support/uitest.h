#pragma once
// Shared set-up of the window tests: a private copy of the built program folder, the program's windows
// started on it, and message boxes answered by the test.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ui/qtsinks.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class TOrlixApplication;

// The settings the windows remember go to a temporary folder of the test program, never to the user's,
// and start empty.
void useTestSettings();

// Copies a folder with everything in it; files already at the target are replaced.
void copyFolder(const QString& from, const QString& to);

// What the message boxes were asked and how they are answered: warnings and error boxes are recorded,
// confirmations take the next scripted answer (No when none is left) and are recorded too.
struct TBoxes {
    std::deque<bool> answers;
    // The answers of "save changes?" questions; when none is scripted, the next of `answers` stands for
    // Yes (save) or No (drop the changes).
    std::deque<TSaveAnswer> saveAnswers;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    // Makes these the program's message boxes and error box.
    void install();
    void clear() {
        answers.clear();
        saveAnswers.clear();
        warnings.clear();
        questions.clear();
        errors.clear();
    }
};

// The program's windows on a copy of the program folder, with the message boxes scripted. One at a time.
class TOrlixFixture {
public:
    // Copies the program folder; with `startNow`, starts the windows on it at once.
    explicit TOrlixFixture(bool startNow = true);
    ~TOrlixFixture();
    // Starts the windows (after files were added to the folder).
    void start();
    TOrlixFixture(const TOrlixFixture&) = delete;
    TOrlixFixture& operator=(const TOrlixFixture&) = delete;

    // The program folder of this fixture, with its trailing "/", and a path inside it.
    const std::string& folder() const { return programFolder; }
    std::string path(const std::string& relative) const { return programFolder + relative; }
    // Writes a file of the program folder (LF line ends).
    void writeFile(const std::string& relative, const std::string& text) const;

    TBoxes boxes;
    std::unique_ptr<TOrlixApplication> application;

private:
    QTemporaryDir directory;
    std::string programFolder;
};

// The child of a window by its object name; none (and a warning) when there is none.
template <class T>
T* named(QWidget* window, const QString& name) {
    T* child = window->findChild<T*>(name);
    if (child == nullptr) qWarning("no control named %s", qPrintable(name));
    return child;
}

// The check box and the interval box of save kind `kind` (1 to 5) in a settings group of the launcher,
// by their names: `page` is "Load_" or "Create_".
QCheckBox* dataButton(const QString& page, int kind);
QLineEdit* dataBox(const QString& page, int kind);

// The simulation window of the program started, and one of its controls by its object name.
QWidget* simulationWindowWidget();
template <class T>
T* simControl(const char* name) {
    return named<T>(simulationWindowWidget(), name);
}

// Pumps the event queue for a moment.
void settle();

// Chooses the entry of a combo box by its text, as the user does: its "activated" handler runs. False
// when the box has no such entry.
bool choose(QComboBox* combo, const QString& text);
// The entries of a list, in their order.
QStringList entries(const QListWidget* list);
QStringList entries(const QComboBox* list);
// The text of a cell of a grid; empty when the cell has no item.
QString cell(const QTableWidget* table, int row, int column);
// Types a name into the launcher's creation page and creates the experiment of a species file and a
// nest file there (its Start); true when the simulation window took the new experiment.
bool createThroughLauncher(const std::string& speciesFile, const std::string& nestFile, const std::string& name);

// Creates the experiment `name` of the harvesters species in colony.nst through the launcher, drops a queen
// and two workers onto place (20, 14) and ends the creation (its Start): the colony is in run mode.
bool startColony(const std::string& name);

// The text of a nest file whose rows are given one character per place ("1001": obstacle, two free places,
// obstacle), row 1 first.
std::string nestText(const std::vector<std::string>& rows);

// A picture pixel inside the cell of place (x, y), by the display manager's origin and cell size.
QPoint pixelOf(int x, int y);
// Drops `count` agents of the class of ListView1's entry `row` onto place (x, y) of the simulation window.
void dropAgents(int row, int x, int y, int count = 1);
// The class entries of ListView1 in the harvesters species.
enum THarvesterEntry { eggEntry = 0, larvaEntry = 1, pupaEntry = 2, queenEntry = 3, workerEntry = 4 };
