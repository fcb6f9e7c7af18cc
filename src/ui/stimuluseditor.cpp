/*
 * Copies a stimulus descriptor into radio buttons and boxes and, when the edit is accepted, back
 * again. The four types have one group box each, all in the same place, and `shownKind` tells
 * which of them is on show. Showing runs from showItem() through the radios to the group and its
 * boxes; accepting runs from the boxes through stimulusDefinitionReads() to a list of words that
 * the descriptor reads. The insert lists put text into the box that insertTarget() picks; a
 * variable takes two steps, with `pendingInsertVariable` carrying its name from the list to the
 * facet menu.
 */
#include "ui/stimuluseditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>
#include <vector>

#include "kernel/expressions.h"
#include "text/system.h"
#include "ui/classdialog.h"
#include "ui/controls.h"
#include "ui/expressionbox.h"

namespace {

// The placeholder shows while the current index is -1, so the handlers and fillInsertLists() go
// back to -1 to make the list look like a button with a caption.
QComboBox* insertList(const QString& name, const QString& placeholder) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setPlaceholderText(placeholder);
    list->setToolTip(placeholder);
    // Keeps the width from following the longest name, which would otherwise change the layout as
    // variables and stimuli are added.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(6);
    return list;
}

}  // namespace

TStimulusEditor::TStimulusEditor(QInputDialog* names)
    : TItemPanel("StimuliPanel", "Stim", "stimulus", "New Stimulus", names) {
    FacetMenu = new QMenu(this);
    FacetMenu->setObjectName("FacetMenu");
    for (const char* facet : {"value", "init", "max", "min", "increment", "delta"}) {
        QAction* action = FacetMenu->addAction(facet);
        action->setObjectName(QString("Facet_") + facet);
        // The lambda may keep the bare pointer because `facet` points to a string literal, which
        // outlives the loop. The same word is the menu's text and the one written into the
        // expression.
        connect(action, &QAction::triggered, this, [this, facet] { FacetMenuClick(facet); });
    }
    // Both builders must run before the layouts below: they create the groups that `kinds` and
    // definitionArea() place, and the pointers to them have no value until then.
    buildKinds();
    buildDefinitions();

    auto* kinds = new QVBoxLayout;
    kinds->addWidget(RangeGroup);
    kinds->addWidget(TypeGroup);
    kinds->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(list, 1);
    head->addLayout(buttonColumn());
    head->addLayout(kinds, 1);

    auto* layout = panelLayout(this, "Stimuli");
    layout->setSpacing(4);
    layout->addLayout(head);
    layout->addWidget(definitionArea(), 1);
    list->setFixedHeight(104);
}

void TStimulusEditor::buildKinds() {
    RangeGroup = namedGroup("RangeGroup", "Range");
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

    TypeGroup = namedGroup("TypeGroup", "Type");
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
        // Two to a row in the order of the list: Normal is at position 2, which gives row 1,
        // column 0.
        type->addWidget(radio, position / 2, position % 2);
        ++position;
        // The type radios have a handler of their own because a new type also changes the group on
        // show. It answers `clicked`, which setChecked() does not emit, so setStimulusRadios() can
        // set the radios without starting it.
        connect(radio, &QRadioButton::clicked, this, &TStimulusEditor::ThresholdStimBtnClick);
    }
    connect(InternalStimBtn, &QRadioButton::clicked, this, &TStimulusEditor::itemEdited);
    connect(ExternalStimBtn, &QRadioButton::clicked, this, &TStimulusEditor::itemEdited);
}

