/*
 * Gives documents numbers such as "FAC-2026-P01-000042", counted per establishment, document type,
 * year and device code in document_sequences. next does its work in one transaction: held tells
 * whether a hold is on, lifting it once the last sync time has changed, then draw takes the next
 * counter, compares it with the numbers already in the document tables and saves it. During a
 * hold, numbers come from a separate offline series or are refused. Counters are written through
 * raiseTo, which never lowers one.
 */
#include "core/database/document_numbering.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/database_connection.h"
#include "core/database/sync_setting_keys.h"
#include "core/i18n/translation.h"
#include "core/utils/ids.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// The year and code are part of the counter's key, so a new year or another code starts again at
// 1: "2026-P01" and "2027-P01" count apart.
QString scopeOf(int year, const QString& deviceCode)
{
    return QStringLiteral("%1-%2").arg(year).arg(deviceCode);
}

// The counter at the end of `number` when it belongs to `series` ("FAC-2026-P01-"), else 0.
qint64 counterIn(const QString& number, const QString& series)
{
    // The rest must be a whole number: "FAC-2026-P01-000042" gives 42, but
    // "FAC-2026-P01-HLA1B2C3-000007" gives 0, since the offline series begins with the same text
    // and must not raise this one.
    if (!number.startsWith(series))
        return 0;
    bool ok = false;
    const qint64 counter = number.mid(series.size()).toLongLong(&ok);
    return ok && counter > 0 ? counter : 0;
}

// Six hexadecimal digits of a new id's random part: another hold, here or on another computer
// taking over the same code, draws another tag. Never one of a one-time change's ids (freshId):
// those are the same on every computer, and a tag drawn on one computer alone would shift them.
QString newOfflineTag()
{
    QString random = freshId();
    random.remove(QLatin1Char('-'));
    return random.right(6).toUpper();
}

} // namespace

// Where the numbers of each type are kept. Table and column names cannot be bound as SQL
// parameters and are put into the statements as text, so they must stay fixed literals. A type
// without an entry, such as "transfer", is numbered from its counter alone, with no check against
// stored documents.
const QHash<QString, DocumentNumbering::NumberColumn>& DocumentNumbering::numberColumns()
{
    static const QHash<QString, NumberColumn> columns {
        { QStringLiteral("sale"), { "sales", "invoice_number" } },
        { QStringLiteral("purchase"), { "purchases", "purchase_number" } },
        { QStringLiteral("expense"), { "expenses", "expense_number" } },
        { QStringLiteral("restaurant_order"), { "restaurant_orders", "order_number" } },
        { QStringLiteral("hotel_reservation"), { "hotel_reservations", "reservation_number" } },
        { QStringLiteral("pharmacy_prescription"), { "pharmacy_prescriptions", "prescription_number" } },
        { QStringLiteral("work_order"), { "work_orders", "reference" } },
        { QStringLiteral("work_order_quote"), { "work_orders", "quote_number" } },
        { QStringLiteral("sale_return"), { "sale_returns", "return_number" } },
        { QStringLiteral("beauty_appointment"), { "beauty_appointments", "reference" } },
        { QStringLiteral("laundry_order"), { "laundry_orders", "reference" } },
        { QStringLiteral("service_quote"), { "service_quotes", "quote_number" } },
        { QStringLiteral("service_contract"), { "service_contracts", "reference" } },
        { QStringLiteral("delivery_note"), { "delivery_notes", "reference" } },
        { QStringLiteral("production_order"), { "production_orders", "reference" } },
    };
    return columns;
}

DocumentNumbering::DocumentNumbering(AppDatabase& database)
    : m_database(database)
{
}

// An unknown type gets its own name in upper case. The prefix is also what highestHeld and catchUp
// search by: if one changes, numbers already given under the old prefix no longer count.
QString DocumentNumbering::prefixOf(const QString& documentType)
{
    static const QHash<QString, QString> prefixes {
        { QStringLiteral("sale"), QStringLiteral("FAC") },
        { QStringLiteral("purchase"), QStringLiteral("ACH") },
        { QStringLiteral("expense"), QStringLiteral("DEP") },
        { QStringLiteral("transfer"), QStringLiteral("TRF") },
        { QStringLiteral("restaurant_order"), QStringLiteral("CMD") },
        { QStringLiteral("hotel_reservation"), QStringLiteral("RES") },
        { QStringLiteral("pharmacy_prescription"), QStringLiteral("ORD") },
        { QStringLiteral("work_order"), QStringLiteral("OT") },
        { QStringLiteral("work_order_quote"), QStringLiteral("DEV") },
        { QStringLiteral("sale_return"), QStringLiteral("AV") },
        { QStringLiteral("beauty_appointment"), QStringLiteral("RDV") },
        { QStringLiteral("laundry_order"), QStringLiteral("PR") },
        { QStringLiteral("service_quote"), QStringLiteral("DVS") },
        { QStringLiteral("service_contract"), QStringLiteral("CTR") },
        { QStringLiteral("delivery_note"), QStringLiteral("BL") },
        { QStringLiteral("production_order"), QStringLiteral("OF") },
    };
    return prefixes.value(documentType, documentType.toUpper());
}

