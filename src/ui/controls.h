#pragma once
// Controls that the windows build alike.

#include <QString>
#include <Qt>
#include <initializer_list>

class QComboBox;
class QPixmap;
class TClassDescriptor;
class QLineEdit;
class QToolButton;

// A flat tool button with a 24 x 24 glyph, raised under the mouse, its caption placed by `style`; the
// object name is the control's name.
QToolButton* flatButton(const QString& name, const QString& caption, const QString& icon, Qt::ToolButtonStyle style);

// A drop-down list to choose an entry from, which shows `placeholder` while none is chosen.
QComboBox* choiceList(const QString& name, const QString& placeholder);

// Picture number 1 of the image set of the class's type (its stand-in when the set has none), white
// transparent, scaled to `side` pixels.
QPixmap classPicture(const TClassDescriptor& classDescriptor, int side);

// An edit box, with `hint` as its tool tip when there is one.
QLineEdit* editBox(const QString& name, const QString& hint = {});

// An edit box that takes numbers only (a sign, digits, a decimal point, an exponent, blanks around); it
// is marked while its text is not yet a whole number such as "-" or "".
QLineEdit* numberBox(const QString& name, const QString& hint = {});
// Marks a box whose text cannot be taken as it stands, or takes the mark away.
void markBox(QLineEdit* box, bool wrong);
// True when every box holds a number; otherwise warns, takes the focus to the first that does not and
// gives false.
bool holdNumbers(std::initializer_list<QLineEdit*> boxes);
