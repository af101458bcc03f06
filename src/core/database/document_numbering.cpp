#include "core/database/document_numbering.h"

#include "core/database/app_database.h"

#include <QHash>

DocumentNumbering::DocumentNumbering(AppDatabase& database)
    : m_database(database)
{
}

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

QString DocumentNumbering::next(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                                const QString& establishmentId)
{
    // The read and the write must not interleave with another numbering: joining (or opening)
    // a transaction holds the connection for both.
    return m_database.transaction([&] { return draw(when, deviceCode, documentType, establishmentId); });
}

QString DocumentNumbering::draw(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                                const QString& establishmentId)
{
    const int year = when.toLocalTime().date().year();
    const QString scope = QStringLiteral("%1-%2").arg(year).arg(deviceCode);
    const QVariant last = m_database.connection().selectValue(
        QStringLiteral("SELECT last_number FROM document_sequences WHERE establishment_id = ? AND document_type = ? AND scope = ?"),
        { establishmentId, documentType, scope });
    const qint64 number = (last.isValid() ? last.toLongLong() : 0) + 1;
    m_database.connection().execute(
        QStringLiteral("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (establishment_id, document_type, scope) DO UPDATE SET last_number = excluded.last_number"),
        { establishmentId, documentType, scope, number });
    return QStringLiteral("%1-%2-%3-%4").arg(prefixOf(documentType)).arg(year).arg(deviceCode).arg(number, 6, 10, QChar(u'0'));
}
