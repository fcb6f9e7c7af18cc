/*
 * Builds a modal form of six boxes that describe one agent class, checks what was typed and hands
 * it back as strings. The constructor makes the boxes, connects their handlers and fills the lists
 * from the species. A caller then empties the form with cleanAll or loads a class with
 * fillAllWithClass, and the flag those two set decides whether an existing name is refused. Accept
 * runs through done, which closes the dialog only if acceptChecksPass agrees; the getters read the
 * boxes directly, so they give whatever stands there at the time.
 */
#include "ui/classdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kernel/species.h"
#include "text/strutils.h"
#include "text/system.h"
#include "ui/controls.h"

// The browser's pictures live in a static library, whose resources are registered by hand.
void initBrowserResources() { Q_INIT_RESOURCE(browser); }

// The size test comes first because the start position is an unsigned difference that would wrap
// round for an entry shorter than the mark. With the 12 characters of the mark, "TAnt (read-only)"
// has 16, so the first 4, "TAnt", are kept. A mark elsewhere than at the end stays in the name.
std::string withoutReadOnlyMark(const std::string& entry) {
    const std::string mark = readOnlyMark;
    if (entry.size() >= mark.size() && entry.compare(entry.size() - mark.size(), mark.size(), mark) == 0) {
        return entry.substr(0, entry.size() - mark.size());
    }
    return entry;
}

namespace {

QComboBox* editableList(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    // Without this policy, Enter in the box would add the typed text to the list as a new entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

void fillList(QComboBox* box, const TStringList& entries) {
    for (const std::string& entry : entries) box->addItem(fromText(entry));
}

}  // namespace

TClassDefinitionDlg::TClassDefinitionDlg(QWidget* parent) : QDialog(parent) {
    // Must come before the button icons are loaded below, since their ":/browser/" paths are found
    // only once the resources are registered.
    initBrowserResources();
    setObjectName("ClassDefinitionDlg");
    setWindowTitle("Dialogue");
    setModal(true);

    ClassNameBox = editBox("ClassNameBox");
    InheritsFromBox = editableList("InheritsFromBox");
    ClassTypeBox = editBox("ClassTypeBox");
    ExtendsBox = editableList("ExtendsBox");
    NextClassBox = editBox("NextClassBox");
    GivesBirthToBox = editableList("GivesBirthToBox");

    // Bevel1 is the old control name of the sunken frame around the six boxes.
    auto* bevel = new QFrame;
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* form = new QFormLayout(bevel);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(11);
    form->setContentsMargins(8, 8, 8, 8);
    form->setHorizontalSpacing(6);
    form->addRow("Class Name", ClassNameBox);
    form->addRow("Inherits from", InheritsFromBox);
    form->addRow("Type", ClassTypeBox);
    form->addRow("Extends", ExtendsBox);
    form->addRow("Next Class Name", NextClassBox);
    form->addRow("Gives Birth To", GivesBirthToBox);

    QFont bold = font();
    bold.setBold(true);
    OkBtn = new QPushButton(QIcon(":/browser/accept.png"), "Accept");
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    OkBtn->setFont(bold);
    BitBtn1 = new QPushButton(QIcon(":/browser/cancel.png"), "Cancel");
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setFont(bold);
    // Keeps Accept the default button even while Cancel has the focus, so Enter still means
    // Accept.
    BitBtn1->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bevel);
    layout->addLayout(buttons);

    // Connected only after all the boxes exist: filling the list in FormCreate already changes its
    // text and so calls the handler, which uses GivesBirthToBox.
    connect(InheritsFromBox, &QComboBox::currentTextChanged, this, &TClassDefinitionDlg::InheritsFromBoxChange);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
    resize(243, 271);
}

// Without a species the two class lists stay empty, but the system classes are still offered.
void TClassDefinitionDlg::FormCreate() {
    fillList(InheritsFromBox, TSpecies::systemClassNames());
    if (species) {
        const TStringList names = species->classNamesForDisplay();
        fillList(ExtendsBox, names);
        fillList(GivesBirthToBox, names);
    }
    // Qt makes the first entry added to an empty list the current one, so the boxes are emptied
    // after the filling, not before it.
    cleanAll();
}

// Also returns the dialog to creating, so that the next Accept refuses a name already in the
// species. The lists keep their entries; only the choice and the text go, as an editable box can
// hold a text that matches no entry.
void TClassDefinitionDlg::cleanAll() {
    modifying = false;
    ClassNameBox->clear();
    InheritsFromBox->setCurrentIndex(-1);
    InheritsFromBox->setEditText({});
    ClassTypeBox->clear();
    ExtendsBox->setCurrentIndex(-1);
    ExtendsBox->setEditText({});
    NextClassBox->clear();
    GivesBirthToBox->setCurrentIndex(-1);
    GivesBirthToBox->setEditText({});
    InheritsFromBoxChange();
}

