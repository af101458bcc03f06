#pragma once

// The read-only tables of the workshop's list screens: whole-row selection, no row numbers, the
// last column stretched; and their rows as text, cells joined by " | ".

#include <QStringList>

class QTableWidget;

void setUpListTable(QTableWidget* table, const QStringList& headers);
QStringList listTableRows(const QTableWidget& table);
