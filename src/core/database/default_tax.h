#pragma once

// The tax rate new products of an establishment start with, as chosen when the shop was set up
// (the setting "default_tax_rate_bp"): the product form, the services made on the spot and the
// products a trade module creates for its own bills all take it.

#include <QString>
#include <QtGlobal>

class AppDatabase;

// In basis points; 0 when never set or unreadable.
qint64 defaultTaxRateBp(AppDatabase& database, const QString& establishmentId);
