#include "ui/launcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "display/displaymanager.h"
#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/nestcodes.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/controls.h"
#include "ui/qtsinks.h"
#include "ui/simulationwindow.h"
#include "ui/windowmenus.h"

TLauncher* Launcher = nullptr;

namespace {

const char* const noName = "(Name)";
const char* const positionKey = "launcher/position";
const char* const experimentKey = "launcher/experiment";

// The extension of a file name, from its last "." on, lower-cased; empty when it has none.
std::string extensionOf(const std::string& fileName) {
    size_t dot = fileName.find_last_of('.');
    size_t separator = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    return lowerCase(fileName.substr(dot));
}

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

// The whole number of an interval, duration or number box; an error naming the box otherwise.
int32_t boxToInt(const QLineEdit* box, const std::string& what) {
    std::string text = trimSeparators(s(box->text()));
    bool valid = !text.empty();
    long long value = 0;
    if (valid) {
        const char* start = text.c_str();
        int base = 10;
        bool negative = false;
        if (*start == '+' || *start == '-') {
            negative = *start == '-';
            ++start;
        }
        if (*start == '$') {
            base = 16;
            ++start;
        }
        char* end = nullptr;
        errno = 0;
        const auto first = static_cast<unsigned char>(*start);
        valid = base == 16 ? std::isxdigit(first) != 0 : std::isdigit(first) != 0;
        if (valid) {
            value = std::strtoll(start, &end, base);
            valid = errno == 0 && *end == '\0';
        }
        if (negative) value = -value;
        valid = valid && value >= INT32_MIN && value <= INT32_MAX;
    }
    if (!valid) throw std::runtime_error("'" + s(box->text()) + "' is not a valid whole number (" + what + ")");
    return static_cast<int32_t>(value);
}

// The busy cursor for the time of a Start; put back however the Start ends.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

QPlainTextEdit* memo(const QString& name, const QString& text, int height) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setPlainText(text);
    box->setFixedHeight(height);
    return box;
}

// A flat button of the launcher, its caption beside its glyph.
QToolButton* flatButton(const QString& name, const QString& caption, const QString& icon) {
    return ::flatButton(name, caption, icon, Qt::ToolButtonTextBesideIcon);
}

// The white frame of a nest preview, which scrolls a picture larger than itself.
QScrollArea* previewArea(const QString& name, QLabel* picture, int minimumHeight) {
    auto* area = new QScrollArea;
    area->setObjectName(name);
    area->setWidget(picture);
    area->setWidgetResizable(true);
    area->setMinimumSize(260, minimumHeight);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: white; } QLabel { background: white; }"));
    return area;
}

const char* const dataCaptions[6] = {"", "Global situation", "Demography", "Positions", "Tasks", "Tasks frequency"};
const char* const dataNames[6] = {"", "GlobalData", "DemoData", "PositionData", "TaskData", "FreqData"};

}  // namespace

