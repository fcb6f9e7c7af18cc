/*
 * Saves what the simulation window shows to files the user names: the nest picture and the plot as
 * pictures, the plot's points and two tables as comma-separated text. The menu entries look up
 * their source at the click, ask for a file and run the export under a guard that turns an
 * EInOutError into a warning. The export functions themselves take a path, open no dialog and
 * throw on failure, so they can be called without the menu. Chart and text are built whole in
 * memory before they are handed on for writing, so a drawing that fails leaves an existing file as
 * it was.
 */
#include "ui/exports.h"

#include <QAction>
#include <QBuffer>
#include <QChart>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTableWidget>

#include "picture/nestpicture.h"
#include "picture/picturefile.h"
#include "text/errors.h"
#include "text/system.h"
#include "ui/nestcanvas.h"
#include "ui/plotpage.h"
#include "ui/simulationwindow.h"

namespace {

// Quotes a field only when a comma, a quote or a line break would split it. Inner quotes are
// doubled before the outer ones are added, or those would be doubled too: big, "red" becomes "big,
// ""red""".
QByteArray csvField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        field.replace("\"", "\"\"");
        field = "\"" + field + "\"";
    }
    return field;
}

// Gives an empty string when the user cancels; the menu entries take that as the end of the
// export.
QString chosenFile(const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(SimulationWindow, title, QString(), filter);
}

// Gives false when the user cancels or the size is refused, and leaves `size` alone then. On
// success `size` is either a checked size or, for the entry "As shown", an invalid QSize.
bool chosenSize(QSize& size, const QSize& shown) {
    const QString atZoom = QStringLiteral("As shown (%1 \u00d7 %2)").arg(shown.width()).arg(shown.height());
    bool ok = false;
    const QString choice = QInputDialog::getItem(SimulationWindow, QStringLiteral("Export Picture"),
                                                 QStringLiteral("Size of the picture:"),
                                                 {atZoom, QStringLiteral("1280 \u00d7 720"), QStringLiteral("1920 \u00d7 1080"),
                                                  QStringLiteral("Another size...")},
                                                 0, false, &ok);
    if (!ok) return false;
    QString text = choice;
    if (choice == atZoom) {
        // An invalid QSize means that no size was asked for; the limits below are not applied to
        // this choice.
        size = QSize();
        return true;
    }
    if (choice.startsWith(QStringLiteral("Another"))) {
        text = QInputDialog::getText(SimulationWindow, QStringLiteral("Export Picture"),
                                     QStringLiteral("Width \u00d7 height in pixels (16 to 8000 each):"), QLineEdit::Normal,
                                     QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height()), &ok);
        if (!ok) return false;
    }
    // The fixed sizes take the same way as typed text: "1280 × 720" gives 1280 and 720. Text that
    // does not match, or a number too large for an int, gives 0 and so fails the range check.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^\\s*(\\d+)\\s*[x\u00d7]\\s*(\\d+)\\s*$")).match(text);
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (width < 16 || height < 16 || width > 8000 || height > 8000) {
        showWarning("A picture's size is W x H pixels, each from 16 to 8000.");
        return false;
    }
    size = QSize(width, height);
    return true;
}

// Runs an export, telling its failure in a warning.
void guarded(const std::function<void()>& run) {
    try {
        run();
    } catch (const EInOutError& failure) {
        showWarning(failure.what());
    }
}

}  // namespace

// The two questions are variables so that a caller can put in answers that need no dialog. Neither
// may be left empty, as calling an empty std::function throws.
std::function<QString(const QString& title, const QString& filter)> askExportFile = chosenFile;
std::function<bool(QSize& size, const QSize& shown)> askPictureSize = chosenSize;

void exportNestPicture(const TSimulationWindow& window, const std::string& path, int zoom, QSize size) {
    const TNestCanvas* canvas = window.canvas();
    // Throws for a direct caller; the menu entry checks for the canvas first and does nothing
    // without one.
    if (canvas == nullptr) throw EInOutError(path, "there is no nest picture to export");
    writeFrame(TNestFrame{canvas->image, worldLayout(), zoom, size}, path);
}

void exportChart(QChart& chart, const std::string& path) {
    // The chart's place in its scene. It is the source rectangle of both drawings below, which
    // moves the chart to the origin wherever it lies.
    const QRectF area = chart.sceneBoundingRect();
    const QSize size = area.size().toSize();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Lower case, so that "Plot.PNG" is taken as well; only the part after the last dot counts.
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    // Outlives the device made in either branch, so each branch must call end() before its device
    // goes out of scope.
    QPainter painter;
    if (suffix == QStringLiteral("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(96);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        if (!painter.begin(&svg)) throw EInOutError(path, "cannot draw the picture");
        painter.setRenderHint(QPainter::Antialiasing);
        chart.scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        // The generator completes the SVG document when painting ends, so the buffer must not be
        // used before this.
        painter.end();
    } else if (suffix == QStringLiteral("png")) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without the fill they would show wherever the chart
        // paints nothing.
        image.fill(Qt::white);
        if (!painter.begin(&image)) throw EInOutError(path, "cannot draw the picture");
        painter.setRenderHint(QPainter::Antialiasing);
        chart.scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        painter.end();
        image.save(&buffer, "PNG");
    } else {
        throw EInOutError(path, "not a picture file name (.png or .svg)");
    }
    writePictureFile(path, bytes);
}

