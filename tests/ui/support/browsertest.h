#pragma once
// What the tests of the species browser and the class dialog share: a program folder of their own
// (the built program folder's PRIVATE, IMAGES and NESTS, and the species of tests/fixtures/browser),
// scripted answers to the message boxes, and a way to work the modal dialogs the browser opens.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "experiments/startup.h"
#include "kernel/species.h"
#include "text/system.h"
#include "ui/qtsinks.h"

namespace browsertest {

inline void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
        } else {
            QFile::remove(target);
            QFile::copy(entry.filePath(), target);
        }
    }
}

// The scripted message boxes: every warning, question and error box is recorded; questions take
// their answers from `answers` in order, and answer No when none is left.
struct TScriptedMessages {
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    std::deque<bool> answers;

    void install() {
        setMessageHandler({[this](const std::string& message) { warnings.push_back(message); },
                           [this](const std::string& message) {
                               questions.push_back(message);
                               if (answers.empty()) return false;
                               const bool answer = answers.front();
                               answers.pop_front();
                               return answer;
                           }});
        setErrorBoxHandler([this](const std::string& message) { errors.push_back(message); });
    }
    void clear() {
        warnings.clear();
        questions.clear();
        errors.clear();
        answers.clear();
    }
};

// A program folder in a temporary directory, set up with the core's start-up.
class TProgramFolder {
public:
    TProgramFolder() {
        const QString built = ORLIX_PROGRAM_DIR;
        for (const char* folder : {"PRIVATE", "IMAGES", "NESTS"}) copyTree(built + folder, path(folder));
        copyTree(QString(ORLIX_TEST_FIXTURES) + "browser", path("SPECIES"));
        startUp(folder.path().toStdString());
    }
    QString path(const QString& relative = {}) const { return folder.path() + "/" + relative; }

private:
    QTemporaryDir folder;
};

// Runs `action` on the next modal dialog, once it shows.
inline void onNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Ends a file dialog with the file chosen (the dialog's own checks of the name are the toolkit's).
inline void chooseFile(QWidget* modal, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(path);
    QCOMPARE(dialog->selectedFiles(), QStringList({path}));
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

// Answers the next name box with `name`.
inline void answerName(const QString& name) {
    onNextModal([name](QWidget* modal) {
        auto* box = modal->findChild<QLineEdit*>();
        if (box) box->setText(name);
        static_cast<QDialog*>(modal)->accept();
    });
}

// Picks the list entry with that text, as a click on it does; false when there is none.
inline bool pick(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.first());
    return true;
}

inline QStringList entries(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
    return result;
}

inline QStringList entries(const QComboBox* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) result << list->itemText(i);
    return result;
}

// Chooses an entry of a drop-down list as the user does (the list's "activated" signal).
inline void choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable("no entry " + text + " in " + list->objectName()));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Replaces the text of an edit box as typing does.
inline void type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
}

}  // namespace browsertest
