// Draws the pictures of the desktop program's windows into src/ui/images/ as PNG files: the button
// glyphs, the Start button's four activity frames, the nest tools, the launcher's first page and the
// program's icon; with --icons, the program's icon for the menu entry (every build draws those).
//
//   orlix_makeuipictures OUTPUT_FOLDER
//   orlix_makeuipictures --icons THEME_FOLDER
//
// To restyle a glyph, change its drawing function; the program picks the files up through
// src/ui/resources.qrc.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>

namespace {

// The palette of the windows: a deep teal for the program's own marks, amber for activity.
const QColor ink(0x26, 0x3a, 0x44);
const QColor teal(0x1f, 0x7a, 0x78);
const QColor amber(0xe0, 0x8a, 0x1e);
const QColor leaf(0x3f, 0x9b, 0x4a);
const QColor brick(0x9a, 0x6b, 0x4f);
const QColor soil(0xc9, 0xa4, 0x7a);
const QColor deepSoil(0x8c, 0x64, 0x40);

// save() writes into this folder, so it must be set before the first glyph() or
// drawAboutPicture(): main() sets it once for the pictures, drawThemeIcons() sets it anew for each
// icon size.
QString folder;
// Pictures that could not be written. A failure does not stop the run; main() turns a count above
// zero into exit status 1.
int failures = 0;

// QImage::save creates no folders, so the target folder must exist by now; drawThemeIcons() makes
// its own, the other mode expects OUTPUT_FOLDER to be there.
void save(const QImage& image, const char* name) {
    QString path = folder + "/" + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

// A glyph of side `side`, drawn on a 24-unit square.
void glyph(const char* name, const std::function<void(QPainter&)>& draw, int side = 24) {
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing functions keep to 0..24 whatever the size: with side 64 the factor is 64 / 24 =
    // 2.67, and a pen 1 unit wide becomes 2.67 pixels wide.
    painter.scale(side / 24.0, side / 24.0);
    draw(painter);
    // Ends the painting before the image is saved, while the painter still has its image.
    painter.end();
    save(image, name);
}

// An ant seen from above, head towards `angle` degrees (0 up, clockwise), centred at (x, y), about
// `length` units long.
void ant(QPainter& p, double x, double y, double length, double angle, const QColor& colour) {
    // The caller's pen, brush and transformation come back at restore(), so an ant can be drawn in
    // the middle of another drawing.
    p.save();
    // The order matters: the ant is scaled and turned about its own centre and only then moved, so
    // (x, y) stays in the caller's units.
    p.translate(x, y);
    p.rotate(angle);
    // The body below reaches from -9.6 at the head to 10.6 at the abdomen, about 20 units, with
    // the antennae beyond it. A length of 8 gives 0.4, which also thins the legs from 1.1 to 0.44.
    double s = length / 20.0;
    p.scale(s, s);
    QPen legPen(colour, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(legPen);
    p.setBrush(Qt::NoBrush);
    // Mirrors three legs and an antenna to the left (-1) and to the right (1) of the body.
    for (int side : {-1, 1}) {
        p.drawPolyline(QPolygonF({QPointF(0, -2), QPointF(side * 4.5, -5), QPointF(side * 6, -8)}));
        p.drawPolyline(QPolygonF({QPointF(0, 0), QPointF(side * 5, 0.5), QPointF(side * 7, 2)}));
        p.drawPolyline(QPolygonF({QPointF(0, 1.5), QPointF(side * 4.5, 5), QPointF(side * 6, 9)}));
        p.drawPolyline(QPolygonF({QPointF(side * 0.8, -8.5), QPointF(side * 2.5, -11.5), QPointF(side * 4.5, -12)}));
    }
    // The body comes after the legs and covers their inner ends on the middle line.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(0, -7.2), 2.3, 2.4);   // head
    p.drawEllipse(QPointF(0, -1.2), 1.7, 3.2);   // thorax
    p.drawEllipse(QPointF(0, 6.0), 3.2, 4.6);    // abdomen
    p.restore();
}

// The program's icon: an ant on a disc of soil, on the 24-unit square.
void drawIcon(QPainter& p) {
    QRadialGradient halo(QPointF(12, 12), 12);
    halo.setColorAt(0, QColor(0xf2, 0xe3, 0xc6));
    halo.setColorAt(1, soil);
    p.setPen(QPen(deepSoil, 0.8));
    p.setBrush(halo);
    // With half of the 0.8 outline the disc reaches 11.7 from the centre, so it stays inside the
    // 24-unit square.
    p.drawEllipse(QPointF(12, 12), 11.3, 11.3);
    ant(p, 12, 12.5, 17, 25, ink);
}

// The corners average to about (11.7, 12), which keeps the triangle in the middle of the ring that
// startFrame() draws round it.
void playTriangle(QPainter& p, const QColor& colour) {
    QPainterPath path;
    path.moveTo(8, 5.5);
    path.lineTo(19, 12);
    path.lineTo(8, 18.5);
    path.closeSubpath();
    p.setPen(QPen(colour.darker(130), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(path);
}

// The Start button: a play triangle with an ant walking round it, a quarter turn per frame.
void startFrame(int frame) {
    char name[32];
    // Gives start0.png to start3.png for the frames drawGlyphs() asks for; the picture without an
    // ant is start.png.
    std::snprintf(name, sizeof name, "start%d.png", frame);
    glyph(name, [frame](QPainter& p) {
        p.setPen(QPen(QColor(0xb9, 0xd3, 0xd2), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        playTriangle(p, leaf);
        // Frame 0 gives -90 degrees, the point (12, 2) at the top of the ring; frame 1 gives 0
        // degrees, the point (22, 12) at the right. Since y grows downwards, the ant goes round
        // clockwise.
        double a = frame * std::numbers::pi / 2.0 - std::numbers::pi / 2.0;
        double x = 12 + 10 * std::cos(a);
        double y = 12 + 10 * std::sin(a);
        // The heading follows the ring: 90 degrees (right) at the top, 180 degrees (down) at the
        // right side.
        ant(p, x, y, 8, frame * 90.0 + 90.0, amber.darker(140));
    });
}

// Needs `folder` to be set. Each glyph has an image and a painter of its own, so the order of the
// glyphs is free; inside one glyph, later shapes cover earlier ones.
void drawGlyphs() {
    for (int frame = 0; frame < 4; ++frame) startFrame(frame);
    glyph("start.png", [](QPainter& p) { playTriangle(p, leaf); });
    glyph("pause.png", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(amber);
        p.drawRoundedRect(QRectF(6.5, 5, 4, 14), 1, 1);
        p.drawRoundedRect(QRectF(13.5, 5, 4, 14), 1, 1);
    });
    glyph("step.png", [](QPainter& p) {
        QPainterPath path;
        path.moveTo(5, 5.5);
        path.lineTo(14.5, 12);
        path.lineTo(5, 18.5);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(teal);
        p.drawPath(path);
        p.drawRoundedRect(QRectF(16, 5.5, 3, 13), 1, 1);
    });
    glyph("graphics.png", [](QPainter& p) {
        p.setPen(QPen(ink, 1));
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // i counts columns from the left and j rows from the top: the left column and the
                // bottom row are grey. The two coloured cells below lie off both, so they replace
                // only light cells.
                QColor fill = (i == 0 || j == 3) ? QColor(128, 128, 128) : QColor(0xf6, 0xf1, 0xe7);
                if (i == 2 && j == 1) fill = QColor(255, 215, 0);
                if (i == 1 && j == 2) fill = QColor(60, 120, 230);
                p.setBrush(fill);
                p.drawRect(QRectF(3.5 + i * 4.5, 3.5 + j * 4.5, 4.5, 4.5));
            }
        }
    });
    glyph("inspect.png", [](QPainter& p) {
        // The ant is drawn first and shows through the lens, whose white filling has an alpha of
        // only 60.
        ant(p, 10, 10, 9, 30, ink);
        p.setPen(QPen(teal, 2));
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(teal, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    });
    glyph("population.png", [](QPainter& p) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xe8, 0xee, 0xf0));
        p.drawRect(QRectF(3.5, 4.5, 17, 15));
        // One line under the header row and two between the columns make the rectangle a table.
        p.drawLine(QPointF(3.5, 8.5), QPointF(20.5, 8.5));
        p.drawLine(QPointF(9, 4.5), QPointF(9, 19.5));
        p.drawLine(QPointF(14.5, 4.5), QPointF(14.5, 19.5));
        p.setPen(QPen(QColor(0, 0, 128), 1.5));
        p.drawLine(QPointF(10.5, 15.5), QPointF(13, 15.5));
        p.drawLine(QPointF(16, 15.5), QPointF(19, 15.5));
    });
    glyph("plot.png", [](QPainter& p) {
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(4, 3.5), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(21, 20));
        p.setPen(QPen(teal, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // y grows downwards, so a curve that goes from 17 to 6 rises.
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(9, 13), QPointF(13, 14.5), QPointF(19.5, 6)}));
        p.setPen(QPen(amber, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5, 18.5), QPointF(10, 17), QPointF(14, 11), QPointF(19.5, 12)}));
    });
    glyph("exit.png", [](QPainter& p) {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(QColor(0xe9, 0xe2, 0xd4));
        p.drawRect(QRectF(4.5, 3.5, 9, 17));
        p.setPen(QPen(QColor(0xb0, 0x3a, 0x2e), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(10, 12), QPointF(20.5, 12));
        // The tip of the arrowhead is the end of the shaft, (20.5, 12); move both together.
        p.drawPolyline(QPolygonF({QPointF(17, 8.5), QPointF(20.5, 12), QPointF(17, 15.5)}));
    });
    glyph("save.png", [](QPainter& p) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(teal);
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.setBrush(QColor(0xf4, 0xf4, 0xf4));
        p.drawRect(QRectF(7, 4, 10, 6));
        p.setBrush(QColor(0xdd, 0xe6, 0xe6));
        p.drawRect(QRectF(7, 13, 10, 7));
    });
    // Draws both zoom glyphs: the horizontal bar alone is the minus, and `plus` adds the vertical
    // one.
    auto lens = [](QPainter& p, bool plus) {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        p.setPen(QPen(teal, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        if (plus) p.drawLine(QPointF(10, 7), QPointF(10, 13));
    };
    // Capturing `lens` by reference is enough, because glyph() calls the drawing before it
    // returns.
    glyph("zoomin.png", [&](QPainter& p) { lens(p, true); });
    glyph("zoomout.png", [&](QPainter& p) { lens(p, false); });
    glyph("zoomfit.png", [](QPainter& p) {
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int corner = 0; corner < 4; ++corner) {
            p.save();
            p.translate(12, 12);
            // One bracket, the top left one, is turned about the centre (12, 12) four times;
            // save() and restore() keep the turns from adding up.
            p.rotate(corner * 90);
            p.drawPolyline(QPolygonF({QPointF(-8, -3.5), QPointF(-8, -8), QPointF(-3.5, -8)}));
            p.restore();
        }
        p.setPen(Qt::NoPen);
        p.setBrush(teal);
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
    });

    // The nest tools: the colours of the nest previews.
    glyph("obstacle.png", [](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(128, 128, 128));
        for (int row = 0; row < 4; ++row) {
            // Odd rows are moved by half a brick, 3.5 units.
            double shift = (row % 2) * 3.5;
            for (int k = -1; k < 3; ++k) {
                QRectF bricks(3 + shift + k * 7, 4 + row * 4, 7, 4);
                // Cuts the bricks at the wall's edges. In an odd row, k = -1 starts at 3 + 3.5 - 7
                // = -0.5 and ends at 6.5, so the half from 3 to 6.5 is left.
                p.drawRect(bricks.intersected(QRectF(3, 4, 18, 16)));
            }
        }
    });
    glyph("blank.png", [](QPainter& p) {
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 4.5, 15, 15));
    });
    glyph("foodlocation.png", [](QPainter& p) {
        p.setPen(QPen(QColor(150, 0, 0), 1));
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QPointF(9, 14), 4.5, 4.5);
        p.drawEllipse(QPointF(15.5, 13), 4, 4);
        p.setBrush(QColor(255, 120, 120));
        p.drawEllipse(QPointF(12, 8), 3.5, 3.5);
    });
    glyph("humidity.png", [](QPainter& p) {
        QPainterPath drop;
        drop.moveTo(12, 3);
        drop.cubicTo(15, 8, 18.5, 11.5, 18.5, 15);
        // The arc's circle has its centre at (12, 15) and a radius of 6.5, so it begins where the
        // first curve ended, (18.5, 15). The negative sweep runs clockwise through the bottom to
        // (5.5, 15), where the last curve goes back to the tip.
        drop.arcTo(QRectF(5.5, 8.5, 13, 13), 0, -180);
        drop.cubicTo(5.5, 11.5, 9, 8, 12, 3);
        p.setPen(QPen(QColor(0, 0, 150), 1));
        p.setBrush(QColor(0, 0, 255));
        p.drawPath(drop);
        p.setPen(QPen(QColor(170, 190, 255), 1.4, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: the
        // highlight starts at the left and runs 70 degrees towards the bottom.
        p.drawArc(QRectF(8.5, 12, 6, 6), 180 * 16, 70 * 16);
    });
    glyph("light.png", [](QPainter& p) {
        p.setPen(QPen(QColor(200, 150, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int ray = 0; ray < 8; ++ray) {
            double a = ray * std::numbers::pi / 4;
            // Eight rays, 45 degrees apart, run from 6.5 to 9.5 units from the centre and so leave
            // a gap round the disc of radius 5.
            p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                       QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        p.setPen(QPen(QColor(200, 150, 0), 1));
        p.setBrush(QColor(255, 255, 0));
        p.drawEllipse(QPointF(12, 12), 5, 5);
    });
    glyph("outside.png", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawRect(QRectF(3, 13, 18, 8));
        p.setBrush(QColor(0, 100, 0));
        for (int blade = 0; blade < 5; ++blade) {
            QPainterPath path;
            double x = 4.5 + blade * 3.7;
            // The blades start at 14, one unit inside the ground that begins at 13, so no gap
            // shows; their tips alternate between 5 and 8.
            path.moveTo(x - 1.2, 14);
            path.lineTo(x + 0.6, 5 + (blade % 2) * 3);
            path.lineTo(x + 1.4, 14);
            p.drawPath(path);
        }
    });

    // The launcher.
    glyph("open.png", [](QPainter& p) {
        p.setPen(QPen(deepSoil, 1.2));
        p.setBrush(soil);
        p.drawRect(QRectF(3, 7, 18, 13));
        p.setBrush(QColor(0xe8, 0xd2, 0xae));
        // The front starts at the folder's lower corners and leans to the right over the back,
        // which makes the folder look open.
        QPolygonF lid({QPointF(3, 20), QPointF(7, 11), QPointF(22, 11), QPointF(21, 20)});
        p.drawPolygon(lid);
        p.drawRect(QRectF(3, 5, 7, 2));
    });
    glyph("create.png", [](QPainter& p) {
        ant(p, 10, 13, 13, -20, ink);
        p.setPen(QPen(leaf, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 3.5), QPointF(18, 11.5));
        p.drawLine(QPointF(14, 7.5), QPointF(22, 7.5));
    });
    glyph("species.png", [](QPainter& p) {
        ant(p, 8, 13, 11, 0, ink);
        ant(p, 16.5, 12, 14, 0, teal);
    });
    glyph("nest.png", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(soil);
        p.drawRoundedRect(QRectF(2, 3, 20, 18), 3, 3);
        p.setBrush(QColor(0xf6, 0xee, 0xe0));
        p.drawEllipse(QPointF(8, 9), 4, 3);
        p.drawEllipse(QPointF(16, 15), 4.5, 3);
        // The passages have the colour of the chambers and run into them; the second one opens at
        // the top edge.
        p.setPen(QPen(QColor(0xf6, 0xee, 0xe0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 11), QPointF(13.5, 13.5));
        p.drawLine(QPointF(8, 6), QPointF(8, 3));
    });
    glyph("orlix.png", drawIcon, 64);
}

// The icons of the menu entry, in the sizes of the hicolor icon theme and as a scalable picture:
// FOLDER/hicolor/SIZExSIZE/apps/org.orlix.Orlix.png and FOLDER/hicolor/scalable/apps/org.orlix.Orlix.svg.
void drawThemeIcons(const QString& themeFolder) {
    const char* name = "org.orlix.Orlix";
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // The size fills both places of %2: 48 gives hicolor/48x48/apps.
        const QString sizeFolder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(themeFolder).arg(side);
        QDir().mkpath(sizeFolder);
        // Sends the save() inside glyph() to the folder of this size.
        folder = sizeFolder;
        glyph(qPrintable(QStringLiteral("%1.png").arg(name)), drawIcon, side);
    }
    const QString scalable = themeFolder + "/hicolor/scalable/apps";
    QDir().mkpath(scalable);
    QSvgGenerator svg;
    svg.setFileName(QStringLiteral("%1/%2.svg").arg(scalable, name));
    // Size and view box are both 24, so drawIcon() needs no scaling here, unlike in glyph().
    svg.setSize(QSize(24, 24));
    svg.setViewBox(QRectF(0, 0, 24, 24));
    svg.setTitle(QStringLiteral("Orlix"));
    svg.setDescription(QStringLiteral("An ant on a disc of soil"));
    QPainter painter(&svg);
    painter.setRenderHint(QPainter::Antialiasing);
    drawIcon(painter);
    // If the file could not be opened, the painter never became active and end() returns false.
    // This picture does not go through save(), so it counts its own failure.
    if (!painter.end()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        ++failures;
    }
}

// The launcher's first page: a cut through a nest, its chambers and galleries, with the colony at
// work, under the program's name.
void drawAboutPicture() {
    // This picture is drawn in pixels, without glyph()'s scaling, and from back to front: sky,
    // soil, grains, grass, hollows, ants, text.
    const int width = 560;
    const int height = 300;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 92);
    sky.setColorAt(0, QColor(0xcf, 0xe6, 0xef));
    sky.setColorAt(1, QColor(0xf1, 0xf5, 0xec));
    p.fillRect(0, 0, width, 92, sky);

    QLinearGradient ground(0, 86, 0, height);
    ground.setColorAt(0, QColor(0xcf, 0xab, 0x7f));
    ground.setColorAt(1, QColor(0x9c, 0x72, 0x4a));
    QPainterPath surface;
    surface.moveTo(0, 92);
    // The surface waves between 87 and 93, with a point every 8 pixels; 560 is a multiple of 8, so
    // the last point falls on the right edge.
    for (int x = 0; x <= width; x += 8) surface.lineTo(x, 90 + 3 * std::sin(x / 37.0));
    surface.lineTo(width, height);
    surface.lineTo(0, height);
    surface.closeSubpath();
    p.fillPath(surface, ground);

    // Grains of soil, always in the same places.
    std::mt19937 grains(1997);
    // Grains start at 98 and are at most 1.8 in radius, so none reaches above the surface, whose
    // lowest point is 93.
    std::uniform_real_distribution<double> across(0, width), down(98, height), size(0.6, 1.8);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 700; ++k) {
        p.setBrush(QColor(0x7a, 0x55, 0x33, 70));
        p.drawEllipse(QPointF(across(grains), down(grains)), size(grains), size(grains));
    }

    // Grass on the surface.
    p.setPen(QPen(QColor(0x4d, 0x8a, 0x3c), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int x = 6; x < width; x += 9) {
        // Must stay the same formula as the surface above, or the grass floats or sinks.
        double base = 90 + 3 * std::sin(x / 37.0);
        // The blades are 6 to 10 pixels high: at x = 6, 42 % 5 = 2 gives 8.
        p.drawLine(QPointF(x, base), QPointF(x + 2 * std::sin(x * 0.7), base - 6 - (x * 7 % 5)));
    }

    // Galleries and chambers.
    const QColor hollow(0xf7, 0xee, 0xdc);
    // The galleries are the stroke of this wide pen along the path. The brush is off because
    // drawPath() would otherwise fill the curves.
    QPen gallery(hollow, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(gallery);
    p.setBrush(Qt::NoBrush);
    QPainterPath tunnels;
    tunnels.moveTo(300, 86);
    tunnels.cubicTo(300, 120, 270, 130, 250, 150);
    tunnels.cubicTo(230, 170, 200, 180, 150, 190);
    // Goes back to the fork at (250, 150) to start the second branch. The ends of the branches lie
    // in the chambers drawn below, so a chamber and its gallery must move together.
    tunnels.moveTo(250, 150);
    tunnels.cubicTo(290, 180, 330, 190, 380, 200);
    tunnels.moveTo(380, 200);
    tunnels.cubicTo(420, 210, 450, 240, 470, 260);
    tunnels.moveTo(150, 190);
    tunnels.cubicTo(120, 210, 110, 240, 120, 262);
    p.drawPath(tunnels);
    // Without an outline the chambers merge with the galleries, which have the same colour.
    p.setPen(Qt::NoPen);
    p.setBrush(hollow);
    p.drawEllipse(QPointF(150, 192), 46, 22);
    p.drawEllipse(QPointF(385, 202), 52, 24);
    p.drawEllipse(QPointF(470, 262), 40, 19);
    p.drawEllipse(QPointF(122, 264), 36, 17);
    p.drawEllipse(QPointF(300, 86), 14, 6);

    // The colony: the queen, her brood, workers at work.
    ant(p, 385, 202, 34, -75, QColor(0x5a, 0x2d, 0x1c));
    p.setPen(QPen(QColor(0xd8, 0xc8, 0xa8), 0.8));
    p.setBrush(QColor(0xff, 0xfb, 0xf0));
    // Odd ones sit 7 pixels higher, which gives two staggered rows inside the left chamber.
    for (int k = 0; k < 7; ++k) p.drawEllipse(QPointF(118 + k * 10, 200 - (k % 2) * 7), 4.2, 6);
    p.setBrush(QColor(0xe6, 0x3b, 0x2e));
    // These keep the pale outline set for the brood.
    for (int k = 0; k < 5; ++k) p.drawEllipse(QPointF(450 + k * 9, 266 - (k % 2) * 6), 4, 4);
    const QColor worker(0x2f, 0x1c, 0x12);
    ant(p, 170, 186, 18, 100, worker);
    ant(p, 255, 152, 18, 200, worker);
    ant(p, 300, 112, 18, 180, worker);
    ant(p, 330, 190, 18, 110, worker);
    ant(p, 432, 232, 18, 140, worker);
    ant(p, 115, 240, 18, 10, worker);
    ant(p, 352, 80, 18, 80, worker);
    ant(p, 420, 82, 18, 100, worker);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe6, 0x3b, 0x2e));
    // Lies near the head of the ant at (420, 82), in the red of the pile in the lower right
    // chamber.
    p.drawEllipse(QPointF(433, 74), 3.5, 3.5);

    // The program's name.
    QFont title(QStringLiteral("DejaVu Serif"), 40, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0x1d, 0x3b, 0x46));
    p.drawText(QRectF(24, 10, 300, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orlix"));
    QFont subtitle(QStringLiteral("DejaVu Sans"), 11);
    p.setFont(subtitle);
    p.setPen(QColor(0x35, 0x55, 0x60));
    // This box begins at x = 190, inside the title's box, so the title must stay narrower than 166
    // pixels.
    p.drawText(QRectF(190, 28, 360, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("a simulator of social-insect colonies"));
    p.end();
    save(image, "about.png");
}

}  // namespace

int main(int argc, char** argv) {
    // The flag is compared only when there are two arguments, so argv[1] exists; two arguments
    // without the flag lead to the usage text.
    const bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: orlix_makeuipictures OUTPUT_FOLDER\n"
                             "       orlix_makeuipictures --icons THEME_FOLDER\n");
        return 2;
    }
    // Must come before the application object, which picks its platform on construction; with
    // "offscreen" the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (icons) {
        drawThemeIcons(QString::fromLocal8Bit(argv[2]));
    } else {
        // drawGlyphs() and drawAboutPicture() both save into this folder, so it is set first.
        folder = QString::fromLocal8Bit(argv[1]);
        drawGlyphs();
        drawAboutPicture();
    }
    // Status 1 means that at least one picture is lacking; wrong arguments give 2.
    return failures == 0 ? 0 : 1;
}
