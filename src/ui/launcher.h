#pragma once
// The launcher: the program's main window. From it the user opens an experiment, creates one from a
// species file and a nest file with its settings, or goes to the species browser or the nest editor.
// It owns the experiment manager that runs every experiment and the progress window the manager shows.

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "text/strutils.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TExpManager;
class TProgressWindow;

// One settings group (the loading page's or the creation page's): the controls that stand for the
// manager's settings. Index k of the data arrays is the save kind k (1 to 5).
struct TSettingsGroup {
    QLineEdit* ExpNameBox = nullptr;
    QPlainTextEdit* ExpCommentBox = nullptr;
    std::array<QCheckBox*, 6> dataBtns{};
    std::array<QLineEdit*, 6> dataBoxes{};
    QCheckBox* ExpDurationBtn = nullptr;
    QLineEdit* ExpDurationBox = nullptr;
    QCheckBox* ExpLoopBtn = nullptr;
    QLineEdit* ExpNumberBox = nullptr;
    QCheckBox* ExpIndexBtn = nullptr;
};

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
    void fillSpeciesAndNestLists();
    void fillFileList();
    // Every list again, sorted by name, keeping the entries chosen.
    void refillLists();
    // Throw an error naming the box when an interval, duration or number box holds no whole number.
    void settingsFromCreatePage();
    void settingsFromLoadPage();
    void settingsToPages();
    bool confirmOverwrite();
    // The nest in force (nestCodes) as a preview picture in the label.
    void drawNestPreview(QLabel* image);

    // The page control's pages: 0 AboutTab, 1 LoadTab, 2 CreateTab, 3 EditTab.
    void showPage(int page);
    int currentPage() const;

    TProgressWindow* progressWindow() const { return CreateProgress.get(); }
    // The species browser that "Edit a species" shows; not owned.
    QWidget* speciesBrowser = nullptr;

    // Controls.
    QToolButton* ExitBtn;
    QToolButton* AboutBtn;
    QTabBar* ControleDesTabBar;
    QStackedWidget* ControleDesTab;
    QWidget* AboutTab;
    QWidget* LoadTab;
    QWidget* CreateTab;
    QWidget* EditTab;
    QLabel* VersionLabel;

    QComboBox* Load_ExpList;
    QComboBox* Load_FileList;
    QPlainTextEdit* Load_SpeciesNameBox;
    QPlainTextEdit* Load_ExpTimeElapsed;
    QPlainTextEdit* Load_ExpDemography;
    QLabel* Launch_NestBitmap;
    QToolButton* Load_RunBtn;
    TSettingsGroup Load;

    QComboBox* Create_SpeciesList;
    QPlainTextEdit* Create_SpeciesNameBox;
    QPlainTextEdit* Create_SpeciesTypesBox;
    QComboBox* Create_NestList;
    QLabel* NestBitmap;
    QLineEdit* Create_ExpNameBox;
    QToolButton* Create_RunBtn;
    TSettingsGroup Create;

    // The old control names of the tools row: BitBtn1 is "Edit a species" (opens the species browser),
    // BitBtn2 "Edit a nest" (opens the nest editor of the simulation window).
    QToolButton* BitBtn1;
    QToolButton* BitBtn2;
    QListWidget* FolderListBox;
    QListWidget* FileListBox;

    // A key typed into the creation page's name box: true when it is refused.
    bool Create_ExpNameBoxKeyPress(const QString& typed);

    // The text a combo box shows: the chosen entry, or its prompt when none is chosen.
    static std::string comboText(const QComboBox* combo);

public slots:
    void FormCreate();
    void LauncherBtnClick();
    // Button1Click keeps the old name of the handler that closes the launcher, which ends the program
    // (the Exit button does the same through LauncherBtnClick).
    void Button1Click();
    void dataButtonClicked();
    void Load_ExpListChange();
    void Load_FileListChange();
    void Create_SpeciesListChange();
    void Create_NestListChange();
    void Create_ExpNameBoxChange();
    void closeAndRunLoading();
    void closeAndRunCreation();
    // The clicks of BitBtn1 (the species browser) and BitBtn2 (the nest editor).
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAboutPage();
    QWidget* buildLoadPage();
    QWidget* buildCreatePage();
    QWidget* buildEditPage();
    QWidget* buildSettingsGroup(TSettingsGroup& group, const QString& prefix, bool nameInOwnGroup);
    void settingsFromPage(const TSettingsGroup& group);
    void settingsToPage(TSettingsGroup& group);
    static void enableBoxes(TSettingsGroup& group);
    void updateCreateRunBtn(bool otherChosen);
    // The folder and file list boxes of the edit page.
    void browseFolder(const QString& folder);

    std::unique_ptr<TProgressWindow> CreateProgress;
    QString browsedFolder;
};

// The launcher of the running program (form variable); not owned.
extern TLauncher* Launcher;
