/*
 * Builds the settings controls of a launcher page and carries their values to and from the
 * experiment manager. settingsFrom fills the controls and settingsTo reads them back, with -1
 * standing for a duration or repeat that has no number, and the default name and comment shown as
 * empty boxes. Numbers are checked twice: markCycles marks a box while it is typed in, and
 * boxToInt throws when settingsTo meets text it can't convert. enableBoxes ties the boxes to their
 * options and marks them again.
 */
#include "ui/settingsgroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "experiments/expmanager.h"
#include "text/strutils.h"
#include "ui/controls.h"
#include "ui/launcherparts.h"

namespace {

// Index 0 is a filler, so that an index is the save kind itself; the loops run from 1 to 5.
const char* const dataCaptions[6] = {"", "Global situation", "Demography", "Positions", "Tasks", "Tasks frequency"};
const char* const dataNames[6] = {"", "GlobalData", "DemoData", "PositionData", "TaskData", "FreqData"};

// The whole number of an interval, duration or number box; an error naming the box otherwise.
int32_t boxToInt(const QLineEdit* box, const std::string& what) {
    // An optional sign and then an optional $ for hexadecimal are taken off by hand: "-$1F" leaves
    // "1F", read in base 16 as 31 and negated to -31.
    std::string text = trimSeparators(stdText(box->text()));
    bool valid = !text.empty();
    long long value = 0;
    if (valid) {
        const char* start = text.c_str();
        int base = 10;
        bool negative = false;
        if (*start == '+' || *start == '-') {
            negative = *start == '-';
            ++start;
        }
        if (*start == '$') {
            base = 16;
            ++start;
        }
        char* end = nullptr;
        // strtoll reports overflow through errno but does not reset it, so an old error would
        // otherwise refuse a good number.
        errno = 0;
        // The first character must be a digit, since strtoll itself would skip blanks or take a
        // second sign, as in "+-5". The cast keeps a non-ASCII byte from reaching isdigit as a
        // negative value.
        const auto first = static_cast<unsigned char>(*start);
        valid = base == 16 ? std::isxdigit(first) != 0 : std::isdigit(first) != 0;
        if (valid) {
            value = std::strtoll(start, &end, base);
            valid = errno == 0 && *end == '\0';
        }
        if (negative) value = -value;
        // The range is tested after the sign is applied: -2147483648 passes, 2147483648 does not.
        valid = valid && value >= INT32_MIN && value <= INT32_MAX;
    }
    if (!valid) throw std::runtime_error("'" + stdText(box->text()) + "' is not a valid whole number (" + what + ")");
    return static_cast<int32_t>(value);
}

// What an enabled box holds that is no whole number from 1 up is marked as it is typed, before any Start
// refuses it; a disabled box (an option not chosen) is never marked.
void markCycles(QLineEdit* box) {
    // 0 and negative numbers convert without an error, so they are compared here, while text that
    // does not convert arrives through the exception.
    bool whole = true;
    try {
        whole = boxToInt(box, "") >= 1;
    } catch (const std::runtime_error&) {
        whole = false;
    }
    // The mark depends on isEnabled as well as on the text, so it has to be worked out again when
    // either changes.
    markBox(box, box->isEnabled() && !whole);
}

// A right-aligned box of a number of cycles.
QLineEdit* cyclesBox(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setFixedWidth(70);
    box->setAlignment(Qt::AlignRight);
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { markCycles(box); });
    return box;
}

}  // namespace

