#include "ui/speciesbrowser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "experiments/expmanager.h"
#include "kernel/expressions.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/classdialog.h"
#include "ui/controls.h"
#include "ui/qtsinks.h"

std::unique_ptr<TExpManager> speciesFileManager;

namespace {

// The icon indices of the primitive names in the browser's image list.
const char* const primitiveIcons[] = {"carry=0", "carryOne=0", "cure=1",   "eat=2",        "feed=3",     "follow=4",
                                      "kill=5",  "mature=6",   "move=7",   "putDown=8",    "reproduce=9", "(none)=10"};
constexpr int iconSide = 18;
const char* const noPrimitive = "(none)";
const char* const geometryKey = "speciesBrowser/geometry";

QPixmap primitiveIcon(int index) {
    const QPixmap strip(":/browser/primitives.png");  // the pixmap cache keeps it after the first load
    if (index < 0 || strip.isNull()) return {};
    return strip.copy(index * iconSide, 0, iconSide, iconSide);
}

// A frame around a group of controls that lights up while one of them has the focus.
class TFocusPanel : public QFrame {
public:
    explicit TFocusPanel(const char* name) {
        setObjectName(name);
        setFrameShape(QFrame::NoFrame);
        setAutoFillBackground(false);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            const bool inside = now && isAncestorOf(now);
            if (inside != focused) {
                focused = inside;
                update();
            }
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = palette();
        QColor border = focused ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid);
        QColor fill = colours.color(QPalette::Base);
        fill.setAlpha(focused ? 255 : 160);
        painter.setPen(QPen(border, focused ? 1.6 : 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }

private:
    bool focused = false;
};

// A primitive name list entry: its icon 2 pixels from the left, its name 22 pixels from the left.
class TPrimitiveItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QPixmap icon = primitiveIcon(TSpeciesBrowser::primitiveIconIndex(toText(name)));
        const QRect area = option.rect;
        if (!icon.isNull()) painter->drawPixmap(area.left() + 2, area.top() + (area.height() - iconSide) / 2, icon);
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
        painter->drawText(area.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + 22, std::max(size.height(), iconSide + 2)};
    }
};

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    return label;
}

QPushButton* button(const char* name, const QString& text) {
    auto* result = new QPushButton(text);
    result->setObjectName(name);
    result->setAutoDefault(false);
    return result;
}

QToolButton* acceptButton(const char* name) {
    auto* result = new QToolButton;
    result->setObjectName(name);
    result->setIcon(QIcon(":/browser/accept.png"));
    result->setIconSize(QSize(16, 16));
    result->setToolTip("Accept the changes");
    result->setAutoRaise(false);
    result->setEnabled(false);
    return result;
}

QListWidget* itemList(const char* name) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    return list;
}

QComboBox* insertList(const char* name, const QString& placeholder) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setPlaceholderText(placeholder);
    list->setToolTip(placeholder);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(6);
    return list;
}

// The line under an expression box that shows how the parser groups what is typed.
QLabel* parseLine(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
    label->setPalette(colours);
    return label;
}

// The tree of an expression box, of the kind the box takes.
std::unique_ptr<TTree> parseBox(const QString& text, bool boolean) {
    if (boolean) return parseBoolExpression(toText(text));
    return parseArithExpression(toText(text));
}

// Whether every piece of an expression box's text could be read; a box with nothing to read is read.
bool readsWhole(const QString& text, bool boolean) {
    std::unique_ptr<TTree> tree = parseBox(text, boolean);
    return tree ? !holdsUnreadPiece(*tree) : stripBlanks(toText(text)).empty();
}

// Shows how the parser reads the text; false when a piece of it could not be read.
bool showParse(QLabel* label, const QString& text, bool boolean) {
    std::unique_ptr<TTree> tree = parseBox(text, boolean);
    const QString reading = "reads as " + fromText(tree ? tree->printString() : "(empty)");
    label->setText(reading);
    label->setToolTip(reading);
    return readsWhole(text, boolean);
}

struct TFillGuard {
    explicit TFillGuard(int& counter) : counter(counter) { ++counter; }
    ~TFillGuard() { --counter; }
    int& counter;
};

// The row of the list entry that reads `name` without regard to case; -1 when there is none.
int rowOf(const QListWidget* list, const std::string& name) {
    for (int i = 0; i < list->count(); ++i) {
        if (sameText(toText(list->item(i)->text()), name)) return i;
    }
    return -1;
}

bool listHolds(const QListWidget* list, const std::string& name) { return rowOf(list, name) >= 0; }

}  // namespace

int TSpeciesBrowser::primitiveIconIndex(const std::string& primitiveName) {
    for (const char* entry : primitiveIcons) {
        if (sameText(textBefore(entry, "="), primitiveName)) return textToInt(textAfter(entry, "="));
    }
    return -1;
}

TSpeciesBrowser::TSpeciesBrowser(QWidget* parent) : QWidget(parent) {
    initBrowserResources();
    setObjectName("SpeciesBrowser");
    setWindowTitle("Task Browser");
    if (!species) species = std::make_unique<TSpecies>();
    if (!speciesFileManager) speciesFileManager = std::make_unique<TExpManager>();

    auto* speciesPanel = new TFocusPanel("SpeciesPanel");
    auto* classesPanel = new TFocusPanel("ClassesPanel");
    auto* variablesPanel = new TFocusPanel("VariablesPanel");
    auto* stimuliPanel = new TFocusPanel("StimuliPanel");
    auto* tasksPanel = new TFocusPanel("TasksPanel");
    buildSpeciesPanel(speciesPanel);
    buildClassesPanel(classesPanel);
    buildVariablesPanel(variablesPanel);
    buildStimuliPanel(stimuliPanel);
    buildTasksPanel(tasksPanel);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(speciesPanel, 3);
    top->addWidget(classesPanel, 4);
    top->addWidget(variablesPanel, 9);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(stimuliPanel, 1);
    bottom->addWidget(tasksPanel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top, 0);
    layout->addLayout(bottom, 1);

    OpenDialog = new QFileDialog(this, "Open Species...");
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setDefaultSuffix("spc");
    OpenDialog->setNameFilters({"Orlix species (*.spc)", "All files (*.*)"});

    SaveDialog = new QFileDialog(this, "Save Species...");
    SaveDialog->setObjectName("SaveDialog");
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setDefaultSuffix("spc");
    SaveDialog->setNameFilters({"Orlix species (*.spc)"});

    NameDialog = new QInputDialog(this);
    NameDialog->setObjectName("NameDialog");
    NameDialog->setInputMode(QInputDialog::TextInput);
    NameDialog->setLabelText("Enter its name :");

    FacetMenu = new QMenu(this);
    FacetMenu->setObjectName("FacetMenu");
    for (const char* facet : {"value", "init", "max", "min", "increment", "delta"}) {
        QAction* action = FacetMenu->addAction(facet);
        action->setObjectName(QString("Facet_") + facet);
        connect(action, &QAction::triggered, this, [this, facet] { FacetMenuClick(facet); });
    }

    ClassDefinitionDlg = new TClassDefinitionDlg(this);

    setItemListsEnabled(false);
    hideItemGroups();
    fillClassList();
    showSpeciesName();

    resize(800, 524);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(400, 262));
    }
    restoreGeometry(QSettings().value(geometryKey).toByteArray());
}

TSpeciesBrowser::~TSpeciesBrowser() {
    // The agents of a simulation may still refer to the classes of a retired species.
    if (!retiredSpecies.empty()) simulation.reset();
}

// ----- building the panels -----

