/*
 * Shows the events of a run as lines of text, its time as days, hours and cycles, and the settings
 * for redrawing the picture. Events pass through logEvent(), which stamps them with the global
 * cycleCount, while showTime() shows the count it is handed. The ticks for time and picture change
 * nothing here by themselves: callers read them through timeShowing() and pictureRefresh().
 */
#include "ui/eventsdock.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include "kernel/simulation.h"
#include "text/strutils.h"
#include "ui/refreshsetting.h"

namespace {

// Doubles as a marker: logEvent() compares the first line with it to tell whether the box still
// waits for its first event.
const char* const nothingYet = "(nothing yet)";

}  // namespace

TEventsControls::TEventsControls(QWidget* parent)
    : TModeBar(QStringLiteral("EventsControls"), QStringLiteral("Events"), false, parent) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("EventsPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 6);

    ShowEventsBtn = new QCheckBox(QStringLiteral("Show Events"));
    ShowEventsBtn->setObjectName(QStringLiteral("ShowEventsBtn"));
    ShowEventsBtn->setChecked(true);
    EventsBox = new QPlainTextEdit(QString::fromLatin1(nothingYet));
    EventsBox->setObjectName(QStringLiteral("EventsBox"));
    EventsBox->setReadOnly(true);
    EventsBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    EventsBox->setMinimumWidth(250);
    QFont fixed(QStringLiteral("Monospace"));
    // Where no font of that name is installed, the hint steers Qt to another typewriter font, so
    // that the padded cycle numbers stay aligned.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(EventsBox->font().pointSizeF() * 0.95);
    EventsBox->setFont(fixed);

    showTimeBtn = new QCheckBox(QStringLiteral("Show Time"));
    showTimeBtn->setObjectName(QStringLiteral("showTimeBtn"));
    showTimeBtn->setChecked(true);
    auto timeLabel = [](const QString& name) {
        auto* label = new QLabel(QStringLiteral("0"));
        label->setObjectName(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: #000080;"));
        return label;
    };
    daysTime = timeLabel(QStringLiteral("daysTime"));
    hoursTime = timeLabel(QStringLiteral("hoursTime"));
    cyclesTime = timeLabel(QStringLiteral("cyclesTime"));
    auto* time = new QGridLayout;
    time->setContentsMargins(18, 0, 0, 0);
    time->addWidget(new QLabel(QStringLiteral("Days :")), 0, 0);
    time->addWidget(daysTime, 0, 1);
    time->addWidget(new QLabel(QStringLiteral("Hours :")), 1, 0);
    time->addWidget(hoursTime, 1, 1);
    time->addWidget(new QLabel(QStringLiteral("Cycles :")), 2, 0);
    time->addWidget(cyclesTime, 2, 1);

    refreshing = new TRefreshSetting(QStringLiteral("ShowGraphicsBtn"), QStringLiteral("Update graphics"),
                                     QStringLiteral("graphicsInterval"), this);
    auto* every = new QHBoxLayout;
    every->setContentsMargins(18, 0, 0, 0);
    every->addWidget(new QLabel(QStringLiteral("every")));
    every->addWidget(refreshing->intervalBox());
    every->addStretch(1);

    layout->addWidget(ShowEventsBtn);
    layout->addWidget(EventsBox, 1);
    layout->addSpacing(6);
    layout->addWidget(showTimeBtn);
    layout->addLayout(time);
    layout->addSpacing(6);
    layout->addWidget(refreshing->checkBox());
    layout->addLayout(every);
    addWidget(panel);
}

void TEventsControls::logEvent(const std::string& text) {
    // Events that come while the box is unticked are dropped, not held back: ticking it again
    // shows only later ones.
    if (!ShowEventsBtn->isChecked()) return;
    QString line = QString::fromStdString(intToPadded(cycleCount, 8) + ": " + text);
    // The first event replaces the placeholder, later ones go below. After clearEvents() there is
    // no placeholder to replace, and a line appended to the empty box becomes its first line.
    if (EventsBox->document()->firstBlock().text() == QLatin1String(nothingYet)) {
        EventsBox->setPlainText(line);
    } else {
        EventsBox->appendPlainText(line);
    }
}

void TEventsControls::showTime(int32_t cycles) {
    // The cycles shown are the whole count, not what is left over within the hour; hour and day
    // are each derived from that same count.
    cyclesTime->setText(QString::number(cycles));
    hoursTime->setText(QString::number(hourOfDay(cycles)));
    daysTime->setText(QString::number(dayOf(cycles)));
}

void TEventsControls::clearEvents() { EventsBox->clear(); }

void TEventsControls::resetEvents() { EventsBox->setPlainText(QString::fromLatin1(nothingYet)); }

bool TEventsControls::timeShowing() const { return showTimeBtn->isChecked(); }