// Thrown by next during a hold when no offline series may be used; the device code fills both
// places in the message.
NumberingHeld::NumberingHeld(const QString& deviceCode)
    : BusinessException(tr(QStringLiteral("Cet ordinateur a pris la place de « {a} » : il n'attribue aucun numéro de document "
                                          "avant sa première synchronisation, qui ramène du compte les numéros que « {a} » a "
                                          "déjà attribués. Synchronisez-le (Synchroniser maintenant), puis recommencez."),
                           { { QStringLiteral("a"), deviceCode } }))
{
}

QString DocumentNumbering::next(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                                const QString& establishmentId)
{
    // The read and the write must not interleave with another numbering: joining (or opening)
    // a transaction holds the connection for both.
    return m_database.transaction([&] {
        // Asked before anything is drawn, because held may lift the hold and raise the counters
        // that draw then reads.
        if (!held())
            return draw(when, deviceCode, documentType, establishmentId);
        const std::optional<QString> own = offlineCode(deviceCode);
        if (!own)
            throw NumberingHeld(deviceCode);
        // The longer code gives the offline series its own scope and so its own counter: with
        // "P01-HLA1B2C3" the first sale of 2026 is "FAC-2026-P01-HLA1B2C3-000001".
        return draw(when, *own, documentType, establishmentId);
    });
}

std::optional<QString> DocumentNumbering::offlineCode(const QString& deviceCode)
{
    AppSettings settings(m_database);
    // A missing setting also differs from "1", so the offline series needs the explicit mark.
    if (settings.read(SyncSettingKeys::unreachable) != QStringLiteral("1"))
        return std::nullopt;
    std::optional<QString> tag = settings.read(offlineTagKey);
    // The tag is saved when first drawn, so later numbers of the same hold continue one series
    // instead of each starting another at 1.
    if (!tag || tag->isEmpty()) {
        tag = newOfflineTag();
        settings.write(offlineTagKey, *tag);
    }
    return deviceCode + QStringLiteral("-HL") + *tag;
}

void DocumentNumbering::holdUntilSynced()
{
    AppSettings settings(m_database);
    // Remembers the last sync time as it is now, or an empty text when there is none; held waits
    // for that value to change.
    settings.write(heldKey, settings.read(SyncSettingKeys::lastAt).value_or(QString()));
    settings.write(offlineTagKey, newOfflineTag());
}

void DocumentNumbering::lift()
{
    // The counters are raised and the hold removed in one transaction, so numbering under the
    // plain code cannot resume with counters that have not caught up.
    m_database.transaction([&] {
        const QVariant code =
            m_database.connection().selectValue(QStringLiteral("SELECT short_code FROM devices WHERE is_current = 1"));
        if (code.isValid())
            catchUp(code.toString());
        AppSettings settings(m_database);
        settings.remove(heldKey);
        settings.remove(offlineTagKey);
    });
}

bool DocumentNumbering::held()
{
    AppSettings settings(m_database);
    const std::optional<QString> since = settings.read(heldKey);
    if (!since)
        return false;
    // A run completed since the hold: what the account holds is here, the counters follow it.
    if (settings.read(SyncSettingKeys::lastAt).value_or(QString()) != *since) {
        lift();
        return false;
    }
    return true;
}

// Must run inside a transaction, as next arranges: the counter is read at the start and written at
// the end.
QString DocumentNumbering::draw(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                                const QString& establishmentId)
{
    // The local year decides: at +01:00, 31 December 2026 23:30 UTC belongs to the 2027 series.
    const int year = when.toLocalTime().date().year();
    const QString scope = scopeOf(year, deviceCode);
    const QVariant last = m_database.connection().selectValue(
        QStringLiteral("SELECT last_number FROM document_sequences WHERE establishment_id = ? AND document_type = ? AND scope = ?"),
        { establishmentId, documentType, scope });
    const QString series = QStringLiteral("%1-%2-%3-").arg(prefixOf(documentType)).arg(year).arg(deviceCode);
    const auto numberOf = [&series](qint64 counter) { return series + QStringLiteral("%1").arg(counter, 6, 10, QChar(u'0')); };

    // last_number is the last one given, so a series without a row starts at 1.
    qint64 number = (last.isValid() ? last.toLongLong() : 0) + 1;
    // One keyed look-up in the usual case; the scan of the series only when the counter is behind.
    if (isHeld(documentType, numberOf(number), establishmentId))
        number = std::max(number, highestHeld(documentType, series, establishmentId) + 1);
    // Saved before the number is returned, so the next draw in this scope starts after it.
    raiseTo(establishmentId, documentType, scope, number);
    return numberOf(number);
}