void TSpeciesBrowser::buildSpeciesPanel(QWidget* panel) {
    SpeciesNameBox = new QPlainTextEdit;
    SpeciesNameBox->setObjectName("SpeciesNameBox");
    SpeciesNameBox->setReadOnly(true);
    SpeciesNameBox->setFixedHeight(48);
    SpeciesNameBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OpenSpeciesBtn = button("OpenSpeciesBtn", "Open...");
    OpenSpeciesBtn->setIcon(QIcon(":/browser/open.png"));
    SaveSpeciesBtn = button("SaveSpeciesBtn", "Save as...");
    SaveSpeciesBtn->setIcon(QIcon(":/browser/save.png"));

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(caption("Species"));
    layout->addWidget(SpeciesNameBox);
    layout->addWidget(OpenSpeciesBtn);
    layout->addWidget(SaveSpeciesBtn);
    layout->addStretch();

    connect(OpenSpeciesBtn, &QPushButton::clicked, this, &TSpeciesBrowser::OpenSpeciesBtnClick);
    connect(SaveSpeciesBtn, &QPushButton::clicked, this, &TSpeciesBrowser::SaveSpeciesBtnClick);
}

void TSpeciesBrowser::buildClassesPanel(QWidget* panel) {
    ClassListBox = itemList("ClassListBox");
    NewClassBtn = button("NewClassBtn", "New...");
    ModifyClassBtn = button("ModifyClassBtn", "Modify...");
    ModifyClassBtn->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewClassBtn);
    buttons->addWidget(ModifyClassBtn);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(caption("Classes"));
    layout->addWidget(ClassListBox, 1);
    layout->addLayout(buttons);

    connect(ClassListBox, &QListWidget::currentRowChanged, this, &TSpeciesBrowser::ClassListBoxClick);
    connect(NewClassBtn, &QPushButton::clicked, this, &TSpeciesBrowser::NewClassBtnClick);
    connect(ModifyClassBtn, &QPushButton::clicked, this, &TSpeciesBrowser::ModifyClassBtnClick);
}

void TSpeciesBrowser::buildVariablesPanel(QWidget* panel) {
    VarListBox = itemList("VarListBox");
    NewVarBtn = button("NewVarBtn", "New...");
    RmVarBtn = button("RmVarBtn", "Remove...");
    AcceptVarBtn = acceptButton("AcceptVarBtn");

    VarValueBox = numberBox("VarValueBox", "fixed value of the variable");
    VarIncrementBox = numberBox("VarIncrementBox", "amount added to the value at every cycle");
    VarMaxBox = numberBox("VarMaxBox", "upper bound of the value");
    VarInitBox = numberBox("VarInitBox", "base start value");
    VarDeltaBox = numberBox("VarDeltaBox", "width of the random start range");
    VarMinBox = numberBox("VarMinBox", "lower bound of the value");

    VarFacetsGroup = new QGroupBox("Variable facets");
    VarFacetsGroup->setObjectName("VarFacetsGroup");
    auto* facets = new QGridLayout(VarFacetsGroup);
    facets->setContentsMargins(8, 2, 8, 4);
    facets->setVerticalSpacing(3);
    const std::pair<const char*, QLineEdit*> boxes[] = {{"Value", VarValueBox}, {"Increment", VarIncrementBox},
                                                        {"Max", VarMaxBox},     {"Init", VarInitBox},
                                                        {"Delta", VarDeltaBox}, {"Min", VarMinBox}};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(boxes[i].first);
        label->setBuddy(boxes[i].second);
        boxes[i].second->setAlignment(Qt::AlignRight);
        boxes[i].second->setMinimumWidth(72);
        facets->addWidget(label, i / 2, (i % 2) * 2, Qt::AlignRight);
        facets->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
        connect(boxes[i].second, &QLineEdit::textChanged, this, &TSpeciesBrowser::VarValueBoxChange);
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(NewVarBtn);
    buttons->addWidget(RmVarBtn);
    buttons->addWidget(AcceptVarBtn, 0, Qt::AlignLeft);
    buttons->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(VarListBox, 3);
    body->addLayout(buttons);
    body->addWidget(VarFacetsGroup, 6);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(caption("Variables"));
    layout->addLayout(body, 1);
    VarListBox->setFixedHeight(104);

    connect(VarListBox, &QListWidget::currentRowChanged, this, &TSpeciesBrowser::VarListBoxClick);
    connect(NewVarBtn, &QPushButton::clicked, this, &TSpeciesBrowser::NewVarBtnClick);
    connect(RmVarBtn, &QPushButton::clicked, this, &TSpeciesBrowser::RmVarBtnClick);
    connect(AcceptVarBtn, &QToolButton::clicked, this, &TSpeciesBrowser::AcceptVarBtnClick);
}

