// Settling conflicts: the field-by-field comparison of the two versions and the write of the
// chosen one, queued for the other computers in the transaction that closes the conflict.

#include "sync_fixture.h"

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"

#include "core/database/date_time_codec.h"
#include "core/database/table.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/utils/ids.h"

namespace {

// Runs a ConflictResolver over the fixture's database on conflicts written straight into the
// conflicts table, so each test decides both JSON sides itself. Payloads use camelCase keys, or
// column names where a test mimics a stored row, while diffs and the sets of kept fields use
// column names such as sale_price. The tests call diff for the comparison, or resolve for the
// writing, then read back the row, the queue and the conflict.
class ConflictResolverTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the next line dereferences m_database to build the
        // resolver.
        SyncFixture::SetUp();
        m_resolver = std::make_unique<ConflictResolver>(*m_database);
    }

    // Stores both sides as JSON text and returns the row as read back, so the caller also gets the
    // columns not given here, such as the resolution status, which starts as "open". The entity
    // type isn't checked: a test below relies on inserting one that no table matches.
    SyncConflict insertConflict(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& local,
                                const nlohmann::ordered_json& remote)
    {
        const QString id = newId();
        m_database->syncConflicts().insert(SyncConflictsCompanion::insert(
            id, entityType, entityId, QString::fromStdString(local.dump()), QString::fromStdString(remote.dump())));
        return m_database->syncConflicts().existingById(id);
    }

    // A push conflict: the refused queued row against the server's answer for it.
    SyncConflict pushConflict(const QString& productId)
    {
        // The local side is at version 3 with a price of 150, the server's at version 4 with 200.
        // Name, barcode and price are the differences meant to show; isActive as 1 and the
        // server's updatedAt are there to prove that they don't.
        nlohmann::ordered_json local = productPayload(productId, QStringLiteral("Riz local"), 3, 150);
        local["barcode"] = "123";
        nlohmann::ordered_json server = productPayload(productId, QStringLiteral("Riz serveur"), 4, 200);
        server["isActive"] = 1;
        server["updatedAt"] = "2026-04-01T08:00:00.000Z";
        // The server's answer is an envelope: the row's fields sit under "payload", beside a
        // version and a deleted flag that belong to the envelope. Comparing the envelope itself
        // with the local row would match hardly a field.
        return insertConflict(QStringLiteral("product"), productId, local,
                              { { "version", 4 }, { "deleted", false }, { "payload", server } });
    }

    std::unique_ptr<ConflictResolver> m_resolver;
};

// What diff must give for pushConflict, in this order: column name, French label, local display,
// remote display. "—" stands for a side without a value. Version, updatedAt and isActive have no
// entry, though the server's payload sets the last two explicitly.
const std::vector<FieldDiff> pushDiffs {
    { QStringLiteral("barcode"), QStringLiteral("Code-barres"), QStringLiteral("123"), QStringLiteral("—") },
    { QStringLiteral("name"), QStringLiteral("Nom"), QStringLiteral("Riz local"), QStringLiteral("Riz serveur") },
    { QStringLiteral("sale_price"), QStringLiteral("Prix de vente"), QStringLiteral("150"), QStringLiteral("200") },
};

// Passes only if diff unwraps the "payload" object before comparing.
TEST_F(ConflictResolverTest, APushConflictIsComparedWithTheServersInnerRow)
{
    const QString productId = insertProduct(QStringLiteral("Riz serveur"), 4);
    EXPECT_EQ(m_resolver->diff(pushConflict(productId)), pushDiffs);
}

