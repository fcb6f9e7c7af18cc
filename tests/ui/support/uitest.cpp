/*
 * Sets up a throw-away program folder and works the program's windows on it as a user would.
 * Constructing TOrlixFixture redirects the settings, copies the folder parts and, unless told
 * otherwise, calls start(), which creates the application and then installs the scripted boxes.
 * The helpers that drop agents or create experiments go through the globals Launcher and
 * SimulationWindow, so they come after start(). startColony chains them: createThroughLauncher
 * enters the creation, dropAgents fills the nest, and the last click ends the creation.
 */
#include "ui/support/uitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "display/displaymanager.h"
#include "text/system.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/qtsinks.h"
#include "ui/simulationwindow.h"

void copyFolder(const QString& from, const QString& to) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::copy(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
}

void useTestSettings() {
    // A folder of this test program's own, so that test programs run side by side do not share them.
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("OrlixTests"));
    // The path holds only for QSettings objects made afterwards, so it is set before any window
    // exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    // The folder is static and outlives each fixture, so what an earlier test left is cleared
    // here. start() does not clear, which lets a test restart the program and find its settings
    // again.
    QSettings().clear();
}

void TBoxes::install() {
    TMessageHandler handler;
    // The handlers keep a pointer to this TBoxes, so it has to outlive their use.
    handler.warning = [this](const std::string& message) { warnings.push_back(message); };
    handler.confirmation = [this](const std::string& message) {
        questions.push_back(message);
        if (answers.empty()) return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    };
    setMessageHandler(handler);
    setSaveQuestionHandler([this](const std::string& message) {
        // This path returns before the push below, leaving the question to askConfirmation.
        if (saveAnswers.empty()) return askConfirmation(message) ? TSaveAnswer::save : TSaveAnswer::discard;
        questions.push_back(message);
        TSaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    });
    setErrorBoxHandler([this](const std::string& message) { errors.push_back(message); });
}

TOrlixFixture::TOrlixFixture(bool startNow) {
    useTestSettings();
    const QString source = QStringLiteral(ORLIX_DATA_DIR);
    for (const char* part : {"PRIVATE", "SPECIES", "NESTS", "IMAGES", "EXP"}) {
        // A part that the source lacks is skipped. The names are appended directly, so
        // ORLIX_DATA_DIR has to end in a slash.
        if (QDir(source + part).exists()) copyFolder(source + part, directory.path() + "/" + part);
    }
    programFolder = directory.path().toStdString() + "/";
    if (startNow) start();
}

void TOrlixFixture::start() {
    application = std::make_unique<TOrlixApplication>(programFolder);
    // Installed last, so that the scripted handlers replace whatever was set before, also after a
    // restart.
    boxes.install();
}

// Members are destroyed in reverse order, which would remove the temporary folder before the
// application. The reset ends the application while its files still exist.
TOrlixFixture::~TOrlixFixture() { application.reset(); }

void TOrlixFixture::writeFile(const std::string& relative, const std::string& text) const {
    std::string full = path(relative);
    QDir().mkpath(QFileInfo(QString::fromStdString(full)).absolutePath());
    std::ofstream file(full, std::ios::binary);
    file << text;
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool choose(QComboBox* combo, const QString& text) {
    int index = combo->findText(text);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand.
    emit combo->activated(index);
    return true;
}

QStringList entries(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
    return result;
}

QStringList entries(const QComboBox* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) result << list->itemText(i);
    return result;
}

QWidget* simulationWindowWidget() { return SimulationWindow; }

QString cell(const QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    return item != nullptr ? item->text() : QString();
}

namespace {

// The names of the save kinds' controls in the launcher's settings groups, by kind.
QString dataName(int kind) {
    static const char* const names[6] = {"", "GlobalData", "DemoData", "PositionData", "TaskData", "FreqData"};
    // Kind 3 on page "Create_" gives "Create_PositionDataBtn" for the button; a kind outside 1 to
    // 5 adds nothing to the name.
    return QString::fromLatin1(kind >= 1 && kind <= 5 ? names[kind] : "");
}

}  // namespace

QCheckBox* dataButton(const QString& page, int kind) {
    return named<QCheckBox>(Launcher, page + dataName(kind) + QStringLiteral("Btn"));
}

QLineEdit* dataBox(const QString& page, int kind) {
    return named<QLineEdit>(Launcher, page + dataName(kind) + QStringLiteral("Box"));
}

bool createThroughLauncher(const std::string& speciesFile, const std::string& nestFile, const std::string& name) {
    Launcher->showPage(2);
    named<QLineEdit>(Launcher, "Create_ExpNameBox")->setText(QString::fromStdString(name));
    if (!choose(named<QComboBox>(Launcher, "Create_SpeciesList"), QString::fromStdString(speciesFile))) return false;
    if (!choose(named<QComboBox>(Launcher, "Create_NestList"), QString::fromStdString(nestFile))) return false;
    Launcher->closeAndRunCreation();
    // The click returns no result, so success is read from the window's state.
    return SimulationWindow->isVisible() && SimulationWindow->creating;
}

bool startColony(const std::string& name) {
    if (!createThroughLauncher("harvesters.spc", "colony.nst", name)) return false;
    dropAgents(queenEntry, 20, 14);
    dropAgents(workerEntry, 20, 14, 2);
    SimulationWindow->ExpCreationBtnClick();
    return true;
}

std::string nestText(const std::vector<std::string>& rows) {
    // The width comes from the first row alone, so the rows need equal lengths. {"1001", "1001"}
    // gives height 2, width 4 and two lines "1 0 0 1 ".
    std::string text = "/a nest of the window tests\n\nnest definition {height " + std::to_string(rows.size()) +
                       " width " + std::to_string(rows.empty() ? 0 : rows.front().size()) + "}\n{\n";
    for (const std::string& row : rows) {
        for (char code : row) {
            text += code;
            text += ' ';
        }
        text += '\n';
    }
    return text + "}\n";
}

QPoint pixelOf(int x, int y) {
    int side = displayManager.cellSize;
    // Places count from 1. With origin 0 and cells of 20 pixels, place (20, 14) gives 19 * 20 + 10
    // = 390 and 13 * 20 + 10 = 270.
    return {displayManager.originX + (x - 1) * side + side / 2, displayManager.originY + (y - 1) * side + side / 2};
}

void dropAgents(int row, int x, int y, int count) {
    auto* classes = simControl<QListWidget>("ListView1");
    classes->setCurrentRow(row);
    QPoint at = pixelOf(x, y);
    for (int i = 0; i < count; ++i) SimulationWindow->SimulationImageDragDrop(classes, at.x(), at.y());
}