// One row per point, line after line: a point at 1.5 with the value 12 of a type "worker" gives
// 1.5,worker,12. QByteArray::number writes a decimal point whatever the locale, so a number cannot
// bring in a comma. Without types only the heading is written.
void exportPlotData(const TPlotPage& plot, const std::string& path) {
    QByteArray text = "day,type,count\n";
    for (std::size_t line = 0; line < plot.types().size(); ++line) {
        const QByteArray type = csvField(QString::fromStdString(plot.types()[line]));
        for (const QPointF& point : plot.pointsOf(static_cast<int>(line))) {
            text += QByteArray::number(point.x(), 'g', 10) + "," + type + "," + QByteArray::number(point.y(), 'g', 10) + "\n";
        }
    }
    writePictureFile(path, text);
}

void exportTable(const QTableWidget& table, const std::string& path) {
    QByteArray text;
    for (int row = 0; row < table.rowCount(); ++row) {
        QByteArray line;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            // A cell without an item still gives an empty field, which keeps the columns aligned:
            // a, nothing and b become a,,b.
            line += (column > 0 ? "," : "") + csvField(item != nullptr ? item->text() : QString());
        }
        text += line + "\n";
    }
    writePictureFile(path, text);
}

void addExportEntries(TSimulationWindow& window, QMenu* file) {
    QAction* picture = file->addAction(QStringLiteral("Export &Picture..."));
    picture->setObjectName(QStringLiteral("ExportPictureAction"));
    // With the window as context, the connection ends when the window is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(picture, &QAction::triggered, &window, [&window] {
        const TNestView* view = window.findChild<TNestView*>(QStringLiteral("SimulationImage"));
        if (window.canvas() == nullptr || view == nullptr) return;
        // Read once before the dialogs, so the size offered and the picture written use the same
        // zoom: an image of 300 x 200 at zoom 2 is offered as 600 x 400.
        const int zoom = view->zoom();
        QSize size;
        if (!askPictureSize(size, window.canvas()->image.size() * zoom)) return;
        const QString path = askExportFile(QStringLiteral("Export Picture"), QStringLiteral("Pictures (*.png *.svg)"));
        if (!path.isEmpty()) guarded([&] { exportNestPicture(window, path.toStdString(), zoom, size); });
    });
    QAction* chart = file->addAction(QStringLiteral("Export the Plo&t..."));
    chart->setObjectName(QStringLiteral("ExportPlotAction"));
    QObject::connect(chart, &QAction::triggered, &window, [&window] {
        TPlotPage* plot = window.findChild<TPlotPage*>();
        if (plot == nullptr) return;
        const QString path = askExportFile(QStringLiteral("Export the Plot"), QStringLiteral("Pictures (*.png *.svg)"));
        if (!path.isEmpty()) guarded([&] { exportChart(*plot->chart(), path.toStdString()); });
    });
    const auto csvEntry = [&](const QString& text, const QString& name, std::function<void(const std::string&)> run) {
        QAction* action = file->addAction(text);
        action->setObjectName(name);
        // Text and function are captured by copy, because the parameters are gone by the time the
        // entry is clicked.
        QObject::connect(action, &QAction::triggered, &window, [text, run] {
            // The dialog's title is the menu text without its shortcut mark and dots: "Export the
            // Plot's &Data..." becomes "Export the Plot's Data".
            const QString path = askExportFile(QString(text).remove('&').remove(QStringLiteral("...")),
                                               QStringLiteral("Tables (*.csv)"));
            if (!path.isEmpty()) guarded([&] { run(path.toStdString()); });
        });
    };
    csvEntry(QStringLiteral("Export the Plot's &Data..."), QStringLiteral("ExportPlotDataAction"),
             [&window](const std::string& path) {
                 if (TPlotPage* plot = window.findChild<TPlotPage*>()) exportPlotData(*plot, path);
             });
    csvEntry(QStringLiteral("Export the P&opulation Table..."), QStringLiteral("ExportPopulationAction"),
             [&window](const std::string& path) {
                 if (auto* table = window.findChild<QTableWidget*>(QStringLiteral("demographyMatrix"))) exportTable(*table, path);
             });
    csvEntry(QStringLiteral("Export the &Inspect Table..."), QStringLiteral("ExportInspectAction"),
             [&window](const std::string& path) {
                 if (auto* table = window.findChild<QTableWidget*>(QStringLiteral("CurrentTasksMatrix"))) exportTable(*table, path);
             });
}