TEST_F(ConflictResolverTest, AnApplierConflictIgnoresItsErrorAndComparesAlikeDisplays)
{
    const QString productId = insertProduct(QStringLiteral("Riz"), 1);
    // No movement is stored under this id: diff works from the two sides held in the conflict, not
    // from the row.
    const QString movementId = newId();
    // The stored row under its column names, with the failure's message.
    const nlohmann::ordered_json local = {
        { "id", movementId.toStdString() },   { "version", 1 },
        { "sync_status", "synced" },          { "warehouse_id", m_warehouseId.toStdString() },
        { "product_id", productId.toStdString() },
        { "quantity_in", 5000 },              { "movement_date", "2026-03-05T10:15:30.000 +01:00" },
        { "notes", nullptr },                 { "_error", "Un mouvement de stock est immuable." },
    };
    // The date passed here is replaced just below. The local 10:15:30 at +01:00 is 09:15:30 UTC
    // and the remote one 09:15:10 UTC: 20 seconds apart, yet shown alike, so movement_date must
    // not appear among the differences.
    nlohmann::ordered_json remote = movementPayload(movementId, productId, 6000, 0, {});
    // The same minute, as milliseconds since 1970.
    remote["movementDate"] = QDateTime::fromString(QStringLiteral("2026-03-05T09:15:10.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();
    // Set against a local null, which must display as "—", just like a key that is missing
    // altogether.
    remote["notes"] = "retour";

    const std::vector<FieldDiff> diffs = m_resolver->diff(insertConflict(QStringLiteral("stock_movement"), movementId, local, remote));

    // Columns on one side only show "—" on the other; "_error" and the bookkeeping columns are left out.
    const std::vector<FieldDiff> expected {
        { QStringLiteral("establishment_id"), QStringLiteral("Établissement"), QStringLiteral("—"), m_session.establishment.id },
        { QStringLiteral("movement_type"), QStringLiteral("Type de mouvement"), QStringLiteral("—"), QStringLiteral("sale") },
        { QStringLiteral("reference_type"), QStringLiteral("Type de pièce liée"), QStringLiteral("—"), QStringLiteral("sale") },
        { QStringLiteral("quantity_in"), QStringLiteral("Quantité entrée"), QStringLiteral("5000"), QStringLiteral("6000") },
        { QStringLiteral("quantity_out"), QStringLiteral("Quantité sortie"), QStringLiteral("—"), QStringLiteral("0") },
        { QStringLiteral("user_id"), QStringLiteral("Utilisateur"), QStringLiteral("—"), m_session.user.id },
        { QStringLiteral("notes"), QStringLiteral("Notes"), QStringLiteral("—"), QStringLiteral("retour") },
    };
    // Comparing vectors checks the order of the fields as well as their contents.
    EXPECT_EQ(diffs, expected);
}

// Every column a conflict can name has its French label, whatever table holds it.
TEST_F(ConflictResolverTest, EverySynchronisedColumnHasItsFrenchLabel)
{
    SyncApplier applier(*m_database);
    QStringList unlabelled;
    // Counts the tables really examined. Without it, a filter that skipped every table would leave
    // the list of unlabelled columns empty and the test would pass having checked nothing.
    int tables = 0;
    for (Table* table : m_database->allTables()) {
        // A table counts as synchronised when the applier maps its name back to that same table
        // object; the others need no label.
        if (applier.tableFor(table->actualTableName()) != table)
            continue;
        ++tables;
        for (const TableColumn& column : table->columns()) {
            // Entries are written as table.column, so one column name shared by several tables can
            // be traced to each of them.
            if (!columnLabel(column.name))
                unlabelled.append(table->actualTableName() + u'.' + column.name);
        }
    }
    EXPECT_GT(tables, 50);
    EXPECT_EQ(unlabelled, QStringList());
}

TEST_F(ConflictResolverTest, LabelsAndDisplays)
{
    EXPECT_EQ(ConflictResolver::label(QStringLiteral("customer_id")), QStringLiteral("Client"));
    // A column no synchronised table holds reads as its name.
    EXPECT_EQ(ConflictResolver::label(QStringLiteral("retry_count")), QStringLiteral("Retry count"));
    // A label of its own, where the fallback used for retry_count would have given "Tax rate bp".
    EXPECT_EQ(ConflictResolver::label(QStringLiteral("tax_rate_bp")), QStringLiteral("Taux de taxe"));
    // An entity type gets the same treatment as an unlabelled column: underscore to space, first
    // letter in capital.
    EXPECT_EQ(ConflictResolver::entityLabel(QStringLiteral("sale_item")), QStringLiteral("Sale item"));

    // Booleans, date-times and bytes through a conflict whose two sides differ on each.
    const QString productId = insertProduct(QStringLiteral("Riz"), 1);
    // isStockable is 1 on one side and true on the other: both mean yes, so it must drop out. The
    // description is null against an empty string, which are told apart: "—" for the first,
    // nothing for the second.
    const SyncConflict conflict = insertConflict(
        QStringLiteral("product"), productId, { { "isActive", true }, { "isStockable", 1 }, { "description", nullptr } },
        { { "isActive", false }, { "isStockable", true }, { "description", "" } });
    // The description comes first although both payloads name isActive first: the order of the
    // result isn't that of the JSON keys.
    EXPECT_EQ(m_resolver->diff(conflict),
              (std::vector<FieldDiff> { { QStringLiteral("description"), QStringLiteral("Description"), QStringLiteral("—"), QString() },
                                        { QStringLiteral("is_active"), QStringLiteral("Actif"), QStringLiteral("Oui"), QStringLiteral("Non") } }));
}

// The account's copy could not be written here, so the row here is older than the account's: the
// kept choice goes out above the account's version, or the account would refuse it as not newer.
TEST_F(ConflictResolverTest, TheChosenVersionGoesAboveTheAccountsEvenWhenTheRowHereIsOlder)
{
    // Both directions are tried because the version must not depend on whose values win. Each pass
    // takes a new product, since resolving rewrites the row.
    for (const bool keepMine : { false, true }) {
        SCOPED_TRACE(keepMine ? "this computer's kept" : "the other computer's kept");
        // The row here is at version 2 and the server's answer at 4. Counting from the row would
        // give 3, which the account already has passed; the expected 5 is 4 + 1.
        const QString productId = insertProduct(QStringLiteral("Riz local"), 2, QStringLiteral("synced"), 150);
        QSet<QString> keep;
        // Naming each differing column keeps this computer's values throughout; the empty set
        // takes the other side's.
        if (keepMine)
            keep = { QStringLiteral("barcode"), QStringLiteral("name"), QStringLiteral("sale_price") };
        m_resolver->resolve(m_session, pushConflict(productId), keep);
        EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("version")).toLongLong(), 5);
        // The queue still holds the entry of the previous pass, so the one just written is read
        // from its end.
        const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(queue().back().payload.toStdString());
        EXPECT_EQ(payload["version"], 5);
    }
}

