/*
 * Makes the small controls shared by several windows and checks number boxes. numberBox builds on
 * editBox and marks itself through markBox as its text changes; holdNumbers is the final test
 * before the values are used. The controls are made without a parent, so the caller places them in
 * a layout or widget that takes them over.
 */
#include "ui/controls.h"

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "display/images.h"
#include "kernel/species.h"
#include "text/system.h"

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

// White pixels become fully transparent and the others get a full alpha byte. The fast scaling
// copies pixels without blending, so no half-transparent edges arise; a picture that is not square
// is stretched to a square.
QPixmap classPicture(const TClassDescriptor& classDescriptor, int side) {
    const TBitmap bitmap = species && species->images ? species->images->shownPicture(classDescriptor.type, 1)
                                                      : standInPicture(classDescriptor.type, side);
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            TColour colour = bitmap.pixel(x, y);
            image.setPixel(x, y, colour == clWhite ? qRgba(0, 0, 0, 0) : (0xFF000000u | colour));
        }
    }
    return QPixmap::fromImage(image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

QLineEdit* editBox(const QString& name, const QString& hint) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    if (!hint.isEmpty()) box->setToolTip(hint);
    return box;
}

QLineEdit* numberBox(const QString& name, const QString& hint) {
    QLineEdit* box = editBox(name, hint);
    // Takes "1.", ".5" and " -2e3 " but refuses "3,5" as it is typed. Beginnings such as "1e" may
    // stand, though they are not acceptable yet and so are marked.
    static const QRegularExpression number(QStringLiteral(R"(\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*)"));
    box->setValidator(new QRegularExpressionValidator(number, box));
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { markBox(box, !box->hasAcceptableInput()); });
    return box;
}

void markBox(QLineEdit* box, bool wrong) {
    box->setProperty("wrong", wrong);
    box->setStyleSheet(wrong ? QStringLiteral("QLineEdit { background: #ffd8d0; }") : QString());
}

// Stops at the first bad box, so a single warning appears however many are wrong.
bool holdNumbers(std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* box : boxes) {
        if (box->hasAcceptableInput()) continue;
        showWarning("A number is expected here !");
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}
