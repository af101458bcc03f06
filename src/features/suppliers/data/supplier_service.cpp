/*
 * Creates, edits, activates and lists the suppliers of one establishment. The three writing
 * methods follow one path: the session's right is required first, then a transaction covers the
 * write and its log entry, so that both are kept or neither. Changes to an existing supplier first
 * pass through own, which ties the id to the session's establishment. Reading is separate:
 * watchSuppliers builds a watched query, and rowsOf turns its rows into suppliers with a balance
 * and a purchase count.
 */
#include "features/suppliers/data/supplier_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"

namespace {

// One name for both the record writer and the log, so their entries about a supplier agree.
const QString supplierEntity = QStringLiteral("supplier");

// The trimmed name, refused when empty or longer than the table allows.
QString validName(const SupplierDraft& draft)
{
    // The length is measured after trimming, so outer spaces don't count, and a name of exactly
    // the maximum length passes. Only the name is returned; the other fields are merely checked
    // here, and applyDraft trims them later.
    const QString name = draft.name.trimmed();
    if (name.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    if (name.size() > supplierNameMaxLength)
        throw ValidationException(tr(QStringLiteral("Le nom ne peut pas dépasser 200 caractères.")));
    Bounds::requireText(tr(QStringLiteral("Contact")), draft.contactName);
    Bounds::requireText(tr(QStringLiteral("Téléphone")), draft.phone);
    Bounds::requireText(tr(QStringLiteral("E-mail")), draft.email);
    Bounds::requireText(tr(QStringLiteral("Adresse")), draft.address);
    Bounds::requireText(tr(QStringLiteral("Identifiant fiscal")), draft.taxNumber);
    return name;
}

// The name is left out on purpose: create passes it to the insert and update sets it itself, both
// using the trimmed result of validName.
void applyDraft(SuppliersCompanion& values, const SupplierDraft& draft)
{
    values.contactName = trimmedOrAbsent(draft.contactName);
    values.phone = trimmedOrAbsent(draft.phone);
    values.email = trimmedOrAbsent(draft.email);
    values.address = trimmedOrAbsent(draft.address);
    values.taxNumber = trimmedOrAbsent(draft.taxNumber);
}

} // namespace

SupplierService::SupplierService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
{
}

// An unknown id, another establishment's supplier and a deleted one give the same message. An
// inactive supplier is accepted, without which setActive could never turn one back on.
Supplier SupplierService::own(const AppSession& session, const QString& supplierId)
{
    const std::optional<Supplier> supplier = m_database.suppliers().findById(supplierId);
    if (!supplier || supplier->establishmentId != session.establishment.id || supplier->deletedAt)
        throw BusinessException(tr(QStringLiteral("Fournisseur introuvable.")));
    return *supplier;
}

Supplier SupplierService::create(const AppSession& session, const SupplierDraft& draft)
{
    session.require(QStringLiteral("suppliers.create"));
    const QString name = validName(draft);

    return m_database.transaction([&] {
        // Every row counts, deleted and inactive ones too, so a code is never given twice here.
        const qint64 count = m_database.connection()
                                 .selectValue(QStringLiteral("SELECT count(*) FROM suppliers WHERE establishment_id = ?"),
                                              { session.establishment.id })
                                 .toLongLong();
        // The number is the count of rows plus one, padded to four digits: with 12 rows the code
        // is FRN0013. Padding is only a minimum, so 9999 rows give FRN10000.
        const QString code = QStringLiteral("FRN") + QStringLiteral("%1").arg(count + 1, 4, 10, QLatin1Char('0'));
        // Read once, so both dates of a new supplier are identical.
        const QDateTime now = m_clock.now();
        SuppliersCompanion values = SuppliersCompanion::insert(newId(), session.establishment.id, name);
        values.supplierCode = std::optional<QString>(code);
        applyDraft(values, draft);
        values.createdAt = now;
        values.updatedAt = now;
        const Supplier supplier = m_writes.insert(m_database.suppliers(), values, session.deviceId, supplierEntity);
        m_logger.log(session, QStringLiteral("create"), supplierEntity, { .entityId = supplier.id });
        return supplier;
    });
}

Supplier SupplierService::update(const AppSession& session, const QString& supplierId, const SupplierDraft& draft)
{
    session.require(QStringLiteral("suppliers.update"));
    const QString name = validName(draft);

    return m_database.transaction([&] {
        // Called for its exception; the result isn't needed. It must come before the update, which
        // is given only the id and not the establishment.
        own(session, supplierId);
        // Only the draft's fields are set: the supplier code and the active flag aren't part of an
        // edit.
        SuppliersCompanion changes;
        changes.name = name;
        applyDraft(changes, draft);
        const Supplier supplier =
            m_writes.update(m_database.suppliers(), supplierId, changes, session.deviceId, supplierEntity);
        m_logger.log(session, QStringLiteral("update"), supplierEntity, { .entityId = supplierId });
        return supplier;
    });
}

void SupplierService::setActive(const AppSession& session, const QString& supplierId, bool active)
{
    // Deactivating asks for the delete right although the row stays and only its flag changes;
    // activating asks for the update right.
    session.require(active ? QStringLiteral("suppliers.update") : QStringLiteral("suppliers.delete"));
    m_database.transaction([&] {
        own(session, supplierId);
        SuppliersCompanion changes;
        changes.isActive = active;
        m_writes.update(m_database.suppliers(), supplierId, changes, session.deviceId, supplierEntity);
        m_logger.log(session, active ? QStringLiteral("activate") : QStringLiteral("deactivate"), supplierEntity,
                     { .entityId = supplierId });
    });
}

// Gives one row per supplier, with what is owed over its purchases: 1000 received, 100 returned
// and 400 paid leave 500. A supplier without purchases gets a null sum, turned into 0, and
// COUNT(p.id) skips the null, so its count is 0 too.
WatchedQuery* SupplierService::watchSuppliers(const QString& establishmentId, const QString& search, QObject* parent)
{
    // The cancelled test sits in the join, so a supplier whose purchases are all cancelled
    // still has its row (with nothing owed and no purchase).
    QString sql = QStringLiteral(
                      "SELECT %1, "
                      "COALESCE(SUM(p.received_amount - p.returned_amount - p.paid_amount), 0) AS balance, "
                      "COUNT(p.id) AS purchase_count "
                      "FROM suppliers s "
                      "LEFT JOIN purchases p ON p.supplier_id = s.id AND p.status <> 'cancelled' "
                      "WHERE s.establishment_id = ? AND s.deleted_at IS NULL")
                      .arg(m_database.suppliers().prefixedColumns(QStringLiteral("s")));
    // Values are bound by position: the establishment first, then the name and phone patterns, in
    // the order of the question marks.
    SqlParams params { establishmentId };
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // Typed "%" and "_" act as wildcards; the text itself is only ever a bound value.
        sql += QStringLiteral(" AND (fold(s.name) LIKE ? OR s.phone LIKE ?)");
        // The name is compared in folded form on both sides, while the phone is matched as typed.
        params << foldedContainsPattern(text)
               << (QStringLiteral("%") + text + QStringLiteral("%"));
    }
    // Binary order compares raw characters, so "Zed" comes before "abc". The rowid settles equal
    // names, which keeps their order steady between refreshes.
    sql += QStringLiteral(" GROUP BY s.id ORDER BY s.name COLLATE BINARY, s.rowid");
    return m_database.watch(sql, params, parent);
}

// Keeps the query's order. The "s" prefix and the two column names must match those written in
// watchSuppliers, so a change there has to be made here as well.
std::vector<SupplierWithBalance> SupplierService::rowsOf(const WatchedQuery& query)
{
    std::vector<SupplierWithBalance> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back({ .supplier = Supplier::fromRow(row, QStringLiteral("s")),
                         .balance = row.value(QStringLiteral("balance")).toLongLong(),
                         .purchaseCount = row.value(QStringLiteral("purchase_count")).toInt() });
    return rows;
}