TEST_F(ConflictResolverTest, TheChosenVersionIsWrittenOnceMoreAndQueued)
{
    // Must live through the whole loop: updatedAt in the queued payload and resolvedAt on the
    // conflict are both expected to be exactly this time.
    FixedClock clock(QDateTime(QDate(2026, 5, 2), QTime(14, 30)));
    struct Case {
        const char* what;
        // Columns whose local value is kept; a differing column left out takes the remote value.
        QSet<QString> keepLocal;
        const char* status;
        const char* name;
        const char* barcode;  // nullptr: null
        qint64 salePrice;
    };
    // The status follows from how many of the three differing columns are kept: none gives
    // resolved_remote, all three resolved_local, anything between resolved_merged. In the last
    // case only the name is kept, so the row ends with "Riz local", the server's missing barcode
    // and its price of 200.
    const Case cases[] = {
        { "the other computer's everywhere", {}, "resolved_remote", "Riz serveur", nullptr, 200 },
        { "this computer's everywhere", { QStringLiteral("barcode"), QStringLiteral("name"), QStringLiteral("sale_price") },
          "resolved_local", "Riz local", "123", 150 },
        { "some of each", { QStringLiteral("name") }, "resolved_merged", "Riz local", nullptr, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row starts as the server has it, already synced at version 4, so that the later
        // "pending" and version 5 can only come from the resolution.
        const QString productId = insertProduct(QStringLiteral("Riz serveur"), 4, QStringLiteral("synced"), 200);
        const SyncConflict conflict = pushConflict(productId);
        // Earlier cases leave their entries in the queue, so the growth is measured and not the
        // total.
        const size_t queuedBefore = queue().size();

        m_resolver->resolve(m_session, conflict, c.keepLocal);

        EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("name")).toString(), QString::fromLatin1(c.name));
        const QVariant barcode = stored(QStringLiteral("products"), productId, QStringLiteral("barcode"));
        EXPECT_EQ(barcode.isValid() ? barcode.toString() : QString(), c.barcode ? QString::fromLatin1(c.barcode) : QString());
        EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("sale_price")).toLongLong(), c.salePrice);
        EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("version")).toLongLong(), 5);
        // The row is marked as waiting to be sent, in step with the queue entry checked below.
        EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("sync_status")).toString(), QStringLiteral("pending"));

        const std::vector<SyncQueueData> queued = queue();
        // Fatal on purpose: the lines below read the last entry, which would be another case's, or
        // none at all, if nothing had been added.
        ASSERT_EQ(queued.size(), queuedBefore + 1);
        const SyncQueueData& entry = queued.back();
        EXPECT_EQ(entry.entityType, QStringLiteral("product"));
        EXPECT_EQ(entry.entityId, productId);
        EXPECT_EQ(entry.operation, QStringLiteral("update"));
        EXPECT_EQ(entry.status, QStringLiteral("pending"));
        EXPECT_EQ(entry.deviceId, m_session.deviceId);
        const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(entry.payload.toStdString());
        // The queued copy must carry the version written to the row, not that of either side of
        // the conflict (3 and 4).
        EXPECT_EQ(payload["version"], 5);
        EXPECT_EQ(payload["name"], c.name);
        // The server's side held 1. In this JSON library the number 1 doesn't equal true, so this
        // checks that the payload goes out with a real boolean.
        EXPECT_EQ(payload["isActive"], true);
        // Parsed before comparing, so the check is on the moment and not on how it is written. It
        // must be the clock's time, not the server's updatedAt of 1 April.
        EXPECT_EQ(DateTimeCodec::fromSql(QString::fromStdString(payload["updatedAt"].get<std::string>())),
                  QDateTime(QDate(2026, 5, 2), QTime(14, 30)));

        // Read again by id: the conflict held above is a copy from before the resolution.
        const SyncConflict closed = m_database->syncConflicts().existingById(conflict.id);
        EXPECT_EQ(closed.resolutionStatus, QString::fromLatin1(c.status));
        EXPECT_EQ(closed.resolvedBy, std::optional<QString>(m_session.user.id));
        EXPECT_EQ(closed.resolvedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 5, 2), QTime(14, 30))));
    }
}

