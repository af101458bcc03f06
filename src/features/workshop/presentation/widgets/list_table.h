#pragma once

// The read-only tables of the workshop's list screens: whole-row selection, no row numbers, the
// last column stretched; and their rows as text, cells joined by " | " (a cell that a widget shows,
// its text left unpainted, read from its accessible text).

#include <QStringList>

class QTableWidget;

void setUpListTable(QTableWidget* table, const QStringList& headers);
QStringList listTableRows(const QTableWidget& table);
