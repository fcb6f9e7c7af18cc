/*
 * Drives the species browser in tests by answering its modal dialogs from a timer. The click that
 * opens a modal dialog returns only once the dialog has closed, so the answer is queued through
 * onNextModal before the click. The program folder and the message handlers last for the whole
 * test object, while init and cleanup give every test its own world and browser.
 */
#include "ui/support/browsertest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "experiments/startup.h"
#include "kernel/species.h"
#include "ui/classdialog.h"

namespace browsertest {

TProgramFolder::TProgramFolder() {
    const QString shipped = ORLIX_DATA_DIR;
    for (const char* part : {"PRIVATE", "IMAGES", "NESTS"}) copyFolder(shipped + part, path(part));
    copyFolder(QString(ORLIX_TEST_FIXTURES) + "browser", path("SPECIES"));
    startUp(folder.path().toStdString());
}

void onNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before the action runs, since an action that opens a further dialog processes
        // events and would let the timer fire again. It is deleted later because this code runs
        // inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

void chooseFile(QWidget* modal, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(path);
    QCOMPARE(dialog->selectedFiles(), QStringList({path}));
    // QFileDialog declares done and accept as protected, so the call goes through the base class.
    // The virtual done still runs, but the name checks in accept are skipped.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

void answerName(const QString& name) {
    onNextModal([name](QWidget* modal) {
        auto* box = modal->findChild<QLineEdit*>();
        if (box) box->setText(name);
        static_cast<QDialog*>(modal)->accept();
    });
}

bool pick(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.first());
    return true;
}

void type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
    // Empty text sends no keys, so without this Delete the selected old text would stay.
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
}

void TBrowserTestCase::openSpecies(const QString& file) {
    onNextModal([this, file](QWidget* modal) { chooseFile(modal, folder->path("SPECIES/" + file)); });
    QTest::mouseClick(control<QPushButton>("OpenSpeciesBtn"), Qt::LeftButton);
}

namespace {
// Rows count from 0 but control names from 1: row 0 of LoopBtn is LoopBtn1, row 5 is LoopBtn6.
QByteArray rowName(const char* stem, int row) { return stem + QByteArray::number(row + 1); }
}  // namespace

QToolButton* TBrowserTestCase::loopButton(int row) const {
    return control<QToolButton>(rowName("LoopBtn", row).constData());
}
QComboBox* TBrowserTestCase::primitiveBox(int row) const {
    return control<QComboBox>(rowName("PrimitiveBox", row).constData());
}
QLineEdit* TBrowserTestCase::argumentBox(int row) const {
    return control<QLineEdit>(rowName("ArgumentBox", row).constData());
}
QComboBox* TBrowserTestCase::argumentList(int row) const {
    return control<QComboBox>(rowName("ArgumentList", row).constData());
}

void TBrowserTestCase::runClassDialog(const std::function<void(TClassDefinitionDlg*)>& fill, QPushButton* button) {
    onNextModal([fill](QWidget* modal) {
        auto* dialog = qobject_cast<TClassDefinitionDlg*>(modal);
        QVERIFY(dialog);
        fill(dialog);
        QTest::mouseClick(named<QPushButton>(dialog, "OkBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

void TBrowserTestCase::initTestCase() {
    useTestSettings();
    folder = std::make_unique<TProgramFolder>();
    messages.install();
}

void TBrowserTestCase::init() {
    resetWorld();
    browser = std::make_unique<TSpeciesBrowser>();
    browser->show();
    if (withColony) {
        openSpecies("colony.spc");
        QVERIFY(species->classes.atKey("Worker"));
    }
    // Drops scripted answers too, so a test adds its own after this point.
    messages.clear();
}

void TBrowserTestCase::cleanup() {
    // The browser goes first, so that it is not left open on a world being reset.
    browser.reset();
    resetWorld();
}

}  // namespace browsertest
