/*
 * Supplies the parts from which browser windows are put together: a panel that paints its own
 * frame and highlights it while the focus is inside, makers of preset widgets, and selection of
 * list rows by name. The makers return widgets without a parent, so the caller must place them in
 * a layout or own them.
 */
#include "ui/browserparts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "text/strutils.h"
#include "ui/classdialog.h"

TFocusPanel::TFocusPanel(const char* name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    // The signal covers the whole application, and `now` is null when no widget has the focus,
    // which also ends the highlight. Moving between two children leaves `inside` unchanged and
    // causes no repaint.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool inside = now && isAncestorOf(now);
        if (inside != focused) {
            focused = inside;
            update();
        }
    });
}

void TFocusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    QColor border = focused ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid);
    QColor fill = colours.color(QPalette::Base);
    fill.setAlpha(focused ? 255 : 160);
    painter.setPen(QPen(border, focused ? 1.6 : 1.0));
    painter.setBrush(fill);
    // The pen is centred on the outline, so at width 1.6 it reaches 0.8 outwards; the inset of 1
    // keeps it from being clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
}

QVBoxLayout* panelLayout(QWidget* panel, const QString& title) {
    auto* label = new QLabel(title);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    // A widget takes one layout, so `panel` must not have one yet.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(label);
    return layout;
}

QPushButton* button(const char* name, const QString& text) {
    auto* result = new QPushButton(text);
    result->setObjectName(name);
    // Otherwise Enter in a dialog could press this button.
    result->setAutoDefault(false);
    return result;
}

QToolButton* acceptButton(const char* name) {
    auto* result = new QToolButton;
    result->setObjectName(name);
    result->setIcon(QIcon(":/browser/accept.png"));
    result->setIconSize(QSize(16, 16));
    result->setToolTip("Accept the changes");
    result->setAutoRaise(false);
    result->setEnabled(false);
    return result;
}

QGroupBox* namedGroup(const char* name, const QString& title) {
    auto* group = new QGroupBox(title);
    group->setObjectName(name);
    return group;
}

QListWidget* itemList(const char* name) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view may then measure one row for all, so rows must share one height.
    list->setUniformItemSizes(true);
    return list;
}

int rowOf(const QListWidget* list, const std::string& name) {
    for (int i = 0; i < list->count(); ++i) {
        if (sameText(toText(list->item(i)->text()), name)) return i;
    }
    return -1;
}

void selectListEntry(QListWidget* list, const std::string& name, int& filling) {
    TFillGuard guard(filling);
    // Clearing first leaves nothing selected when the name is missing, and makes choosing the
    // current row again count as a change.
    list->setCurrentRow(-1);
    const int row = rowOf(list, name);
    if (row >= 0) list->setCurrentRow(row);
}
