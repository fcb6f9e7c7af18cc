// The launcher driven by its controls: its pages and lists, the settings groups, the rules of the
// creation page's Start, the checks and messages of both Starts, the nest previews and the peeks.

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/events.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "ui/support/uitest.h"
#include "text/system.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/qtsinks.h"
#include "ui/simulationwindow.h"
#include "ui/speciesbrowser.h"

namespace {

// Drives the launcher through its named controls and checks what follows in the controls, the
// manager, the recorded message boxes and the files on disk. A test first builds a TOrlixFixture,
// which gives it the Launcher and a folder for its files; built with false, the fixture waits for
// start(), so that files can be put in place before the lists are filled. Answers to questions are
// queued in orlix.boxes.answers before the call that asks them, and the texts asked or shown pile
// up there until clear(). The tests of whole experiments go on from the launcher to
// SimulationWindow and the global simulation, scheduler and expManager.
std::vector<std::string> warnings(const TOrlixFixture& orlix) { return orlix.boxes.warnings; }

// A control of the launcher by its object name.
template <class T>
T* control(const QString& name) {
    // The control is looked up again at each call, so no pointer is kept from one fixture's
    // launcher to the next. The fixture must have been started by then.
    return named<T>(Launcher, name);
}

// Passes everything on to the launcher's progress window and keeps the captions and positions it was given.
class TProgressRecorder : public TProgress {
public:
    // Takes the window's place as the receiver of progress for as long as the recorder lives. The
    // destructor gives the place back, so a recorder must be declared after the fixture: locals
    // die in reverse order, and the launcher's window is then still there.
    explicit TProgressRecorder(TProgressWindow* window) : window(window) { setProgress(this); }
    ~TProgressRecorder() override { setProgress(window); }
    void show() override { window->show(); }
    void close() override { window->close(); }
    void setCaption(const std::string& caption) override {
        // Kept before it is passed on, so the list holds the captions in the order they were told,
        // repeats included.
        captions.push_back(caption);
        window->setCaption(caption);
    }
    void setPosition(int position) override {
        positions.push_back(position);
        window->setPosition(position);
    }
    // Answered by the window, not from the recorded list, so code that reads the position back
    // gets what it would get without the recorder.
    int position() const override { return window->position(); }
    std::vector<std::string> captions;
    std::vector<int> positions;

private:
    // Not owned. It must outlive the recorder, whose destructor still hands it to setProgress.
    TProgressWindow* window;
};

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and the test of the same name then runs once for each row, with a new
// fixture each time.
class TLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnItsPictureWithSortedLists();
    void exitAndTheFirstPage();
    void settingsGroupsShowTheManager();
    void checkBoxesEnableTheirBoxes();
    void settingsGoIntoTheManager();
    void aBadNumberStopsTheStart();
    void wholeNumbersOfTheBoxes_data();
    void wholeNumbersOfTheBoxes();
    void creationStartShowsOnlyAfterAChoice();
    void nameBoxTakesEightCharacters();
    void creationStartChecks();
    void overwriteQuestions_data();
    void overwriteQuestions();
    void speciesPeekAndNestPreview();
    void creationBuildsTheWorld();
    void loadingShowsTheFileAndStarts();
    void loadingUnderANewName();
    void loadingWithoutAFile();
    void unreadableFilesReportTheirError();
    void aSpeciesFileHoldingNoSpeciesIsShown();
    void editButtons();
};

// The files are written before start(), so the lists already have to hold them when the launcher
// opens, without a refresh.
void TLauncherTest::opensOnItsPictureWithSortedLists() {
    TOrlixFixture orlix(false);
    // Counted before the test adds its own files, so the check below holds however many species
    // come with the program.
    const qsizetype bundled = QDir(QString::fromStdString(orlix.path("SPECIES"))).entryList({"*.spc"}, QDir::Files).size();
    // An extension in capitals must be found too, while notes.txt below must be left out.
    orlix.writeFile("SPECIES/zeta.SPC", "species Zeta {polygyny false}\n");
    orlix.writeFile("SPECIES/Alpha.spc", "species Alpha {polygyny false}\n");
    orlix.writeFile("SPECIES/notes.txt", "");
    orlix.writeFile("NESTS/beta.nst", nestText({"000"}));
    orlix.writeFile("EXP/one/seed.exp", "");
    orlix.writeFile("EXP/two/seed.exp", "");
    orlix.writeFile("EXP/loose.exp", "");
    orlix.start();

    QCOMPARE(Launcher->windowTitle(), QStringLiteral("Orlix"));
    QCOMPARE(Launcher->currentPage(), 0);
    QCOMPARE(control<QStackedWidget>("ControleDesTab")->currentWidget(), control<QWidget>("AboutTab"));
    QCOMPARE(control<QLabel>("VersionLabel")->text(), QStringLiteral("Current Version: 2.0b2 - July 1997"));
    QVERIFY(!named<QLabel>(Launcher, "AboutPicture")->pixmap().isNull());

    QStringList species = entries(control<QComboBox>("Create_SpeciesList"));
    // Two more than the bundled ones: Alpha.spc and zeta.SPC. With notes.txt let in it would be
    // three.
    QCOMPARE(species.size(), bundled + 2);
    QCOMPARE(species.first(), QStringLiteral("Alpha.spc"));
    QCOMPARE(species.last(), QStringLiteral("zeta.SPC"));
    QStringList nests = entries(control<QComboBox>("Create_NestList"));
    // The list is compared with its own copy sorted without regard to case, so the test needs no
    // knowledge of the bundled nests' names.
    QStringList sorted = nests;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(nests, sorted);
    QVERIFY(nests.contains(QStringLiteral("beta.nst")));

    // Only folders, without "." and "..", in the order of the folder search.
    QStringList experiments = entries(control<QComboBox>("Load_ExpList"));
    QVERIFY(experiments.contains(QStringLiteral("one")));
    QVERIFY(experiments.contains(QStringLiteral("two")));
    QVERIFY(!experiments.contains(QStringLiteral("loose.exp")));
    QVERIFY(!experiments.contains(QStringLiteral(".")));
    QVERIFY(!experiments.contains(QStringLiteral("..")));
    // Nothing is chosen yet, so the text is the list's prompt. Code that reads it must not take it
    // for an experiment's name.
    QCOMPARE(TLauncher::comboText(control<QComboBox>("Load_ExpList")), std::string("Choose an experiment"));

    // The search itself does return "." and ".."; it is the list on the page that leaves them out.
    // Four is the least to expect: these two and the folders "one" and "two" written above.
    TStringList folders = TLauncher::listFiles("EXP\\*.*", true);
    QVERIFY(folders.size() >= 4);
    QCOMPARE(folders[0], std::string("."));
    QCOMPARE(folders[1], std::string(".."));
}