// Sets the dialog to modifying, which lifts the check for an existing name: the class shown is in
// the species under that very name. Texts are written into the lists without choosing an entry, so
// a name that is not listed shows as well.
void TClassDefinitionDlg::fillAllWithClass(const TClassDescriptor& classDescriptor) {
    modifying = true;
    ClassNameBox->setText(fromText(classDescriptor.name));
    InheritsFromBox->setEditText(fromText(classDescriptor.system));
    ClassTypeBox->setText(fromText(classDescriptor.type));
    // A class without a parent leaves the box empty.
    ExtendsBox->setEditText(classDescriptor.parent ? fromText(classDescriptor.parent->name) : QString());
    NextClassBox->setText(fromText(classDescriptor.next));
    // Setting the same text again sends no change signal, so the handler is called directly to be
    // sure the last box is enabled or disabled for this class.
    InheritsFromBoxChange();
    GivesBirthToBox->setEditText(fromText(classDescriptor.gives));
    // Shows a name that is wider than its box from its beginning rather than its end.
    for (QComboBox* box : {InheritsFromBox, ExtendsBox, GivesBirthToBox}) box->lineEdit()->setCursorPosition(0);
}

std::string TClassDefinitionDlg::className() const { return toText(ClassNameBox->text()); }
std::string TClassDefinitionDlg::inheritsFrom() const { return toText(InheritsFromBox->currentText()); }
std::string TClassDefinitionDlg::classType() const { return toText(ClassTypeBox->text()); }
// The entries of this list may carry the mark, which is not part of the class name and would spoil
// a lookup by name.
std::string TClassDefinitionDlg::extendsName() const { return withoutReadOnlyMark(toText(ExtendsBox->currentText())); }
std::string TClassDefinitionDlg::nextClassName() const { return toText(NextClassBox->text()); }
std::string TClassDefinitionDlg::givesBirthTo() const {
    return withoutReadOnlyMark(toText(GivesBirthToBox->currentText()));
}

// The comparison is exact, so "treproductiveagent" leaves the box disabled until Accept puts it in
// the listed spelling. Disabling does not empty the box, and givesBirthTo still returns its text.
void TClassDefinitionDlg::InheritsFromBoxChange() {
    GivesBirthToBox->setEnabled(InheritsFromBox->currentText() == "TReproductiveAgent");
}

// Runs the checks from the top box downwards and stops at the first failure, so one warning shows
// at a time. The parent and the next class are not checked here.
bool TClassDefinitionDlg::acceptChecksPass() {
    if (ClassNameBox->text().isEmpty()) {
        showWarning("You must specify a class name !");
        ClassNameBox->setFocus();
        return false;
    }
    // Checked here rather than at each key, so that a name that begins with an existing one can be typed.
    if (!modifying && species && species->classes.atKey(className())) {
        showWarning("Class name already exists !");
        ClassNameBox->setFocus();
        ClassNameBox->selectAll();
        return false;
    }
    if (ClassTypeBox->text().isEmpty()) {
        showWarning("You must specify a type name !");
        ClassTypeBox->setFocus();
        return false;
    }
    const std::string system = inheritsFrom();
    const std::string* listed = nullptr;
    for (const std::string& name : TSpecies::systemClassNames()) {
        if (sameText(name, system)) listed = &name;
    }
    if (!listed) {
        showWarning("Invalid system class name !");
        InheritsFromBox->setFocus();
        return false;
    }
    // A system class typed in another case is kept in the spelling of the list, which the rest of
    // the system compares exactly.
    if (*listed != system) InheritsFromBox->setEditText(fromText(*listed));
    // Comes after the respelling above, whose change signal enables the "Gives Birth To" box; a
    // disabled box could not take the focus.
    if (*listed == "TReproductiveAgent" && GivesBirthToBox->currentText().isEmpty()) {
        showWarning("You must specify a descendant !");
        GivesBirthToBox->setFocus();
        return false;
    }
    return true;
}

// QDialog's accept and reject both end here, so this one place covers the buttons and the keys.
// Returning without the base call leaves the dialog open with its texts untouched.
void TClassDefinitionDlg::done(int result) {
    if (result == QDialog::Accepted && !acceptChecksPass()) return;
    QDialog::done(result);
}
