/*
 * Builds one editable row of a task and converts it both ways: showPrimitive() fills the controls
 * from a primitive, addTokens() turns them back into words. fillNames() must come first, since
 * showPrimitive() looks its name up in the list. The enabled state of the loop button doubles as
 * the mark that the row holds a primitive, so showPrimitive() and nameChosen() set it along with
 * the name, and holdsPrimitive() just reads it.
 */
#include "ui/primitiverow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>
#include <initializer_list>

#include "kernel/species.h"
#include "kernel/task.h"
#include "ui/browserparts.h"
#include "ui/classdialog.h"
#include "ui/controls.h"

namespace {

// The icon indices of the primitive names in the browser's image list.
const char* const primitiveIcons[] = {"carry=0", "carryOne=0", "cure=1",   "eat=2",        "feed=3",     "follow=4",
                                      "kill=5",  "mature=6",   "move=7",   "putDown=8",    "reproduce=9", "(none)=10"};
constexpr int iconSide = 18;
const char* const noPrimitive = "(none)";

// The strip holds the icons side by side: index 3 is cut out from x = 54, 18 pixels wide. A
// negative index or a strip that fails to load gives a null pixmap, which paint() leaves out.
QPixmap primitiveIcon(int index) {
    const QPixmap strip(":/browser/primitives.png");  // the pixmap cache keeps it after the first load
    if (index < 0 || strip.isNull()) return {};
    return strip.copy(index * iconSide, 0, iconSide, iconSide);
}

QIcon iconOf(const std::string& primitiveName) {
    return QIcon(primitiveIcon(TPrimitiveRow::primitiveIconIndex(primitiveName)));
}

// A primitive name list entry: its icon 2 pixels from the left, its name 22 pixels from the left.
class TPrimitiveItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // Text and icon are emptied so that the style draws just the background and the selection;
        // both are then painted at fixed places below.
        background.text.clear();
        background.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QPixmap icon = primitiveIcon(TPrimitiveRow::primitiveIconIndex(toText(name)));
        const QRect area = option.rect;
        // The icon is centred in height: in a row of 24 pixels it starts 3 below the top.
        if (!icon.isNull()) painter->drawPixmap(area.left() + 2, area.top() + (area.height() - iconSide) / 2, icon);
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
        painter->drawText(area.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Makes room for the 22 pixels by which paint() shifts the name, and for the icon with a
        // pixel above and below.
        return {size.width() + 22, std::max(size.height(), iconSide + 2)};
    }
};

}  // namespace

int TPrimitiveRow::primitiveIconIndex(const std::string& primitiveName) {
    for (const char* entry : primitiveIcons) {
        // Each entry is split at its equals sign: "carryOne=0" gives the name carryOne and index
        // 0, the icon it shares with carry.
        if (sameText(textBefore(entry, "="), primitiveName)) return textToInt(textAfter(entry, "="));
    }
    return -1;
}

TPrimitiveRow::TPrimitiveRow(int row) {
    auto named = [row](const char* stem) {
        return row < 0 ? "Stop" + QString(stem) : stem + QString::number(row + 1);
    };
    loop = new QToolButton;
    loop->setObjectName(named("LoopBtn"));
    loop->setCheckable(true);
    QIcon glyph;
    // Qt picks between the two pictures by the checked state, so no code has to swap them.
    glyph.addFile(":/browser/do.png", QSize(), QIcon::Normal, QIcon::Off);
    glyph.addFile(":/browser/repeat.png", QSize(), QIcon::Normal, QIcon::On);
    loop->setIcon(glyph);
    loop->setIconSize(QSize(16, 16));
    loop->setToolTip("down: repeat the primitive while it succeeds; up: do it once");
    loop->setEnabled(false);

    name = new QComboBox;
    name->setObjectName(named("PrimitiveBox"));
    name->setIconSize(QSize(iconSide, iconSide));
    name->setItemDelegate(new TPrimitiveItemDelegate(name));
    name->setMinimumContentsLength(9);
    // The width follows this minimum and not the longest entry, so a long name added later by
    // showPrimitive() does not widen the row.
    name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    argument = editBox(named("ArgumentBox"));
    choice = new QComboBox;
    choice->setObjectName(named("ArgumentList"));
    choice->setPlaceholderText("Arguments");
    choice->setMinimumContentsLength(4);
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // activated comes from the user's choice and not from setCurrentIndex(), so filling the lists
    // from code does not run these two slots.
    connect(name, &QComboBox::activated, this, &TPrimitiveRow::nameChosen);
    connect(choice, &QComboBox::activated, this, &TPrimitiveRow::argumentChosen);
    // textChanged, unlike activated, also fires when code sets the text, hence the look at
    // filling.
    connect(argument, &QLineEdit::textChanged, this, [this] {
        if (filling == 0) emit edited();
    });
    connect(loop, &QToolButton::clicked, this, &TPrimitiveRow::edited);

    for (QWidget* control : std::initializer_list<QWidget*>{loop, name, argument, choice}) control->setFixedHeight(24);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* label = new QLabel(row < 0 ? QString("stop") : QString::number(row + 1));
    label->setFixedWidth(26);
    if (row >= 0) label->setAlignment(Qt::AlignCenter);
    // The controls were made without a parent; adding them to the layout makes the row their
    // parent and owner.
    layout->addWidget(label);
    layout->addWidget(loop);
    layout->addWidget(name, 4);
    layout->addWidget(argument, 5);
    layout->addWidget(choice, 3);
}