// The first page has no tab to click: it is reached by its button only. Both ways of leaving, the
// ExitBtn control and Button1Click, must hide the launcher.
void TLauncherTest::exitAndTheFirstPage() {
    TOrlixFixture orlix;
    Launcher->show();
    // A real mouse click in the middle of tab 2, so that the tab bar's own signal has to change
    // the page. Calling showPage would pass even with the two unconnected.
    QTest::mouseClick(control<QTabBar>("ControleDesTabBar"), Qt::LeftButton, {},
                      control<QTabBar>("ControleDesTabBar")->tabRect(2).center());
    QCOMPARE(control<QStackedWidget>("ControleDesTab")->currentWidget(), control<QWidget>("CreateTab"));
    QCOMPARE(control<QTabBar>("ControleDesTabBar")->currentIndex(), 2);
    control<QToolButton>("AboutBtn")->click();
    QCOMPARE(control<QStackedWidget>("ControleDesTab")->currentWidget(), control<QWidget>("AboutTab"));
    QCOMPARE(control<QTabBar>("ControleDesTabBar")->currentIndex(), 0);
    // Tab 0 is the current one and yet hidden, so the index and the visibility are checked apart.
    QVERIFY(!control<QTabBar>("ControleDesTabBar")->isTabVisible(0));
    control<QToolButton>("ExitBtn")->click();
    QVERIFY(!Launcher->isVisible());
    Launcher->show();
    Launcher->Button1Click();
    QVERIFY(!Launcher->isVisible());
}

void TLauncherTest::settingsGroupsShowTheManager() {
    TOrlixFixture orlix;
    // The two pages hold the same settings under the same control names, told apart by this
    // prefix, so one loop checks both.
    for (const QString& page : {QStringLiteral("Load_"), QStringLiteral("Create_")}) {
        // The defaults are the boxes' prompts, not their text.
        QCOMPARE(control<QLineEdit>(page + "ExpNameBox")->text(), QString());
        QCOMPARE(control<QLineEdit>(page + "ExpNameBox")->placeholderText(), QStringLiteral("(Name)"));
        QCOMPARE(control<QPlainTextEdit>(page + "ExpCommentBox")->toPlainText(), QString());
        QVERIFY(dataButton(page, 1)->isChecked());
        QCOMPARE(dataBox(page, 1)->text(), QStringLiteral("5000"));
        // Index 0 is a filler that makes the subscript equal to the number of the box. Box 1 is
        // the only one ticked at first and is checked above, so the loop starts at 2.
        const char* intervals[6] = {"", "5000", "1000", "50", "50", "5000"};
        for (int k = 2; k <= 5; ++k) {
            QVERIFY(!dataButton(page, k)->isChecked());
            QCOMPARE(dataBox(page, k)->text(), QString::fromLatin1(intervals[k]));
            // An unticked save still shows its interval; the box is only disabled.
            QVERIFY(!dataBox(page, k)->isEnabled());
        }
        // The duration and number boxes work the other way round from the intervals: while their
        // button is ticked they are disabled and show 0.
        QVERIFY(control<QCheckBox>(page + "ExpDurationBtn")->isChecked());
        QCOMPARE(control<QLineEdit>(page + "ExpDurationBox")->text(), QStringLiteral("0"));
        QVERIFY(!control<QLineEdit>(page + "ExpDurationBox")->isEnabled());
        QVERIFY(control<QCheckBox>(page + "ExpLoopBtn")->isChecked());
        QCOMPARE(control<QLineEdit>(page + "ExpNumberBox")->text(), QStringLiteral("0"));
        QVERIFY(!control<QLineEdit>(page + "ExpNumberBox")->isEnabled());
        QVERIFY(control<QCheckBox>(page + "ExpIndexBtn")->isChecked());
    }
    // One name box a page: the creation page's settings group reads the box beside its Start.
    QCOMPARE(Launcher->findChildren<QLineEdit*>(QStringLiteral("Load_ExpNameBox")).size(), 1);
    QCOMPARE(Launcher->findChildren<QLineEdit*>(QStringLiteral("Create_ExpNameBox")).size(), 1);
    QVERIFY(named<QCheckBox>(Launcher, "Create_FreqDataBtn") != nullptr);
    QVERIFY(named<QLineEdit>(Launcher, "Load_PositionDataBox") != nullptr);
}

