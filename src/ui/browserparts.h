#pragma once
// What the panels of the species browser build alike: the lit frame of a panel, its caption, its
// buttons and lists, and the guard that marks the boxes being filled by the browser itself.

#include <QFrame>
#include <QString>
#include <string>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// A frame around a group of controls that lights up while one of them has the focus.
class TFocusPanel : public QFrame {
public:
    explicit TFocusPanel(const char* name, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool focused = false;
};

// The layout of a panel, its bold caption at the top.
QVBoxLayout* panelLayout(QWidget* panel, const QString& title);
// A push button that is no dialog default.
QPushButton* button(const char* name, const QString& text);
// The Accept button of an item panel, disabled until something waits to be accepted.
QToolButton* acceptButton(const char* name);
// A group box named `name`.
QGroupBox* namedGroup(const char* name, const QString& title);
// A list of single selection.
QListWidget* itemList(const char* name);

// The row of the list entry that reads `name` without regard to case; -1 when there is none.
int rowOf(const QListWidget* list, const std::string& name);
// Picks the entry of the list that reads `name` (none when there is none), its handler kept out by the
// filling counter.
void selectListEntry(QListWidget* list, const std::string& name, int& filling);

// Counts up while a panel writes into its own boxes, so that their change handlers keep still.
struct TFillGuard {
    explicit TFillGuard(int& counter) : counter(counter) { ++counter; }
    ~TFillGuard() { --counter; }
    TFillGuard(const TFillGuard&) = delete;
    TFillGuard& operator=(const TFillGuard&) = delete;
    int& counter;
};