TEST_F(ConflictResolverTest, TwoVersionsAlikeOnEveryComparedFieldOnlyCloseTheConflict)
{
    const QString productId = insertProduct(QStringLiteral("Riz"), 4);
    // The two sides differ only in version (3 against 4), syncStatus and updatedAt, none of which
    // is a choice for the user.
    nlohmann::ordered_json local = productPayload(productId, QStringLiteral("Riz"), 3);
    nlohmann::ordered_json server = productPayload(productId, QStringLiteral("Riz"), 4);
    server["syncStatus"] = "synced";
    server["updatedAt"] = "2026-04-01T08:00:00.000Z";
    const SyncConflict conflict = insertConflict(QStringLiteral("product"), productId, local, { { "version", 4 }, { "payload", server } });
    // Fatal, because the rest of the test has a meaning only when there is nothing to choose.
    ASSERT_TRUE(m_resolver->diff(conflict).empty());
    const QVariant versionBefore = stored(QStringLiteral("products"), productId, QStringLiteral("version"));

    m_resolver->resolve(m_session, conflict, {});

    // No new version and no queue entry: a rewrite of identical values would make the other
    // computers take in a change that isn't one.
    EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("version")), versionBefore);
    EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("sync_status")).toString(), QStringLiteral("synced"));
    EXPECT_TRUE(queue().empty());
    // With no field kept from here, closing gives the same status as taking the remote side
    // everywhere.
    EXPECT_EQ(m_database->syncConflicts().existingById(conflict.id).resolutionStatus, QStringLiteral("resolved_remote"));
}