// click() toggles, so what a step expects depends on the state before it. Box 3 starts unticked
// and opens; box 1 starts ticked and closes. The loop and duration buttons start ticked, and
// unticking them is what opens their boxes.
void TLauncherTest::checkBoxesEnableTheirBoxes() {
    TOrlixFixture orlix;
    dataButton("Create_", 3)->click();
    QVERIFY(dataBox("Create_", 3)->isEnabled());
    dataButton("Create_", 1)->click();
    QVERIFY(!dataBox("Create_", 1)->isEnabled());
    control<QCheckBox>("Create_ExpLoopBtn")->click();
    QVERIFY(control<QLineEdit>("Create_ExpNumberBox")->isEnabled());
    control<QCheckBox>("Create_ExpDurationBtn")->click();
    QVERIFY(control<QLineEdit>("Create_ExpDurationBox")->isEnabled());
    // The second click ticks the loop button again, which must close the number box it opened
    // before.
    control<QCheckBox>("Create_ExpLoopBtn")->click();
    QVERIFY(!control<QLineEdit>("Create_ExpNumberBox")->isEnabled());
    // The other page follows its own boxes.
    QVERIFY(!dataBox("Load_", 3)->isEnabled());
    QVERIFY(dataBox("Load_", 1)->isEnabled());
}

void TLauncherTest::settingsGoIntoTheManager() {
    TOrlixFixture orlix;
    control<QLineEdit>("Create_ExpNameBox")->setText(QStringLiteral("trial"));
    control<QPlainTextEdit>("Create_ExpCommentBox")->setPlainText(QStringLiteral("two words\nand a line"));
    dataButton("Create_", 2)->setChecked(true);
    dataBox("Create_", 2)->setText(QStringLiteral("250"));
    // Box 4 keeps its button unticked: its number must reach the manager all the same, without the
    // blanks, as 75.
    dataBox("Create_", 4)->setText(QStringLiteral(" 75 "));
    control<QCheckBox>("Create_ExpDurationBtn")->setChecked(false);
    control<QLineEdit>("Create_ExpDurationBox")->setText(QStringLiteral("12000"));
    control<QCheckBox>("Create_ExpLoopBtn")->setChecked(false);
    control<QLineEdit>("Create_ExpNumberBox")->setText(QStringLiteral("3"));
    control<QCheckBox>("Create_ExpIndexBtn")->setChecked(false);
    Launcher->settingsFromCreatePage();
    TExpManager& manager = *Launcher->manager;
    QCOMPARE(manager.name, std::string("trial"));
    // The text box separates lines by a line feed alone, the manager's comment by a carriage
    // return and a line feed. The way back below must undo this, or a comment would gain
    // characters on its way through the pages.
    QCOMPARE(manager.comment, std::string("two words\r\nand a line"));
    // Save 1 was not touched: it is enabled because its button is ticked by default.
    QVERIFY(manager.saves[1].enabled);
    QVERIFY(manager.saves[2].enabled);
    QCOMPARE(manager.saves[2].interval, 250);
    QVERIFY(!manager.saves[4].enabled);
    QCOMPARE(manager.saves[4].interval, 75);
    QCOMPARE(manager.duration, 12000);
    QCOMPARE(manager.repeat, 3);
    QVERIFY(!manager.incrementIndex);

    // Back on both pages, the comment line by line.
    Launcher->settingsToPages();
    // Typed on the creation page and read on the loading page: the values can only have come
    // through the manager.
    QCOMPARE(control<QLineEdit>("Load_ExpNameBox")->text(), QStringLiteral("trial"));
    QCOMPARE(control<QPlainTextEdit>("Load_ExpCommentBox")->toPlainText(), QStringLiteral("two words\nand a line"));
    QCOMPARE(control<QLineEdit>("Load_ExpDurationBox")->text(), QStringLiteral("12000"));
    QVERIFY(control<QLineEdit>("Load_ExpDurationBox")->isEnabled());
    QCOMPARE(control<QLineEdit>("Load_ExpNumberBox")->text(), QStringLiteral("3"));
    QVERIFY(!control<QCheckBox>("Load_ExpIndexBtn")->isChecked());
}

