#pragma once

// Two computers of one business, each its own folder, key, encrypted database and engine, linked
// through one stand-in account server: the first is the engine test's computer, the second joins
// the account.

#include "sync_engine_test.h"

#include "features/auth/data/auth_service.h"
#include "features/cash/data/cash_service.h"
#include "features/catalog/data/catalog_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/open_database_connection.h"
#include "core/platform/host_platform.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/synchronization/sync_applier.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace two_computers {

inline constexpr char secondKey[] = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// The row `id` of `table`, column by column; date-times as instants, so that one moment written
// at two offsets reads the same. The sign-in on this computer is stamped without being sent.
inline std::map<QString, QVariant> rowOf(AppDatabase& database, const QString& table, const QString& id)
{
    SyncApplier applier(database);
    const Table* declared = applier.tableFor(table);
    EXPECT_NE(declared, nullptr) << table.toStdString();
    const SqlRows rows =
        database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(table), { id });
    EXPECT_EQ(rows.size(), 1u) << table.toStdString() << " " << id.toStdString();
    std::map<QString, QVariant> values;
    if (!declared || rows.empty())
        return values;
    for (const TableColumn& column : declared->columns()) {
        if (column.name == u"last_login_at")
            continue;
        QVariant value = rows.front().value(column.name);
        if (column.type == ColumnType::DateTime && !value.isNull())
            value = DateTimeCodec::fromSql(value.toString()).toUTC();
        values[column.name] = value;
    }
    return values;
}

inline ProductDraft draftOf(const Product& product, qint64 salePrice)
{
    ProductDraft draft;
    draft.name = product.name;
    draft.sku = product.sku;
    draft.barcode = product.barcode;
    draft.description = product.description;
    draft.categoryId = product.categoryId;
    draft.unitId = product.unitId;
    draft.productType = product.productType;
    draft.purchasePrice = product.purchasePrice;
    draft.salePrice = salePrice;
    draft.promoPrice = product.promoPrice;
    draft.taxRateBp = product.taxRateBp;
    draft.minStock = product.minStock;
    draft.isActive = product.isActive;
    return draft;
}

// One whole number read by `sql` on `database`.
inline qint64 integer(AppDatabase& database, const QString& sql, const SqlParams& params = {})
{
    return database.connection().selectValue(sql, params).toLongLong();
}

// The amounts of the drawer's movements told as moved twice (made at another till too), on
// `database`, smallest first.
inline std::vector<qint64> toldTwice(AppDatabase& database)
{
    std::vector<qint64> amounts;
    for (const SqlRow& row : database.customSelect(
             QStringLiteral("SELECT t.amount FROM sync_conflicts c JOIN cash_transactions t ON t.id = c.entity_id "
                            "WHERE json_extract(c.local_payload, '$._twice_of') IS NOT NULL ORDER BY t.amount")))
        amounts.push_back(row.at(0).toLongLong());
    return amounts;
}

} // namespace two_computers

using two_computers::draftOf;
using two_computers::integer;
using two_computers::toldTwice;
using two_computers::rowOf;

