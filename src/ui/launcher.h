#pragma once
// The launcher: the program's main window. From it the user opens an experiment, creates one from a
// species file and a nest file with its settings, or goes to the species browser or the nest editor.
// It owns the experiment manager that runs every experiment and the progress window the manager shows.
// The window is a shell over its pages (TAboutPage, TLoadPage, TCreatePage, TEditPage): it holds what
// they choose, the experiment and its files, and runs their Starts.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "text/strutils.h"

class QComboBox;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TCreatePage;
class TEditPage;
class TExpManager;
class TLoadPage;
class TProgressWindow;

class TLauncher : public QWidget {
    Q_OBJECT
public:
    explicit TLauncher(QWidget* parent = nullptr);
    ~TLauncher() override;

    std::unique_ptr<TExpManager> manager;
    std::string expName;
    std::string expFileName;
    std::string speciesFileName;
    std::string nestFileName;

    // The names of the entries of programDir + pattern ("NESTS\*.NST"): files, or with foldersOnly the
    // sub-folders, after the folder's "." and "..".
    static TStringList listFiles(const std::string& pattern, bool foldersOnly = false);
    std::string fullPath(const std::string& fileName) const;
    bool speciesChosen() const;
    bool nestChosen() const;
    bool expFileChosen() const;
    bool experimentExists() const;
    void fillExperimentList();
    // Every list again, sorted by name, keeping the entries chosen.
    void refillLists();
    // Chooses the experiment and its file on the Open page as the user does (for a start on an
    // experiment named on the command line).
    void chooseExperiment(const std::string& name, const std::string& fileName);
    // Throw an error naming the box when an interval, duration or number box holds no whole number.
    void settingsFromCreatePage();
    void settingsFromLoadPage();
    void settingsToPages();
    bool confirmOverwrite();

    // The page control's pages: 0 AboutTab, 1 LoadTab, 2 CreateTab, 3 EditTab.
    void showPage(int page);
    int currentPage() const;

    TProgressWindow* progressWindow() const { return CreateProgress.get(); }
    // The species browser that "Edit a species" shows; not owned.
    void setSpeciesBrowser(QWidget* browser) { speciesBrowser = browser; }

    // The text a combo box shows: the chosen entry, or its prompt when none is chosen.
    static std::string comboText(const QComboBox* combo);

public slots:
    // The old name of the handler of the header's buttons: Exit closes the launcher, the other button
    // goes back to the first page.
    void LauncherBtnClick();
    // Button1Click keeps the old name of the handler that closes the launcher, which ends the program
    // (the Exit button does the same through LauncherBtnClick).
    void Button1Click();
    void closeAndRunLoading();
    void closeAndRunCreation();
    // The clicks of the edit page's BitBtn1 ("Edit a species": the species browser) and BitBtn2 ("Edit a
    // nest": the nest editor), by their old names.
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Runs the preparation of a Start: when it gives true the simulation window takes over from the
    // launcher; when it throws, its error is shown.
    void presentAfter(const std::function<bool()>& prepare);
    // The old name of the set-up after the controls are built: the first page, the lists, the manager.
    void FormCreate();

    QToolButton* ExitBtn;
    QToolButton* AboutBtn;
    // The old names of the page control: its tabs and its pages.
    QTabBar* ControleDesTabBar;
    QStackedWidget* ControleDesTab;
    TLoadPage* loadPage;
    TCreatePage* createPage;
    TEditPage* editPage;
    QWidget* speciesBrowser = nullptr;
    std::unique_ptr<TProgressWindow> CreateProgress;
};

// The launcher of the running program (form variable); not owned.
extern TLauncher* Launcher;