void TLauncherTest::aBadNumberStopsTheStart() {
    TOrlixFixture orlix;
    // A disabled interval box is converted too.
    dataBox("Create_", 5)->setText(QStringLiteral("12a"));
    // The species, nest and name are all valid, so the start can fail only on the number in box 5.
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "bad") == false);
    QCOMPARE(orlix.boxes.errors.size(), size_t(1));
    QVERIFY(QString::fromStdString(orlix.boxes.errors[0]).contains(QStringLiteral("12a")));
    QVERIFY(!simulation);
    // The refused text leaves the former interval in force.
    QVERIFY(Launcher->manager->saves[5].interval == 5000);
    // No override cursor means that the wait cursor was taken back on the way out of the failure
    // too. Left behind, it would stay over the whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    dataBox("Create_", 5)->setText(QStringLiteral("5000"));
    // The choices made above still stand, so calling the start again is enough. An empty duration
    // counts as a bad number once its button is unticked, and the error count goes from 1 to 2
    // because the boxes were not cleared.
    control<QCheckBox>("Create_ExpDurationBtn")->setChecked(false);
    control<QLineEdit>("Create_ExpDurationBox")->setText(QStringLiteral(""));
    Launcher->closeAndRunCreation();
    QCOMPARE(orlix.boxes.errors.size(), size_t(2));
    QVERIFY(!simulation);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// In the rows that are not valid the value is only a filler: the test does not compare it.
void TLauncherTest::wholeNumbersOfTheBoxes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("250") << true << 250;
    QTest::newRow("blanks around") << QStringLiteral(" 75 ") << true << 75;
    QTest::newRow("negative") << QStringLiteral("-3") << true << -3;
    // The dollar sign marks base 16: 1 * 16 + 15 = 31.
    QTest::newRow("hexadecimal") << QStringLiteral("$1F") << true << 31;
    QTest::newRow("letters after") << QStringLiteral("12a") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("a real") << QStringLiteral("2.5") << false << 0;
    // Beyond 2147483647, the largest 32-bit int: it must be refused, not wrapped round to some
    // other interval.
    QTest::newRow("too large") << QStringLiteral("99999999999") << false << 0;
}

// Calls settingsFromCreatePage directly, so the exception of a bad number arrives here. Through
// the Start button it would be shown as an error box instead, as in aBadNumberStopsTheStart.
void TLauncherTest::wholeNumbersOfTheBoxes() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    TOrlixFixture orlix;
    dataBox("Create_", 3)->setText(text);
    bool converted = true;
    try {
        Launcher->settingsFromCreatePage();
    } catch (const std::exception&) {
        converted = false;
    }
    QCOMPARE(converted, valid);
    if (valid) QCOMPARE(Launcher->manager->saves[3].interval, value);
}

void TLauncherTest::creationStartShowsOnlyAfterAChoice() {
    TOrlixFixture orlix;
    // isHidden tells the button's own state. isVisible would also be false whenever the launcher
    // itself is not shown, and so would prove nothing here.
    QVERIFY(control<QToolButton>("Create_RunBtn")->isHidden());
    QVERIFY(choose(control<QComboBox>("Create_SpeciesList"), QStringLiteral("harvesters.spc")));
    QVERIFY(choose(control<QComboBox>("Create_NestList"), QStringLiteral("colony.nst")));
    QVERIFY(control<QToolButton>("Create_RunBtn")->isHidden());
    // The name typed last, after the species and the nest, shows the button at once; emptied, it hides it.
    QTest::keyClicks(control<QLineEdit>("Create_ExpNameBox"), QStringLiteral("mine"));
    // The name reaches the launcher key by key, without waiting for Return or for the box to lose
    // the focus.
    QCOMPARE(Launcher->expName, std::string("mine"));
    QVERIFY(!control<QToolButton>("Create_RunBtn")->isHidden());
    control<QLineEdit>("Create_ExpNameBox")->clear();
    QVERIFY(control<QToolButton>("Create_RunBtn")->isHidden());
    control<QLineEdit>("Create_ExpNameBox")->setText(QStringLiteral("(Name)"));
    // Choosing the nest again gives the launcher one more occasion to show the button. It must
    // stay hidden, since the prompt's own text does not count as a name.
    QVERIFY(choose(control<QComboBox>("Create_NestList"), QStringLiteral("colony.nst")));
    QVERIFY(control<QToolButton>("Create_RunBtn")->isHidden());
}

