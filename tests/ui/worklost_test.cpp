// Work the user could lose: every "save changes?" question of the nest editor and the species browser
// offers Cancel, which leaves everything open; the browser keeps a species file's comments through a load
// and a save, lets a species made from scratch be named, and asks before unsaved work is dropped.

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "kernel/species.h"
#include "text/textfile.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/speciesbrowser.h"
#include "ui/support/browsertest.h"
#include "ui/support/uitest.h"

using browsertest::answerName;
using browsertest::chooseFile;
using browsertest::onNextModal;
using browsertest::pick;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> commentLines(const std::string& text) {
    std::vector<std::string> comments;
    for (const std::string& line : linesOf(text)) {
        if (!line.empty() && line.front() == '/') comments.push_back(line);
    }
    return comments;
}

// The line that follows the first line equal to `line`; empty when there is none.
std::string lineAfter(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = linesOf(text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == line) return lines[i + 1];
    }
    return {};
}

// Ends the next modal dialog (a file dialog) with Cancel.
void cancelNextDialog() {
    onNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
}

// Makes a change in the nest editor: an obstacle at place (3, 2).
void editNest() {
    named<QToolButton>(SimulationWindow, "ObstacleBtn")->click();
    const QPoint at = pixelOf(3, 2);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
    QVERIFY(SimulationWindow->nestModified);
}

}  // namespace

class TWorkLostTest : public QObject {
    Q_OBJECT
private slots:
    void cancelKeepsTheNestEditorOpen();
    void cancelKeepsTheBrowserOpen();
    void commentsStayWhereTheyStood();
    void aSpeciesMadeFromScratchHasItsName();
};

void TWorkLostTest::cancelKeepsTheNestEditorOpen() {
    TOrlixFixture orlix;
    Launcher->BitBtn2Click();
    SimulationWindow->show();
    editNest();

    // Yes, then Cancel in the save dialog: nothing closes, the edits stay.
    orlix.boxes.saveAnswers = {TSaveAnswer::save};
    cancelNextDialog();
    SimulationWindow->close();
    QVERIFY(SimulationWindow->isVisible());
    QVERIFY(SimulationWindow->editingNest && SimulationWindow->nestModified);

    // Cancel to the question, from the window's close, the editor's Exit and another nest chosen.
    orlix.boxes.clear();
    orlix.boxes.saveAnswers = {TSaveAnswer::cancel, TSaveAnswer::cancel, TSaveAnswer::cancel};
    SimulationWindow->close();
    SimulationWindow->ExitNestBtnClick();
    const QString shown = named<QComboBox>(SimulationWindow, "Create_NestList")->currentText();
    QVERIFY(choose(named<QComboBox>(SimulationWindow, "Create_NestList"), QStringLiteral("colony.nst")));
    QCOMPARE(orlix.boxes.questions, std::vector<std::string>(3, "The nest has been modified. Would you like to save it ?"));
    QVERIFY(SimulationWindow->isVisible());
    QVERIFY(SimulationWindow->editingNest && SimulationWindow->nestModified);
    QVERIFY(named<QToolBar>(SimulationWindow, "NestCreationControls")->isVisible());
    QCOMPARE(named<QComboBox>(SimulationWindow, "Create_NestList")->currentText(), shown);

    // No drops the edits and leaves.
    orlix.boxes.saveAnswers = {TSaveAnswer::discard};
    SimulationWindow->ExitNestBtnClick();
    QVERIFY(!SimulationWindow->isVisible());
    QVERIFY(!SimulationWindow->editingNest);
}

void TWorkLostTest::cancelKeepsTheBrowserOpen() {
    TOrlixFixture orlix;
    TSpeciesBrowser* browser = orlix.application->speciesBrowser.get();
    Launcher->BitBtn1Click();
    QVERIFY(browser->isVisible());
    QVERIFY(pick(named<QListWidget>(browser, "ClassListBox"), QStringLiteral("Food (read-only)")));
    answerName(QStringLiteral("glow"));
    QTest::mouseClick(named<QPushButton>(browser, "NewVarBtn"), Qt::LeftButton);
    QVERIFY(browser->speciesModified());

    // Closing asks; Cancel, or Yes and then Cancel in the save dialog, keep the browser and the variable.
    orlix.boxes.saveAnswers = {TSaveAnswer::cancel, TSaveAnswer::save};
    browser->close();
    cancelNextDialog();
    browser->close();
    QCOMPARE(orlix.boxes.questions,
             std::vector<std::string>(2, "The species has been modified. Would you like to save it ?"));
    QVERIFY(browser->isVisible());
    QVERIFY(browser->speciesModified());
    QVERIFY(species->classes.atKey("Food")->variables.atKey("glow") != nullptr);

    // New species and Open ask too; Cancel keeps the species.
    orlix.boxes.clear();
    orlix.boxes.saveAnswers = {TSaveAnswer::cancel, TSaveAnswer::cancel};
    QTest::mouseClick(named<QPushButton>(browser, "NewSpeciesBtn"), Qt::LeftButton);
    QTest::mouseClick(named<QPushButton>(browser, "OpenSpeciesBtn"), Qt::LeftButton);
    QCOMPARE(orlix.boxes.questions.size(), std::size_t(2));
    QVERIFY(species->classes.atKey("Food")->variables.atKey("glow") != nullptr);

    // No closes it and the launcher shows again.
    orlix.boxes.saveAnswers = {TSaveAnswer::discard};
    browser->close();
    QVERIFY(!browser->isVisible());
    QVERIFY(Launcher->isVisible());
}

