/*
 * Sets up the docking, icon size and naming that the window's tool bars share, and makes their
 * buttons.
 */
#include "ui/modebar.h"

#include <QAction>
#include <QToolButton>

#include "ui/controls.h"

TModeBar::TModeBar(const QString& name, const QString& caption, bool closable, QWidget* parent)
    : QToolBar(caption, parent) {
    setObjectName(name);
    setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);
    setMovable(true);
    setFloatable(true);
    setIconSize(QSize(24, 24));
    // Disabling this action greys the bar's entry in the tool bar menu.
    toggleViewAction()->setEnabled(closable);
}

QToolButton* toolButton(const QString& name, const QString& caption, const QString& icon) {
    return flatButton(name, caption, icon, Qt::ToolButtonTextUnderIcon);
}