// The limit holds for the text as it would be after the key, a selection included, for every character.
void TLauncherTest::nameBoxTakesEightCharacters() {
    TOrlixFixture orlix;
    Launcher->show();
    QLineEdit* box = control<QLineEdit>("Create_ExpNameBox");
    box->clear();
    // Nine keys: the first eight fill the box, and the ninth is refused with the warning.
    QTest::keyClicks(box, QStringLiteral("abcd1234x"));
    QCOMPARE(box->text(), QStringLiteral("abcd1234"));
    QCOMPARE(warnings(orlix), std::vector<std::string>{"8 characters max. !"});
    QTest::keyClicks(box, QStringLiteral("-_"));
    QCOMPARE(box->text(), QStringLiteral("abcd1234"));
    // The "-" and the "_" were each refused with a warning of their own: 1 + 2 = 3.
    QCOMPARE(orlix.boxes.warnings.size(), size_t(3));
    // Select all and retype: the selection goes with the first key.
    orlix.boxes.clear();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("colony_2"));
    QCOMPARE(box->text(), QStringLiteral("colony_2"));
    QVERIFY(orlix.boxes.warnings.empty());
    QCOMPARE(Launcher->expName, std::string("colony_2"));
    // The selected "co" gives way to the "A", which leaves seven characters; the "B" makes eight,
    // and the "C" is the one refused. Hence "ABlony_2" and a single warning.
    box->setSelection(0, 2);
    QTest::keyClicks(box, QStringLiteral("ABC"));
    QCOMPARE(box->text(), QStringLiteral("ABlony_2"));
    QCOMPARE(orlix.boxes.warnings.size(), size_t(1));
    // A paste that would go beyond the limit is refused as well.
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    // At the end of the full box the paste would make 8 + 3 = 11 characters. It is refused whole,
    // not cut to fit; with everything selected the same paste makes 3 and goes in.
    box->setCursorPosition(8);
    box->paste();
    QCOMPARE(box->text(), QStringLiteral("ABlony_2"));
    QCOMPARE(orlix.boxes.warnings.size(), size_t(2));
    box->selectAll();
    box->paste();
    QCOMPARE(box->text(), QStringLiteral("xyz"));
}

// The checks go in a fixed order, species, nest, name, and a start stops at the first that fails.
// Three starts with one more choice made before each therefore give three warnings, one apiece.
void TLauncherTest::creationStartChecks() {
    TOrlixFixture orlix;
    Launcher->closeAndRunCreation();
    QVERIFY(choose(control<QComboBox>("Create_SpeciesList"), QStringLiteral("harvesters.spc")));
    Launcher->closeAndRunCreation();
    QVERIFY(choose(control<QComboBox>("Create_NestList"), QStringLiteral("colony.nst")));
    control<QLineEdit>("Create_ExpNameBox")->clear();
    Launcher->closeAndRunCreation();
    std::vector<std::string> expected{"You must select a valid species first", "You must select a valid nest first",
                                      "You must enter an experiment name"};
    QCOMPARE(warnings(orlix), expected);
    QVERIFY(!simulation);

    // A name that would lead out of the experiments' folder is refused.
    control<QLineEdit>("Create_ExpNameBox")->setText(QStringLiteral("../out"));
    Launcher->closeAndRunCreation();
    QCOMPARE(orlix.boxes.errors.size(), size_t(1));
    QVERIFY(!simulation);
}

// The columns: whether the taken folder also holds a run file, the answers in the order of the
// questions, how many questions must come, and whether the experiment is created in the end.
void TLauncherTest::overwriteQuestions_data() {
    QTest::addColumn<bool>("runFiles");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("created");
    QTest::newRow("refused") << false << QList<bool>{false} << 1 << false;
    QTest::newRow("overwritten") << false << QList<bool>{true} << 1 << true;
    // Agreeing to overwrite but not to delete the run files gives up the creation altogether; it
    // does not make a new seed beside old runs.
    QTest::newRow("files kept") << true << QList<bool>{true, false} << 2 << false;
    QTest::newRow("files deleted") << true << QList<bool>{true, true} << 2 << true;
}

void TLauncherTest::overwriteQuestions() {
    QFETCH(bool, runFiles);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, created);
    TOrlixFixture orlix(false);
    orlix.writeFile("EXP/taken/seed.exp", "old seed");
    if (runFiles) orlix.writeFile("EXP/taken/simul001.exp", "old run");
    orlix.start();
    // Queued before the start, since the questions are asked in the middle of it and take their
    // answers in this order.
    for (bool answer : answers) orlix.boxes.answers.push_back(answer);

    QCOMPARE(createThroughLauncher("harvesters.spc", "colony.nst", "taken"), created);
    QCOMPARE(static_cast<int>(orlix.boxes.questions.size()), questions);
    QCOMPARE(orlix.boxes.questions[0], std::string("This experiment already exists. Do you want to overwrite it?"));
    // The second question comes only when there is a run file to delete.
    if (questions == 2) QCOMPARE(orlix.boxes.questions[1], std::string("Delete all the former experiment files ?"));
    // The old run file is still there only if it existed and the creation was given up. That is so
    // in the "files kept" row; in the first two rows there was none, and in the last it was
    // deleted.
    QCOMPARE(QFile::exists(QString::fromStdString(orlix.path("EXP/taken/simul001.exp"))), runFiles && !created);
}