class TwoComputersTest : public SyncEngineTest
{
protected:
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        ASSERT_TRUE(m_secondFolder.isValid());
        const AppDirectories directories(m_secondFolder.path());
        directories.ensureCreated();
        m_second = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(two_computers::secondKey)));
        ReferenceDataSeeder(*m_second, m_registry).run();
        m_secondSync = std::make_unique<SyncService>(*m_second);
    }

    QString warehouseOf(AppDatabase& database) const
    {
        return database.connection().selectValue(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toString();
    }

    // One run that raised no error text.
    static SyncResult cleanRun(SyncService& engine)
    {
        const SyncResult result = engine.syncNow();
        EXPECT_EQ(result.errors, QStringList());
        return result;
    }

    // A set up, linked and synchronised; B joined and signed in with A's administrator.
    struct Sessions {
        AppSession a;
        AppSession b;
    };
    Sessions linkBoth()
    {
        const QString adminId = setUpComputer();
        connectComputer();
        cleanRun(service());
        m_secondSync->joinAccount(QStringLiteral("Caisse 2"), accountEmail, accountPassword, m_server->origin());
        const AppSession b =
            AuthService(*m_second, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
        return { sessionFor(adminId), b };
    }

    // Runs on A then B (B then A with `bFirst`), three times (or `rounds`): what either wrote, and
    // what a pull made either write in turn (a merge), is on both, and both are quiet.
    void converge(int rounds = 3, bool bFirst = false)
    {
        for (int round = 0; round < rounds; ++round) {
            cleanRun(bFirst ? *m_secondSync : service());
            cleanRun(bFirst ? service() : *m_secondSync);
        }
        EXPECT_EQ(service().pendingCount(), 0);
        EXPECT_EQ(m_secondSync->pendingCount(), 0);
    }

    // One more computer of the business: its own folder, database and engine, joined to the
    // account and signed in with A's administrator.
    struct JoinedComputer {
        std::unique_ptr<QTemporaryDir> folder;
        std::unique_ptr<AppDatabase> database;
        std::unique_ptr<SyncService> engine;
        AppSession session;
    };
    JoinedComputer joinComputer(const QString& name)
    {
        JoinedComputer computer;
        computer.folder = std::make_unique<QTemporaryDir>();
        const AppDirectories directories(computer.folder->path());
        directories.ensureCreated();
        computer.database =
            std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(two_computers::secondKey)));
        ReferenceDataSeeder(*computer.database, m_registry).run();
        computer.engine = std::make_unique<SyncService>(*computer.database);
        computer.engine->joinAccount(name, accountEmail, accountPassword, m_server->origin());
        computer.session = AuthService(*computer.database, m_registry, PasswordHasher(4))
                               .login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
        return computer;
    }

    // Every row of the table the same on both computers (on `first` and `other`), date-times read as instants.
    void expectAlike(const QString& table) { expectAlike(table, *m_database, *m_second); }
    static void expectAlike(const QString& table, AppDatabase& first, AppDatabase& other)
    {
        const auto ids = [&](AppDatabase& database) {
            QStringList list;
            for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT id FROM \"%1\" ORDER BY id").arg(table)))
                list.append(row.at(0).toString());
            return list;
        };
        const QStringList onFirst = ids(first);
        ASSERT_EQ(onFirst, ids(other)) << table.toStdString();
        for (const QString& id : onFirst)
            EXPECT_EQ(rowOf(first, table, id), rowOf(other, table, id)) << table.toStdString() << " " << id.toStdString();
    }

    // Every synchronised table the same on both computers, row for row.
    void expectEveryTableAlike() { expectEveryTableAlike(*m_database, *m_second); }
    static void expectEveryTableAlike(AppDatabase& first, AppDatabase& other)
    {
        SyncApplier applier(first);
        for (Table* table : first.allTables()) {
            if (applier.tableFor(table->actualTableName()) == table)
                expectAlike(table->actualTableName(), first, other);
        }
    }

    static qint64 openConflictCount(AppDatabase& database)
    {
        return integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open'"));
    }

    static QString methodOf(AppDatabase& database, const char* code)
    {
        return database.connection()
            .selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE code = ?"), { QString::fromLatin1(code) })
            .toString();
    }

    QTemporaryDir m_secondFolder;
    std::unique_ptr<AppDatabase> m_second;
    std::unique_ptr<SyncService> m_secondSync;
};

// Both computers linked and synchronised, A's administrator signed in on each (m_a on A, m_b on B).
class LinkedComputersTest : public TwoComputersTest
{
protected:
    void SetUp() override
    {
        TwoComputersTest::SetUp();
        const Sessions sessions = linkBoth();
        m_a = sessions.a;
        m_b = sessions.b;
    }

    // A product made on A, with `initialStock` thousandths in its default warehouse.
    Product productOnA(const QString& name, qint64 salePrice, qint64 purchasePrice, qint64 initialStock = 0)
    {
        ProductDraft draft;
        draft.name = name;
        draft.salePrice = salePrice;
        draft.purchasePrice = purchasePrice;
        draft.initialStock = initialStock;
        return CatalogService(*m_database).createProduct(m_a, draft);
    }

    AppSession m_a;
    AppSession m_b;
};