void TSpeciesBrowser::buildStimuliPanel(QWidget* panel) {
    StimListBox = itemList("StimListBox");
    NewStimBtn = button("NewStimBtn", "New...");
    RmStimBtn = button("RmStimBtn", "Remove...");
    AcceptStimBtn = acceptButton("AcceptStimBtn");

    RangeGroup = new QGroupBox("Range");
    RangeGroup->setObjectName("RangeGroup");
    InternalStimBtn = new QRadioButton("Internal");
    InternalStimBtn->setObjectName("InternalStimBtn");
    ExternalStimBtn = new QRadioButton("External");
    ExternalStimBtn->setObjectName("ExternalStimBtn");
    rangeButtons = new QButtonGroup(this);
    rangeButtons->addButton(InternalStimBtn);
    rangeButtons->addButton(ExternalStimBtn);
    auto* range = new QHBoxLayout(RangeGroup);
    range->setContentsMargins(8, 0, 8, 2);
    range->setSpacing(8);
    range->addWidget(InternalStimBtn);
    range->addWidget(ExternalStimBtn);

    TypeGroup = new QGroupBox("Type");
    TypeGroup->setObjectName("TypeGroup");
    FixedStimBtn = new QRadioButton("Fixed");
    FixedStimBtn->setObjectName("FixedStimBtn");
    IncrementalStimBtn = new QRadioButton("Incremental");
    IncrementalStimBtn->setObjectName("IncrementalStimBtn");
    NormalStimBtn = new QRadioButton("Normal");
    NormalStimBtn->setObjectName("NormalStimBtn");
    ThresholdStimBtn = new QRadioButton("Threshold");
    ThresholdStimBtn->setObjectName("ThresholdStimBtn");
    typeButtons = new QButtonGroup(this);
    auto* type = new QGridLayout(TypeGroup);
    type->setContentsMargins(8, 0, 8, 2);
    type->setVerticalSpacing(0);
    int position = 0;
    for (QRadioButton* radio : {FixedStimBtn, IncrementalStimBtn, NormalStimBtn, ThresholdStimBtn}) {
        typeButtons->addButton(radio);
        type->addWidget(radio, position / 2, position % 2);
        ++position;
        connect(radio, &QRadioButton::clicked, this, &TSpeciesBrowser::ThresholdStimBtnClick);
    }
    connect(InternalStimBtn, &QRadioButton::clicked, this, &TSpeciesBrowser::StimDefinitionChange);
    connect(ExternalStimBtn, &QRadioButton::clicked, this, &TSpeciesBrowser::StimDefinitionChange);

    // An expression box with its parse line (marked while a piece of it cannot be read), or a number box.
    auto definitionBox = [this](const char* name, QLabel* parse, bool boolean) {
        QLineEdit* box = parse ? editBox(name) : numberBox(name);
        connect(box, &QLineEdit::textChanged, this, &TSpeciesBrowser::StimDefinitionChange);
        if (parse) {
            connect(box, &QLineEdit::textChanged, parse, [box, parse, boolean](const QString& text) {
                markBox(box, !showParse(parse, text, boolean));
            });
        }
        return box;
    };
    auto insertRow = [this](QComboBox*& variables, QComboBox*& stimuli, const QString& suffix) {
        variables = insertList(("InsertVar" + suffix).toLatin1().constData(), "Insert variable");
        stimuli = insertList(("InsertStim" + suffix).toLatin1().constData(), "Insert Stimulus");
        QComboBox* variableList = variables;
        QComboBox* stimulusList = stimuli;
        connect(variableList, &QComboBox::activated, this, [this, variableList] { InsertVariableChange(variableList); });
        connect(stimulusList, &QComboBox::activated, this, [this, stimulusList] { InsertStimulusChange(stimulusList); });
        auto* row = new QHBoxLayout;
        row->addWidget(variables, 1);
        row->addWidget(stimuli, 1);
        return row;
    };

    FixedStimGroup = new QGroupBox("Fixed Stimulus Definition");
    FixedStimGroup->setObjectName("FixedStimGroup");
    FixedValueBox = definitionBox("FixedValueBox", nullptr, false);
    auto* fixed = new QGridLayout(FixedStimGroup);
    fixed->addWidget(new QLabel("Value"), 0, 0);
    fixed->addWidget(FixedValueBox, 0, 1);
    fixed->setRowStretch(1, 1);

    NormalStimGroup = new QGroupBox("Normal Stimulus Definition");
    NormalStimGroup->setObjectName("NormalStimGroup");
    NormalValueParse = parseLine("NormalValueParse");
    NormalValueBox = definitionBox("NormalValueBox", NormalValueParse, false);
    auto* normal = new QGridLayout(NormalStimGroup);
    normal->setVerticalSpacing(2);
    normal->addLayout(insertRow(NormalVarList, NormalStimList, "Normal"), 0, 0, 1, 2);
    normal->addWidget(new QLabel("Value"), 1, 0);
    normal->addWidget(NormalValueBox, 1, 1);
    normal->addWidget(NormalValueParse, 2, 1);
    normal->setRowStretch(3, 1);

    IncStimGroup = new QGroupBox("Incremental Stimulus Definition");
    IncStimGroup->setObjectName("IncStimGroup");
    IncStepParse = parseLine("IncStepParse");
    IncStepBox = definitionBox("IncStepBox", IncStepParse, false);
    IncMinBox = definitionBox("IncMinBox", nullptr, false);
    IncMaxBox = definitionBox("IncMaxBox", nullptr, false);
    auto* increment = new QGridLayout(IncStimGroup);
    increment->setVerticalSpacing(2);
    increment->addLayout(insertRow(IncVarList, IncStimList, "Inc"), 0, 0, 1, 4);
    increment->addWidget(new QLabel("Step"), 1, 0);
    increment->addWidget(IncStepBox, 1, 1, 1, 3);
    increment->addWidget(IncStepParse, 2, 1, 1, 3);
    increment->addWidget(new QLabel("Min"), 3, 0);
    increment->addWidget(IncMinBox, 3, 1);
    increment->addWidget(new QLabel("Max"), 3, 2, Qt::AlignRight);
    increment->addWidget(IncMaxBox, 3, 3);
    increment->setRowStretch(4, 1);

    ThresholdStimGroup = new QGroupBox("Threshold Stimulus Definition");
    ThresholdStimGroup->setObjectName("ThresholdStimGroup");
    IfParse = parseLine("IfParse");
    ThenParse = parseLine("ThenParse");
    ElseParse = parseLine("ElseParse");
    IfBox = definitionBox("IfBox", IfParse, true);
    ThenBox = definitionBox("ThenBox", ThenParse, false);
    ElseBox = definitionBox("ElseBox", ElseParse, false);
    IfBtn = new QRadioButton("If");
    IfBtn->setObjectName("IfBtn");
    ThenBtn = new QRadioButton("Then");
    ThenBtn->setObjectName("ThenBtn");
    ElseBtn = new QRadioButton("Else");
    ElseBtn->setObjectName("ElseBtn");
    IfBtn->setChecked(true);
    auto* threshold = new QGridLayout(ThresholdStimGroup);
    threshold->setVerticalSpacing(0);
    threshold->setContentsMargins(8, 2, 8, 2);
    threshold->addLayout(insertRow(ThresholdVarList, ThresholdStimList, "Threshold"), 0, 0, 1, 2);
    int row = 1;
    for (auto [radio, box, parse] : {std::tuple{IfBtn, IfBox, IfParse}, std::tuple{ThenBtn, ThenBox, ThenParse},
                                     std::tuple{ElseBtn, ElseBox, ElseParse}}) {
        threshold->addWidget(radio, row, 0);
        threshold->addWidget(box, row, 1);
        threshold->addWidget(parse, row + 1, 1);
        box->installEventFilter(this);
        row += 2;
    }
    threshold->setRowStretch(row, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(NewStimBtn);
    buttons->addWidget(RmStimBtn);
    buttons->addWidget(AcceptStimBtn, 0, Qt::AlignLeft);
    buttons->addStretch();
    auto* kinds = new QVBoxLayout;
    kinds->addWidget(RangeGroup);
    kinds->addWidget(TypeGroup);
    kinds->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(StimListBox, 1);
    head->addLayout(buttons);
    head->addLayout(kinds, 1);

    auto* definitions = new QGridLayout;
    definitions->setContentsMargins(0, 0, 0, 0);
    for (QGroupBox* group : {FixedStimGroup, NormalStimGroup, IncStimGroup, ThresholdStimGroup}) {
        definitions->addWidget(group, 0, 0);
    }
    auto* definitionArea = new QWidget;
    definitionArea->setLayout(definitions);
    definitionArea->setMinimumHeight(140);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(caption("Stimuli"));
    layout->addLayout(head);
    layout->addWidget(definitionArea, 1);
    StimListBox->setFixedHeight(104);

    connect(StimListBox, &QListWidget::currentRowChanged, this, &TSpeciesBrowser::StimListBoxClick);
    connect(NewStimBtn, &QPushButton::clicked, this, &TSpeciesBrowser::NewStimBtnClick);
    connect(RmStimBtn, &QPushButton::clicked, this, &TSpeciesBrowser::RmStimBtnClick);
    connect(AcceptStimBtn, &QToolButton::clicked, this, &TSpeciesBrowser::AcceptStimBtnClick);
}

QWidget* TSpeciesBrowser::buildPrimitiveRow(int row, QToolButton*& loop, QComboBox*& name, QLineEdit*& argument,
                                            QComboBox*& choice, const QString& suffix) {
    loop = new QToolButton;
    loop->setObjectName("LoopBtn" + suffix);
    loop->setCheckable(true);
    QIcon glyph;
    glyph.addFile(":/browser/do.png", QSize(), QIcon::Normal, QIcon::Off);
    glyph.addFile(":/browser/repeat.png", QSize(), QIcon::Normal, QIcon::On);
    loop->setIcon(glyph);
    loop->setToolTip("Down: repeat the primitive while it succeeds; up: do it once");
    loop->setIconSize(QSize(16, 16));
    loop->setToolTip("down: repeat the primitive while it succeeds; up: do it once");
    loop->setEnabled(false);

    name = new QComboBox;
    name->setObjectName("PrimitiveBox" + suffix);
    name->setIconSize(QSize(iconSide, iconSide));
    name->setItemDelegate(new TPrimitiveItemDelegate(name));
    name->setMinimumContentsLength(9);
    name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    argument = editBox("ArgumentBox" + suffix);
    choice = new QComboBox;
    choice->setObjectName("ArgumentList" + suffix);
    choice->setPlaceholderText("Arguments");
    choice->setMinimumContentsLength(4);
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    QToolButton* loopButton = loop;
    QComboBox* nameBox = name;
    QLineEdit* argumentBox = argument;
    QComboBox* choiceBox = choice;
    connect(nameBox, &QComboBox::activated, this, [=, this] {
        PrimitiveBoxChange(loopButton, nameBox, argumentBox, choiceBox);
    });
    connect(choiceBox, &QComboBox::activated, this, [=, this] { ArgumentListChange(argumentBox, choiceBox); });
    connect(argumentBox, &QLineEdit::textChanged, this, &TSpeciesBrowser::TaskPropertyChange);
    connect(loopButton, &QToolButton::clicked, this, &TSpeciesBrowser::TaskPropertyChange);

    for (QWidget* control : std::initializer_list<QWidget*>{loop, name, argument, choice}) control->setFixedHeight(24);
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    if (row < 0) {
        auto* label = new QLabel("stop");
        label->setFixedWidth(26);
        layout->addWidget(label);
    } else {
        auto* label = new QLabel(QString::number(row + 1));
        label->setFixedWidth(26);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addWidget(loop);
    layout->addWidget(name, 4);
    layout->addWidget(argument, 5);
    layout->addWidget(choice, 3);
    return widget;
}

void TSpeciesBrowser::buildTasksPanel(QWidget* panel) {
    TaskListBox = itemList("TaskListBox");
    NewTaskBtn = button("NewTaskBtn", "New...");
    RmTaskBtn = button("RmTaskBtn", "Remove...");
    AcceptTaskBtn = acceptButton("AcceptTaskBtn");

    WeightBox = numberBox("WeightBox", "multiplies the intensity of the stimulus of the task's name");
    ThresholdBox = numberBox("ThresholdBox", "the activation must exceed it for the task to start");
    WeightIncBox = numberBox("WeightIncBox", "learning rate of the weight");
    ThresholdIncBox = numberBox("ThresholdIncBox", "rise of the threshold when the task ends");
    TaskPropertiesGroup = new QGroupBox("Task properties");
    TaskPropertiesGroup->setObjectName("TaskPropertiesGroup");
    auto* properties = new QGridLayout(TaskPropertiesGroup);
    properties->setContentsMargins(8, 0, 8, 2);
    properties->setVerticalSpacing(2);
    const std::pair<const char*, QLineEdit*> boxes[] = {{"Weight", WeightBox},
                                                        {"Threshold", ThresholdBox},
                                                        {"Weight Increment", WeightIncBox},
                                                        {"Threshold Increment", ThresholdIncBox}};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(boxes[i].first);
        label->setBuddy(boxes[i].second);
        properties->addWidget(label, i, 0, Qt::AlignRight);
        boxes[i].second->setAlignment(Qt::AlignRight);
        boxes[i].second->setMinimumWidth(64);
        boxes[i].second->setFixedHeight(23);
        properties->addWidget(boxes[i].second, i, 1);
        connect(boxes[i].second, &QLineEdit::textChanged, this, &TSpeciesBrowser::TaskPropertyChange);
    }

    TaskPrimitivesGroup = new QGroupBox("Task Primitives");
    TaskPrimitivesGroup->setObjectName("TaskPrimitivesGroup");
    auto* primitives = new QVBoxLayout(TaskPrimitivesGroup);
    primitives->setContentsMargins(6, 0, 6, 2);
    primitives->setSpacing(1);
    for (int row = 0; row < rowCount; ++row) {
        primitives->addWidget(buildPrimitiveRow(row, loopButtons[row], nameBoxes[row], argumentBoxes[row],
                                                argumentChoiceBoxes[row], QString::number(row + 1)));
    }
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    primitives->addWidget(separator);
    primitives->addWidget(buildPrimitiveRow(-1, StopLoopBtn, StopPrimitiveBox, StopArgumentBox, StopArgumentList, "Stop"));
    StopLoopBtn->setObjectName("StopLoopBtn");
    StopPrimitiveBox->setObjectName("StopPrimitiveBox");
    StopArgumentBox->setObjectName("StopArgumentBox");
    StopArgumentList->setObjectName("StopArgumentList");

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(NewTaskBtn);
    buttons->addWidget(RmTaskBtn);
    buttons->addWidget(AcceptTaskBtn, 0, Qt::AlignLeft);
    buttons->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(TaskListBox, 1);
    head->addLayout(buttons);
    head->addWidget(TaskPropertiesGroup, 2);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(caption("Tasks"));
    layout->addLayout(head);
    layout->addWidget(TaskPrimitivesGroup, 1);
    TaskListBox->setFixedHeight(104);

    connect(TaskListBox, &QListWidget::currentRowChanged, this, &TSpeciesBrowser::TaskListBoxClick);
    connect(NewTaskBtn, &QPushButton::clicked, this, &TSpeciesBrowser::NewTaskBtnClick);
    connect(RmTaskBtn, &QPushButton::clicked, this, &TSpeciesBrowser::RmTaskBtnClick);
    connect(AcceptTaskBtn, &QToolButton::clicked, this, &TSpeciesBrowser::AcceptTaskBtnClick);
}

// ----- pending checks and leaving -----

bool TSpeciesBrowser::checkVariable() {
    if (!variableEdited || readOnlyClass || !currentVariable) return true;
    return askConfirmation("The variable " + currentVariable->name + " has been modified. Proceed anyway ?");
}

bool TSpeciesBrowser::checkStimulus() {
    if (!stimulusEdited || readOnlyClass || !currentStimulus) return true;
    return askConfirmation("The stimulus " + currentStimulus->name + " has been modified. Proceed anyway ?");
}

bool TSpeciesBrowser::checkTask() {
    if (!taskEdited || readOnlyClass || !currentTask) return true;
    return askConfirmation("The task " + currentTask->name + " has been modified. Proceed anyway ?");
}

bool TSpeciesBrowser::checkAllPending() { return checkVariable() && checkStimulus() && checkTask(); }

void TSpeciesBrowser::leave() {
    hide();
    emit leaving();
}

void TSpeciesBrowser::closeEvent(QCloseEvent* event) {
    event->accept();
    emit leaving();
}

void TSpeciesBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    revalidate();
}