void TLauncherTest::speciesPeekAndNestPreview() {
    TOrlixFixture orlix(false);
    std::vector<std::string> rows(10, "0000000000");
    // The codes 1 to 5 stand side by side in the first row, so one nest shows their five colours.
    rows[0] = "1234500000";
    rows[9][9] = '7';  // an unknown code takes the colour painted before it
    orlix.writeFile("NESTS/ten.nst", nestText(rows));
    orlix.start();

    QVERIFY(choose(control<QComboBox>("Create_SpeciesList"), QStringLiteral("harvesters.spc")));
    // The name comes from the species record in the file, hence the capital, not from the file's
    // name.
    QCOMPARE(control<QPlainTextEdit>("Create_SpeciesNameBox")->toPlainText(), QStringLiteral("Harvesters"));
    QStringList types = control<QPlainTextEdit>("Create_SpeciesTypesBox")->toPlainText().split(QLatin1Char('\n'));
    // A class is listed with its parent in brackets, one to a line.
    QCOMPARE(types.first(), QStringLiteral("Egg(TBroodAgent)"));
    QVERIFY(types.contains(QStringLiteral("Queen(TReproductiveAgent)")));
    QVERIFY(types.contains(QStringLiteral("Worker(TMovingAgent)")));

    QVERIFY(choose(control<QComboBox>("Create_NestList"), QStringLiteral("ten.nst")));
    QImage preview = control<QLabel>("NestBitmap")->pixmap().toImage();
    // 88 is 8 * 11: ten places and one more for the empty row and column 0.
    QCOMPARE(preview.size(), QSize(88, 88));
    // Place (x, y) covers about 8 pixels from 80 x / 11; row and column 0 stay white.
    auto at = [&preview](int x, int y) { return preview.pixel(x * 80 / 11 + 3, y * 80 / 11 + 3); };
    // Pixel 2 lies before the first place, which begins at 80 / 11 = 7. The probe for place 1 is
    // at 7 + 3 = 10, and for place 10 at 72 + 3 = 75.
    QCOMPARE(QColor(preview.pixel(2, 2)), QColor(255, 255, 255));
    QCOMPARE(QColor(at(1, 1)), QColor(128, 128, 128));
    QCOMPARE(QColor(at(2, 1)), QColor(255, 255, 0));
    QCOMPARE(QColor(at(3, 1)), QColor(0, 0, 255));
    QCOMPARE(QColor(at(4, 1)), QColor(255, 0, 0));
    QCOMPARE(QColor(at(5, 1)), QColor(0, 128, 0));
    QCOMPARE(QColor(at(6, 1)), QColor(255, 255, 255));
    // The unknown 7: the place painted before it holds a 0, so it comes out white.
    QCOMPARE(QColor(at(10, 10)), QColor(255, 255, 255));
    // Pixel 84 is to the right of the last place, which ends near 80, and must stay white as well.
    QCOMPARE(QColor(preview.pixel(84, 40)), QColor(255, 255, 255));
}

