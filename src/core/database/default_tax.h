#pragma once

// The tax rate new products of an establishment start with, as chosen when the shop was set up
// (the setting "default_tax_rate_bp", one computer's own, never synchronised): the product import
// takes it, the product form and the services made on the spot show it for a person to confirm.
// What a trade module creates for its own bills never reads it: made apart on two computers, the
// same product must be the same row.

#include <QString>
#include <QtGlobal>

class AppDatabase;

// In basis points; 0 when never set or unreadable.
qint64 defaultTaxRateBp(AppDatabase& database, const QString& establishmentId);
