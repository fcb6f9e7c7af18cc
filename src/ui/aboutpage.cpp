/*
 * Builds a fixed page in its constructor: a framed picture, a version line, a hint and a button,
 * stacked in one centred column. The layout is installed on the page and makes each widget added
 * to it a child of the page, so the page deletes them all. The one action is the button's click,
 * which looks up the page's top-level window at that moment and opens the About box for it.
 */
#include "ui/aboutpage.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/launcherparts.h"
#include "ui/windowmenus.h"

TAboutPage::TAboutPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AboutTab"));
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("AboutPicture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/orlix/images/about.png")));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    auto* about = launcherButton(QStringLiteral("AboutBoxBtn"), QStringLiteral("About Orlix..."),
                                 QStringLiteral(":/orlix/images/orlix.png"));
    about->setToolTip(QStringLiteral("The version, the licence and the program folder in use (F1)"));
    // The About box belongs to the launcher, the window of this page.
    connect(about, &QToolButton::clicked, this, [this] { showAboutBox(window()); });
    auto* version = new QLabel(QStringLiteral("Current Version: 2.0b2 - July 1997"));
    version->setObjectName(QStringLiteral("VersionLabel"));
    version->setAlignment(Qt::AlignCenter);
    QFont font = version->font();
    // Scales from the label's own size, so a 10 point font becomes 11.5.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    version->setFont(font);
    auto* hint = new QLabel(QStringLiteral("Open an experiment, create one from a species and a nest, "
                                           "or edit species and nests: choose a tab above."));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #4a6670;"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // centred vertically.
    layout->addStretch(1);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(version);
    layout->addSpacing(6);
    layout->addWidget(hint);
    layout->addSpacing(6);
    layout->addWidget(about, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