void TLauncherTest::creationBuildsTheWorld() {
    TOrlixFixture orlix;
    Launcher->show();
    // Put in place before the start, or the first caption would be missed.
    TProgressRecorder recorder(Launcher->progressWindow());
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "first"));
    std::vector<std::string> captions{"Creating Species...", "Creating Nest...", "Initializing environment..."};
    QCOMPARE(recorder.captions, captions);
    QCOMPARE(recorder.positions.back(), 100);
    // The steps of the creation share one scale: a later step may repeat a position but not fall
    // back.
    QVERIFY(std::is_sorted(recorder.positions.begin(), recorder.positions.end()));
    QVERIFY(!Launcher->isVisible());
    QVERIFY(simulation && scheduler);
    // The same object, not a copy: what the launcher's manager holds is what the experiment runs
    // with.
    QCOMPARE(expManager, Launcher->manager.get());
    QVERIFY(simControl<QToolBar>("CreationControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("RunControls")->isVisible());
    QCOMPARE(simControl<QLineEdit>("ExperimentName")->text(), QStringLiteral("first"));
    QCOMPARE(simControl<QLineEdit>("SpeciesName")->text(), QStringLiteral("Harvesters"));
    QStringList classes;
    auto* classList = simControl<QListWidget>("ListView1");
    for (int i = 0; i < classList->count(); ++i) classes << classList->item(i)->text();
    QCOMPARE(classes, (QStringList{"Egg", "Larva", "Pupa", "Queen", "Worker"}));
    QVERIFY(!simControl<QListWidget>("ListView1")->item(0)->icon().isNull());

    // The progress window: modal, centred on the launcher, closed with the last caption of the creation.
    QProgressDialog* progress = Launcher->progressWindow()->dialog();
    QCOMPARE(progress->windowModality(), Qt::ApplicationModal);
    // The cast gives both sides the same pointer type, which QCOMPARE asks for.
    QCOMPARE(progress->parentWidget(), static_cast<QWidget*>(Launcher));
    QVERIFY(!progress->isVisible());
    QCOMPARE(progress->labelText(), QStringLiteral("Initializing environment..."));
    QCOMPARE(progress->value(), 100);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Progress told while the window is closed (a run restarting) keeps it closed.
    Launcher->progressWindow()->setPosition(40);
    Launcher->progressWindow()->setCaption("Filing in agents...");
    // A Qt progress dialog may show itself after its value was set. Handling the waiting events
    // gives it the chance, so that the check after it means something.
    QApplication::processEvents();
    QVERIFY(!progress->isVisible());
    QCOMPARE(Launcher->progressWindow()->position(), 40);
}

void TLauncherTest::loadingShowsTheFileAndStarts() {
    TOrlixFixture orlix;
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "seeded"));
    // Pixels 205 and 265, so 5 inside a 20-pixel square and not on its edge. The dragged class is
    // the egg that the demography below counts.
    SimulationWindow->SimulationImageDragDrop(simControl<QListWidget>("ListView1"), 10 * 20 + 5, 13 * 20 + 5);
    dropAgents(queenEntry, 20, 14);  // a series until the queen's death needs one
    SimulationWindow->ExpCreationBtnClick();
    QVERIFY(QFile::exists(QString::fromStdString(orlix.path("EXP/seeded/seed.exp"))));

    // The folder was made after the list was filled, so the list has to be read again before
    // "seeded" can be chosen.
    Launcher->fillExperimentList();
    QVERIFY(choose(control<QComboBox>("Load_ExpList"), QStringLiteral("seeded")));
    QStringList files = entries(control<QComboBox>("Load_FileList"));
    QVERIFY(files.contains(QStringLiteral("seed.exp")));
    QVERIFY(choose(control<QComboBox>("Load_FileList"), QStringLiteral("seed.exp")));
    QCOMPARE(control<QLineEdit>("Load_ExpNameBox")->text(), QStringLiteral("seeded"));
    QCOMPARE(control<QPlainTextEdit>("Load_ExpTimeElapsed")->toPlainText(), QStringLiteral("0 cycles \n(0 days\n0 hours)"));
    // Type and count take turns, a line each: the one egg and the one queen put in above.
    QCOMPARE(control<QPlainTextEdit>("Load_ExpDemography")->toPlainText(), QStringLiteral("egg\n1\nqueen\n1"));
    // 328 by 248 pixels, at the same 8 pixels a place as the preview on the creation page.
    QCOMPARE(control<QLabel>("Launch_NestBitmap")->pixmap().size(), QSize(8 * 41, 8 * 31));

    // The record holds the folder's name: nothing is asked, the experiment starts at once.
    orlix.boxes.clear();
    TProgressRecorder recorder(Launcher->progressWindow());
    Launcher->closeAndRunLoading();
    QCOMPARE(recorder.captions.front(), std::string("Loading Experiment seeded..."));
    QVERIFY(std::find(recorder.captions.begin(), recorder.captions.end(), "Filing in agents...") != recorder.captions.end());
    QVERIFY(orlix.boxes.questions.empty());
    QVERIFY(orlix.boxes.errors.empty());
    QVERIFY(simControl<QToolBar>("RunControls")->isVisible());
    QVERIFY(simControl<QToolBar>("EventsControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("CreationControls")->isVisible());
    QVERIFY(!SimulationWindow->creating);
    // The start writes the first run file at once, before a step is made.
    QVERIFY(QFile::exists(QString::fromStdString(orlix.path("EXP/seeded/simul001.exp"))));
}

void TLauncherTest::loadingUnderANewName() {
    TOrlixFixture orlix;
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "origin"));
    // The queen is needed for the load at the end: with the default settings the series runs until
    // her death and would not start without her.
    dropAgents(queenEntry, 20, 14);
    SimulationWindow->ExpCreationBtnClick();
    // "taken" gets both a seed and a run file, so that the overwrite and the delete question are
    // both asked.
    orlix.writeFile("EXP/taken/seed.exp", "old");
    orlix.writeFile("EXP/taken/simul001.exp", "old run");
    Launcher->fillExperimentList();
    QVERIFY(choose(control<QComboBox>("Load_ExpList"), QStringLiteral("origin")));
    QVERIFY(choose(control<QComboBox>("Load_FileList"), QStringLiteral("seed.exp")));

    // Refusing the new name stops everything.
    control<QLineEdit>("Load_ExpNameBox")->setText(QStringLiteral("copy"));
    // No answer is queued, and the test counts on that as a refusal.
    orlix.boxes.clear();
    Launcher->closeAndRunLoading();
    QCOMPARE(orlix.boxes.questions, std::vector<std::string>{"Save this experiment under the name \"copy\" ?"});
    QVERIFY(!QDir(QString::fromStdString(orlix.path("EXP/copy"))).exists());

    // A name taken by an experiment with run files: both questions; refusing the second stops.
    control<QLineEdit>("Load_ExpNameBox")->setText(QStringLiteral("taken"));
    orlix.boxes.clear();
    // Yes to the new name, yes to the overwriting, no to the deleting: the last alone must stop
    // the load and leave the old run in place.
    orlix.boxes.answers = {true, true, false};
    Launcher->closeAndRunLoading();
    std::vector<std::string> asked{"Save this experiment under the name \"taken\" ?",
                                   "This experiment already exists. Do you want to overwrite it?",
                                   "Delete all the former experiment files ?"};
    QCOMPARE(orlix.boxes.questions, asked);
    QVERIFY(QFile::exists(QString::fromStdString(orlix.path("EXP/taken/simul001.exp"))));

    // Accepted: the seed is copied into the new folder and loaded from there.
    control<QLineEdit>("Load_ExpNameBox")->setText(QStringLiteral("copy"));
    orlix.boxes.clear();
    // One answer is enough: the refusal above made no "copy" folder, so nothing is there to
    // overwrite.
    orlix.boxes.answers = {true};
    Launcher->closeAndRunLoading();
    QVERIFY(orlix.boxes.errors.empty());
    // The launcher now stands on the copy, so the run file checked below goes into the new folder.
    QCOMPARE(Launcher->expName, std::string("copy"));
    QCOMPARE(Launcher->expFileName, std::string("seed.exp"));
    QVERIFY(QFile::exists(QString::fromStdString(orlix.path("EXP/copy/seed.exp"))));
    QVERIFY(QFile::exists(QString::fromStdString(orlix.path("EXP/copy/simul001.exp"))));
    QVERIFY(simControl<QToolBar>("RunControls")->isVisible());
}

