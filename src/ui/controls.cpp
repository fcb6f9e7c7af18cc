#include "ui/controls.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

QToolButton* flatButton(const QString& name, const QString& caption, const QString& icon, Qt::ToolButtonStyle style) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolButtonStyle(style);
    return button;
}

QComboBox* choiceList(const QString& name, const QString& placeholder) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setPlaceholderText(placeholder);
    return list;
}

QLineEdit* editBox(const QString& name, const QString& hint) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    if (!hint.isEmpty()) box->setToolTip(hint);
    return box;
}
