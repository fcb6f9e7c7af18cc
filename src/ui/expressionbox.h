#pragma once
// An expression box of a stimulus definition: the box, and the line under it that shows how the parser
// groups what is typed. The box is marked while a piece of its text cannot be read.

#include <QLineEdit>

class QLabel;

class TExpressionBox : public QLineEdit {
    Q_OBJECT
public:
    // `boolean`: the box takes a condition (a boolean expression), otherwise an arithmetic one. The parse
    // line is named `parseName` and placed by the owner.
    TExpressionBox(const char* name, const char* parseName, bool boolean);

    QLabel* parseLine() const { return parse; }
    // Whether every piece of the text could be read; a box with nothing to read is read.
    bool readsWhole() const;

private:
    void showParse(const QString& text);
    QLabel* parse;
    bool boolean;
};