void TStimulusEditor::buildDefinitions() {
    auto numberDefinition = [this](const char* name) {
        QLineEdit* box = numberBox(name);
        connect(box, &QLineEdit::textChanged, this, &TStimulusEditor::itemEdited);
        return box;
    };
    auto expressionDefinition = [this](const char* name, const char* parseName, bool boolean) {
        auto* box = new TExpressionBox(name, parseName, boolean);
        connect(box, &QLineEdit::textChanged, this, &TStimulusEditor::itemEdited);
        return box;
    };
    // Builds the two insert lists of one group and hands them back through the references, so that
    // fillInsertLists() can reach them later as members. The suffix keeps the object names apart:
    // "Inc" gives InsertVarInc and InsertStimInc.
    auto insertRow = [this](QComboBox*& variables, QComboBox*& stimuli, const QString& suffix) {
        variables = insertList("InsertVar" + suffix, "Insert variable");
        stimuli = insertList("InsertStim" + suffix, "Insert Stimulus");
        QComboBox* variableList = variables;
        QComboBox* stimulusList = stimuli;
        // `activated` comes only from a choice by the user, so clearing and refilling the lists or
        // going back to index -1 does not run these handlers. The captured pointer tells the
        // shared handler which group's list was used.
        connect(variableList, &QComboBox::activated, this, [this, variableList] { InsertVariableChange(variableList); });
        connect(stimulusList, &QComboBox::activated, this, [this, stimulusList] { InsertStimulusChange(stimulusList); });
        auto* row = new QHBoxLayout;
        row->addWidget(variables, 1);
        row->addWidget(stimuli, 1);
        return row;
    };

    FixedStimGroup = namedGroup("FixedStimGroup", "Fixed Stimulus Definition");
    FixedValueBox = numberDefinition("FixedValueBox");
    auto* fixed = new QGridLayout(FixedStimGroup);
    fixed->addWidget(new QLabel("Value"), 0, 0);
    fixed->addWidget(FixedValueBox, 0, 1);
    fixed->setRowStretch(1, 1);

    NormalStimGroup = namedGroup("NormalStimGroup", "Normal Stimulus Definition");
    NormalValueBox = expressionDefinition("NormalValueBox", "NormalValueParse", false);
    auto* normal = new QGridLayout(NormalStimGroup);
    normal->setVerticalSpacing(2);
    normal->addLayout(insertRow(NormalVarList, NormalStimList, "Normal"), 0, 0, 1, 2);
    normal->addWidget(new QLabel("Value"), 1, 0);
    normal->addWidget(NormalValueBox, 1, 1);
    normal->addWidget(NormalValueBox->parseLine(), 2, 1);
    normal->setRowStretch(3, 1);

    IncStimGroup = namedGroup("IncStimGroup", "Incremental Stimulus Definition");
    IncStepBox = expressionDefinition("IncStepBox", "IncStepParse", false);
    IncMinBox = numberDefinition("IncMinBox");
    IncMaxBox = numberDefinition("IncMaxBox");
    auto* increment = new QGridLayout(IncStimGroup);
    increment->setVerticalSpacing(2);
    increment->addLayout(insertRow(IncVarList, IncStimList, "Inc"), 0, 0, 1, 4);
    increment->addWidget(new QLabel("Step"), 1, 0);
    increment->addWidget(IncStepBox, 1, 1, 1, 3);
    increment->addWidget(IncStepBox->parseLine(), 2, 1, 1, 3);
    increment->addWidget(new QLabel("Min"), 3, 0);
    increment->addWidget(IncMinBox, 3, 1);
    increment->addWidget(new QLabel("Max"), 3, 2, Qt::AlignRight);
    increment->addWidget(IncMaxBox, 3, 3);
    increment->setRowStretch(4, 1);

    ThresholdStimGroup = namedGroup("ThresholdStimGroup", "Threshold Stimulus Definition");
    IfBox = expressionDefinition("IfBox", "IfParse", true);
    ThenBox = expressionDefinition("ThenBox", "ThenParse", false);
    ElseBox = expressionDefinition("ElseBox", "ElseParse", false);
    IfBtn = new QRadioButton("If");
    IfBtn->setObjectName("IfBtn");
    ThenBtn = new QRadioButton("Then");
    ThenBtn->setObjectName("ThenBtn");
    ElseBtn = new QRadioButton("Else");
    ElseBtn->setObjectName("ElseBtn");
    // If is checked from the start, so that an insertion has a target before any of the three
    // boxes has had the focus. The three radios are in no button group; they exclude each other
    // because they share a parent.
    IfBtn->setChecked(true);
    auto* threshold = new QGridLayout(ThresholdStimGroup);
    threshold->setVerticalSpacing(0);
    threshold->setContentsMargins(8, 2, 8, 2);
    threshold->addLayout(insertRow(ThresholdVarList, ThresholdStimList, "Threshold"), 0, 0, 1, 2);
    int row = 1;
    // Each pass takes two grid rows, the box and below it its parse line: If is at 1 and 2, Then
    // at 3 and 4, Else at 5 and 6. `row` ends at 7, the empty row that takes the spare height.
    for (auto [radio, box] : {std::pair{IfBtn, IfBox}, std::pair{ThenBtn, ThenBox}, std::pair{ElseBtn, ElseBox}}) {
        threshold->addWidget(radio, row, 0);
        threshold->addWidget(box, row, 1);
        threshold->addWidget(box->parseLine(), row + 1, 1);
        box->installEventFilter(this);
        row += 2;
    }
    threshold->setRowStretch(row, 1);
}

QWidget* TStimulusEditor::definitionArea() {
    auto* definitions = new QGridLayout;
    definitions->setContentsMargins(0, 0, 0, 0);
    for (QGroupBox* group : {FixedStimGroup, NormalStimGroup, IncStimGroup, ThresholdStimGroup}) {
        // All four share cell 0, 0, so the area keeps its place whatever the type;
        // showDefinitionGroup() sees to it that at most one is visible.
        definitions->addWidget(group, 0, 0);
    }
    auto* area = new QWidget;
    area->setLayout(definitions);
    area->setMinimumHeight(140);
    return area;
}

