#pragma once
// A row of the task panel: the loop button (do once or repeat), the primitive name, its arguments and
// the list of targets to add to them. Six rows show the task's first primitives, a seventh its stop
// primitive.

#include <QWidget>
#include <string>

#include "text/strutils.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TPrimitive;

class TPrimitiveRow : public QWidget {
    Q_OBJECT
public:
    // Row `row` (0 on) shows its number, which ends the names of its controls ("PrimitiveBox1"); row -1
    // reads "stop" and its names begin with "Stop" ("StopPrimitiveBox").
    explicit TPrimitiveRow(int row);

    // The name list with the primitives of a system class, and "(none)".
    void fillNames(const std::string& system);
    // Shows a primitive, or "(none)" for none.
    void showPrimitive(const TPrimitive* primitive);
    // A primitive is chosen (the row is not "(none)").
    bool holdsPrimitive() const;
    // The row as the words of a task sequence: `word` ("do", "repeat" or "stop" when the caller gives
    // none) and "name(arguments)".
    void addTokens(TStringList& tokens, const char* word = nullptr) const;

    // The icon index of a primitive name in the 18 x 18 image list; -1 for a name it does not hold.
    static int primitiveIconIndex(const std::string& primitiveName);

signals:
    // The user changed the row.
    void edited();

private:
    void nameChosen();
    void argumentChosen();
    QToolButton* loop;
    QComboBox* name;
    QLineEdit* argument;
    QComboBox* choice;
    int filling = 0;
};
