#include "ui/refreshsetting.h"

#include <QCheckBox>
#include <QLineEdit>

#include "text/strutils.h"
#include "ui/controls.h"

TRefreshSetting::TRefreshSetting(const QString& checkName, const QString& caption, const QString& intervalName,
                                 QObject* parent)
    : QObject(parent) {
    check = new QCheckBox(caption);
    check->setObjectName(checkName);
    check->setChecked(true);
    interval = new QLineEdit(QStringLiteral("9"));
    interval->setObjectName(intervalName);
    interval->setFixedWidth(56);
    interval->setAlignment(Qt::AlignRight);
    connect(check, &QCheckBox::clicked, this, [this] {
        if (check->isChecked()) emit ticked();
    });
    // What is no whole number of cycles from 1 up is marked as it is typed; it still reads as every cycle.
    connect(interval, &QLineEdit::textChanged, this, [this] {
        cycles = textToInt(interval->text().toStdString());
        bool whole = false;
        markBox(interval, interval->text().trimmed().toInt(&whole) < 1 || !whole);
    });
}

bool TRefreshSetting::isOn() const { return check->isChecked(); }

void TRefreshSetting::setOn(bool on) { check->setChecked(on); }