// The folder does hold a seed.exp, but it was not chosen: the start must not pick a file by
// itself.
void TLauncherTest::loadingWithoutAFile() {
    TOrlixFixture orlix(false);
    orlix.writeFile("EXP/empty/seed.exp", "");
    orlix.start();
    QVERIFY(choose(control<QComboBox>("Load_ExpList"), QStringLiteral("empty")));
    control<QLineEdit>("Load_ExpNameBox")->setText(QStringLiteral("empty"));
    Launcher->closeAndRunLoading();
    QCOMPARE(warnings(orlix), std::vector<std::string>{"The name of the experiment file is not correct !"});
    QVERIFY(!simulation);
}

void TLauncherTest::unreadableFilesReportTheirError() {
    TOrlixFixture orlix(false);
    // A manager record and an empty agents part, with no nest and no species between them.
    orlix.writeFile("EXP/broken/seed.exp",
                    "/Experiment:broken\nmanager 3 {index 1 duration -1 repeat -1 name broken comment none save_1 5000 "
                    "save_2 0 save_3 0 save_4 0 save_5 0 save_6 0 save_7 0 }\n//Begin agents\n//End agents\n");
    orlix.writeFile("NESTS/huge.nst", "nest definition {height 300 width 10}\n{\n}\n");
    orlix.start();
    QVERIFY(choose(control<QComboBox>("Load_ExpList"), QStringLiteral("broken")));
    QVERIFY(choose(control<QComboBox>("Load_FileList"), QStringLiteral("seed.exp")));
    // The error comes with the choice itself, when the file is read for the page, before any
    // start.
    QCOMPARE(orlix.boxes.errors.size(), size_t(1));
    QVERIFY(choose(control<QComboBox>("Create_NestList"), QStringLiteral("huge.nst")));
    QCOMPARE(orlix.boxes.errors.size(), size_t(2));
    // A nest that cannot be read stays in the list: the failure is told, the file is not hidden.
    QVERIFY(entries(control<QComboBox>("Create_NestList")).contains(QStringLiteral("huge.nst")));

    // A failing load puts the cursor back and closes the progress window.
    QCOMPARE(control<QLineEdit>("Load_ExpNameBox")->text(), QStringLiteral("broken"));
    Launcher->closeAndRunLoading();
    QCOMPARE(orlix.boxes.errors.size(), size_t(3));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!Launcher->progressWindow()->dialog()->isVisible());
    QVERIFY(!SimulationWindow->isVisible());
}

void TLauncherTest::aSpeciesFileHoldingNoSpeciesIsShown() {
    TOrlixFixture orlix(false);
    // The two bytes that open UTF-16 text in little-endian order; the loop then puts a zero byte
    // after each character. The braces matter there: they make a string of the two characters,
    // where round brackets would take the first as a count.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("species Wide {polygyny false}\r\n")) utf16 += std::string{c, '\0'};
    orlix.writeFile("SPECIES/wide.spc", utf16);
    orlix.start();
    QVERIFY(!createThroughLauncher("wide.spc", "colony.nst", "wide"));
    QCOMPARE(orlix.boxes.errors.size(), size_t(1));
    QCOMPARE(orlix.boxes.errors[0], std::string("SPECIES/wide.spc: holds no species: no \"species\" record was found "
                                                "(the file looks like UTF-16 text: save it as 8-bit text)"));
    QVERIFY(!simulation);
    // The failure must come before the experiment's folder is made, or an empty "wide" would be
    // offered for loading afterwards.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(orlix.path("EXP/wide"))));
    QVERIFY(!SimulationWindow->isVisible());
}

void TLauncherTest::editButtons() {
    TOrlixFixture orlix;
    Launcher->show();
    control<QToolButton>("BitBtn2")->click();
    QVERIFY(!Launcher->isVisible());
    QVERIFY(SimulationWindow->isVisible());
    QVERIFY(SimulationWindow->editingNest);
    QVERIFY(simControl<QToolBar>("NestCreationControls")->isVisible());
    // The editor works on a simulation of its own whose places are not ready yet. Leaving it must
    // drop that simulation, or the launcher would come back with a world still in force.
    QVERIFY(simulation && !simulation->placesReady);
    SimulationWindow->ExitNestBtnClick();
    QVERIFY(Launcher->isVisible());
    QVERIFY(!simulation);

    control<QToolButton>("BitBtn1")->click();
    QVERIFY(!Launcher->isVisible());
    QVERIFY(orlix.application->speciesBrowser->isVisible());
    QVERIFY(control<QListWidget>("FileListBox")->findItems(QStringLiteral("harvesters.spc"), Qt::MatchExactly).size() == 1);
}

QTEST_MAIN(TLauncherTest)
#include "launcher_test.moc"
