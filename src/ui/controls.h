#pragma once
// Controls that the windows build alike.

#include <QString>
#include <Qt>

class QComboBox;
class QLineEdit;
class QToolButton;

// A flat tool button with a 24 x 24 glyph, raised under the mouse, its caption placed by `style`; the
// object name is the control's name.
QToolButton* flatButton(const QString& name, const QString& caption, const QString& icon, Qt::ToolButtonStyle style);

// A drop-down list to choose an entry from, which shows `placeholder` while none is chosen.
QComboBox* choiceList(const QString& name, const QString& placeholder);

// An edit box, with `hint` as its tool tip when there is one.
QLineEdit* editBox(const QString& name, const QString& hint = {});