TSettingsGroup::TSettingsGroup(const QString& prefix, QLineEdit* pageNameBox, QWidget* parent) : QWidget(parent) {
    auto name = [&prefix](const char* control) { return prefix + QLatin1String(control); };
    // The check box of an option, which the boxes it enables follow.
    auto option = [this](const QString& caption, const QString& objectName) {
        auto* check = new QCheckBox(caption);
        check->setObjectName(objectName);
        // toggled fires for setChecked as well as for a click, so settingsFrom also sets off
        // enableBoxes through it.
        connect(check, &QCheckBox::toggled, this, &TSettingsGroup::enableBoxes);
        return check;
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Without a page box the group makes its own name box and lays it out; a box handed in stays
    // where its page put it and gets just its prompt and text from here.
    const bool nameInOwnGroup = pageNameBox == nullptr;
    ExpNameBox = nameInOwnGroup ? new QLineEdit : pageNameBox;
    if (nameInOwnGroup) ExpNameBox->setObjectName(name("ExpNameBox"));
    ExpNameBox->setPlaceholderText(QString::fromLatin1(noExperimentName));
    ExpCommentBox = new QPlainTextEdit;
    ExpCommentBox->setPlaceholderText(QStringLiteral("(Experiment's comment)"));
    ExpCommentBox->setObjectName(name("ExpCommentBox"));
    ExpCommentBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ExpCommentBox->setMinimumHeight(60);
    ExpCommentBox->setMaximumHeight(nameInOwnGroup ? 96 : 128);
    auto* nameColumn = new QVBoxLayout;
    auto* nameGroup = new QGroupBox(nameInOwnGroup ? QStringLiteral("Name && Comment") : QStringLiteral("Comment"));
    nameGroup->setObjectName(name(nameInOwnGroup ? "NameGroup" : "CommentGroup"));
    auto* nameLayout = new QVBoxLayout(nameGroup);
    if (nameInOwnGroup) nameLayout->addWidget(ExpNameBox);
    nameLayout->addWidget(ExpCommentBox, 1);
    nameColumn->addWidget(nameGroup, 1);

    auto* data = new QGroupBox(QStringLiteral("Data to save"));
    data->setObjectName(name("DataGroup"));
    auto* grid = new QGridLayout(data);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    for (int k = 1; k <= 5; ++k) {
        QCheckBox* check = option(QString::fromLatin1(dataCaptions[k]), prefix + QLatin1String(dataNames[k]) + QStringLiteral("Btn"));
        QLineEdit* box = cyclesBox(prefix + QLatin1String(dataNames[k]) + QStringLiteral("Box"));
        dataBtns[k] = check;
        dataBoxes[k] = box;
        grid->addWidget(check, k - 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Every")), k - 1, 1);
        grid->addWidget(box, k - 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Cycles")), k - 1, 3);
    }

    auto* duration = new QGroupBox(QStringLiteral("Experiments' duration"));
    duration->setObjectName(name("DurationGroup"));
    auto* durationLayout = new QGridLayout(duration);
    ExpDurationBtn = option(QStringLiteral("Until last reproductive agent's death"), name("ExpDurationBtn"));
    ExpDurationBox = cyclesBox(name("ExpDurationBox"));
    durationLayout->addWidget(ExpDurationBtn, 0, 0, 1, 3);
    durationLayout->addWidget(ExpDurationBox, 1, 1);
    durationLayout->addWidget(new QLabel(QStringLiteral("Cycles")), 1, 2);
    durationLayout->setColumnStretch(0, 1);

    auto* number = new QGroupBox(QStringLiteral("Number of experiments"));
    number->setObjectName(name("NumberGroup"));
    auto* numberLayout = new QGridLayout(number);
    ExpLoopBtn = option(QStringLiteral("Infinite loop"), name("ExpLoopBtn"));
    ExpNumberBox = cyclesBox(name("ExpNumberBox"));
    ExpIndexBtn = new QCheckBox(QStringLiteral("Increment index"));
    ExpIndexBtn->setObjectName(name("ExpIndexBtn"));
    numberLayout->addWidget(ExpLoopBtn, 0, 0);
    numberLayout->addWidget(ExpNumberBox, 0, 1);
    numberLayout->addWidget(ExpIndexBtn, 1, 0, 1, 2);

    auto* runColumn = new QVBoxLayout;
    runColumn->addWidget(duration);
    runColumn->addWidget(number);
    runColumn->addStretch(1);

    nameColumn->addStretch(1);
    layout->addLayout(nameColumn, 3);
    layout->addWidget(data, 3, Qt::AlignTop);
    layout->addLayout(runColumn, 3);
}

void TSettingsGroup::settingsTo(TExpManager& manager) const {
    std::array<int32_t, 6> intervals{};
    // The five interval boxes are converted even when their option is not ticked, so a disabled
    // one must still hold a whole number.
    for (int k = 1; k <= 5; ++k) intervals[k] = boxToInt(dataBoxes[k], std::string(dataCaptions[k]) + ", every");
    // A ticked option gives -1 and its box is not read, so what stands in it can't cause an error.
    int32_t duration = ExpDurationBtn->isChecked() ? -1 : boxToInt(ExpDurationBox, "Experiments' duration");
    int32_t repeat = ExpLoopBtn->isChecked() ? -1 : boxToInt(ExpNumberBox, "Number of experiments");
    // Boxes left empty keep the manager's defaults, which the files hold when nothing was typed.
    manager.name = ExpNameBox->text().isEmpty() ? std::string(noExperimentName) : stdText(ExpNameBox->text());
    std::string comment = stdText(ExpCommentBox->toPlainText());
    if (comment.empty()) comment = noExperimentComment;
    std::string memoText;
    // A line end is stored as carriage return and line feed, so a comment of two lines gains one
    // character; settingsFrom drops the carriage returns again.
    for (char c : comment) {
        if (c == '\n') memoText += '\r';
        memoText += c;
    }
    manager.comment = memoText;
    for (int k = 1; k <= 5; ++k) {
        manager.saves[k].enabled = dataBtns[k]->isChecked();
        manager.saves[k].interval = intervals[k];
    }
    manager.duration = duration;
    manager.repeat = repeat;
    manager.incrementIndex = ExpIndexBtn->isChecked();
}

void TSettingsGroup::settingsFrom(const TExpManager& manager) {
    // The defaults show as the boxes' prompts.
    ExpNameBox->setText(manager.name == noExperimentName ? QString() : qText(manager.name));
    std::string comment;
    // The default comment leaves the box empty, and settingsTo turns an empty box back into the
    // same default.
    if (manager.comment != noExperimentComment) {
        for (char c : manager.comment) {
            if (c != '\r') comment += c;
        }
    }
    ExpCommentBox->setPlainText(qText(comment));
    for (int k = 1; k <= 5; ++k) {
        dataBtns[k]->setChecked(manager.saves[k].enabled);
        dataBoxes[k]->setText(QString::number(manager.saves[k].interval));
    }
    ExpDurationBtn->setChecked(manager.duration == -1);
    // -1 is not shown as a number: the disabled box holds 0, which is marked as soon as the option
    // is unticked, until a number from 1 up is typed.
    ExpDurationBox->setText(QString::number(manager.duration == -1 ? 0 : manager.duration));
    ExpLoopBtn->setChecked(manager.repeat == -1);
    ExpNumberBox->setText(QString::number(manager.repeat == -1 ? 0 : manager.repeat));
    ExpIndexBtn->setChecked(manager.incrementIndex);
    // setChecked emits toggled only on a change. Without this call the first fill would leave the
    // box of an unticked data option enabled, since the boxes begin enabled and the options
    // unticked.
    enableBoxes();
}

QString TSettingsGroup::experimentName() const { return ExpNameBox->text(); }

void TSettingsGroup::setExperimentName(const QString& name) { ExpNameBox->setText(name); }

void TSettingsGroup::enableBoxes() {
    for (int k = 1; k <= 5; ++k) dataBoxes[k]->setEnabled(dataBtns[k]->isChecked());
    ExpDurationBox->setEnabled(!ExpDurationBtn->isChecked());
    ExpNumberBox->setEnabled(!ExpLoopBtn->isChecked());
    // Marking comes after the enabling, because markCycles looks at isEnabled.
    for (int k = 1; k <= 5; ++k) markCycles(dataBoxes[k]);
    markCycles(ExpDurationBox);
    markCycles(ExpNumberBox);
}