void TPrimitiveRow::fillNames(const std::string& system) {
    TStringList names = TSpecies::primitivesFor(system);
    names.push_back(noPrimitive);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    // The first name added to the emptied list becomes the current one, so showPrimitive() has to
    // follow for the name and the loop button to agree.
    name->clear();
    for (const std::string& entry : names) name->addItem(iconOf(entry), fromText(entry));
}

void TPrimitiveRow::showPrimitive(const TPrimitive* primitive) {
    choice->clear();
    if (!primitive) {
        loop->setChecked(false);
        loop->setEnabled(false);
        name->setCurrentIndex(name->findText(noPrimitive));
        argument->clear();
        return;
    }
    const std::string primitiveName = primitiveNames[primitive->kind];
    int index = name->findText(fromText(primitiveName));
    if (index < 0) {
        // A primitive that the class's system class does not offer (written by hand into a file) is
        // shown as it is, so that accepting the task keeps it.
        name->addItem(iconOf(primitiveName), fromText(primitiveName));
        index = name->count() - 1;
    }
    name->setCurrentIndex(index);
    loop->setEnabled(true);
    loop->setChecked(primitive->isRepeat);
    for (const std::string& target : species->targetsFor(primitiveName)) choice->addItem(fromText(target));
    // No target is current, so the list shows its placeholder and picking any entry counts as a
    // choice.
    choice->setCurrentIndex(-1);
    argument->setText(fromText(primitive->argumentsText()));
    // Shows the beginning of a long text. It is also where argumentChosen() inserts a target until
    // the user moves the cursor.
    argument->setCursorPosition(0);
}

bool TPrimitiveRow::holdsPrimitive() const { return loop->isEnabled(); }

// Appends two words: with the button down, eat and the argument Leaf give "repeat" and
// "eat(Leaf)". A given word overrides the button. An empty row would give "(none)()", so ask
// holdsPrimitive() first.
void TPrimitiveRow::addTokens(TStringList& tokens, const char* word) const {
    tokens.push_back(word ? word : loop->isChecked() ? "repeat" : "do");
    tokens.push_back(toText(name->currentText() + "(" + argument->text() + ")"));
}

void TPrimitiveRow::nameChosen() {
    const std::string chosen = toText(name->currentText());
    const bool none = chosen == noPrimitive;
    {
        // The guard covers the clearing of the old arguments and ends with this block, before the
        // signal, so that the choice is reported once.
        TFillGuard guard(filling);
        loop->setEnabled(!none);
        argument->clear();
        choice->clear();
        if (!none) {
            for (const std::string& target : species->targetsFor(chosen)) choice->addItem(fromText(target));
        }
        choice->setCurrentIndex(-1);
    }
    emit edited();
}

void TPrimitiveRow::argumentChosen() {
    const QString chosen = choice->currentText();
    // A target already found in the text is not added again. The spaces keep the new one apart
    // from its neighbours at the cursor.
    if (!chosen.isEmpty() && !argument->text().contains(chosen)) argument->insert(" " + chosen + " ");
    emit edited();
}
