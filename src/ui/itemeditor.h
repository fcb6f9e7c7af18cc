#pragma once
// The life cycle that the browser's variable, stimulus and task panels share: the list of the selected
// class's items, New, Remove and Accept, the flag of changes that wait to be accepted, and the check
// before leaving them. Each panel adds the boxes of its items.

#include <QString>
#include <string>
#include <utility>

#include "kernel/species.h"

#include "ui/browserparts.h"

class QGridLayout;
class QInputDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class TItemEditor : public TFocusPanel {
    Q_OBJECT
public:
    // `noun` names an item in the messages ("variable"); `newTitle` is the title of the name box of a new
    // one; the list and buttons are named after `stem` ("Var": VarListBox, NewVarBtn, RmVarBtn,
    // AcceptVarBtn).
    TItemEditor(const char* panelName, const char* stem, std::string noun, QString newTitle, QInputDialog* names);

    // The class whose items are listed (none), and whether it is one of the kernel's, read only. The
    // selection is cleared.
    void setClass(TClassDescriptor* owner, bool readOnly);
    // The class's items, when it stays the class shown, keep their selection by name; a selection that
    // is no longer there is cleared.
    void reselect(TClassDescriptor* owner, bool readOnly, const std::string& itemName, bool sameClass);
    // Enables the list and its New and Remove buttons.
    void setListEnabled(bool enabled);
    void fillList();
    // Adds an entry to an item list.
    static void addName(QListWidget* list, const std::string& name);
    // Changes that wait to be accepted: true when the action may go on (there are none, or the user goes
    // on without them).
    bool check() const;
    bool pending() const { return edited; }
    // The species was saved: nothing waits any longer.
    void forgetPending() { edited = false; }
    // The name of the selected item; empty when none is.
    virtual std::string selectedName() const = 0;

signals:
    // The species changed.
    void modified();
    // Items were added or removed.
    void itemsChanged();

protected:
    // Selects the class's item of that name, none when it has none; true when the selection changed.
    virtual bool select(const std::string& name) = 0;
    // Shows the selected item, or hides its boxes when none is selected.
    virtual void showItem() = 0;
    // The class's item names, in their order.
    virtual void addNames(QListWidget* list) const = 0;
    // Adds an item of that name to the class and selects it.
    virtual void addItem(const std::string& name) = 0;
    // Takes the selected item from the class; false when it stays.
    virtual bool removeItem() = 0;
    // The checks before an item is removed (a warning, a confirmation); true when it may go.
    virtual bool mayRemove() const { return true; }
    // Writes the boxes into the selected item and shows it again; false when nothing was accepted.
    virtual bool acceptItem() = 0;

    // A box was changed by the user: the changes wait for Accept.
    void itemEdited();
    // The column of the New, Remove and Accept buttons.
    QVBoxLayout* buttonColumn() const;
    // A number box named `name` at (row, column) of a grid, its caption `text` to the left; its changes
    // wait for Accept.
    QLineEdit* addNumberBox(QGridLayout* grid, int row, int column, const char* text, const char* name,
                            const char* hint);
    void setPending(bool waiting);
    bool editable() const { return !readOnlyClass && filling == 0; }
    bool readOnly() const { return readOnlyClass; }
    TClassDescriptor* shownClass() const { return owner; }
    bool hasSelection() const { return !selectedName().empty(); }

    QListWidget* list;
    QPushButton* newButton;
    QPushButton* removeButton;
    QToolButton* acceptButton;
    int filling = 0;  // > 0 while the panel itself writes into its boxes

private:
    void listClicked();
    void newClicked();
    void removeClicked();
    void acceptClicked();

    std::string noun;
    QString newTitle;
    QInputDialog* names;
    TClassDescriptor* owner = nullptr;
    bool readOnlyClass = false;
    bool edited = false;
};

// An item panel over one of the class's dictionaries (variables, stimuli or tasks) and the class's
// function that adds an item to it.
template <class Item, TDictionary<Item> TClassDescriptor::*items,
          Item* (TClassDescriptor::*add)(const std::string&)>
class TItemPanel : public TItemEditor {
public:
    using TItemEditor::TItemEditor;
    Item* selected() const { return current; }
    std::string selectedName() const override { return current ? current->name : std::string(); }

protected:
    bool select(const std::string& name) override {
        Item* found = shownClass() && !name.empty() ? (shownClass()->*items).atKey(name) : nullptr;
        return std::exchange(current, found) != found;
    }
    void addNames(QListWidget* list) const override {
        for (const auto& entry : shownClass()->*items) addName(list, entry.first);
    }
    void addItem(const std::string& name) override { current = (shownClass()->*add)(name); }
    bool removeItem() override {
        if (!mayRemove()) return false;
        // The class keeps the descriptors it created until it is released, so agents or classes that
        // still refer to this one stay valid.
        (shownClass()->*items).removeKey(current->name);
        current = nullptr;
        return true;
    }

private:
    Item* current = nullptr;
};
