/*
 * Derives the next shop code from the largest number in use, and the warehouse and register codes
 * from a shop code's digits.
 */
#include "core/utils/shop_codes.h"

#include <QRegularExpression>

#include <limits>

QString nextShopCode(const QStringList& codes)
{
    static const QRegularExpression shopCode(QRegularExpression::anchoredPattern(QStringLiteral("EST([0-9]+)")));
    // Compared as numbers, not text, so EST100 ranks above EST99; gaps are not filled: EST01 and
    // EST05 give EST06.
    qint64 largest = 0;
    for (const QString& code : codes) {
        const QRegularExpressionMatch match = shopCode.match(code);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 number = match.captured(1).toLongLong(&ok);
        // A number too large to read cannot be followed; such a code is left aside.
        if (ok && number < std::numeric_limits<qint64>::max() && number > largest)
            largest = number;
    }
    return QStringLiteral("EST") + QStringLiteral("%1").arg(largest + 1, 2, 10, QLatin1Char('0'));
}

QString warehouseCodeFor(const QString& shopCode)
{
    // The prefix is not checked: the first three characters are dropped whatever they are, and a
    // shorter code gives just "MAG".
    return QStringLiteral("MAG") + shopCode.mid(3);
}

QString cashRegisterCodeFor(const QString& shopCode)
{
    return QStringLiteral("CAISSE") + shopCode.mid(3);
}