bool TSpeciesBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        if (watched == IfBox) IfBtn->setChecked(true);
        if (watched == ThenBox) ThenBtn->setChecked(true);
        if (watched == ElseBox) ElseBtn->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

// ----- species -----

void TSpeciesBrowser::showSpeciesName() { SpeciesNameBox->setPlainText(species ? fromText(species->name) : QString()); }

bool TSpeciesBrowser::saveSpecies() {
    SaveDialog->setDirectory(QFile::decodeName(programPath("SPECIES").c_str()));
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return false;
    const std::string path = QFile::encodeName(SaveDialog->selectedFiles().first()).toStdString();
    try {
        TTextWriter file(path, TTextWriter::Mode::atomic);
        speciesFileManager->fileOutSpecies(file);
        file.close();
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return false;
    }
    speciesEdited = false;
    variableEdited = false;
    stimulusEdited = false;
    taskEdited = false;
    return true;
}

void TSpeciesBrowser::SaveSpeciesBtnClick() {
    if (saveSpecies()) leave();
}

void TSpeciesBrowser::OpenSpeciesBtnClick() {
    if (!checkAllPending()) return;
    // Saving first keeps the browser open, and a save that did not happen stops the opening, so that
    // the changes the user wanted to keep are not released with the species.
    if (speciesEdited && askConfirmation("The species has been modified. Would you like to save it ?") &&
        !saveSpecies()) {
        return;
    }
    OpenDialog->setDirectory(QFile::decodeName(programPath("SPECIES").c_str()));
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return;
    const std::string path = QFile::encodeName(OpenDialog->selectedFiles().first()).toStdString();

    std::unique_ptr<TSpecies> fresh;
    try {
        fresh = std::make_unique<TSpecies>();
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return;
    }
    clearClassSelection();
    std::unique_ptr<TSpecies> previous = std::exchange(species, std::move(fresh));
    if (simulation) {
        retiredSpecies.push_back(std::move(previous));
    } else {
        retiredSpecies.clear();
    }
    try {
        TTextReader file = TTextReader::open(path);
        speciesFileManager->fileInSpecies(file);
        warnWithoutOwnClasses(toText(QFileInfo(OpenDialog->selectedFiles().first()).fileName()));
    } catch (const EInOutError& error) {
        showErrorBox(error);
    }
    speciesEdited = false;
    fillClassList();
    showSpeciesName();
}

