// The simulation window's exports from its File menu: the nest picture as the Graphics page shows it (PNG at
// the zoom chosen, SVG at a given size), the Plot page's chart and data, and the Population and Inspect
// tables as CSV; a link at the chosen path is refused.

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTest>

#include "ui/exports.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

QString textOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void trigger(const char* name) {
    QAction* action = SimulationWindow->findChild<QAction*>(QString::fromLatin1(name));
    QVERIFY2(action != nullptr, name);
    action->trigger();
}

}  // namespace

class TExportsTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowExportsItsPictureItsPlotAndItsTables();
};

void TExportsTest::theWindowExportsItsPictureItsPlotAndItsTables() {
    TOrlixFixture orlix;
    QVERIFY(startColony("exports"));  // a queen and two workers on place (20, 14)
    for (int i = 0; i < 20; ++i) SimulationWindow->StepBtnClick();
    SimulationWindow->show();
    SimulationWindow->refreshInspector();
    TNestView* view = simControl<TNestView>("SimulationImage");
    view->setZoom(3);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QString::fromStdString(orlix.folder());

    QString chosen;
    QSize size;
    askExportFile = [&chosen](const QString&, const QString&) { return chosen; };
    askPictureSize = [&size](QSize& asked, const QSize&) {
        asked = size;
        return true;
    };
    // At the zoom chosen: the page's own pixels.
    chosen = folder + "nest.png";
    trigger("ExportPictureAction");
    QVERIFY(QImage(chosen).convertToFormat(QImage::Format_RGB32) == shown);
    // At a given size, as SVG.
    chosen = folder + "nest.svg";
    size = QSize(640, 360);
    trigger("ExportPictureAction");
    QVERIFY(textOf(chosen).contains(QStringLiteral("width=\"640\"")));

    chosen = folder + "plot.svg";
    trigger("ExportPlotAction");
    QVERIFY(textOf(chosen).contains(QStringLiteral("<svg")));
    chosen = folder + "plot.png";
    trigger("ExportPlotAction");
    QVERIFY(!QImage(chosen).isNull());
    chosen = folder + "plot.csv";
    trigger("ExportPlotDataAction");
    const QStringList points = textOf(chosen).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(points.front(), QStringLiteral("day,type,count"));
    QVERIFY(points.filter(QRegularExpression(QStringLiteral("^[0-9.e-]+,worker,2$"))).size() > 0);

    chosen = folder + "population.csv";
    trigger("ExportPopulationAction");
    QVERIFY(textOf(chosen).section('\n', 0, 0).contains(QStringLiteral("worker")));
    chosen = folder + "inspect.csv";
    trigger("ExportInspectAction");
    const QStringList rows = textOf(chosen).split('\n', Qt::SkipEmptyParts);
    QVERIFY(rows.front().contains(QStringLiteral("Place")));
    QVERIFY(rows.filter(QStringLiteral("20@14")).size() >= 1);

    // A link at the path is refused with a warning, and what it points to is left alone.
    orlix.writeFile("kept.txt", "kept");
    QVERIFY(QFile::link(folder + "kept.txt", folder + "link.csv"));
    chosen = folder + "link.csv";
    orlix.boxes.clear();
    trigger("ExportInspectAction");
    QCOMPARE(orlix.boxes.warnings.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(orlix.boxes.warnings.front()).contains(QStringLiteral("link")));
    QCOMPARE(textOf(folder + "kept.txt"), QStringLiteral("kept"));
}

QTEST_MAIN(TExportsTest)
#include "exports_test.moc"
