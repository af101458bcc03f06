/*
 * Gives a table the common behaviour of the list screens and, separately, reads any table's cells
 * back as one string per row.
 */
#include "features/workshop/presentation/widgets/list_table.h"

#include <QHeaderView>
#include <QTableWidget>

void setUpListTable(QTableWidget* table, const QStringList& headers)
{
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
}

QStringList listTableRows(const QTableWidget& table)
{
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column)
        {
            // item() is null for a cell that was never filled. It still adds an empty string, so
            // every row keeps one entry per column: three columns with only the outer two filled
            // read "A |  | C".
            const QTableWidgetItem* item = table.item(row, column);
            // A cell shown by a widget (a status chip) keeps its text for reading.
            cells << (!item ? QString() : item->text().isEmpty() ? item->data(Qt::AccessibleTextRole).toString() : item->text());
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}