// ----- classes -----

void TSpeciesBrowser::fillClassList() {
    TFillGuard guard(filling);
    ClassListBox->clear();
    if (!species) return;
    for (const std::string& entry : species->classNamesForDisplay()) {
        auto* item = new QListWidgetItem(fromText(entry), ClassListBox);
        const bool kernel = lastWord(entry) == "(read-only)";
        if (TClassDescriptor* shown = species->classes.atKey(kernel ? firstWord(entry) : entry)) {
            item->setIcon(QIcon(classPicture(*shown, 16)));
        }
        QFont font = item->font();
        if (kernel) {
            font.setItalic(true);
            item->setForeground(palette().color(QPalette::PlaceholderText).darker(130));
        } else {
            font.setBold(true);
        }
        item->setFont(font);
    }
    selectClassEntry();
}

void TSpeciesBrowser::selectClassEntry() {
    TFillGuard guard(filling);
    ClassListBox->setCurrentRow(-1);
    if (!currentClass) return;
    for (int i = 0; i < ClassListBox->count(); ++i) {
        const std::string entry = toText(ClassListBox->item(i)->text());
        const std::string name = lastWord(entry) == "(read-only)" ? firstWord(entry) : entry;
        if (sameText(name, currentClass->name)) {
            ClassListBox->setCurrentRow(i);
            ClassListBox->scrollToItem(ClassListBox->item(i));
            return;
        }
    }
}

void TSpeciesBrowser::clearClassSelection() {
    currentClass = nullptr;
    readOnlyClass = false;
    ModifyClassBtn->setEnabled(false);
    clearItemSelections();
    {
        TFillGuard guard(filling);
        VarListBox->clear();
        StimListBox->clear();
        TaskListBox->clear();
    }
    setItemListsEnabled(false);
    hideItemGroups();
}

void TSpeciesBrowser::setItemListsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{VarListBox, NewVarBtn, RmVarBtn, StimListBox, NewStimBtn,
                                                            RmStimBtn, TaskListBox, NewTaskBtn, RmTaskBtn}) {
        control->setEnabled(enabled);
    }
}

void TSpeciesBrowser::fillItemLists() {
    fillVariableList();
    fillStimulusList();
    fillTaskList();
}

void TSpeciesBrowser::clearItemSelections() {
    currentVariable = nullptr;
    currentStimulus = nullptr;
    currentTask = nullptr;
    variableEdited = false;
    stimulusEdited = false;
    taskEdited = false;
    AcceptVarBtn->setEnabled(false);
    AcceptStimBtn->setEnabled(false);
    AcceptTaskBtn->setEnabled(false);
}

void TSpeciesBrowser::hideItemGroups() {
    VarFacetsGroup->hide();
    hideStimulusGroups();
    TaskPropertiesGroup->hide();
    TaskPrimitivesGroup->hide();
}

void TSpeciesBrowser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    QSettings().setValue(geometryKey, saveGeometry());
    hiddenSelection = {currentClass ? currentClass->name : std::string(),
                       currentVariable ? currentVariable->name : std::string(),
                       currentStimulus ? currentStimulus->name : std::string(),
                       currentTask ? currentTask->name : std::string()};
}

void TSpeciesBrowser::revalidate() {
    // What was selected when the browser was hidden is looked up again by name: the objects may have
    // been released since, and others created in their place.
    TClassDescriptor* shown = nullptr;
    if (species && !hiddenSelection.className.empty()) shown = species->classes.atKey(hiddenSelection.className);
    if (!shown) {
        clearClassSelection();
    } else {
        const bool sameClass = shown == currentClass;
        currentClass = shown;
        readOnlyClass = shown->readOnly;
        ModifyClassBtn->setEnabled(!readOnlyClass);
        setItemListsEnabled(true);
        TVarDescriptor* variable = shown->variables.atKey(hiddenSelection.variableName);
        if (!sameClass || variable != currentVariable) {
            currentVariable = variable;
            variableEdited = false;
            AcceptVarBtn->setEnabled(false);
            showVariable();
        }
        TStimDescriptor* stimulus = shown->stimuli.atKey(hiddenSelection.stimulusName);
        if (!sameClass || stimulus != currentStimulus) {
            currentStimulus = stimulus;
            stimulusEdited = false;
            AcceptStimBtn->setEnabled(false);
            if (stimulus) {
                showStimulus();
            } else {
                hideStimulusGroups();
            }
        }
        TTask* task = shown->tasks.atKey(hiddenSelection.taskName);
        if (!sameClass || task != currentTask) {
            currentTask = task;
            taskEdited = false;
            AcceptTaskBtn->setEnabled(false);
            if (task) {
                showTask();
            } else {
                TaskPropertiesGroup->hide();
                TaskPrimitivesGroup->hide();
            }
        }
        fillItemLists();
    }
    fillClassList();
    showSpeciesName();
}

void TSpeciesBrowser::hideStimulusGroups() {
    for (QWidget* group : std::initializer_list<QWidget*>{RangeGroup, TypeGroup, FixedStimGroup, NormalStimGroup,
                                                          IncStimGroup, ThresholdStimGroup}) {
        group->hide();
    }
    shownKind = TStimKind::none;
}

void TSpeciesBrowser::ClassListBoxClick() {
    if (filling) return;
    QListWidgetItem* item = ClassListBox->currentItem();
    if (!item || !species) return;
    if (!checkAllPending()) {
        selectClassEntry();
        return;
    }
    const std::string entry = toText(item->text());
    const bool kernel = lastWord(entry) == "(read-only)";
    TClassDescriptor* chosen = species->classes.atKey(kernel ? firstWord(entry) : entry);
    if (!chosen) return;
    currentClass = chosen;
    readOnlyClass = kernel;
    ModifyClassBtn->setEnabled(!readOnlyClass);
    clearItemSelections();
    fillItemLists();
    setItemListsEnabled(true);
    hideItemGroups();
}

void TSpeciesBrowser::NewClassBtnClick() {
    if (!species || !checkAllPending()) return;
    ClassDefinitionDlg->cleanAll();
    if (ClassDefinitionDlg->exec() != QDialog::Accepted) return;
    const std::string parentName = ClassDefinitionDlg->extendsName();
    TClassDescriptor* parent = parentName.empty() ? nullptr : species->classes.atKey(parentName);
    species->addClass(ClassDefinitionDlg->className(), ClassDefinitionDlg->inheritsFrom(),
                      ClassDefinitionDlg->classType(), ClassDefinitionDlg->nextClassName(),
                      ClassDefinitionDlg->givesBirthTo(), parent);
    fillClassList();
    markSpecies();
}

void TSpeciesBrowser::ModifyClassBtnClick() {
    if (!currentClass || readOnlyClass || !species) return;
    ClassDefinitionDlg->fillAllWithClass(*currentClass);
    if (ClassDefinitionDlg->exec() != QDialog::Accepted) return;

    TClassDescriptor* modified = currentClass;
    const std::string oldName = modified->name;
    const std::string newName = ClassDefinitionDlg->className();
    // Filing the class under the name of another class would drop that class from the species.
    if (!sameText(newName, oldName) && species->classes.atKey(newName)) {
        showWarning("Class name already exists !");
        return;
    }
    const std::string parentName = ClassDefinitionDlg->extendsName();
    TClassDescriptor* parent = parentName.empty() ? nullptr : species->classes.atKey(parentName);
    const std::string system = ClassDefinitionDlg->inheritsFrom();

    bool erased = false;
    if ((parent != modified->parent || system != modified->system) &&
        askConfirmation("Erase the variables, stimuli and tasks attached to this class ?")) {
        // The old class stays with the species while classes that extend it refer to it.
        species->classes.removeKey(oldName);
        modified = species->addClass(newName, system, ClassDefinitionDlg->classType(),
                                     ClassDefinitionDlg->nextClassName(), ClassDefinitionDlg->givesBirthTo(), parent);
        erased = true;
    }
    if (newName != oldName) {
        if (!erased) {
            species->classes.removeKey(oldName);
            species->classes.atKeyPut(newName, modified);
        }
        for (const auto& entry : species->classes) {
            if (entry.second->next == oldName) entry.second->next = newName;
            if (entry.second->gives == oldName) entry.second->gives = newName;
        }
        modified->name = newName;
    }
    modified->type = ClassDefinitionDlg->classType();
    modified->gives = ClassDefinitionDlg->givesBirthTo();
    modified->next = ClassDefinitionDlg->nextClassName();

    currentClass = modified;
    if (erased) {
        clearItemSelections();
        hideItemGroups();
        fillItemLists();
    }
    fillClassList();
    markSpecies();
}

