#pragma once
// What the tests of the species browser and the class dialog share: a program folder of their own
// (the built program folder's PRIVATE, IMAGES and NESTS, and the species of tests/fixtures/browser),
// scripted answers to the message boxes, and a way to work the modal dialogs the browser opens.

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "ui/speciesbrowser.h"
#include "ui/support/uitest.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TClassDefinitionDlg;

namespace browsertest {

// A program folder in a temporary directory, set up with the core's start-up.
class TProgramFolder {
public:
    TProgramFolder();
    QString path(const QString& relative = {}) const { return folder.path() + "/" + relative; }

private:
    QTemporaryDir folder;
};

// Runs `action` on the next modal dialog, once it shows.
void onNextModal(std::function<void(QWidget*)> action);
// Ends a file dialog with the file chosen (the dialog's own checks of the name are the toolkit's).
void chooseFile(QWidget* modal, const QString& path);
// Answers the next name box with `name`.
void answerName(const QString& name);
// Picks the list entry with that text, as a click on it does; false when there is none.
bool pick(QListWidget* list, const QString& text);
// Replaces the text of an edit box as typing does.
void type(QLineEdit* box, const QString& text);

// The base of the browser's tests: the program folder and the message boxes are set up once, and every
// test starts in a new world with a new browser, shown, on the kernel species or, `withColony`, on the
// species file colony.spc.
class TBrowserTestCase : public QObject {
    Q_OBJECT
public:
    explicit TBrowserTestCase(bool withColony = false) : withColony(withColony) {}

protected:
    // Opens a species file of the folder's SPECIES through the browser's open dialog.
    void openSpecies(const QString& file);
    // Runs the class dialog that `button` opens: `fill` sets its boxes, then OK.
    void runClassDialog(const std::function<void(TClassDefinitionDlg*)>& fill, QPushButton* button);
    // A control of the browser by its object name.
    template <class T>
    T* control(const char* name) const {
        return named<T>(browser.get(), name);
    }
    // The controls of primitive row `row` (0 to 5) of the task panel.
    QToolButton* loopButton(int row) const;
    QComboBox* primitiveBox(int row) const;
    QLineEdit* argumentBox(int row) const;
    QComboBox* argumentList(int row) const;

    std::unique_ptr<TProgramFolder> folder;
    TBoxes messages;
    std::unique_ptr<TSpeciesBrowser> browser;

protected slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    bool withColony;
};

}  // namespace browsertest
