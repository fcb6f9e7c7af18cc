// A species made in the browser from the kernel alone, through the class dialog and the three item
// panels, is saved, compared with the species file it must be, opened again, and run for 1,000
// cycles by the headless runner.

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "kernel/species.h"
#include "ui/classdialog.h"
#include "ui/speciesbrowser.h"
#include "ui/support/browsertest.h"

using namespace browsertest;

namespace {

// Gives a file as its lines, cut at "\r\n" and read without text translation, so the line ends
// take part in the comparison: a file with bare "\n" comes back as one long line, and a closing
// "\r\n" adds an empty last entry. Latin-1 maps each byte to one character, so no byte is lost in
// decoding. A file that cannot be opened gives one line naming its path, which then shows up in
// the failed comparison.
QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {"cannot open " + path};
    return QString::fromLatin1(file.readAll()).split("\r\n");
}

}  // namespace

// One long scenario in which each stage builds on the one before: two classes are made, saved,
// compared with the expected file, opened again and handed to orlix-run. newClass and setFacets
// are plain private methods, so Qt Test runs only the slot. A QVERIFY that fails inside them
// returns from the helper alone; the slot goes on, though the test is already marked as failed.
class TRoundTripTest : public TBrowserTestCase {
    Q_OBJECT
    void newClass(const QString& name, const QString& system, const QString& type, const QString& extends) {
        // The function fills the dialog and the button opens it. The lambda takes its strings by
        // copy, and a failed QVERIFY in it leaves only the lambda.
        runClassDialog(
            [=](TClassDefinitionDlg* dialog) {
                QTest::keyClicks(named<QLineEdit>(dialog, "ClassNameBox"), name);
                QVERIFY(choose(named<QComboBox>(dialog, "InheritsFromBox"), system));
                QTest::keyClicks(named<QLineEdit>(dialog, "ClassTypeBox"), type);
                named<QComboBox>(dialog, "ExtendsBox")->setEditText(extends);
            },
            control<QPushButton>("NewClassBtn"));
    }
    // The list must hold six texts in the order of the boxes: value, min, max, init, increment,
    // delta. For foodLevel, {"-1", "0", "100", "60", "-0.01", "0"} means value -1, range 0 to 100,
    // initial value 60, increment -0.01 and delta 0. The variable is picked first because the
    // boxes edit the one selected, and the texts count only once Accept is clicked.
    void setFacets(const char* variable, const QStringList& valueMinMaxInitIncrementDelta) {
        QVERIFY(pick(control<QListWidget>("VarListBox"), variable));
        QLineEdit* boxes[] = {control<QLineEdit>("VarValueBox"), control<QLineEdit>("VarMinBox"), control<QLineEdit>("VarMaxBox"),
                              control<QLineEdit>("VarInitBox"),  control<QLineEdit>("VarIncrementBox"), control<QLineEdit>("VarDeltaBox")};
        for (int i = 0; i < 6; ++i) type(boxes[i], valueMinMaxInitIncrementDelta[i]);
        control<QToolButton>("AcceptVarBtn")->click();
    }

private slots:
    void editSaveReopenAndRun() {
        newClass("Forager", "TMovingAgent", "forager", "");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Forager"));
        setFacets("foodLevel", {"-1", "0", "100", "60", "-0.01", "0"});
        setFacets("lifeTime", {"-1", "0", "50000", "0", "1", "0"});
        // The name is prepared before the click, because the click itself asks for it.
        answerName("hunger");
        control<QPushButton>("NewVarBtn")->click();
        setFacets("hunger", {"-1", "0", "10", "2", "0.5", "3"});

        answerName("call");
        control<QPushButton>("NewStimBtn")->click();
        QApplication::processEvents();
        control<QRadioButton>("ThresholdStimBtn")->click();
        control<QRadioButton>("ExternalStimBtn")->click();
        type(control<QLineEdit>("IfBox"), "value[hunger] > 5");
        type(control<QLineEdit>("ThenBox"), "value[hunger]*2");
        type(control<QLineEdit>("ElseBox"), "0");
        control<QToolButton>("AcceptStimBtn")->click();

        answerName("light");
        control<QPushButton>("NewTaskBtn")->click();
        type(control<QLineEdit>("WeightBox"), "1");
        type(control<QLineEdit>("ThresholdBox"), "0.5");
        QVERIFY(choose(primitiveBox(0), "follow"));
        QVERIFY(choose(argumentList(0), "light"));
        // The loop mark belongs to the first step, follow light; the second step, move, is left
        // without one.
        loopButton(0)->click();
        QVERIFY(choose(primitiveBox(1), "move"));
        QVERIFY(choose(control<QComboBox>("StopPrimitiveBox"), "putDown"));
        control<QToolButton>("AcceptTaskBtn")->click();
        QVERIFY(!browser->taskPending());

        newClass("Scout", "TMovingAgent", "scout", "Forager");
        QVERIFY(species->classes.atKey("Scout"));
        // The parent is compared as a pointer: Scout must refer to the very descriptor of Forager,
        // not to an equal one.
        QCOMPARE(species->classes.atKey("Scout")->parent, species->classes.atKey("Forager"));
        // Messages have been gathered since the start, so this covers all the edits above: none of
        // them may have raised a box.
        QVERIFY(messages.warnings.empty() && messages.errors.empty() && messages.questions.empty());

        QSignalSpy leaving(browser.get(), &TSpeciesBrowser::leaving);
        // The file dialog is modal and holds up the click until it closes, so its answer has to be
        // arranged beforehand. The spy is likewise made before the save that emits the signal.
        onNextModal([this](QWidget* modal) { chooseFile(modal, folder->path("SPECIES/roundtrip.spc")); });
        control<QPushButton>("SaveSpeciesBtn")->click();
        QCOMPARE(leaving.count(), 1);
        QVERIFY(!browser->isVisible());
        QCOMPARE(fileLines(folder->path("SPECIES/roundtrip.spc")),
                 fileLines(QString(ORLIX_TEST_FIXTURES) + "browser/roundtrip_expected.spc"));

        // Opened again: the classes as they were made.
        browser->show();
        openSpecies("roundtrip.spc");
        QVERIFY(messages.errors.empty());
        QVERIFY(entries(control<QListWidget>("ClassListBox")).contains("Forager"));
        // Scout was given no task or stimulus of its own here, so what shows under it comes from
        // Forager. The expressions return as the parser groups them: "value[hunger]*2" was typed
        // and "(value[hunger] * 2)" is shown.
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Scout"));
        QVERIFY(pick(control<QListWidget>("TaskListBox"), "light"));
        QCOMPARE(primitiveBox(0)->currentText(), QString("follow"));
        QCOMPARE(argumentBox(0)->text(), QString("light"));
        QVERIFY(loopButton(0)->isChecked());
        QCOMPARE(control<QComboBox>("StopPrimitiveBox")->currentText(), QString("putDown"));
        QVERIFY(pick(control<QListWidget>("StimListBox"), "call"));
        QCOMPARE(control<QLineEdit>("IfBox")->text(), QString("(value[hunger] > 5)"));
        QCOMPARE(control<QLineEdit>("ThenBox")->text(), QString("(value[hunger] * 2)"));

        // Run by the headless runner for 1,000 cycles.
        QProcess runner;
        // The runner works in the test's own folder through --home, so it finds the species just
        // saved and leaves its experiment there, under EXP/trip. A fixed seed keeps the run
        // repeatable.
        runner.start(QString(ORLIX_PROGRAM_DIR) + "orlix-run",
                     {"--home", folder->path(), "--seed", "11", "--quiet", "--max-cycles", "1000", "create", "trip",
                      "--species", "roundtrip.spc", "--nest", "colony.nst", "--agent", "Forager@3,2", "--agent",
                      "Scout@5,2", "--duration", "1000", "--repeat", "1"});
        QVERIFY2(runner.waitForFinished(120000), "orlix-run did not finish");
        const QString output = QString::fromLatin1(runner.readAllStandardOutput());
        const QString errors = QString::fromLatin1(runner.readAllStandardError());
        // An exit code means something only after a normal exit, so both are checked; the output
        // goes into the message to explain a failure.
        QVERIFY2(runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == 0, qPrintable(errors + output));
        // The line end keeps "cycle: 10000" from matching. The counts below go by the class types
        // typed in the dialog, forager and scout, not by the class names.
        QVERIFY2(output.contains("cycle: 1000\n"), qPrintable(output));
        QVERIFY2(output.contains(" forager=1") && output.contains(" scout=1"), qPrintable(output));
        QVERIFY(QFile::exists(folder->path("EXP/trip/seed.exp")));
    }
};

// The class with Q_OBJECT stands in a source file, so its generated code must be included here,
// after the class.
QTEST_MAIN(TRoundTripTest)
#include "speciesbrowser_roundtrip_test.moc"
