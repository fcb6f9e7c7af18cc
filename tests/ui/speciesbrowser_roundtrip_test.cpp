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

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {"cannot open " + path};
    return QString::fromLatin1(file.readAll()).split("\r\n");
}

}  // namespace

class TRoundTripTest : public TBrowserTestCase {
    Q_OBJECT
    void newClass(const QString& name, const QString& system, const QString& type, const QString& extends) {
        runClassDialog(
            [=](TClassDefinitionDlg* dialog) {
                QTest::keyClicks(dialog->ClassNameBox, name);
                QVERIFY(choose(dialog->InheritsFromBox, system));
                QTest::keyClicks(dialog->ClassTypeBox, type);
                dialog->ExtendsBox->setEditText(extends);
            },
            browser->NewClassBtn);
    }
    void setFacets(const char* variable, const QStringList& valueMinMaxInitIncrementDelta) {
        QVERIFY(pick(browser->VarListBox, variable));
        QLineEdit* boxes[] = {browser->VarValueBox, browser->VarMinBox, browser->VarMaxBox,
                              browser->VarInitBox,  browser->VarIncrementBox, browser->VarDeltaBox};
        for (int i = 0; i < 6; ++i) type(boxes[i], valueMinMaxInitIncrementDelta[i]);
        browser->AcceptVarBtn->click();
    }

private slots:
    void editSaveReopenAndRun() {
        newClass("Forager", "TMovingAgent", "forager", "");
        QVERIFY(pick(browser->ClassListBox, "Forager"));
        setFacets("foodLevel", {"-1", "0", "100", "60", "-0.01", "0"});
        setFacets("lifeTime", {"-1", "0", "50000", "0", "1", "0"});
        answerName("hunger");
        browser->NewVarBtn->click();
        setFacets("hunger", {"-1", "0", "10", "2", "0.5", "3"});

        answerName("call");
        browser->NewStimBtn->click();
        QApplication::processEvents();
        browser->ThresholdStimBtn->click();
        browser->ExternalStimBtn->click();
        type(browser->IfBox, "value[hunger] > 5");
        type(browser->ThenBox, "value[hunger]*2");
        type(browser->ElseBox, "0");
        browser->AcceptStimBtn->click();

        answerName("light");
        browser->NewTaskBtn->click();
        type(browser->WeightBox, "1");
        type(browser->ThresholdBox, "0.5");
        QVERIFY(choose(browser->nameBoxes[0], "follow"));
        QVERIFY(choose(browser->argumentChoiceBoxes[0], "light"));
        browser->loopButtons[0]->click();
        QVERIFY(choose(browser->nameBoxes[1], "move"));
        QVERIFY(choose(browser->StopPrimitiveBox, "putDown"));
        browser->AcceptTaskBtn->click();
        QVERIFY(!browser->taskPending);

        newClass("Scout", "TMovingAgent", "scout", "Forager");
        QVERIFY(species->classes.atKey("Scout"));
        QCOMPARE(species->classes.atKey("Scout")->parent, species->classes.atKey("Forager"));
        QVERIFY(messages.warnings.empty() && messages.errors.empty() && messages.questions.empty());

        QSignalSpy leaving(browser.get(), &TSpeciesBrowser::leaving);
        onNextModal([this](QWidget* modal) { chooseFile(modal, folder->path("SPECIES/roundtrip.spc")); });
        browser->SaveSpeciesBtn->click();
        QCOMPARE(leaving.count(), 1);
        QVERIFY(!browser->isVisible());
        QCOMPARE(fileLines(folder->path("SPECIES/roundtrip.spc")),
                 fileLines(QString(ORLIX_TEST_FIXTURES) + "browser/roundtrip_expected.spc"));

        // Opened again: the classes as they were made.
        browser->show();
        openSpecies("roundtrip.spc");
        QVERIFY(messages.errors.empty());
        QVERIFY(entries(browser->ClassListBox).contains("Forager"));
        QVERIFY(pick(browser->ClassListBox, "Scout"));
        QVERIFY(pick(browser->TaskListBox, "light"));
        QCOMPARE(browser->nameBoxes[0]->currentText(), QString("follow"));
        QCOMPARE(browser->argumentBoxes[0]->text(), QString("light"));
        QVERIFY(browser->loopButtons[0]->isChecked());
        QCOMPARE(browser->StopPrimitiveBox->currentText(), QString("putDown"));
        QVERIFY(pick(browser->StimListBox, "call"));
        QCOMPARE(browser->IfBox->text(), QString("(value[hunger] > 5)"));
        QCOMPARE(browser->ThenBox->text(), QString("(value[hunger] * 2)"));

        // Run by the headless runner for 1,000 cycles.
        QProcess runner;
        runner.start(QString(ORLIX_PROGRAM_DIR) + "orlix-run",
                     {"--home", folder->path(), "--seed", "11", "--quiet", "--max-cycles", "1000", "create", "trip",
                      "--species", "roundtrip.spc", "--nest", "colony.nst", "--agent", "Forager@3,2", "--agent",
                      "Scout@5,2", "--duration", "1000", "--repeat", "1"});
        QVERIFY2(runner.waitForFinished(120000), "orlix-run did not finish");
        const QString output = QString::fromLatin1(runner.readAllStandardOutput());
        const QString errors = QString::fromLatin1(runner.readAllStandardError());
        QVERIFY2(runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == 0, qPrintable(errors + output));
        QVERIFY2(output.contains("cycle: 1000\n"), qPrintable(output));
        QVERIFY2(output.contains(" forager=1") && output.contains(" scout=1"), qPrintable(output));
        QVERIFY(QFile::exists(folder->path("EXP/trip/seed.exp")));
    }
};

QTEST_MAIN(TRoundTripTest)
#include "speciesbrowser_roundtrip_test.moc"
