#pragma once

// The texts of the synchronisation screen's lines and cards.

#include <QColor>
#include <QDateTime>
#include <QString>

struct Currency;

// "dd/MM/yyyy HH:mm" in the interface language's locale, in local time.
QString syncStamp(const QDateTime& at);

// "create" reads "création" (translated); "update" "modification" and any other "suppression".
QString syncOperationLabel(const QString& operation);

// The chip of a queue row's status: "envoyée" green, "échec" red, "conflit" deep orange, any
// other "en attente" blue grey (French labels, translated by the chip).
struct SyncStatusLook {
    QString label;
    QColor color;
};
SyncStatusLook syncStatusLook(const QString& status);

// "<n> opération", with an "s" from 2.
QString pendingOperations(int pending);

// A compared field's value as the forms show it: money in `currency`, quantities in their unit
// ("5" for 5000 thousandths), rates in percent ("19,25 %"); any other text, or a value that is
// not a whole number, as it stands. A till's gap ("difference") is money with its sign, "+" on
// a surplus.
QString fieldValueText(const QString& column, const QString& stored, const Currency& currency);

// The host name of `address`, or the whole address when it has none.
QString serverHostOf(const QString& address);
