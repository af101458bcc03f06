/*
 * Seeds a database with one shop session and one warehouse, then serves both sides of a
 * synchronisation test: local rows written and read through SQL, and JSON payloads wrapped as
 * changes. SetUp fills m_session and m_warehouseId, which the inserts, the payloads and the
 * balance lookup all draw on, so it must run before them.
 */
#include "sync_fixture.h"

#include "core/database/generated/inventory_tables.h"
#include "core/utils/ids.h"

void SyncFixture::SetUp()
{
    DatabaseTest::SetUp();
    m_session = seedSession(*m_database, QStringLiteral("Gérant"), {});
    m_warehouseId = newId();
    // The row points at the establishment of the seeded session, so seedSession has to come before
    // it.
    m_database->customStatement(
        QStringLiteral("INSERT INTO warehouses (id, establishment_id, name, code) VALUES (?, ?, 'Magasin', 'MAG')"),
        { m_warehouseId, m_session.establishment.id });
}

QString SyncFixture::insertProduct(const QString& name, qint64 version, const QString& syncStatus, qint64 salePrice)
{
    const QString id = newId();
    // A plain statement stores version and sync_status exactly as the caller gives them, so a test
    // can start from any state.
    m_database->customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, sale_price, version, "
                                               "sync_status) VALUES (?, ?, ?, ?, ?, ?)"),
                                { id, m_session.establishment.id, name, salePrice, version, syncStatus });
    return id;
}

nlohmann::ordered_json SyncFixture::productPayload(const QString& id, const QString& name, qint64 version,
                                                   qint64 salePrice) const
{
    // The status is "pending" on purpose of the sender's side: a test can check that the receiving
    // row does not copy it.
    return {
        { "id", id.toStdString() },
        { "createdAt", "2026-03-05T10:15:00.000+01:00" },
        { "updatedAt", "2026-03-05T10:15:00.000+01:00" },
        { "deletedAt", nullptr },
        { "version", version },
        { "syncStatus", "pending" },
        { "establishmentId", m_session.establishment.id.toStdString() },
        { "name", name.toStdString() },
        { "salePrice", salePrice },
        { "isActive", true },
    };
}

nlohmann::ordered_json SyncFixture::movementPayload(const QString& id, const QString& productId, qint64 quantityIn,
                                                    qint64 quantityOut, const QString& movementDate) const
{
    return {
        { "id", id.toStdString() },
        { "version", 1 },
        { "establishmentId", m_session.establishment.id.toStdString() },
        { "warehouseId", m_warehouseId.toStdString() },
        { "productId", productId.toStdString() },
        { "variantId", nullptr },
        { "movementType", "sale" },
        { "referenceType", "sale" },
        { "quantityIn", quantityIn },
        { "quantityOut", quantityOut },
        { "movementDate", movementDate.toStdString() },
        { "userId", m_session.user.id.toStdString() },
    };
}

RemoteChange SyncFixture::change(const QString& entityType, const QString& id, qint64 version,
                                 const nlohmann::ordered_json& payload)
{
    // The version is given apart from the payload's own, and nothing here makes the two agree.
    return RemoteChange { .entityType = entityType, .entityId = id, .version = version, .payload = payload };
}

QVariant SyncFixture::stored(const QString& table, const QString& id, const QString& column)
{
    // Placeholders bind values, not identifiers, so the table and column names are spliced in and
    // must exist. No matching row gives an invalid QVariant.
    const SqlRows rows = m_database->customSelect(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(column, table), { id });
    return rows.empty() ? QVariant() : rows.front().at(0);
}

qint64 SyncFixture::balance(const QString& productId, const QString& variantId)
{
    // A null variantId is replaced before binding, because "variant_id = ?" never matches a bound
    // NULL.
    const SqlRows rows = m_database->customSelect(
        QStringLiteral("SELECT quantity FROM stock_balances WHERE warehouse_id = ? AND product_id = ? AND variant_id = ?"),
        { m_warehouseId, productId, variantId.isNull() ? QStringLiteral("") : variantId });
    // A missing balance row reads as 0, the same as a stored zero.
    return rows.empty() ? 0 : rows.front().at(0).toLongLong();
}

std::vector<SyncConflict> SyncFixture::conflicts()
{
    return m_database->syncConflicts().select({}, {}, QStringLiteral("rowid"));
}

std::vector<SyncQueueData> SyncFixture::queue() { return m_database->syncQueue().select({}, {}, QStringLiteral("rowid")); }
