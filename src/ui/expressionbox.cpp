/*
 * Parses the text of an input line anew at each change, prints the resulting tree into a label and
 * marks the box when the text does not read whole. The kind fixed at construction picks the parser
 * in parseText(), and both the mark and readsWhole() rest on textReads(), so they agree.
 */
#include "ui/expressionbox.h"

#include <QLabel>
#include <memory>

#include "kernel/expressions.h"
#include "text/strutils.h"
#include "ui/classdialog.h"
#include "ui/controls.h"

namespace {

// The tree of an expression box, of the kind the box takes.
std::unique_ptr<TTree> parseText(const QString& text, bool boolean) {
    if (boolean) return parseBoolExpression(toText(text));
    return parseArithExpression(toText(text));
}

bool textReads(const QString& text, bool boolean) {
    std::unique_ptr<TTree> tree = parseText(text, boolean);
    // Without a tree only blank text passes; with one, no piece may be left unread.
    return tree ? !holdsUnreadPiece(*tree) : stripBlanks(toText(text)).empty();
}

}  // namespace

TExpressionBox::TExpressionBox(const char* name, const char* parseName, bool boolean)
    : parse(new QLabel), boolean(boolean) {
    setObjectName(name);
    parse->setObjectName(parseName);
    // The ignored width keeps a long reading from widening the window; the tooltip holds it in
    // full.
    parse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont font = parse->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    parse->setFont(font);
    QPalette colours = parse->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
    parse->setPalette(colours);
    connect(this, &QLineEdit::textChanged, this, &TExpressionBox::showParse);
}

bool TExpressionBox::readsWhole() const { return textReads(text(), boolean); }

void TExpressionBox::showParse(const QString& text) {
    std::unique_ptr<TTree> tree = parseText(text, boolean);
    const QString reading = "reads as " + fromText(tree ? tree->printString() : "(empty)");
    parse->setText(reading);
    parse->setToolTip(reading);
    markBox(this, !textReads(text, boolean));
}