bool DocumentNumbering::isHeld(const QString& documentType, const QString& number, const QString& establishmentId)
{
    const auto found = numberColumns().constFind(documentType);
    if (found == numberColumns().constEnd())
        return false;
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE establishment_id = ? AND %2 = ? LIMIT 1")
                            .arg(QLatin1String(found->table), QLatin1String(found->column));
    return m_database.connection().selectValue(sql, { establishmentId, number }).isValid();
}

// The maximum is taken over parsed counters, not in SQL: past six digits the text order fails,
// "1000000" sorting before "999999".
qint64 DocumentNumbering::highestHeld(const QString& documentType, const QString& series, const QString& establishmentId)
{
    const auto found = numberColumns().constFind(documentType);
    if (found == numberColumns().constEnd())
        return 0;
    // The series' numbers as a range of the index: "FAC-2026-P01-" up to "FAC-2026-P01." (the
    // character after '-'), compared byte by byte.
    const QString sql = QStringLiteral("SELECT %2 FROM %1 WHERE establishment_id = ? AND %2 >= ? AND %2 < ?")
                            .arg(QLatin1String(found->table), QLatin1String(found->column));
    const QString pastSeries = series.chopped(1) + QChar(series.back().unicode() + 1);
    qint64 highest = 0;
    for (const SqlRow& row : m_database.connection().select(sql, { establishmentId, series, pastSeries }))
        highest = std::max(highest, counterIn(row.at(0).toString(), series));
    return highest;
}

void DocumentNumbering::raiseTo(const QString& establishmentId, const QString& documentType, const QString& scope,
                                qint64 number)
{
    // Makes the row or raises it, never lowers it: 42 sent to a row at 57 leaves 57. The conflict
    // clause needs a unique key on exactly these three columns.
    m_database.connection().execute(
        QStringLiteral("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (establishment_id, document_type, scope) DO UPDATE SET last_number = "
                       "max(last_number, excluded.last_number)"),
        { establishmentId, documentType, scope, number });
}

// Raises this code's counters to the highest number found in the tables, for every year and
// establishment. Offline numbers pass the SQL filter too, but counterIn gives 0 for them.
void DocumentNumbering::catchUp(const QString& deviceCode)
{
    m_database.transaction([&] {
        for (auto type = numberColumns().constBegin(); type != numberColumns().constEnd(); ++type) {
            // "<prefix>-<four digits>-<code>-…": the year is read back from the number itself.
            const QString prefix = prefixOf(type.key()) + QLatin1Char('-');
            const QString tail = QLatin1Char('-') + deviceCode + QLatin1Char('-');
            // substr counts from 1: with "FAC-" the year fills positions 5 to 8, so "-P01-" is
            // looked for from position 9, the prefix length plus 5.
            const QString sql =
                QStringLiteral("SELECT establishment_id, %2 FROM %1 WHERE substr(%2, 1, ?) = ? AND substr(%2, ?, ?) = ?")
                    .arg(QLatin1String(type->table), QLatin1String(type->column));
            // One table mixes establishments and years, so each pair keeps its own maximum.
            QHash<std::pair<QString, QString>, qint64> highest;
            for (const SqlRow& row : m_database.connection().select(
                     sql, { int(prefix.size()), prefix, int(prefix.size()) + 5, int(tail.size()), tail })) {
                const QString establishment = row.at(0).toString();
                const QString number = row.at(1).toString();
                bool ok = false;
                const int year = number.mid(prefix.size(), 4).toInt(&ok);
                // The filter does not check that the four characters are digits; a number whose
                // year cannot be read is passed over.
                if (!ok)
                    continue;
                const qint64 counter = counterIn(number, prefix + QString::number(year) + tail);
                // A new entry starts at 0. If nothing in its series parses it stays there, and the
                // loop below writes no counter for it.
                qint64& kept = highest[{ establishment, scopeOf(year, deviceCode) }];
                kept = std::max(kept, counter);
            }
            for (auto it = highest.constBegin(); it != highest.constEnd(); ++it)
                if (it.value() > 0)
                    raiseTo(it.key().first, type.key(), it.key().second, it.value());
        }
    });
}
