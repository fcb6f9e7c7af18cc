#pragma once
// The grids of the simulation window's population table and inspector: their look, their cell painting,
// and the writing of their cells under a title row.

#include <QString>
#include <QStyledItemDelegate>
#include <string>

class QLabel;
class QTableWidget;

// The cell painting of the window's grids.
class TGridDelegate : public QStyledItemDelegate {
public:
    enum class TStyle { population, inspector };
    TGridDelegate(TStyle style, QObject* parent) : QStyledItemDelegate(parent), style(style) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TStyle style;
};

// A read-only grid of one row and fixed columns, without headers, one cell chosen at a time.
QTableWidget* grid(const QString& name, int columns, int columnWidth, int rowHeight);
// The pixel width of a grid of fixed columns, with its frame.
int gridWidth(const QTableWidget* table);
// The bold title over a page.
QLabel* pageTitle(const QString& text);

// Writes a cell, making its item when it has none.
void setCell(QTableWidget* table, int row, int column, const std::string& text);
// Writes the first two cells of the title row.
void setTitleRow(QTableWidget* table, const char* first, const char* second);
// Sets a grid to `entries` rows under its title row.
void setEntryRows(QTableWidget* table, int entries);
