#pragma once

// A fresh encrypted database with a signed-in session's shop and one warehouse, and the
// payloads of pulled changes as another computer writes them (lowerCamelCase keys, ISO-8601
// date-times).

#include "support/database_test.h"
#include "support/sessions.h"

#include "core/database/generated/sync_tables.h"
#include "core/synchronization/remote_change.h"

#include <QVariant>

#include <nlohmann/json.hpp>

#include <vector>

class SyncFixture : public DatabaseTest
{
protected:
    void SetUp() override;

    // Inserts a product of the shop as a synchronised row at `version`.
    QString insertProduct(const QString& name, qint64 version, const QString& syncStatus = QStringLiteral("synced"),
                          qint64 salePrice = 100);
    // The payload of a product of the shop, as a pulled change carries it.
    nlohmann::ordered_json productPayload(const QString& id, const QString& name, qint64 version, qint64 salePrice = 100) const;
    // The payload of a new movement of `quantityIn`/`quantityOut` thousandths into the warehouse.
    nlohmann::ordered_json movementPayload(const QString& id, const QString& productId, qint64 quantityIn,
                                           qint64 quantityOut, const QString& movementDate) const;

    static RemoteChange change(const QString& entityType, const QString& id, qint64 version,
                               const nlohmann::ordered_json& payload);

    // One stored value, read as the engine returns it.
    QVariant stored(const QString& table, const QString& id, const QString& column);
    qint64 balance(const QString& productId, const QString& variantId = {});
    std::vector<SyncConflict> conflicts();
    std::vector<SyncQueueData> queue();

    AppSession m_session;
    QString m_warehouseId;
};