// « Supprimé le » is whether the row is removed: removed on one side only is a choice shown with
// the removal's date, two removals at other moments (or none) are no difference.
TEST_F(ConflictResolverTest, ARemovalOnOneSideOnlyIsAChoice)
{
    // One product serves all four cases, as they only compare and never resolve.
    const QString productId = insertProduct(QStringLiteral("Riz"), 4);
    const nlohmann::ordered_json live = nullptr;
    const nlohmann::ordered_json removed = "2026-04-01T08:00:00.000Z";
    const nlohmann::ordered_json removedLater = "2026-04-02T17:30:00.000Z";
    struct Case {
        const char* what;
        nlohmann::ordered_json here;
        nlohmann::ordered_json there;
        bool differs;
    };
    const Case cases[] = {
        { "live on both", live, live, false },
        { "removed here only", removed, live, true },
        { "removed there only", live, removed, true },
        { "removed on both at other moments", removed, removedLater, false },
    };
    for (const Case& c : cases) {
        // Same name and same version on both sides, so deletedAt is the only field that can
        // differ.
        nlohmann::ordered_json local = productPayload(productId, QStringLiteral("Riz"), 5);
        nlohmann::ordered_json server = productPayload(productId, QStringLiteral("Riz"), 5);
        local["deletedAt"] = c.here;
        server["deletedAt"] = c.there;
        const SyncConflict conflict = insertConflict(QStringLiteral("product"), productId, local, { { "version", 5 }, { "payload", server } });
        const std::vector<FieldDiff> diffs = m_resolver->diff(conflict);
        // nothingToSettle must agree with diff: true exactly when the list of differences is
        // empty.
        EXPECT_EQ(m_resolver->nothingToSettle(conflict), !c.differs) << c.what;
        if (!c.differs) {
            EXPECT_TRUE(diffs.empty()) << c.what;
            continue;
        }
        // Fatal, since front() on an empty vector is undefined behaviour.
        ASSERT_EQ(diffs.size(), 1u) << c.what;
        EXPECT_EQ(diffs.front().column, QStringLiteral("deleted_at")) << c.what;
        EXPECT_EQ(diffs.front().label, QStringLiteral("Supprimé le")) << c.what;
        // The side whose deletedAt is null must show "—", and the removed side something else. For
        // "removed here only", local isn't "—" and remote is.
        EXPECT_EQ(diffs.front().local == QStringLiteral("—"), c.here.is_null()) << c.what;
        EXPECT_EQ(diffs.front().remote == QStringLiteral("—"), c.there.is_null()) << c.what;
    }
}

