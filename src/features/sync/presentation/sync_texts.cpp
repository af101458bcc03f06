/*
 * Turns stored values of the synchronisation into the text and colours its widgets show; the
 * functions keep no state and can be called in any order.
 */
#include "features/sync/presentation/sync_texts.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/synchronization/column_labels.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"

#include <QLocale>
#include <QUrl>

QString syncStamp(const QDateTime& at)
{
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString syncOperationLabel(const QString& operation)
{
    if (operation == QStringLiteral("create"))
        return ::tr(QStringLiteral("création"));
    return operation == QStringLiteral("update") ? QStringLiteral("modification") : QStringLiteral("suppression");
}

SyncStatusLook syncStatusLook(const QString& status)
{
    if (status == QStringLiteral("synced"))
        return { QStringLiteral("envoyée"), QColor(0x2e, 0x7d, 0x32) };
    if (status == QStringLiteral("failed"))
        return { QStringLiteral("échec"), QColor(0xc6, 0x28, 0x28) };
    if (status == QStringLiteral("conflict"))
        return { QStringLiteral("conflit"), QColor(0xe6, 0x4a, 0x19) };
    return { QStringLiteral("en attente"), QColor(0x60, 0x7d, 0x8b) };
}

QString pendingOperations(int pending)
{
    // Zero stays singular, as French has it: "0 opération", "1 opération", "2 opérations".
    return QStringLiteral("%1 opération%2").arg(pending).arg(pending >= 2 ? QStringLiteral("s") : QString());
}

QString fieldValueText(const QString& column, const QString& stored, const Currency& currency)
{
    // The order of the tests matters: "difference" is settled by its name before the column's kind
    // is looked at, and what is left at the end is taken as a rate. A stored 1925 is multiplied by
    // 10, and 19250 thousandths read as 19,25 %.
    const ColumnKind kind = columnKind(column);
    bool whole = false;
    // `whole` turns false for an empty text or one such as "12.5", which is then returned
    // unchanged.
    const qint64 value = stored.toLongLong(&whole);
    // A till's gap (counted less expected) is signed: a surplus reads "+2 000 FCFA".
    if (column == QStringLiteral("difference") && whole)
        return value > 0 ? QStringLiteral("+") + currency.format(value) : currency.format(value);
    if (kind == ColumnKind::plain || !whole)
        return stored;
    if (kind == ColumnKind::money)
        return currency.format(value);
    if (kind == ColumnKind::quantity)
        return Qty::format(value);
    // Basis points are hundredths of a percent: the quantity format of tenths of them.
    return Qty::format(value * 10) + QStringLiteral("\u00a0%");
}

QString serverHostOf(const QString& address)
{
    // An address typed without a scheme, such as a bare host name, parses as a path with no host,
    // so it is returned whole.
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty() ? url.host() : address;
}