// Makes the If, Then and Else radios follow the box the user works in. Opening an insert list can
// take the focus away from the box, so the checked radio is what remembers where the text must go.
// The mouse press counts too, since a click in a box that already has the focus brings no FocusIn.
// The event is passed on in every case, so the box still handles it.
bool TStimulusEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        if (watched == IfBox) IfBtn->setChecked(true);
        if (watched == ThenBox) ThenBtn->setChecked(true);
        if (watched == ElseBox) ElseBtn->setChecked(true);
    }
    return TItemPanel::eventFilter(watched, event);
}

void TStimulusEditor::hideStimulusGroups() {
    for (QWidget* group : std::initializer_list<QWidget*>{RangeGroup, TypeGroup, FixedStimGroup, NormalStimGroup,
                                                          IncStimGroup, ThresholdStimGroup}) {
        group->hide();
    }
    // With no group on show, insertTarget() gives null and refreshInsertLists() leaves the lists
    // alone.
    shownKind = TStimKind::none;
}

// Sets the range from the selected descriptor but the type from `kind`, since
// ThresholdStimBtnClick() passes the kind on show, which need not be the descriptor's.
void TStimulusEditor::setStimulusRadios(TStimKind kind) {
    TFillGuard guard(filling);
    (selected() && selected()->internal ? InternalStimBtn : ExternalStimBtn)->setChecked(true);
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
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while all four are cleared. Without this a stimulus of no type would go on showing the
        // type of the one before it.
        typeButtons->setExclusive(false);
        for (QAbstractButton* radio : typeButtons->buttons()) radio->setChecked(false);
        typeButtons->setExclusive(true);
    }
}

// The radios exclude each other, so the order of the tests does not matter. The result is `none`
// when setStimulusRadios() has cleared them all.
TStimKind TStimulusEditor::checkedStimKind() const {
    if (FixedStimBtn->isChecked()) return TStimKind::fixed;
    if (NormalStimBtn->isChecked()) return TStimKind::normal;
    if (IncrementalStimBtn->isChecked()) return TStimKind::increment;
    if (ThresholdStimBtn->isChecked()) return TStimKind::threshold;
    return TStimKind::none;
}

// At most one group becomes visible, and none for TStimKind::none. `shownKind` must change along
// with the groups, as insertTarget() relies on it to find a box the user can see.
void TStimulusEditor::showDefinitionGroup(TStimKind kind) {
    FixedStimGroup->setVisible(kind == TStimKind::fixed);
    NormalStimGroup->setVisible(kind == TStimKind::normal);
    IncStimGroup->setVisible(kind == TStimKind::increment);
    ThresholdStimGroup->setVisible(kind == TStimKind::threshold);
    shownKind = kind;
}

void TStimulusEditor::fillInsertLists() {
    // The stimulus lists offer the external stimuli of the species first, then the shown class's
    // own. All three groups get the same names, whichever is visible.
    TStringList stimulusNames = species->externalStimulusNames();
    for (const auto& entry : shownClass()->stimuli) stimulusNames.push_back(entry.first);
    for (QComboBox* insert : {NormalVarList, IncVarList, ThresholdVarList}) {
        insert->clear();
        for (const auto& entry : shownClass()->variables) insert->addItem(fromText(entry.first));
        insert->setCurrentIndex(-1);
    }
    for (QComboBox* insert : {NormalStimList, IncStimList, ThresholdStimList}) {
        insert->clear();
        for (const std::string& name : stimulusNames) insert->addItem(fromText(name));
        insert->setCurrentIndex(-1);
    }
}

void TStimulusEditor::refreshInsertLists() {
    // A fixed stimulus has no insert lists, so there is nothing to refresh for it.
    if (selected() && shownKind != TStimKind::none && shownKind != TStimKind::fixed) fillInsertLists();
}