TEST_F(ConflictResolverTest, RefusedResolutionsLeaveTheDatabaseAsItWas)
{
    const QString productId = insertProduct(QStringLiteral("Riz"), 1);
    const QString movementId = newId();
    // The movement is really stored first, so that the last case below attempts to change an
    // existing row.
    SyncApplier(*m_database).apply(
        { change(QStringLiteral("stock_movement"), movementId, 1,
                 movementPayload(movementId, productId, 5000, 0, QStringLiteral("2026-03-05T10:15:00.000+01:00"))) });
    // The same movement with 7000 in place of 5000.
    nlohmann::ordered_json otherQuantity = movementPayload(movementId, productId, 7000, 0, QStringLiteral("2026-03-05T10:15:00.000+01:00"));

    struct Case {
        const char* what;
        SyncConflict conflict;
        QString message;
    };
    // All the conflicts are inserted here, before the loop takes its first snapshot. The first
    // case points to a product id that was never stored. In the last, the local side holds only
    // quantityIn, so the other columns of the remote payload count as differences too, which is
    // why the refusal lists nine labels.
    const std::vector<Case> cases {
        { "row removed meanwhile", pushConflict(newId()), QStringLiteral("La fiche a été supprimée entre-temps.") },
        { "no synchronised table",
          insertConflict(QStringLiteral("gadget"), newId(), { { "name", "a" } }, { { "name", "b" } }),
          QStringLiteral("Type de fiche inconnu : résolution manuelle impossible.") },
        { "a value its column cannot take",
          insertConflict(QStringLiteral("product"), productId, { { "salePrice", 1 } }, { { "salePrice", "douze" } }),
          QStringLiteral("Valeur invalide pour la colonne « Prix de vente » : \"douze\".") },
        // The chosen values break a database rule: the update is undone with the closing.
        { "a database rule refuses the chosen values",
          insertConflict(QStringLiteral("stock_movement"), movementId, { { "quantityIn", 5000 } }, otherQuantity),
          QStringLiteral("Ce choix est refusé sur ce poste (Établissement, Entrepôt, Produit, Type de mouvement, Type de pièce "
                         "liée, Quantité entrée, Quantité sortie, Date du mouvement, Utilisateur). Gardez la version de ce poste : "
                         "elle sera envoyée aux autres postes. « Vu » laisse la fiche telle qu'elle est.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each case, just before resolving, so a difference can only come from
        // that call.
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        // Stays empty if nothing is thrown, which then fails against the expected message.
        QString refusal;
        try {
            // The empty set takes every remote value, so it is the faulty side, "douze" or the
            // 7000, that the resolver tries to write.
            m_resolver->resolve(m_session, c.conflict, {});
        } catch (const BusinessException& failure) {
            refusal = failure.message();
        } catch (const DatabaseError& failure) {
            refusal = failure.message();
        }
        EXPECT_EQ(refusal, c.message);
        EXPECT_EQ(databaseSnapshot(*m_database), before);
        // The conflict must stay open after a refusal, so that it can still be settled another
        // way.
        EXPECT_EQ(m_database->syncConflicts().existingById(c.conflict.id).resolutionStatus, QStringLiteral("open"));
    }
    // diff refuses alike.
    EXPECT_EQ(businessRefusalOf([&] { m_resolver->diff(cases[1].conflict); }),
              QStringLiteral("Type de fiche inconnu : résolution manuelle impossible."));
}

// A pulled row this computer refused (its product was not here) is written by « Comparer » once
// what it needs has come; until then, « Comparer » says why and what brings it, and « Vu », which
// would leave the computers apart, is not offered.
TEST_F(ConflictResolverTest, ARefusedPulledRowIsWrittenOnceItCanBe)
{
    // Only an id at this point: no product bears it until the INSERT further down.
    const QString productId = newId();
    const QString movementId = newId();
    // The applier doesn't write this movement, whose product is missing; it records a conflict
    // instead, the one read below.
    SyncApplier(*m_database).apply(
        { change(QStringLiteral("stock_movement"), movementId, 1,
                 movementPayload(movementId, productId, 5000, 0, QStringLiteral("2026-03-05T10:15:00.000+01:00"))) });
    ASSERT_EQ(conflicts().size(), 1u);
    const SyncConflict refused = conflicts().front();

    // Taken after the applier has run, so it includes the refused row's conflict, which the failed
    // attempt must leave untouched.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf([&] { m_resolver->resolve(m_session, refused, {}); }),
              QStringLiteral("Toujours impossible à enregistrer sur ce poste : Élément lié absent ou refusé. Elle le sera une "
                             "fois reçu ce qu'elle désigne : synchronisez ce poste, puis comparez de nouveau."));
    // « Vu » would leave the other computers holding a movement this one lacks.
    EXPECT_FALSE(m_resolver->seenKeepsAlike(refused));
    EXPECT_EQ(databaseSnapshot(*m_database), before);

    // Inserted by plain SQL, which puts nothing in the queue: the empty queue checked at the end
    // then speaks for the resolution alone.
    m_database->customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name) VALUES (?, ?, 'Riz')"),
                                { productId, m_session.establishment.id });
    // The same conflict as in the failed attempt, tried again without change: only the presence of
    // the product makes it succeed.
    m_resolver->resolve(m_session, refused, {});
    EXPECT_EQ(stored(QStringLiteral("stock_movements"), movementId, QStringLiteral("quantity_in")).toLongLong(), 5000);
    // The stock follows the movement: 5000 in and 0 out give a balance of 5000, so writing the row
    // late has the same effect on stock as receiving it in order.
    EXPECT_EQ(balance(productId), 5000);
    EXPECT_EQ(m_database->syncConflicts().existingById(refused.id).resolutionStatus, QStringLiteral("resolved_remote"));
    // The row came from the other computer as it is there: nothing to send back.
    EXPECT_TRUE(queue().empty());
}

} // namespace
