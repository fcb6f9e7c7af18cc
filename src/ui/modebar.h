#pragma once
// What the simulation window's tool bars share: each belongs to a mode of the window (shown with it),
// moves between the top and the left, and may be closed from the tool bar menu when `closable`.

#include <QToolBar>

class QToolButton;

class TModeBar : public QToolBar {
    Q_OBJECT
public:
    TModeBar(const QString& name, const QString& caption, bool closable, QWidget* parent);
};

// A button of the window's tool bars, its caption under its glyph.
QToolButton* toolButton(const QString& name, const QString& caption, const QString& icon);
