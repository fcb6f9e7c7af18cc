/*
 * Builds the widgets that launcher pages have in common and fills their lists. The memo and the
 * preview frame are made without a parent, so they belong to the caller until a layout or another
 * widget takes them. The preview is drawn from the global nest codes and the display manager's
 * nest size, which must both be set before the call. The list helpers leave a combo box without a
 * choice unless an earlier one is found again.
 */
#include "ui/launcherparts.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "display/displaymanager.h"
#include "kernel/nestcodes.h"
#include "ui/controls.h"

QPlainTextEdit* memo(const QString& name, const QString& text, int height) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setPlainText(text);
    box->setFixedHeight(height);
    return box;
}

QToolButton* launcherButton(const QString& name, const QString& caption, const QString& icon) {
    return flatButton(name, caption, icon, Qt::ToolButtonTextBesideIcon);
}

// The scroll area takes ownership of the picture label, so the caller may go on drawing into it
// but must not delete it.
QScrollArea* previewArea(const QString& name, QLabel* picture, int minimumHeight) {
    auto* area = new QScrollArea;
    area->setObjectName(name);
    area->setWidget(picture);
    area->setWidgetResizable(true);
    area->setMinimumSize(260, minimumHeight);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: white; } QLabel { background: white; }"));
    return area;
}

void pageLayout(QWidget* page, QLayout* choices, QWidget* settings, QLayout* bottom) {
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choices, 1);
    layout->addWidget(settings);
    layout->addLayout(bottom);
}

void drawNestPreview(QLabel* image) {
    image->setScaledContents(false);
    image->setAlignment(Qt::AlignCenter);
    int width = displayManager.nestWidth;
    int height = displayManager.nestHeight;
    // Places count from 1, so the image has one extra row and column; row 0 and column 0 stay
    // white.
    QImage small(width + 1, height + 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    static const QRgb colours[6] = {qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(255, 255, 0),
                                    qRgb(0, 0, 255),     qRgb(255, 0, 0),     qRgb(0, 128, 0)};
    // The pen lives outside both loops: a code outside 0 to 5 repeats the colour of the place
    // before it, even across the end of a row.
    QRgb pen = colours[0];
    for (int y = 1; y <= height; ++y) {
        for (int x = 1; x <= width; ++x) {
            int32_t code = nestCodes[x][y];
            if (code >= 0 && code <= 5) pen = colours[code];
            small.setPixel(x, y, pen);
        }
    }
    QImage large(8 * (width + 1), 8 * (height + 1), QImage::Format_RGB32);
    large.fill(Qt::white);
    QPainter painter(&large);
    // Without smoothing, the places keep hard edges when enlarged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, 8 * width, 8 * height), small);
    painter.end();
    image->setPixmap(QPixmap::fromImage(large));
    image->adjustSize();
}

void fillSorted(QComboBox* combo, TStringList names) {
    // The list came in by value, so sorting it leaves the caller's order alone.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    combo->clear();
    for (const std::string& name : names) combo->addItem(qText(name));
    combo->setCurrentIndex(-1);
}

void refillKeeping(std::initializer_list<QComboBox*> combos, const std::function<void()>& fill) {
    std::vector<QString> chosen;
    // An empty string stands for a box with no choice, which the second loop then leaves as the
    // fill made it.
    for (QComboBox* combo : combos) chosen.push_back(combo->currentIndex() >= 0 ? combo->currentText() : QString());
    fill();
    size_t i = 0;
    for (QComboBox* combo : combos) {
        // An entry that has gone gives index -1, which clears the choice.
        if (!chosen[i].isEmpty()) combo->setCurrentIndex(combo->findText(chosen[i]));
        ++i;
    }
}
