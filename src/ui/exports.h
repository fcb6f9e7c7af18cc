#pragma once
// What the simulation window exports from its File menu: the nest picture as the Graphics page shows it (PNG
// or SVG, at the zoom chosen or at a given size), the Plot page's chart (PNG or SVG) and the data it plots
// (CSV), and the Population and Inspect tables (CSV). No file is written through a link at its path.

#include <QSize>
#include <QString>
#include <functional>
#include <string>

class QChart;
class QMenu;
class QTableWidget;
class TPlotPage;
class TSimulationWindow;

// Adds the export entries to the window's File menu.
void addExportEntries(TSimulationWindow& window, QMenu* file);

// The questions the entries ask; a test answers them. The file to write (empty: cancelled), given a title
// and the dialog's filter; and the size of a picture (invalid: the zoom shown; empty optional: cancelled).
extern std::function<QString(const QString& title, const QString& filter)> askExportFile;
extern std::function<bool(QSize& size, const QSize& shown)> askPictureSize;

// The exports themselves, each an EInOutError when the file cannot be written. The nest picture: the
// window's picture at `zoom`, or fitted into `size` when that is valid.
void exportNestPicture(const TSimulationWindow& window, const std::string& path, int zoom, QSize size);
// The chart as shown (its size on the page), PNG or SVG by the extension.
void exportChart(QChart& chart, const std::string& path);
// The plot's points, one row per point: day, type, count.
void exportPlotData(const TPlotPage& plot, const std::string& path);
// Every cell of the table, row by row, as CSV.
void exportTable(const QTableWidget& table, const std::string& path);