TLauncher::TLauncher(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Launcher"));
    setWindowTitle(QStringLiteral("Orlix"));
    setWindowIcon(QIcon(QStringLiteral(":/orlix/images/orlix.png")));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    ExitBtn = flatButton(QStringLiteral("ExitBtn"), QStringLiteral("Exit"), QStringLiteral(":/orlix/images/exit.png"));
    ExitBtn->setToolTip(QStringLiteral("End Orlix (Ctrl+Q)"));
    AboutBtn = flatButton(QStringLiteral("AboutBtn"), QStringLiteral("Orlix"), QStringLiteral(":/orlix/images/orlix.png"));
    AboutBtn->setToolTip(QStringLiteral("Back to the first page"));
    connect(ExitBtn, &QToolButton::clicked, this, &TLauncher::LauncherBtnClick);
    connect(AboutBtn, &QToolButton::clicked, this, &TLauncher::LauncherBtnClick);

    ControleDesTabBar = new QTabBar;
    ControleDesTabBar->setObjectName(QStringLiteral("ControleDesTabBar"));
    ControleDesTabBar->setDrawBase(false);
    ControleDesTabBar->setExpanding(false);
    // The first page has no tab of its own: a hidden tab stands for it, so that no other tab looks chosen.
    ControleDesTabBar->addTab(QString());
    ControleDesTabBar->addTab(QIcon(QStringLiteral(":/orlix/images/open.png")), QStringLiteral("Open an Experiment"));
    ControleDesTabBar->addTab(QIcon(QStringLiteral(":/orlix/images/create.png")), QStringLiteral("Create an Experiment"));
    ControleDesTabBar->addTab(QIcon(QStringLiteral(":/orlix/images/species.png")), QStringLiteral("Edit Species && Nest"));
    ControleDesTabBar->setTabVisible(0, false);
    connect(ControleDesTabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 1) showPage(index);
    });

    ControleDesTab = new QStackedWidget;
    ControleDesTab->setObjectName(QStringLiteral("ControleDesTab"));
    ControleDesTab->setFrameShape(QFrame::StyledPanel);
    ControleDesTab->addWidget(buildAboutPage());
    ControleDesTab->addWidget(buildLoadPage());
    ControleDesTab->addWidget(buildCreatePage());
    ControleDesTab->addWidget(buildEditPage());

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(AboutBtn);
    header->addSpacing(8);
    header->addWidget(ControleDesTabBar, 0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(ExitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(ControleDesTab, 1);

    CreateProgress = std::make_unique<TProgressWindow>(this);
    FormCreate();

    setFixedSize(sizeHint().expandedTo(QSize(900, 680)));
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(QSettings().value(positionKey, area.center() - rect().center()).toPoint());
    }

    auto key = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    key(QKeySequence::Open, [this] { showPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    key(QKeySequence::HelpContents, [this] { showAboutBox(this); });
}

TLauncher::~TLauncher() = default;

QWidget* TLauncher::buildAboutPage() {
    AboutTab = new QWidget;
    AboutTab->setObjectName(QStringLiteral("AboutTab"));
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("AboutPicture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/orlix/images/about.png")));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    auto* about = flatButton(QStringLiteral("AboutBoxBtn"), QStringLiteral("About Orlix..."),
                             QStringLiteral(":/orlix/images/orlix.png"));
    about->setToolTip(QStringLiteral("The version, the licence and the program folder in use (F1)"));
    connect(about, &QToolButton::clicked, this, [this] { showAboutBox(this); });
    VersionLabel = new QLabel(QStringLiteral("Current Version: 2.0b2 - July 1997"));
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setAlignment(Qt::AlignCenter);
    QFont font = VersionLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    VersionLabel->setFont(font);
    auto* hint = new QLabel(QStringLiteral("Open an experiment, create one from a species and a nest, "
                                           "or edit species and nests: choose a tab above."));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #4a6670;"));
    auto* layout = new QVBoxLayout(AboutTab);
    layout->addStretch(1);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(VersionLabel);
    layout->addSpacing(6);
    layout->addWidget(hint);
    layout->addSpacing(6);
    layout->addWidget(about, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return AboutTab;
}

QWidget* TLauncher::buildSettingsGroup(TSettingsGroup& group, const QString& prefix, bool nameInOwnGroup) {
    auto named = [&prefix](QWidget* widget, const char* name) {
        widget->setObjectName(prefix + QLatin1String(name));
        return widget;
    };
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    if (nameInOwnGroup) {
        group.ExpNameBox = new QLineEdit(QString::fromLatin1(noName));
        named(group.ExpNameBox, "ExpNameBox");
    }
    group.ExpCommentBox = new QPlainTextEdit(QStringLiteral("(Experiment's comment)"));
    named(group.ExpCommentBox, "ExpCommentBox");
    group.ExpCommentBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    group.ExpCommentBox->setMinimumHeight(60);
    group.ExpCommentBox->setMaximumHeight(nameInOwnGroup ? 96 : 128);
    auto* nameColumn = new QVBoxLayout;
    if (nameInOwnGroup) {
        auto* nameGroup = new QGroupBox(QStringLiteral("Name && Comment"));
        named(nameGroup, "NameGroup");
        auto* nameLayout = new QVBoxLayout(nameGroup);
        nameLayout->addWidget(group.ExpNameBox);
        nameLayout->addWidget(group.ExpCommentBox, 1);
        nameColumn->addWidget(nameGroup, 1);
    } else {
        auto* commentGroup = new QGroupBox(QStringLiteral("Comment"));
        named(commentGroup, "CommentGroup");
        auto* commentLayout = new QVBoxLayout(commentGroup);
        commentLayout->addWidget(group.ExpCommentBox, 1);
        nameColumn->addWidget(commentGroup, 1);
    }

    auto* data = new QGroupBox(QStringLiteral("Data to save"));
    named(data, "DataGroup");
    auto* grid = new QGridLayout(data);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    for (int k = 1; k <= 5; ++k) {
        auto* check = new QCheckBox(QString::fromLatin1(dataCaptions[k]));
        check->setObjectName(prefix + QLatin1String(dataNames[k]) + QStringLiteral("Btn"));
        auto* box = new QLineEdit;
        box->setObjectName(prefix + QLatin1String(dataNames[k]) + QStringLiteral("Box"));
        box->setFixedWidth(70);
        box->setAlignment(Qt::AlignRight);
        group.dataBtns[k] = check;
        group.dataBoxes[k] = box;
        grid->addWidget(check, k - 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Every")), k - 1, 1);
        grid->addWidget(box, k - 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Cycles")), k - 1, 3);
        connect(check, &QCheckBox::toggled, this, &TLauncher::dataButtonClicked);
    }

    auto* duration = new QGroupBox(QStringLiteral("Experiments' duration"));
    named(duration, "DurationGroup");
    auto* durationLayout = new QGridLayout(duration);
    group.ExpDurationBtn = new QCheckBox(QStringLiteral("Until last reproductive agent's death"));
    named(group.ExpDurationBtn, "ExpDurationBtn");
    group.ExpDurationBox = new QLineEdit;
    named(group.ExpDurationBox, "ExpDurationBox");
    group.ExpDurationBox->setFixedWidth(70);
    group.ExpDurationBox->setAlignment(Qt::AlignRight);
    durationLayout->addWidget(group.ExpDurationBtn, 0, 0, 1, 3);
    durationLayout->addWidget(group.ExpDurationBox, 1, 1);
    durationLayout->addWidget(new QLabel(QStringLiteral("Cycles")), 1, 2);
    durationLayout->setColumnStretch(0, 1);
    connect(group.ExpDurationBtn, &QCheckBox::toggled, this, &TLauncher::dataButtonClicked);

    auto* number = new QGroupBox(QStringLiteral("Number of experiments"));
    named(number, "NumberGroup");
    auto* numberLayout = new QGridLayout(number);
    group.ExpLoopBtn = new QCheckBox(QStringLiteral("Infinite loop"));
    named(group.ExpLoopBtn, "ExpLoopBtn");
    group.ExpNumberBox = new QLineEdit;
    named(group.ExpNumberBox, "ExpNumberBox");
    group.ExpNumberBox->setFixedWidth(70);
    group.ExpNumberBox->setAlignment(Qt::AlignRight);
    group.ExpIndexBtn = new QCheckBox(QStringLiteral("Increment index"));
    named(group.ExpIndexBtn, "ExpIndexBtn");
    numberLayout->addWidget(group.ExpLoopBtn, 0, 0);
    numberLayout->addWidget(group.ExpNumberBox, 0, 1);
    numberLayout->addWidget(group.ExpIndexBtn, 1, 0, 1, 2);
    connect(group.ExpLoopBtn, &QCheckBox::toggled, this, &TLauncher::dataButtonClicked);

    auto* runColumn = new QVBoxLayout;
    runColumn->addWidget(duration);
    runColumn->addWidget(number);
    runColumn->addStretch(1);

    nameColumn->addStretch(1);
    layout->addLayout(nameColumn, 3);
    layout->addWidget(data, 3, Qt::AlignTop);
    layout->addLayout(runColumn, 3);
    return panel;
}

QWidget* TLauncher::buildLoadPage() {
    LoadTab = new QWidget;
    LoadTab->setObjectName(QStringLiteral("LoadTab"));

    Load_ExpList = choiceList(QStringLiteral("Load_ExpList"), QStringLiteral("Choose an experiment"));
    connect(Load_ExpList, &QComboBox::activated, this, &TLauncher::Load_ExpListChange);
    Load_FileList = choiceList(QStringLiteral("Load_FileList"), QStringLiteral("Choose an experiment file"));
    connect(Load_FileList, &QComboBox::activated, this, &TLauncher::Load_FileListChange);

    Load_SpeciesNameBox = memo(QStringLiteral("Load_SpeciesNameBox"), QStringLiteral("(Species name and comment)"), 46);
    Load_ExpTimeElapsed =
        memo(QStringLiteral("Load_ExpTimeElapsed"), QStringLiteral("(Time elapsed in \nthe experiment)"), 110);
    Load_ExpDemography = memo(QStringLiteral("Load_ExpDemography"), QStringLiteral("(Demography of \nagents)"), 110);

    Launch_NestBitmap = new QLabel;
    Launch_NestBitmap->setObjectName(QStringLiteral("Launch_NestBitmap"));
    QScrollArea* preview = previewArea(QStringLiteral("Launch_NestScroll"), Launch_NestBitmap, 230);

    Load_RunBtn = flatButton(QStringLiteral("Load_RunBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start.png"));
    Load_RunBtn->setToolTip(QStringLiteral("Open the experiment at the chosen file, with these settings"));
    connect(Load_RunBtn, &QToolButton::clicked, this, &TLauncher::closeAndRunLoading);

    auto* choice = new QGroupBox(QStringLiteral("Experiment"));
    auto* choiceLayout = new QGridLayout(choice);
    choiceLayout->addWidget(Load_ExpList, 0, 0, 1, 2);
    choiceLayout->addWidget(Load_FileList, 1, 0, 1, 2);
    choiceLayout->addWidget(Load_SpeciesNameBox, 2, 0, 1, 2);
    choiceLayout->addWidget(Load_ExpTimeElapsed, 3, 0);
    choiceLayout->addWidget(Load_ExpDemography, 3, 1);
    choiceLayout->setRowStretch(4, 1);
    auto* nest = new QGroupBox(QStringLiteral("Nest"));
    auto* nestLayout = new QVBoxLayout(nest);
    nestLayout->addWidget(preview);

    auto* top = new QHBoxLayout;
    top->addWidget(choice, 1);
    top->addWidget(nest, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Load_RunBtn);

    auto* layout = new QVBoxLayout(LoadTab);
    layout->addLayout(top, 1);
    layout->addWidget(buildSettingsGroup(Load, QStringLiteral("Load_"), true));
    layout->addLayout(bottom);
    return LoadTab;
}

QWidget* TLauncher::buildCreatePage() {
    CreateTab = new QWidget;
    CreateTab->setObjectName(QStringLiteral("CreateTab"));

    Create_SpeciesList = choiceList(QStringLiteral("Create_SpeciesList"), QStringLiteral("Choose a species"));
    connect(Create_SpeciesList, &QComboBox::activated, this, &TLauncher::Create_SpeciesListChange);
    Create_SpeciesNameBox =
        memo(QStringLiteral("Create_SpeciesNameBox"), QStringLiteral("(Species name and comment)"), 46);
    Create_SpeciesTypesBox = memo(QStringLiteral("Create_SpeciesTypesBox"), QStringLiteral("(Types of agents)"), 110);
    Create_SpeciesTypesBox->setMinimumHeight(110);
    Create_SpeciesTypesBox->setMaximumHeight(QWIDGETSIZE_MAX);

    Create_NestList = choiceList(QStringLiteral("Create_NestList"), QStringLiteral("Choose a nest"));
    connect(Create_NestList, &QComboBox::activated, this, &TLauncher::Create_NestListChange);
    NestBitmap = new QLabel;
    NestBitmap->setObjectName(QStringLiteral("NestBitmap"));
    QScrollArea* preview = previewArea(QStringLiteral("NestScroll"), NestBitmap, 180);

    Create_ExpNameBox = new QLineEdit(QString::fromLatin1(noName));
    Create_ExpNameBox->setObjectName(QStringLiteral("Create_ExpNameBox"));
    Create_ExpNameBox->installEventFilter(this);
    connect(Create_ExpNameBox, &QLineEdit::textChanged, this, &TLauncher::Create_ExpNameBoxChange);
    // What is pasted or dropped into the box keeps to the limit too: a text grown beyond it is refused.
    connect(Create_ExpNameBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() <= 8) return;
        Create_ExpNameBox->undo();
        if (Create_ExpNameBox->text().size() < text.size()) showWarning("8 characters max. !");
    });

    Create_RunBtn =
        flatButton(QStringLiteral("Create_RunBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start.png"));
    Create_RunBtn->setToolTip(QStringLiteral("Build the new experiment's world and drop its first agents"));
    Create_RunBtn->hide();
    connect(Create_RunBtn, &QToolButton::clicked, this, &TLauncher::closeAndRunCreation);

    auto* speciesGroup = new QGroupBox(QStringLiteral("Species"));
    auto* speciesLayout = new QVBoxLayout(speciesGroup);
    speciesLayout->addWidget(Create_SpeciesList);
    speciesLayout->addWidget(Create_SpeciesNameBox);
    speciesLayout->addWidget(Create_SpeciesTypesBox, 1);
    auto* nestGroup = new QGroupBox(QStringLiteral("Nest"));
    auto* nestLayout = new QVBoxLayout(nestGroup);
    nestLayout->addWidget(Create_NestList);
    nestLayout->addWidget(preview, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(speciesGroup, 1);
    top->addWidget(nestGroup, 1);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Name of the experiment"));
    nameLabel->setBuddy(Create_ExpNameBox);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(Create_ExpNameBox);
    nameRow->addStretch(1);
    nameRow->addWidget(Create_RunBtn);

    // The page's name box is the one of its settings group.
    Create.ExpNameBox = Create_ExpNameBox;
    auto* layout = new QVBoxLayout(CreateTab);
    layout->addLayout(top, 1);
    layout->addWidget(buildSettingsGroup(Create, QStringLiteral("Create_"), false));
    layout->addLayout(nameRow);
    return CreateTab;
}

QWidget* TLauncher::buildEditPage() {
    EditTab = new QWidget;
    EditTab->setObjectName(QStringLiteral("EditTab"));
    BitBtn1 = flatButton(QStringLiteral("BitBtn1"), QStringLiteral("Edit a species"), QStringLiteral(":/orlix/images/species.png"));
    BitBtn2 = flatButton(QStringLiteral("BitBtn2"), QStringLiteral("Edit a nest"), QStringLiteral(":/orlix/images/nest.png"));
    BitBtn1->setToolTip(QStringLiteral("Open, change and save species in the species browser"));
    BitBtn2->setToolTip(QStringLiteral("Draw a nest in the nest editor"));
    BitBtn1->setIconSize(QSize(32, 32));
    BitBtn2->setIconSize(QSize(32, 32));
    connect(BitBtn1, &QToolButton::clicked, this, &TLauncher::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TLauncher::BitBtn2Click);

    FolderListBox = new QListWidget;
    FolderListBox->setObjectName(QStringLiteral("FolderListBox"));
    FileListBox = new QListWidget;
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    connect(FolderListBox, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        browseFolder(QDir(browsedFolder).absoluteFilePath(item->text()));
    });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    auto* files = new QGroupBox(QStringLiteral("Species files"));
    auto* filesLayout = new QHBoxLayout(files);
    filesLayout->addWidget(FolderListBox, 1);
    filesLayout->addWidget(FileListBox, 1);
    auto* layout = new QHBoxLayout(EditTab);
    layout->addLayout(buttons);
    layout->addSpacing(12);
    layout->addWidget(files, 1);
    return EditTab;
}

void TLauncher::browseFolder(const QString& folder) {
    browsedFolder = QDir(folder).canonicalPath();
    QDir dir(browsedFolder);
    FolderListBox->clear();
    FolderListBox->addItem(QStringLiteral(".."));
    FolderListBox->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    FileListBox->clear();
    dir.setNameFilters({QStringLiteral("*.spc")});
    FileListBox->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TLauncher::showPage(int page) {
    ControleDesTab->setCurrentIndex(page);
    ControleDesTabBar->setCurrentIndex(page);
}

int TLauncher::currentPage() const { return ControleDesTab->currentIndex(); }

std::string TLauncher::comboText(const QComboBox* combo) {
    if (combo->currentIndex() < 0) return s(combo->placeholderText());
    return s(combo->currentText());
}

void TLauncher::FormCreate() {
    showPage(0);
    fillExperimentList();
    fillSpeciesAndNestLists();
    manager = std::make_unique<TExpManager>();
    manager->preparePicture = [] {
        if (SimulationWindow != nullptr) SimulationWindow->attachPicture();
    };
    settingsToPages();
    // The experiment chosen last time is chosen again, as the user chooses it, and its files are listed.
    const int remembered = Load_ExpList->findText(QSettings().value(experimentKey).toString());
    if (remembered >= 0) {
        Load_ExpList->setCurrentIndex(remembered);
        Load_ExpListChange();
    }
    QString species = q(programPath("SPECIES"));
    browseFolder(QDir(species).exists() ? species : q(programDir));
}

void TLauncher::LauncherBtnClick() {
    if (sender() == ExitBtn) {
        close();
    } else {
        showPage(0);
    }
}

void TLauncher::Button1Click() { close(); }

void TLauncher::hideEvent(QHideEvent* event) {
    QSettings().setValue(positionKey, pos());
    QWidget::hideEvent(event);
}

void TLauncher::closeEvent(QCloseEvent* event) {
    // Closing the launcher ends the program; a colony still running is paused first.
    if (SimulationWindow != nullptr && SimulationWindow->isRunning()) {
        SimulationWindow->stopAndThen([] { Launcher->close(); });
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

TStringList TLauncher::listFiles(const std::string& pattern, bool foldersOnly) {
    size_t separator = pattern.find_last_of("\\/");
    std::string folder = separator == std::string::npos ? std::string() : pattern.substr(0, separator + 1);
    std::string mask = separator == std::string::npos ? pattern : pattern.substr(separator + 1);
    QDir dir(q(folder.empty() ? programDir : programPath(folder)));
    // The masks match as the system's folder search does: "*.*" also takes names without an extension.
    auto expression = [](const std::string& text) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(q(text)),
                                  QRegularExpression::CaseInsensitiveOption);
    };
    QRegularExpression wildcard = expression(mask);
    bool anyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    QRegularExpression bare = expression(anyExtension ? mask.substr(0, mask.size() - 2) : mask);
    TStringList names;
    if (!dir.exists()) return names;
    QDir::Filters filters = foldersOnly ? (QDir::Dirs | QDir::NoDotAndDotDot) : QDir::Files;
    if (foldersOnly) {
        names.push_back(".");
        names.push_back("..");
    }
    for (const QString& entry : dir.entryList(filters | QDir::Hidden, QDir::Unsorted)) {
        if (wildcard.match(entry).hasMatch() || (anyExtension && bare.match(entry).hasMatch())) {
            names.push_back(s(entry));
        }
    }
    return names;
}

std::string TLauncher::fullPath(const std::string& fileName) const {
    std::string extension = extensionOf(fileName);
    if (extension == ".spc") return programPath("SPECIES\\" + fileName);
    if (extension == ".nst") return programPath("NESTS\\" + fileName);
    if (extension == ".exp") return programPath("EXP\\" + expName + "\\" + fileName);
    return programPath(fileName);
}

bool TLauncher::speciesChosen() const {
    return extensionOf(speciesFileName) == ".spc" && isSafeName(speciesFileName) && fileExists(fullPath(speciesFileName));
}

bool TLauncher::nestChosen() const {
    return extensionOf(nestFileName) == ".nst" && isSafeName(nestFileName) && fileExists(fullPath(nestFileName));
}

bool TLauncher::expFileChosen() const {
    return extensionOf(expFileName) == ".exp" && isSafeName(expFileName) && isSafeName(expName) &&
           fileExists(fullPath(expFileName));
}

bool TLauncher::experimentExists() const {
    debugLog("Dir: " + programDir + "EXP/" + expName);
    return extensionOf(expName).empty() && isSafeName(expName) &&
           fileExists(programPath("EXP\\" + expName + "\\seed.exp"));
}

namespace {

// A sorted combo box: names in ascending order without regard to case.
void fillSorted(QComboBox* combo, TStringList names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    combo->clear();
    for (const std::string& name : names) combo->addItem(q(name));
    combo->setCurrentIndex(-1);
}

// Fills combo boxes again and keeps the entries that were chosen, when they are still there.
void refillKeeping(std::initializer_list<QComboBox*> combos, const std::function<void()>& fill) {
    std::vector<QString> chosen;
    for (QComboBox* combo : combos) chosen.push_back(combo->currentIndex() >= 0 ? combo->currentText() : QString());
    fill();
    size_t i = 0;
    for (QComboBox* combo : combos) {
        if (!chosen[i].isEmpty()) combo->setCurrentIndex(combo->findText(chosen[i]));
        ++i;
    }
}

}  // namespace

void TLauncher::fillExperimentList() {
    TStringList names = listFiles("EXP\\*.*", true);
    fillSorted(Load_ExpList, TStringList(names.begin() + std::min<size_t>(2, names.size()), names.end()));
}

void TLauncher::refillLists() {
    refillKeeping({Load_ExpList}, [this] { fillExperimentList(); });
    if (Load_ExpList->currentIndex() >= 0 && comboText(Load_ExpList) == expName && experimentExists()) {
        refillKeeping({Load_FileList}, [this] { fillFileList(); });
    }
    refillKeeping({Create_SpeciesList, Create_NestList}, [this] { fillSpeciesAndNestLists(); });
}

void TLauncher::showEvent(QShowEvent* event) {
    // Files saved in the species browser or the nest editor since the lists were filled are offered.
    refillLists();
    QWidget::showEvent(event);
}

void TLauncher::fillSpeciesAndNestLists() {
    fillSorted(Create_SpeciesList, listFiles("SPECIES\\*.SPC"));
    fillSorted(Create_NestList, listFiles("NESTS\\*.NST"));
}

void TLauncher::fillFileList() { fillSorted(Load_FileList, listFiles("EXP\\" + expName + "\\*.EXP")); }

void TLauncher::settingsFromPage(const TSettingsGroup& group) {
    // Every box is converted before anything changes, so that a refused Start leaves the manager as it was.
    std::array<int32_t, 6> intervals{};
    for (int k = 1; k <= 5; ++k) intervals[k] = boxToInt(group.dataBoxes[k], std::string(dataCaptions[k]) + ", every");
    int32_t duration = group.ExpDurationBtn->isChecked() ? -1 : boxToInt(group.ExpDurationBox, "Experiments' duration");
    int32_t repeat = group.ExpLoopBtn->isChecked() ? -1 : boxToInt(group.ExpNumberBox, "Number of experiments");
    manager->name = s(group.ExpNameBox->text());
    std::string comment = s(group.ExpCommentBox->toPlainText());
    std::string memoText;
    for (char c : comment) {
        if (c == '\n') memoText += '\r';
        memoText += c;
    }
    manager->comment = memoText;
    for (int k = 1; k <= 5; ++k) {
        manager->saves[k].enabled = group.dataBtns[k]->isChecked();
        manager->saves[k].interval = intervals[k];
    }
    manager->duration = duration;
    manager->repeat = repeat;
    manager->incrementIndex = group.ExpIndexBtn->isChecked();
}

void TLauncher::settingsFromCreatePage() { settingsFromPage(Create); }

void TLauncher::settingsFromLoadPage() { settingsFromPage(Load); }

void TLauncher::settingsToPage(TSettingsGroup& group) {
    group.ExpNameBox->setText(q(manager->name));
    std::string comment;
    for (char c : manager->comment) {
        if (c != '\r') comment += c;
    }
    group.ExpCommentBox->setPlainText(q(comment));
    for (int k = 1; k <= 5; ++k) {
        group.dataBtns[k]->setChecked(manager->saves[k].enabled);
        group.dataBoxes[k]->setText(QString::number(manager->saves[k].interval));
    }
    group.ExpDurationBtn->setChecked(manager->duration == -1);
    group.ExpDurationBox->setText(QString::number(manager->duration == -1 ? 0 : manager->duration));
    group.ExpLoopBtn->setChecked(manager->repeat == -1);
    group.ExpNumberBox->setText(QString::number(manager->repeat == -1 ? 0 : manager->repeat));
    group.ExpIndexBtn->setChecked(manager->incrementIndex);
}

void TLauncher::settingsToPages() {
    settingsToPage(Load);
    settingsToPage(Create);
    // The name box's change handler runs as when its text is set, even to the same text.
    Create_ExpNameBoxChange();
    dataButtonClicked();
}

void TLauncher::enableBoxes(TSettingsGroup& group) {
    for (int k = 1; k <= 5; ++k) group.dataBoxes[k]->setEnabled(group.dataBtns[k]->isChecked());
    group.ExpDurationBox->setEnabled(!group.ExpDurationBtn->isChecked());
    group.ExpNumberBox->setEnabled(!group.ExpLoopBtn->isChecked());
}

void TLauncher::dataButtonClicked() {
    enableBoxes(Load);
    enableBoxes(Create);
}

void TLauncher::Load_ExpListChange() {
    expName = s(Load_ExpList->currentText());
    QSettings().setValue(experimentKey, Load_ExpList->currentText());
    if (experimentExists()) fillFileList();
}

void TLauncher::Load_FileListChange() {
    expFileName = s(Load_FileList->currentText());
    if (!expFileChosen()) return;
    try {
        TTextReader file = TTextReader::open(fullPath(expFileName), "EXP/" + expName + "/" + expFileName);
        manager->fileInManager(file);
        settingsToPages();
        file.rewind();
        manager->reloadNest(file);
        drawNestPreview(Launch_NestBitmap);
        TStringList demography = manager->peekDemography(file);
        QStringList lines;
        for (const std::string& token : demography) lines << q(token);
        Load_ExpDemography->setPlainText(lines.join(QLatin1Char('\n')));
        int32_t time = manager->peekTime(file);
        Load_ExpTimeElapsed->setPlainText(QString::number(time) + QStringLiteral(" cycles \n(") +
                                          QString::number(time / 12000) + QStringLiteral(" days\n") +
                                          QString::number((time / 500) % 24) + QStringLiteral(" hours)"));
    } catch (const std::exception& error) {
        showErrorBox(error);
    }
}

void TLauncher::updateCreateRunBtn(bool otherChosen) {
    Create_RunBtn->setVisible(otherChosen && expName != noName);
}

void TLauncher::Create_SpeciesListChange() {
    speciesFileName = s(Create_SpeciesList->currentText());
    if (speciesChosen()) {
        try {
            TTextReader file = TTextReader::open(fullPath(speciesFileName), "SPECIES/" + speciesFileName);
            Create_SpeciesNameBox->setPlainText(q(manager->peekSpeciesName(file)));
            QStringList lines;
            for (const std::string& line : manager->peekClasses(file)) lines << q(line);
            Create_SpeciesTypesBox->setPlainText(lines.join(QLatin1Char('\n')));
        } catch (const std::exception& error) {
            showErrorBox(error);
        }
    }
    updateCreateRunBtn(nestChosen());
}

void TLauncher::Create_NestListChange() {
    nestFileName = s(Create_NestList->currentText());
    if (nestChosen()) {
        try {
            TTextReader file = TTextReader::open(fullPath(nestFileName), "NESTS/" + nestFileName);
            manager->reloadNest(file);
            drawNestPreview(NestBitmap);
        } catch (const std::exception& error) {
            showErrorBox(error);
        }
    }
    updateCreateRunBtn(speciesChosen());
}

void TLauncher::Create_ExpNameBoxChange() { expName = s(Create_ExpNameBox->text()); }

bool TLauncher::Create_ExpNameBoxKeyPress(const QString& typed) {
    if (typed.size() != 1 || !typed.at(0).isPrint()) return false;
    // The limit holds for the text as it would be after the key: a selection is replaced by it.
    const qsizetype after = Create_ExpNameBox->text().size() - Create_ExpNameBox->selectedText().size() + 1;
    if (after > 8) {
        showWarning("8 characters max. !");
        return true;
    }
    return false;
}

bool TLauncher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Create_ExpNameBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (Create_ExpNameBoxKeyPress(key->text())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TLauncher::drawNestPreview(QLabel* image) {
    image->setScaledContents(false);
    image->setAlignment(Qt::AlignCenter);
    int width = displayManager.nestWidth;
    int height = displayManager.nestHeight;
    QImage small(width + 1, height + 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    static const QRgb colours[6] = {qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(255, 255, 0),
                                    qRgb(0, 0, 255),     qRgb(255, 0, 0),     qRgb(0, 128, 0)};
    QRgb pen = colours[0];
    for (int y = 1; y <= height; ++y) {
        for (int x = 1; x <= width; ++x) {
            int32_t code = nestCodes[x][y];
            if (code >= 0 && code <= 5) pen = colours[code];
            small.setPixel(x, y, pen);
        }
    }
    QImage large(8 * (width + 1), 8 * (height + 1), QImage::Format_RGB32);
    large.fill(Qt::white);
    QPainter painter(&large);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, 8 * width, 8 * height), small);
    painter.end();
    image->setPixmap(QPixmap::fromImage(large));
    image->adjustSize();
}

bool TLauncher::confirmOverwrite() { return !experimentExists() || manager->confirmRecreation(expName); }

void TLauncher::closeAndRunCreation() {
    if (!speciesChosen()) {
        showWarning("You must select a valid species first");
        return;
    }
    if (!nestChosen()) {
        showWarning("You must select a valid nest first");
        return;
    }
    if (expName.empty()) {
        showWarning("You must enter an experiment name");
        return;
    }
    try {
        checkSafeName(expName, "experiment name");
        if (!confirmOverwrite()) return;
        {
            TBusyCursor busy;
            settingsFromCreatePage();
            expManager = manager.get();
            manager->createExperiment(fullPath(speciesFileName), fullPath(nestFileName));
            warnWithoutOwnClasses("SPECIES/" + speciesFileName);
            SimulationWindow->creating = true;
            SimulationWindow->attachPicture();
            SimulationWindow->enterCreation();
        }
        hide();
        SimulationWindow->present();
    } catch (const std::exception& error) {
        CreateProgress->close();
        showErrorBox(error);
    }
}

void TLauncher::closeAndRunLoading() {
    try {
        std::string newName = s(Load.ExpNameBox->text());
        const std::string oldName = comboText(Load_ExpList);
        // What runs is the experiment the page shows, whatever an earlier Start or the creation page set.
        expName = oldName;
        if (newName != oldName) {
            if (!askConfirmation("Save this experiment under the name \"" + newName + "\" ?")) return;
            checkSafeName(newName, "experiment name");
            expName = newName;
            if (!confirmOverwrite()) {
                expName = oldName;
                return;
            }
            checkSafeName(oldName, "experiment name");
            std::string folder = TExpManager::experimentFolder(expName);
            std::error_code failure;
            std::filesystem::create_directories(folder, failure);
            if (failure) throw EInOutError("EXP/" + expName, "cannot create the folder: " + failure.message());
            manager->holdExperiment(expName);
            std::filesystem::copy_file(programPath("EXP\\" + oldName + "\\seed.exp"), folder + "/seed.exp",
                                       std::filesystem::copy_options::overwrite_existing, failure);
            if (failure) throw EInOutError("EXP/" + oldName + "/seed.exp", "cannot copy: " + failure.message());
            expFileName = "seed.exp";
        }
        if (!expFileChosen()) {
            showWarning("The name of the experiment file is not correct !");
            return;
        }
        {
            TBusyCursor busy;
            settingsFromLoadPage();
            expManager = manager.get();
            manager->loadExperiment(expName, expFileName);
            warnWithoutOwnClasses("EXP/" + expName + "/" + expFileName);
            SimulationWindow->creating = false;
            SimulationWindow->enterRunMode();
        }
        hide();
        SimulationWindow->present();
    } catch (const std::exception& error) {
        CreateProgress->close();
        showErrorBox(error);
    }
}

void TLauncher::BitBtn1Click() {
    hide();
    if (speciesBrowser != nullptr) speciesBrowser->show();
}

void TLauncher::BitBtn2Click() {
    SimulationWindow->editingNest = true;
    try {
        SimulationWindow->enterNestEditor();
    } catch (const std::exception& error) {
        SimulationWindow->editingNest = false;
        showErrorBox(error);
        return;
    }
    hide();
    SimulationWindow->present();
}