// ----- item lists -----

void TSpeciesBrowser::selectListEntry(QListWidget* list, const std::string& text) {
    TFillGuard guard(filling);
    list->setCurrentRow(-1);
    const int row = rowOf(list, text);
    if (row >= 0) list->setCurrentRow(row);
}

bool TSpeciesBrowser::askName(const QString& title, std::string& name) {
    NameDialog->setWindowTitle(title);
    NameDialog->setTextValue({});
    if (NameDialog->exec() != QDialog::Accepted) return false;
    name = toText(NameDialog->textValue().trimmed());
    return true;
}

// ----- variables -----

void TSpeciesBrowser::fillVariableList() {
    TFillGuard guard(filling);
    VarListBox->clear();
    if (!currentClass) return;
    for (const auto& entry : currentClass->variables) VarListBox->addItem(fromText(entry.first));
    if (currentVariable) selectListEntry(VarListBox, currentVariable->name);
}

void TSpeciesBrowser::showVariable() {
    TFillGuard guard(filling);
    VarFacetsGroup->setVisible(currentVariable != nullptr);
    if (!currentVariable) return;
    VarValueBox->setText(fromText(realToText(8, currentVariable->value)));
    VarMinBox->setText(fromText(realToText(8, currentVariable->min)));
    VarMaxBox->setText(fromText(realToText(8, currentVariable->max)));
    VarInitBox->setText(fromText(realToText(8, currentVariable->init)));
    VarIncrementBox->setText(fromText(realToText(8, currentVariable->increment)));
    VarDeltaBox->setText(fromText(realToText(8, currentVariable->delta)));
}

void TSpeciesBrowser::VarListBoxClick() {
    if (filling || !currentClass) return;
    QListWidgetItem* item = VarListBox->currentItem();
    if (!item) return;
    if (!checkVariable()) {
        selectListEntry(VarListBox, currentVariable ? currentVariable->name : std::string());
        return;
    }
    currentVariable = currentClass->variables.atKey(toText(item->text()));
    showVariable();
    variableEdited = false;
    AcceptVarBtn->setEnabled(false);
}

void TSpeciesBrowser::VarValueBoxChange() {
    if (!editable() || !currentVariable) return;
    variableEdited = true;
    AcceptVarBtn->setEnabled(true);
}

void TSpeciesBrowser::AcceptVarBtnClick() {
    if (!currentVariable ||
        !holdNumbers({VarValueBox, VarMinBox, VarMaxBox, VarInitBox, VarIncrementBox, VarDeltaBox})) {
        return;
    }
    currentVariable->value = textToReal(toText(VarValueBox->text()));
    currentVariable->min = textToReal(toText(VarMinBox->text()));
    currentVariable->max = textToReal(toText(VarMaxBox->text()));
    currentVariable->init = textToReal(toText(VarInitBox->text()));
    currentVariable->increment = textToReal(toText(VarIncrementBox->text()));
    currentVariable->delta = textToReal(toText(VarDeltaBox->text()));
    markSpecies();
    variableEdited = false;
    AcceptVarBtn->setEnabled(false);
    showVariable();
}

void TSpeciesBrowser::NewVarBtnClick() {
    if (!currentClass || !checkVariable()) return;
    std::string name;
    if (!askName("New variable", name)) return;
    if (name.empty() || listHolds(VarListBox, name)) {
        showWarning("Invalid variable name !");
        return;
    }
    currentVariable = currentClass->addVariable(name);
    fillVariableList();
    showVariable();
    refreshInsertLists();
    variableEdited = false;
    AcceptVarBtn->setEnabled(false);
    markSpecies();
}

void TSpeciesBrowser::RmVarBtnClick() {
    if (!currentClass || !currentVariable) return;
    for (const std::string& builtin : TSpecies::builtinVariables(currentClass->system)) {
        if (sameText(builtin, currentVariable->name)) {
            showWarning("This variable cannot be removed !");
            return;
        }
    }
    if (!askConfirmation("Stimuli based upon this variable can become inconsistent. Proceed anyway ?")) return;
    // The class keeps the descriptors it created until it is released, so agents or classes that
    // still refer to this one stay valid.
    currentClass->variables.removeKey(currentVariable->name);
    currentVariable = nullptr;
    variableEdited = false;
    AcceptVarBtn->setEnabled(false);
    fillVariableList();
    markSpecies();
    VarFacetsGroup->hide();
    refreshInsertLists();
}

// ----- stimuli -----

void TSpeciesBrowser::fillStimulusList() {
    TFillGuard guard(filling);
    StimListBox->clear();
    if (!currentClass) return;
    for (const auto& entry : currentClass->stimuli) StimListBox->addItem(fromText(entry.first));
    if (currentStimulus) selectListEntry(StimListBox, currentStimulus->name);
}

void TSpeciesBrowser::setStimulusRadios(TStimKind kind) {
    TFillGuard guard(filling);
    (currentStimulus && currentStimulus->internal ? InternalStimBtn : ExternalStimBtn)->setChecked(true);
    QRadioButton* checked = nullptr;
    switch (kind) {
        case TStimKind::fixed: checked = FixedStimBtn; break;
        case TStimKind::normal: checked = NormalStimBtn; break;
        case TStimKind::increment: checked = IncrementalStimBtn; break;
        case TStimKind::threshold: checked = ThresholdStimBtn; break;
        case TStimKind::none: break;
    }
    if (checked) {
        checked->setChecked(true);
    } else {
        typeButtons->setExclusive(false);
        for (QAbstractButton* radio : typeButtons->buttons()) radio->setChecked(false);
        typeButtons->setExclusive(true);
    }
}

TStimKind TSpeciesBrowser::checkedStimKind() const {
    if (FixedStimBtn->isChecked()) return TStimKind::fixed;
    if (NormalStimBtn->isChecked()) return TStimKind::normal;
    if (IncrementalStimBtn->isChecked()) return TStimKind::increment;
    if (ThresholdStimBtn->isChecked()) return TStimKind::threshold;
    return TStimKind::none;
}

void TSpeciesBrowser::showDefinitionGroup(TStimKind kind) {
    FixedStimGroup->setVisible(kind == TStimKind::fixed);
    NormalStimGroup->setVisible(kind == TStimKind::normal);
    IncStimGroup->setVisible(kind == TStimKind::increment);
    ThresholdStimGroup->setVisible(kind == TStimKind::threshold);
    shownKind = kind;
}

void TSpeciesBrowser::fillInsertLists() {
    TStringList stimulusNames = species->externalStimulusNames();
    for (const auto& entry : currentClass->stimuli) stimulusNames.push_back(entry.first);
    for (QComboBox* list : {NormalVarList, IncVarList, ThresholdVarList}) {
        list->clear();
        for (const auto& entry : currentClass->variables) list->addItem(fromText(entry.first));
        list->setCurrentIndex(-1);
    }
    for (QComboBox* list : {NormalStimList, IncStimList, ThresholdStimList}) {
        list->clear();
        for (const std::string& name : stimulusNames) list->addItem(fromText(name));
        list->setCurrentIndex(-1);
    }
}