void TWorkLostTest::commentsStayWhereTheyStood() {
    TOrlixFixture orlix;
    TSpeciesBrowser* browser = orlix.application->speciesBrowser.get();
    Launcher->BitBtn1Click();
    const std::string original = readFile(orlix.path("SPECIES/division.spc"));
    onNextModal([&orlix](QWidget* modal) { chooseFile(modal, QString::fromStdString(orlix.path("SPECIES/division.spc"))); });
    QTest::mouseClick(named<QPushButton>(browser, "OpenSpeciesBtn"), Qt::LeftButton);
    QCOMPARE(species->name, std::string("Division"));

    const QString copy = QString::fromStdString(orlix.path("SPECIES/copy.spc"));
    onNextModal([copy](QWidget* modal) { chooseFile(modal, copy); });
    QTest::mouseClick(named<QPushButton>(browser, "SaveSpeciesBtn"), Qt::LeftButton);
    const std::string saved = readFile(copy.toStdString());
    // Every comment line is kept; the writer puts the classes in name order, and each class's comments
    // go with it.
    std::vector<std::string> kept = commentLines(saved);
    std::vector<std::string> read = commentLines(original);
    QCOMPARE(kept.size(), std::size_t(62));
    std::sort(kept.begin(), kept.end());
    std::sort(read.begin(), read.end());
    QCOMPARE(kept, read);
    QCOMPARE(lineAfter(saved, "/ Cleaning: the same for the refuse pile."), std::string("task clean {weight 1 threshold 60 "
                                                                                        "initialthreshold 60.000 activitylevel 0.000 weightincrement 0.500 thresholdincrement 0.000 "
                                                                                        "thresholddecrement -20.000 activityleveldecrement 3.000 activationlevel 0.000 execmark 0}"));
    // Each block before the record it explained: the file's header before the species record, the
    // picture's before the graphics record.
    QCOMPARE(linesOf(saved).front(), linesOf(original).front());
    QCOMPARE(lineAfter(saved, "/ The pictures: IMAGES/division.bmp, one row per set in this order."),
             std::string("graphics division.bmp {size 20}"));

    // The saved file reads back as the same species.
    TSpecies reread;
    TTextReader file = TTextReader::open(copy.toStdString());
    reread.readFrom(file);
    QCOMPARE(reread.userTypes(), species->userTypes());
}

void TWorkLostTest::aSpeciesMadeFromScratchHasItsName() {
    TOrlixFixture orlix;
    TSpeciesBrowser* browser = orlix.application->speciesBrowser.get();
    Launcher->BitBtn1Click();
    QTest::mouseClick(named<QPushButton>(browser, "NewSpeciesBtn"), Qt::LeftButton);
    QVERIFY(orlix.boxes.questions.empty());
    auto* nameBox = named<QPlainTextEdit>(browser, "SpeciesNameBox");
    QVERIFY(!nameBox->isReadOnly());
    nameBox->selectAll();
    QTest::keyClicks(nameBox, QStringLiteral("Termites"));
    QCOMPARE(species->name, std::string("Termites"));
    QVERIFY(browser->speciesModified());

    const QString path = QString::fromStdString(orlix.path("SPECIES/termites.spc"));
    onNextModal([path](QWidget* modal) { chooseFile(modal, path); });
    QTest::mouseClick(named<QPushButton>(browser, "SaveSpeciesBtn"), Qt::LeftButton);
    const std::vector<std::string> lines = linesOf(readFile(path.toStdString()));
    QVERIFY(std::find(lines.begin(), lines.end(), "species Termites {polygyny false}") != lines.end());

    // A name with blanks keeps one word; an empty name is not saved.
    Launcher->BitBtn1Click();
    nameBox->setPlainText(QStringLiteral(" "));
    QVERIFY(species->name.empty());
    orlix.boxes.clear();
    QTest::mouseClick(named<QPushButton>(browser, "SaveSpeciesBtn"), Qt::LeftButton);
    QCOMPARE(orlix.boxes.warnings, std::vector<std::string>{"The species needs a name: type it in the species box"});
    nameBox->setPlainText(QStringLiteral("Wood ants"));
    QCOMPARE(species->name, std::string("Woodants"));
}

QTEST_MAIN(TWorkLostTest)
#include "worklost_test.moc"