// Needs a selected stimulus. `kind` may differ from the descriptor's own kind, as after a click on
// another type; the boxes then show what the descriptor holds in the fields of that type. The
// trees are used without a test, so those of the type asked for must exist.
void TStimulusEditor::fillDefinitionGroup(TStimKind kind) {
    TFillGuard guard(filling);
    const TStimDescriptor& stimulus = *selected();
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

void TStimulusEditor::showItem() {
    if (!selected()) {
        hideStimulusGroups();
        return;
    }
    TFillGuard guard(filling);
    RangeGroup->show();
    TypeGroup->show();
    setStimulusRadios(selected()->kind);
    showDefinitionGroup(selected()->kind);
    fillDefinitionGroup(selected()->kind);
}

// The clicked radio is already checked when this runs, so checkedStimKind() gives the new type
// while `shownKind` still names the old one. That difference lets the refused case go back. On
// success only the display changes here; the descriptor gets its new kind in acceptItem(), which
// is why the edit is marked as pending.
void TStimulusEditor::ThresholdStimBtnClick() {
    if (!selected()) return;
    if (check()) {
        const TStimKind kind = checkedStimKind();
        showDefinitionGroup(kind);
        fillDefinitionGroup(kind);
    } else {
        // The user keeps the definition being edited: the type follows the group that shows it.
        TFillGuard guard(filling);
        setStimulusRadios(shownKind);
    }
    if (!readOnly()) setPending(true);
}

// The range and the boxes are checked before the descriptor is touched, so a refusal by either
// check leaves it as it was. A fixed value is stored directly; the other types go through `tokens`
// as keyword and text in turn, such as "step", "2", "min", "0", "max", "10". With no type radio
// checked only the range is stored.
bool TStimulusEditor::acceptItem() {
    if (!InternalStimBtn->isChecked() && !ExternalStimBtn->isChecked()) {
        showWarning("You must specify the range of the stimulus");
        return false;
    }
    const TStimKind kind = checkedStimKind();
    if (!stimulusDefinitionReads(kind)) return false;
    TStimDescriptor& stimulus = *selected();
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
            // A normal stimulus must have a value. stimulusDefinitionReads() lets "(empty)" pass
            // for any expression, so it is turned down here for this type alone.
            if (stripped.empty() || stripped == "(empty)") return false;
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
    // Fills the boxes again from the descriptor, so they show the expressions as they were read
    // and printed, not as they were typed.
    fillDefinitionGroup(kind);
    return true;
}

bool TStimulusEditor::stimulusDefinitionReads(TStimKind kind) {
    std::vector<TExpressionBox*> expressions;
    switch (kind) {
        case TStimKind::fixed: return holdNumbers({FixedValueBox});
        case TStimKind::increment:
            // The limits come first, so the user is not asked about the step while a limit is
            // still refused.
            if (!holdNumbers({IncMinBox, IncMaxBox})) return false;
            expressions = {IncStepBox};
            break;
        case TStimKind::normal: expressions = {NormalValueBox}; break;
        case TStimKind::threshold: expressions = {IfBox, ThenBox, ElseBox}; break;
        case TStimKind::none: break;
    }
    // Asks about one box at a time. A yes goes on to the next box; the first no puts the focus on
    // the box in question and refuses the whole definition.
    for (TExpressionBox* box : expressions) {
        // "(empty)" shows a tree that is empty already; accepting it loses nothing.
        if (box->readsWhole() || stripBlanks(toText(box->text())) == "(empty)") continue;
        if (!askConfirmation("The expression " + toText(box->text()) +
                             " holds pieces that cannot be read. Accept it anyway ?")) {
            box->setFocus();
            return false;
        }
    }
    return true;
}

bool TStimulusEditor::mayRemove() const {
    // The default stimulus is refused outright; any other goes without a question.
    if (!sameText(selected()->name, "default")) return true;
    showWarning("The default stimulus cannot be removed !");
    return false;
}

// ----- inserting into an expression box -----

QLineEdit* TStimulusEditor::insertTarget() const {
    // Goes by the group on show, not by the checked type radio. Null means there is nowhere to
    // insert, as for a fixed stimulus, whose box takes a plain number; the callers then drop the
    // insertion.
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

void TStimulusEditor::InsertVariableChange(QComboBox* insert) {
    // The name must be read before the index goes back to -1, which empties the current text. It
    // is kept in a member because popup() returns at once, long before a facet is chosen. If the
    // menu is closed without a choice, the name stays until the next variable replaces it.
    pendingInsertVariable = toText(insert->currentText());
    insert->setCurrentIndex(-1);
    if (pendingInsertVariable.empty()) return;
    FacetMenu->popup(insert->mapToGlobal(QPoint(insert->width(), 0)));
}

void TStimulusEditor::FacetMenuClick(const QString& facet) {
    QLineEdit* target = insertTarget();
    if (!target || pendingInsertVariable.empty()) return;
    // Facet "max" and variable "hunger" give max[hunger]. The text goes in at the cursor and
    // replaces any selection, and the textChanged it causes reaches itemEdited() as typing would.
    target->insert(facet + "[" + fromText(pendingInsertVariable) + "]");
    target->setFocus();
    // Once used, the name is forgotten, so a facet chosen again without a new variable inserts
    // nothing.
    pendingInsertVariable.clear();
}

// A stimulus has no facets, so its name goes in at once: "food" becomes stim[food].
void TStimulusEditor::InsertStimulusChange(QComboBox* insert) {
    const QString name = insert->currentText();
    insert->setCurrentIndex(-1);
    QLineEdit* target = insertTarget();
    if (!target || name.isEmpty()) return;
    target->insert("stim[" + name + "]");
    target->setFocus();
}
