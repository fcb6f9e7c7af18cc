/*
 * Gives the window's grids their look and fills their cells. grid makes a table of one row without
 * headers, the title helpers and setEntryRows treat row 0 as the title with the entries below it,
 * and setCell makes items as they are needed. TGridDelegate paints each cell from its row, its
 * column and the grid's style alone, so cells carry text but no fonts or colours.
 */
#include "ui/simulationgrids.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

namespace {

constexpr QRgb navy = qRgb(0, 0, 128);
constexpr QRgb grey = qRgb(128, 128, 128);
constexpr QRgb yellow = qRgb(255, 255, 0);

}  // namespace

// Draws the whole cell itself without calling the base class, so a selected cell is known by its
// yellow ground only.
void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const int column = index.column();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The view paints its cells with one painter, so the font and pen set here are put back by
    // restore before the next cell.
    painter->save();
    painter->fillRect(option.rect, selected ? QColor(yellow) : QColor(Qt::white));
    QFont font = option.font;
    QColor colour(Qt::black);
    if (style == TStyle::population) {
        // The title column is tested before the rows: the cell at row 3, column 0 is grey and
        // bold, not navy.
        if (column == 0) {
            colour = QColor(grey);
            font.setBold(true);
        } else if (row == 1 || row == 2) {
            font.setItalic(true);
        } else if (row == 3) {
            colour = QColor(navy);
            font.setBold(true);
        }
    } else if (row == 0) {
        // Here the title row goes first, so the cell at row 0, column 1 is grey and only the cells
        // below it are navy.
        colour = QColor(grey);
        font.setBold(true);
    } else if (column == 1) {
        colour = QColor(navy);
        font.setBold(true);
    }
    painter->setFont(font);
    painter->setPen(colour);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (style == TStyle::population) {
        QRect box = option.rect.adjusted(0, 3, 0, 0);
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
        QRect box = option.rect.adjusted(2, 2, 0, 0);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter->restore();
}

QLabel* pageTitle(const QString& text) {
    auto* title = new QLabel(text);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

QTableWidget* grid(const QString& name, int columns, int columnWidth, int rowHeight) {
    auto* table = new QTableWidget(1, columns);
    table->setObjectName(name);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setDefaultSectionSize(columnWidth);
    // The minimum is lowered to 10 pixels so that a narrow column or row is not widened to the
    // style's own minimum.
    table->horizontalHeader()->setMinimumSectionSize(10);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->verticalHeader()->setMinimumSectionSize(10);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setShowGrid(true);
    table->setGridStyle(Qt::SolidLine);
    return table;
}

int gridWidth(const QTableWidget* table) {
    // The frame counts on both sides: a frame of 1 and three columns of 50 give 152.
    int width = 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column) width += table->columnWidth(column);
    return width;
}

void setCell(QTableWidget* table, int row, int column, const std::string& text) {
    QTableWidgetItem* item = table->item(row, column);
    // A cell of a QTableWidget has no item until one is set; the table then owns it and deletes it
    // with its row.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
}

void setTitleRow(QTableWidget* table, const char* first, const char* second) {
    // The row must exist before its cells are written, since an item cannot be placed outside the
    // table.
    if (table->rowCount() < 1) table->setRowCount(1);
    setCell(table, 0, 0, first);
    setCell(table, 0, 1, second);
}

void setEntryRows(QTableWidget* table, int entries) {
    // Shrinking deletes the items of the rows cut off, while row 0 always survives because entries
    // + 1 is at least 1 for a count of zero or more.
    table->setRowCount(entries + 1);
    // The title row stays in place and cannot be chosen whenever entries follow it.
    for (int column = 0; column < table->columnCount(); ++column) {
        // A title cell that has no item yet is passed over, so the title has to be written before
        // this call for its flags to take effect.
        if (QTableWidgetItem* title = table->item(0, column)) {
            title->setFlags(entries > 0 ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
    }
}