void TSpeciesBrowser::refreshInsertLists() {
    if (currentStimulus && shownKind != TStimKind::none && shownKind != TStimKind::fixed) fillInsertLists();
}

void TSpeciesBrowser::fillDefinitionGroup(TStimKind kind) {
    TFillGuard guard(filling);
    const TStimDescriptor& stimulus = *currentStimulus;
    switch (kind) {
        case TStimKind::fixed:
            FixedValueBox->setText(fromText(realToText(8, stimulus.fixedValue)));
            break;
        case TStimKind::normal:
            NormalValueBox->setText(fromText(stimulus.valueTree->printString()));
            break;
        case TStimKind::increment:
            IncStepBox->setText(fromText(stimulus.valueTree->printString()));
            IncMinBox->setText(fromText(realToText(8, stimulus.stepMin)));
            IncMaxBox->setText(fromText(realToText(8, stimulus.stepMax)));
            break;
        case TStimKind::threshold:
            IfBox->setText(fromText(stimulus.ifTree->printString()));
            ThenBox->setText(fromText(stimulus.thenTree->printString()));
            ElseBox->setText(fromText(stimulus.elseTree->printString()));
            break;
        case TStimKind::none:
            break;
    }
    if (kind != TStimKind::none && kind != TStimKind::fixed) fillInsertLists();
}

void TSpeciesBrowser::showStimulus() {
    TFillGuard guard(filling);
    RangeGroup->show();
    TypeGroup->show();
    setStimulusRadios(currentStimulus->kind);
    showDefinitionGroup(currentStimulus->kind);
    fillDefinitionGroup(currentStimulus->kind);
}

void TSpeciesBrowser::StimListBoxClick() {
    if (filling || !currentClass) return;
    QListWidgetItem* item = StimListBox->currentItem();
    if (!item) return;
    if (!checkStimulus()) {
        selectListEntry(StimListBox, currentStimulus ? currentStimulus->name : std::string());
        return;
    }
    currentStimulus = currentClass->stimuli.atKey(toText(item->text()));
    if (!currentStimulus) return;
    showStimulus();
    stimulusEdited = false;
    AcceptStimBtn->setEnabled(false);
}

void TSpeciesBrowser::ThresholdStimBtnClick() {
    if (!currentStimulus) return;
    if (checkStimulus()) {
        const TStimKind kind = checkedStimKind();
        showDefinitionGroup(kind);
        fillDefinitionGroup(kind);
    } else {
        // The user keeps the definition being edited: the type follows the group that shows it.
        TFillGuard guard(filling);
        setStimulusRadios(shownKind);
    }
    if (!readOnlyClass) {
        stimulusEdited = true;
        AcceptStimBtn->setEnabled(true);
    }
}

void TSpeciesBrowser::StimDefinitionChange() {
    if (!editable() || !currentStimulus) return;
    stimulusEdited = true;
    AcceptStimBtn->setEnabled(true);
}

void TSpeciesBrowser::AcceptStimBtnClick() {
    if (!currentStimulus) return;
    if (!InternalStimBtn->isChecked() && !ExternalStimBtn->isChecked()) {
        showWarning("You must specify the range of the stimulus");
        return;
    }
    const TStimKind kind = checkedStimKind();
    if (!stimulusDefinitionReads(kind)) return;
    TStimDescriptor& stimulus = *currentStimulus;
    stimulus.internal = InternalStimBtn->isChecked();
    TStringList tokens;
    switch (kind) {
        case TStimKind::fixed:
            stimulus.kind = TStimKind::fixed;
            stimulus.fixedValue = textToReal(toText(FixedValueBox->text()));
            break;
        case TStimKind::normal: {
            stimulus.kind = TStimKind::normal;
            const std::string text = toText(NormalValueBox->text());
            const std::string stripped = stripBlanks(text);
            if (stripped.empty() || stripped == "(empty)") return;
            tokens = {"value", text};
            break;
        }
        case TStimKind::threshold:
            stimulus.kind = TStimKind::threshold;
            tokens = {"if", toText(IfBox->text()), "then", toText(ThenBox->text()), "else", toText(ElseBox->text())};
            break;
        case TStimKind::increment:
            stimulus.kind = TStimKind::increment;
            tokens = {"step", toText(IncStepBox->text()), "min", toText(IncMinBox->text()), "max",
                      toText(IncMaxBox->text())};
            break;
        case TStimKind::none:
            break;
    }
    if (!tokens.empty()) stimulus.readValuesFrom(tokens);
    markSpecies();
    stimulusEdited = false;
    AcceptStimBtn->setEnabled(false);
    fillDefinitionGroup(kind);
}

bool TSpeciesBrowser::stimulusDefinitionReads(TStimKind kind) {
    std::vector<std::pair<QLineEdit*, bool>> expressions;
    switch (kind) {
        case TStimKind::fixed: return holdNumbers({FixedValueBox});
        case TStimKind::increment:
            if (!holdNumbers({IncMinBox, IncMaxBox})) return false;
            expressions = {{IncStepBox, false}};
            break;
        case TStimKind::normal: expressions = {{NormalValueBox, false}}; break;
        case TStimKind::threshold: expressions = {{IfBox, true}, {ThenBox, false}, {ElseBox, false}}; break;
        case TStimKind::none: break;
    }
    for (const auto& [box, boolean] : expressions) {
        // "(empty)" shows a tree that is empty already; accepting it loses nothing.
        if (readsWhole(box->text(), boolean) || stripBlanks(toText(box->text())) == "(empty)") continue;
        if (!askConfirmation("The expression " + toText(box->text()) +
                             " holds pieces that cannot be read. Accept it anyway ?")) {
            box->setFocus();
            return false;
        }
    }
    return true;
}

void TSpeciesBrowser::NewStimBtnClick() {
    if (!currentClass || !checkStimulus()) return;
    std::string name;
    if (!askName("New Stimulus", name)) return;
    if (name.empty() || listHolds(StimListBox, name)) {
        showWarning("Invalid stimulus name !");
        return;
    }
    currentStimulus = currentClass->addStimulus(name);
    fillStimulusList();
    showStimulus();
    stimulusEdited = false;
    AcceptStimBtn->setEnabled(false);
    markSpecies();
}

void TSpeciesBrowser::RmStimBtnClick() {
    if (!currentClass || !currentStimulus) return;
    if (sameText(currentStimulus->name, "default")) {
        showWarning("The default stimulus cannot be removed !");
        return;
    }
    currentClass->stimuli.removeKey(currentStimulus->name);
    currentStimulus = nullptr;
    fillStimulusList();
    stimulusEdited = false;
    AcceptStimBtn->setEnabled(false);
    markSpecies();
    hideStimulusGroups();
}

// ----- inserting into an expression box -----

QLineEdit* TSpeciesBrowser::insertTarget() const {
    switch (shownKind) {
        case TStimKind::normal: return NormalValueBox;
        case TStimKind::increment: return IncStepBox;
        case TStimKind::threshold:
            if (IfBtn->isChecked()) return IfBox;
            if (ThenBtn->isChecked()) return ThenBox;
            if (ElseBtn->isChecked()) return ElseBox;
            return nullptr;
        default: return nullptr;
    }
}

void TSpeciesBrowser::InsertVariableChange(QComboBox* list) {
    pendingInsertVariable = toText(list->currentText());
    list->setCurrentIndex(-1);
    if (pendingInsertVariable.empty()) return;
    FacetMenu->popup(list->mapToGlobal(QPoint(list->width(), 0)));
}

void TSpeciesBrowser::FacetMenuClick(const QString& facet) {
    QLineEdit* target = insertTarget();
    if (!target || pendingInsertVariable.empty()) return;
    target->insert(facet + "[" + fromText(pendingInsertVariable) + "]");
    target->setFocus();
    pendingInsertVariable.clear();
}

