/*
 * Keeps the selected item of a species class, the list row that shows it and the flag of
 * unaccepted changes in step. The derived panel holds the selection, so the code here reaches it
 * through select, selectedName, addItem, removeItem and acceptItem. Edits in the boxes arrive at
 * itemEdited and raise the flag. Choosing another row or making a new item first passes through
 * check. Adding, removing and accepting end by lowering the flag and emitting modified.
 */
#include "ui/itemeditor.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "text/system.h"
#include "ui/classdialog.h"
#include "ui/controls.h"

TItemEditor::TItemEditor(const char* panelName, const char* stem, std::string noun, QString newTitle,
                         QInputDialog* names)
    : TFocusPanel(panelName),
      list(itemList((std::string(stem) + "ListBox").c_str())),
      newButton(button(("New" + std::string(stem) + "Btn").c_str(), "New...")),
      removeButton(button(("Rm" + std::string(stem) + "Btn").c_str(), "Remove...")),
      acceptButton(::acceptButton(("Accept" + std::string(stem) + "Btn").c_str())),
      noun(std::move(noun)),
      newTitle(std::move(newTitle)),
      names(names) {
    connect(list, &QListWidget::currentRowChanged, this, &TItemEditor::listClicked);
    connect(newButton, &QPushButton::clicked, this, &TItemEditor::newClicked);
    connect(removeButton, &QPushButton::clicked, this, &TItemEditor::removeClicked);
    connect(acceptButton, &QToolButton::clicked, this, &TItemEditor::acceptClicked);
}

void TItemEditor::addName(QListWidget* list, const std::string& name) { list->addItem(fromText(name)); }

void TItemEditor::setClass(TClassDescriptor* shown, bool readOnly) {
    owner = shown;
    readOnlyClass = readOnly;
    // The selection is cleared before fillList, which would otherwise look for the old class's
    // item in the new list.
    select({});
    setPending(false);
    fillList();
    showItem();
}

void TItemEditor::reselect(TClassDescriptor* shown, bool readOnly, const std::string& itemName, bool sameClass) {
    owner = shown;
    readOnlyClass = readOnly;
    // select stands first so that it runs in both cases. With the same class and the same item
    // found again, the boxes and the changes waiting in them are left alone.
    if (select(itemName) || !sameClass) {
        setPending(false);
        showItem();
    }
}

void TItemEditor::setListEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{list, newButton, removeButton}) control->setEnabled(enabled);
}

void TItemEditor::fillList() {
    // Clearing and filling the list moves its current row; while filling is above 0, listClicked
    // ignores those signals.
    TFillGuard guard(filling);
    list->clear();
    if (!owner) return;
    addNames(list);
    if (hasSelection()) selectListEntry(list, selectedName(), filling);
}

bool TItemEditor::check() const {
    // Without a selected item, or in a read-only class, there is nothing to lose and no question
    // is asked.
    if (!edited || readOnlyClass || !hasSelection()) return true;
    return askConfirmation("The " + noun + " " + selectedName() + " has been modified. Proceed anyway ?");
}

void TItemEditor::setPending(bool waiting) {
    edited = waiting;
    acceptButton->setEnabled(waiting);
}

void TItemEditor::itemEdited() {
    // Text that the panel writes itself also fires textChanged; editable() is false while filling
    // is above 0, so only other changes count.
    if (editable() && hasSelection()) setPending(true);
}

QVBoxLayout* TItemEditor::buttonColumn() const {
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(removeButton);
    buttons->addWidget(acceptButton, 0, Qt::AlignLeft);
    buttons->addStretch();
    return buttons;
}

QLineEdit* TItemEditor::addNumberBox(QGridLayout* grid, int row, int column, const char* text, const char* name,
                                     const char* hint) {
    QLineEdit* box = numberBox(name, hint);
    auto* label = new QLabel(text);
    label->setBuddy(box);
    box->setAlignment(Qt::AlignRight);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(box, row, column + 1);
    connect(box, &QLineEdit::textChanged, this, &TItemEditor::itemEdited);
    return box;
}

void TItemEditor::listClicked() {
    if (filling || !owner) return;
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    // The list has already moved its row when this runs, so a refusal must put the highlight back
    // on the item still selected.
    if (!check()) {
        selectListEntry(list, selectedName(), filling);
        return;
    }
    select(toText(item->text()));
    if (!hasSelection()) return;
    showItem();
    setPending(false);
}

void TItemEditor::newClicked() {
    if (!owner || !check()) return;
    names->setWindowTitle(newTitle);
    names->setTextValue({});
    if (names->exec() != QDialog::Accepted) return;
    const std::string name = toText(names->textValue().trimmed());
    // A name already in the list is refused like an empty one, before the class is touched.
    if (name.empty() || rowOf(list, name) >= 0) {
        showWarning("Invalid " + noun + " name !");
        return;
    }
    addItem(name);
    // addItem has made the new item the selected one, so the refilled list highlights it.
    fillList();
    showItem();
    setPending(false);
    emit itemsChanged();
    emit modified();
}

void TItemEditor::removeClicked() {
    if (!owner || !hasSelection() || !removeItem()) return;
    setPending(false);
    fillList();
    showItem();
    emit itemsChanged();
    emit modified();
}

void TItemEditor::acceptClicked() {
    // When acceptItem refuses, the flag stays up and the changes still wait.
    if (!hasSelection() || !acceptItem()) return;
    setPending(false);
    emit modified();
}
