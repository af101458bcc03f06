#pragma once

// Figures that the reports and the dashboard read alike, so that both show the same amounts.

#include <QString>
#include <QtGlobal>

class DatabaseConnection;

// The sale statuses whose sales count in the figures, as an SQL list: validated, paid or not.
inline const QString countedSaleStatuses = QStringLiteral("('validated','partially_paid','paid')");

// What customers owe now on the establishment's counted sales, whatever their date.
qint64 receivablesNow(DatabaseConnection& db, const QString& establishmentId);

// What the establishment owes its suppliers now on the goods received, net of returns.
qint64 supplierDebtsNow(DatabaseConnection& db, const QString& establishmentId);
