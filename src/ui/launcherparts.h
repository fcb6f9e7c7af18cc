#pragma once
// What the launcher's pages build alike: the text of their boxes, their memos, buttons and nest
// previews, and the sorted lists of the program folder's files.

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>

#include "text/strutils.h"

class QComboBox;
class QLabel;
class QLayout;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QWidget;

// What a name box holds before a name is typed.
inline constexpr const char* noExperimentName = "(Name)";
// The comment of an experiment when none is typed.
inline constexpr const char* noExperimentComment = "(Experiment Comment)";

// The launcher's boxes hold the manager's and the folder's strings as UTF-8.
inline QString qText(const std::string& text) { return QString::fromStdString(text); }
inline std::string stdText(const QString& text) { return text.toStdString(); }

// A read-only box of several lines, of a fixed height.
QPlainTextEdit* memo(const QString& name, const QString& text, int height);
// A flat button of the launcher, its caption beside its glyph.
QToolButton* launcherButton(const QString& name, const QString& caption, const QString& icon);
// The white frame of a nest preview, which scrolls a picture larger than itself.
QScrollArea* previewArea(const QString& name, QLabel* picture, int minimumHeight);
// The layout of a page with a settings group: its choices at the top, taking the room left, then the
// group and the page's bottom row.
void pageLayout(QWidget* page, QLayout* choices, QWidget* settings, QLayout* bottom);
// The nest in force (nestCodes) as a preview picture in the label.
void drawNestPreview(QLabel* image);

// A sorted combo box: names in ascending order without regard to case, none chosen.
void fillSorted(QComboBox* combo, TStringList names);
// Fills combo boxes again and keeps the entries that were chosen, when they are still there.
void refillKeeping(std::initializer_list<QComboBox*> combos, const std::function<void()>& fill);