void TSpeciesBrowser::InsertStimulusChange(QComboBox* list) {
    const QString name = list->currentText();
    list->setCurrentIndex(-1);
    QLineEdit* target = insertTarget();
    if (!target || name.isEmpty()) return;
    target->insert("stim[" + name + "]");
    target->setFocus();
}

// ----- tasks -----

void TSpeciesBrowser::fillTaskList() {
    TFillGuard guard(filling);
    TaskListBox->clear();
    if (!currentClass) return;
    for (const auto& entry : currentClass->tasks) TaskListBox->addItem(fromText(entry.first));
    if (currentTask) selectListEntry(TaskListBox, currentTask->name);
}

void TSpeciesBrowser::fillNameList(QComboBox* name) {
    TStringList names = TSpecies::primitivesFor(currentClass->system);
    names.push_back(noPrimitive);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    name->clear();
    for (const std::string& entry : names) {
        name->addItem(QIcon(primitiveIcon(primitiveIconIndex(entry))), fromText(entry));
    }
}

void TSpeciesBrowser::showPrimitiveRow(QToolButton* loop, QComboBox* name, QLineEdit* argument, QComboBox* choice,
                                       const TPrimitive* primitive) {
    choice->clear();
    if (!primitive) {
        loop->setChecked(false);
        loop->setEnabled(false);
        name->setCurrentIndex(name->findText(noPrimitive));
        argument->clear();
        return;
    }
    const QString primitiveName = fromText(primitiveNames[primitive->kind]);
    int index = name->findText(primitiveName);
    if (index < 0) {
        // A primitive that the class's system class does not offer (written by hand into a file) is
        // shown as it is, so that accepting the task keeps it.
        name->addItem(QIcon(primitiveIcon(primitiveIconIndex(toText(primitiveName)))), primitiveName);
        index = name->count() - 1;
    }
    name->setCurrentIndex(index);
    loop->setEnabled(true);
    loop->setChecked(primitive->isRepeat);
    for (const std::string& target : species->targetsFor(toText(primitiveName))) choice->addItem(fromText(target));
    choice->setCurrentIndex(-1);
    argument->setText(fromText(primitive->argumentsText()));
    argument->setCursorPosition(0);
}

void TSpeciesBrowser::showTask() {
    TFillGuard guard(filling);
    TaskPropertiesGroup->show();
    TaskPrimitivesGroup->show();
    const TTask& task = *currentTask;
    WeightBox->setText(fromText(realToText(8, task.weight)));
    ThresholdBox->setText(fromText(realToText(8, task.threshold)));
    WeightIncBox->setText(fromText(realToText(8, task.weightIncrement)));
    ThresholdIncBox->setText(fromText(realToText(8, task.thresholdIncrement)));
    for (int row = 0; row < rowCount; ++row) {
        fillNameList(nameBoxes[row]);
        const TPrimitive* primitive = row < static_cast<int>(task.primitives.size()) ? task.primitives[row].get() : nullptr;
        showPrimitiveRow(loopButtons[row], nameBoxes[row], argumentBoxes[row], argumentChoiceBoxes[row], primitive);
    }
    fillNameList(StopPrimitiveBox);
    showPrimitiveRow(StopLoopBtn, StopPrimitiveBox, StopArgumentBox, StopArgumentList, task.stopPrimitive.get());
}

void TSpeciesBrowser::TaskListBoxClick() {
    if (filling || !currentClass) return;
    QListWidgetItem* item = TaskListBox->currentItem();
    if (!item) return;
    if (!checkTask()) {
        selectListEntry(TaskListBox, currentTask ? currentTask->name : std::string());
        return;
    }
    currentTask = currentClass->tasks.atKey(toText(item->text()));
    if (!currentTask) return;
    showTask();
    taskEdited = false;
    AcceptTaskBtn->setEnabled(false);
}

void TSpeciesBrowser::TaskPropertyChange() {
    if (!editable() || !currentTask) return;
    taskEdited = true;
    AcceptTaskBtn->setEnabled(true);
}

void TSpeciesBrowser::PrimitiveBoxChange(QToolButton* loop, QComboBox* name, QLineEdit* argument, QComboBox* choice) {
    if (!currentTask) return;
    const std::string chosen = toText(name->currentText());
    const bool none = chosen == noPrimitive;
    {
        TFillGuard guard(filling);
        loop->setEnabled(!none);
        argument->clear();
        choice->clear();
        if (!none) {
            for (const std::string& target : species->targetsFor(chosen)) choice->addItem(fromText(target));
        }
        choice->setCurrentIndex(-1);
    }
    TaskPropertyChange();
}

void TSpeciesBrowser::ArgumentListChange(QLineEdit* argument, QComboBox* choice) {
    const QString chosen = choice->currentText();
    if (!chosen.isEmpty() && !argument->text().contains(chosen)) argument->insert(" " + chosen + " ");
    TaskPropertyChange();
}

TStringList TSpeciesBrowser::primitiveTokens() const {
    TStringList tokens;
    auto addRow = [&tokens](const char* word, const QComboBox* name, const QLineEdit* argument) {
        tokens.push_back(word);
        tokens.push_back(toText(name->currentText() + "(" + argument->text() + ")"));
    };
    for (int row = 0; row < rowCount; ++row) {
        if (loopButtons[row]->isEnabled()) {
            addRow(loopButtons[row]->isChecked() ? "repeat" : "do", nameBoxes[row], argumentBoxes[row]);
        }
    }
    // The rows show the first six primitives; those beyond them stay as they are.
    for (std::size_t i = rowCount; i < currentTask->primitives.size(); ++i) {
        const TPrimitive& primitive = *currentTask->primitives[i];
        tokens.push_back(primitive.isRepeat ? "repeat" : "do");
        tokens.push_back(primitive.primitiveText());
    }
    if (StopLoopBtn->isEnabled()) addRow("stop", StopPrimitiveBox, StopArgumentBox);
    return tokens;
}

void TSpeciesBrowser::AcceptTaskBtnClick() {
    if (!currentTask || !holdNumbers({WeightBox, ThresholdBox, WeightIncBox, ThresholdIncBox})) return;
    const TStringList tokens = primitiveTokens();
    // A sequence that cannot be read (an eleventh argument) is refused before the task is touched.
    try {
        currentTask->copyTask()->readPrimitives(tokens);
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return;
    }
    TTask& task = *currentTask;
    task.weight = textToReal(toText(WeightBox->text()));
    task.threshold = textToReal(toText(ThresholdBox->text()));
    task.weightIncrement = textToReal(toText(WeightIncBox->text()));
    task.thresholdIncrement = textToReal(toText(ThresholdIncBox->text()));
    task.readPrimitives(tokens);
    // A stop row set to "(none)" takes the stop primitive away.
    if (!StopLoopBtn->isEnabled()) task.stopPrimitive.reset();
    showTask();
    taskEdited = false;
    AcceptTaskBtn->setEnabled(false);
    markSpecies();
}

void TSpeciesBrowser::NewTaskBtnClick() {
    if (!currentClass || !checkTask()) return;
    std::string name;
    if (!askName("New Task", name)) return;
    if (name.empty() || listHolds(TaskListBox, name)) {
        showWarning("Invalid task name !");
        return;
    }
    currentTask = currentClass->addTask(name);
    fillTaskList();
    showTask();
    taskEdited = false;
    AcceptTaskBtn->setEnabled(false);
    markSpecies();
}

void TSpeciesBrowser::RmTaskBtnClick() {
    if (!currentClass || !currentTask) return;
    if (!askConfirmation("The task " + currentTask->name + " will be removed. Proceed anyway ?")) return;
    currentClass->tasks.removeKey(currentTask->name);
    currentTask = nullptr;
    taskEdited = false;
    AcceptTaskBtn->setEnabled(false);
    fillTaskList();
    TaskPropertiesGroup->hide();
    TaskPrimitivesGroup->hide();
    markSpecies();
}
