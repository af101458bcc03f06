// Customers' assets: normalisation, the identifier rule, the year limits, the order of the
// checks and deactivation while an order is unfinished.

#include "workshop_test.h"

#include "support/folded_search.h"

#include "core/database/watched_query.h"

#include <map>

namespace {

class AssetTest : public WorkshopTest
{
protected:
    // Fills in the fixture's customer and leaves kind, year and the rest at their defaults, so a
    // refusal comes from what the test itself sets.
    AssetDraft draft(const QString& label, const QString& identifier = {}) const
    {
        return { .customerId = m_customer, .label = label, .identifier = identifier };
    }
};

TEST_F(AssetTest, TextsAreStoredTrimmedAndIdentifiersInCapitals)
{
    // Padding is cut from each text, but capitals are applied to the identifier and serial number
    // alone. The "é" becoming "É" shows that the conversion covers accented letters, and notes
    // made of spaces are stored as null.
    const WorkshopAsset asset = m_service->createAsset(
        m_session, { .customerId = m_customer, .kind = AssetKind::equipment, .label = QStringLiteral("  Groupe électrogène  "),
                     .identifier = QStringLiteral("  ge-5kva é "), .serialNumber = QStringLiteral(" sn-77a "),
                     .year = 2020, .notes = QStringLiteral("   ") });
    EXPECT_EQ(asset.label, QStringLiteral("Groupe électrogène"));
    EXPECT_EQ(asset.identifier, QStringLiteral("GE-5KVA É"));
    EXPECT_EQ(asset.serialNumber, QStringLiteral("SN-77A"));
    EXPECT_EQ(asset.notes, std::nullopt);
    EXPECT_EQ(asset.kind, AssetKind::equipment);
    EXPECT_TRUE(asset.isActive);
    EXPECT_EQ(assetDisplay(asset), QStringLiteral("Groupe électrogène — GE-5KVA É"));

    // Blank codes become null instead of empty text, so the displayed name has no dangling dash.
    const WorkshopAsset bare = m_service->createAsset(
        m_session, { .customerId = m_customer, .label = QStringLiteral("Vélo"), .identifier = QStringLiteral("  "),
                     .serialNumber = QStringLiteral(" ") });
    EXPECT_EQ(bare.identifier, std::nullopt);
    EXPECT_EQ(bare.serialNumber, std::nullopt);
    EXPECT_EQ(assetDisplay(bare), QStringLiteral("Vélo"));
    // Two creations here and the fixture's car make three.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'workshop_asset'")), 3);
}

TEST_F(AssetTest, AnIdentifierIsHeldByOneActiveAssetOfTheShop)
{
    // The fixture's car holds "LT 123 AB".
    const DatabaseSnapshot before = snapshot();
    // The typed plate is in lower case and padded, so it collides only because it is normalised
    // before the comparison. The message quotes the normalised form and the label of the asset
    // that holds it.
    EXPECT_EQ(businessRefusalOf<ValidationException>(
                  [&] { m_service->createAsset(m_session, draft(QStringLiteral("Peugeot 208"), QStringLiteral(" lt 123 ab "))); }),
              QStringLiteral("« LT 123 AB » est déjà enregistré (Toyota Corolla)."));
    // Comparing snapshots shows that the refusal left no trace, which a check of the returned
    // message alone would miss.
    EXPECT_EQ(snapshot(), before);

    // Saving the car again passes; the same plate in another shop passes.
    EXPECT_NO_THROW(m_service->updateAsset(m_session, m_car.id, draft(QStringLiteral("Toyota Corolla"), QStringLiteral("LT 123 AB"))));
    // A copy of the session moved to another shop; m_session keeps its own. The owner below has to
    // be created in that shop too, since a customer of another shop is refused.
    AppSession elsewhere = m_session;
    elsewhere.establishment = *m_database->establishments().findById(seedEstablishment());
    const QString otherCustomer = addCustomer(QStringLiteral("Awa Ndiaye"), elsewhere.establishment.id);
    EXPECT_NO_THROW(m_service->createAsset(elsewhere, { .customerId = otherCustomer, .label = QStringLiteral("Kia Rio"),
                                                        .identifier = QStringLiteral("LT 123 AB") }));

    // Once the car is retired its plate is free; reactivating it leaves two active holders.
    m_service->setAssetActive(m_session, m_car.id, false);
    const WorkshopAsset second = m_service->createAsset(m_session, draft(QStringLiteral("Peugeot 208"), QStringLiteral("lt 123 ab")));
    EXPECT_EQ(second.identifier, QStringLiteral("LT 123 AB"));
    // Reactivation does not repeat the identifier check made on creation, so it passes although
    // the second asset now holds the plate.
    EXPECT_NO_THROW(m_service->setAssetActive(m_session, m_car.id, true));
    // The count spans both shops: the Peugeot, the reactivated Corolla and the Kia Rio of the
    // other shop.
    EXPECT_EQ(count(QStringLiteral("workshop_assets"), QStringLiteral("identifier = 'LT 123 AB' AND is_active = 1")), 3);
}

// The upper limit follows the clock: 2027 passes and 2028 fails because the fixture's current year
// is 2026. Moving that clock to another year means changing these cases.
TEST_F(AssetTest, YearsFrom1900ToNextYear)
{
    struct Case {
        std::optional<qint64> year;
        bool accepted;
    };
    // Both limits are tested on each side, 1899 against 1900 and 2027 against 2028. A missing year
    // is allowed, and -1 is what the asset dialog sends for a year it cannot read.
    const std::vector<Case> cases { { std::nullopt, true }, { 1900, true }, { 2027, true }, { 1899, false },
                                    { 2028, false }, { -1, false } };
    for (const Case& entry : cases) {
        AssetDraft input = draft(QStringLiteral("Moto"));
        input.year = entry.year;
        // The helper gives an empty string when nothing is thrown, so one comparison serves
        // accepted and refused years alike. Accepted drafts pile up as assets named "Moto", which
        // do not clash because they have no identifier.
        const QString refusal = businessRefusalOf<ValidationException>([&] { m_service->createAsset(m_session, input); });
        EXPECT_EQ(refusal, entry.accepted ? QString() : QStringLiteral("Année invalide."))
            << (entry.year ? *entry.year : 0);
    }
}

// Several drafts break two rules at once, and the message tells which check came first: label,
// kind, year, owner, then identifier. Reordering the checks in the service changes the message a
// user sees first.
TEST_F(AssetTest, ChecksRunInTheirOrderAndWriteNothing)
{
    AppSession elsewhere = m_session;
    elsewhere.establishment = *m_database->establishments().findById(seedEstablishment());
    const QString foreignCustomer = addCustomer(QStringLiteral("Awa Ndiaye"), elsewhere.establishment.id);
    // Taken after the foreign customer is added, because that insertion is a write of the test's
    // own and would make the final comparison fail.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AssetDraft input;
        QString message;
    };
    // The last draft uses the plate of the fixture's car and has no owner, yet the answer is about
    // the customer: ownership is settled before the identifier is looked up.
    const std::vector<Case> cases {
        { "blank label before bad kind", { .customerId = m_customer, .kind = QStringLiteral("boat"), .label = QStringLiteral("  ") },
          QStringLiteral("La marque et le modèle (ou la désignation) sont obligatoires.") },
        { "bad kind", { .customerId = m_customer, .kind = QStringLiteral("boat"), .label = QStringLiteral("Zodiac") },
          QStringLiteral("Type invalide.") },
        { "bad year before owner", { .label = QStringLiteral("Zodiac"), .year = 1800 }, QStringLiteral("Année invalide.") },
        { "no owner", { .label = QStringLiteral("Zodiac") }, QStringLiteral("Choisissez le client.") },
        { "owner of another shop", { .customerId = foreignCustomer, .label = QStringLiteral("Zodiac") },
          QStringLiteral("Choisissez le client.") },
        { "owner before identifier", { .label = QStringLiteral("Zodiac"), .identifier = QStringLiteral("LT 123 AB") },
          QStringLiteral("Choisissez le client.") },
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createAsset(m_session, entry.input); }), entry.message)
            << entry.name;
        // An update must refuse the same drafts with the same words. For the last one only the
        // creation above proves the order, as the car may keep its own plate.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->updateAsset(m_session, m_car.id, entry.input); }),
                  entry.message)
            << entry.name;
    }
    // The draft itself is valid, so the missing right is the sole reason for the refusal, and it
    // comes as another exception type.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->createAsset(withRights({ QStringLiteral("workshop.view") }), draft(QStringLiteral("Zodiac"))); }),
              QStringLiteral("Action non autorisée (workshop.create)."));
    EXPECT_EQ(snapshot(), before);
}

// An update replaces the whole asset: what the draft omits is cleared, not kept.
TEST_F(AssetTest, UpdateWritesEveryFieldAndLogsBothRows)
{
    const QString newOwner = addCustomer(QStringLiteral("Paul Biya"));
    // The draft has no identifier, so the car loses "LT 123 AB". A caller who wants to keep a
    // field has to send it again.
    const WorkshopAsset updated = m_service->updateAsset(
        m_session, m_car.id, { .customerId = newOwner, .label = QStringLiteral("Toyota Yaris"), .year = 2015 });
    EXPECT_EQ(updated.customerId, newOwner);
    EXPECT_EQ(updated.identifier, std::nullopt);
    EXPECT_EQ(updated.year, 2015);
    const std::optional<AuditLog> log = m_database->auditLogs().selectOne(QStringLiteral("action = 'update'"));
    ASSERT_TRUE(log);
    // The old plate can be found in the old values, and the new label in the new ones, so the log
    // lets a reader rebuild both states.
    EXPECT_TRUE(log->oldValues->contains(QStringLiteral("LT 123 AB")));
    EXPECT_TRUE(log->newValues->contains(QStringLiteral("Toyota Yaris")));
}

// A completed order still blocks deactivation, because the work is done but the asset has not been
// handed back. Delivery is what releases it.
TEST_F(AssetTest, DeactivationWaitsForEveryUnfinishedOrder)
{
    const WorkOrder completed = orderAt(WorkOrderStatus::completed);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->setAssetActive(m_session, m_car.id, false); }),
              QStringLiteral("Ordre de travail en cours : ") + completed.reference + QStringLiteral("."));
    EXPECT_EQ(snapshot(), before);

    // The card payment covers the full total of the order. Delivery has to come before the second
    // attempt, which would otherwise be refused like the first.
    m_service->deliver(m_session, completed.id, { card(completed.totalAmount) });
    m_service->setAssetActive(m_session, m_car.id, false);
    EXPECT_FALSE(m_database->workshopAssets().findById(m_car.id)->isActive);
    // One entry, from the attempt that succeeded; the refused one logged nothing.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'deactivate' AND entity_id = ?"), { m_car.id }), 1);
    // The customer's only asset is now inactive, so this list is empty although the row still
    // exists.
    EXPECT_TRUE(m_service->assets(m_shop, m_customer).empty());
}

TEST_F(AssetTest, ListsOfCustomersAndAssets)
{
    // The lower-case initial is deliberate: it puts this name after the capitals in the expected
    // order.
    const QString zed = addCustomer(QStringLiteral("zed Atangana"));
    CustomersCompanion inactive = CustomersCompanion::insert(newId(), m_shop, QStringLiteral("Béatrice"));
    inactive.isActive = false;
    m_database->customers().insert(inactive);
    CustomersCompanion deleted = CustomersCompanion::insert(newId(), m_shop, QStringLiteral("Albert"));
    // Deletion is a timestamp on a row that stays in the table, so the query has to filter it out.
    // "Albert" would otherwise come first.
    deleted.deletedAt = std::optional<QDateTime>(m_now);
    m_database->customers().insert(deleted);

    QStringList names;
    for (const Customer& customer : m_service->customers(m_shop))
        names << customer.fullName;
    // Capitals sort before lower case; inactive customers stay, deleted ones do not.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Béatrice"), QStringLiteral("Jean Mbarga"), QStringLiteral("zed Atangana") }));
    Q_UNUSED(zed);

    m_service->createAsset(m_session, draft(QStringLiteral("Audi A3")));
    const WorkshopAsset retired = m_service->createAsset(m_session, draft(QStringLiteral("Renault 4")));
    m_service->setAssetActive(m_session, retired.id, false);
    QStringList labels;
    for (const WorkshopAsset& asset : m_service->assets(m_shop, m_customer))
        labels << asset.label;
    // The Audi was created after the Corolla but comes first, so the order is by label. The
    // retired Renault is left out.
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Audi A3"), QStringLiteral("Toyota Corolla") }));
}

// Assets come by latest visit, then those never brought in. The mower, seen on day 2, precedes the
// car, seen on day 1, and both precede the Audi and the Renault, which have no order.
TEST_F(AssetTest, TheAssetListOrderAndItsSearch)
{
    CustomersCompanion phone;
    // Only the phone is set in this companion, so the update leaves the customer's other columns
    // alone. The number is there to prove further down that the search ignores it.
    phone.phone = std::optional<QString>(QStringLiteral("699 11 22 33"));
    m_database->customers().update(phone, QStringLiteral("id = ?"), { m_customer });
    const QString owner = addCustomer(QStringLiteral("Awa Ndiaye"));
    const WorkshopAsset never = m_service->createAsset(m_session, { .customerId = owner, .label = QStringLiteral("Audi A3") });
    const WorkshopAsset mower = m_service->createAsset(
        m_session, { .customerId = owner, .kind = AssetKind::equipment, .label = QStringLiteral("Tondeuse"),
                     .serialNumber = QStringLiteral("sn-4") });
    const WorkshopAsset retired = m_service->createAsset(m_session, { .customerId = owner, .label = QStringLiteral("Renault 4") });
    m_service->setAssetActive(m_session, retired.id, false);

    // The car: a delivered then a cancelled order; the mower: one later order still open.
    const WorkOrder delivered = orderAt(WorkOrderStatus::delivered);
    // Each order gets its own day, so the latest visit is unambiguous. Both shifts count from
    // m_now, which stays at the starting time: the second means day 2, not day 3.
    m_clock.fixAt(m_now.addDays(1));
    orderAt(WorkOrderStatus::cancelled);
    m_clock.fixAt(m_now.addDays(2));
    m_service->createOrder(m_session, { .customerId = owner, .assetId = mower.id, .description = QStringLiteral("Lame") });

    const auto listed = [&](const QString& search) {
        // The query is created without a parent, so the caller owns it and the unique_ptr frees it
        // after the rows are read.
        std::unique_ptr<WatchedQuery> query(m_service->watchAssets(m_shop, search, nullptr));
        return m_service->assetsOf(*query);
    };
    // A search made of spaces counts as no search. The retired Renault is listed here, unlike in
    // the assets() list.
    const std::vector<AssetEntry> all = listed(QStringLiteral("  "));
    QStringList labels;
    for (const AssetEntry& entry : all)
        labels << entry.asset.label;
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Tondeuse"), QStringLiteral("Toyota Corolla"), QStringLiteral("Audi A3"),
                                     QStringLiteral("Renault 4") }));
    // The cancelled order counts as a visit: with the delivered one it makes two, and it sets the
    // last visit to day 1.
    EXPECT_EQ(all[1].visits, 2);
    EXPECT_EQ(all[1].lastVisit, m_now.addDays(1));
    EXPECT_EQ(all[1].owner.fullName, QStringLiteral("Jean Mbarga"));
    EXPECT_EQ(all[2].visits, 0);
    EXPECT_EQ(all[2].lastVisit, std::nullopt);
    // The mower has no identifier, so its serial number stands in. The car shows its identifier,
    // and an asset with neither gets a dash.
    EXPECT_EQ(assetReference(all[0].asset), QStringLiteral("SN-4"));
    EXPECT_EQ(assetReference(all[1].asset), QStringLiteral("LT 123 AB"));
    EXPECT_EQ(assetReference(all[2].asset), QStringLiteral("—"));
    Q_UNUSED(never);

    struct Case {
        QString search;
        QStringList labels;
    };
    // Identifier, serial number and owner are searched whatever the capitals, and matches keep the
    // list's order. The phone number stored above finds nothing.
    const std::vector<Case> cases {
        { QStringLiteral("lt 123"), { QStringLiteral("Toyota Corolla") } },
        { QStringLiteral("sn-4"), { QStringLiteral("Tondeuse") } },
        { QStringLiteral("NDIAYE"), { QStringLiteral("Tondeuse"), QStringLiteral("Audi A3"), QStringLiteral("Renault 4") } },
        { QStringLiteral("699 11"), {} },
    };
    for (const Case& entry : cases) {
        QStringList found;
        for (const AssetEntry& listedEntry : listed(entry.search))
            found << listedEntry.asset.label;
        EXPECT_EQ(found, entry.labels) << entry.search.toStdString();
    }

    // The history holds every order of the car, latest first, with the delivery's sale.
    const std::vector<WorkOrderView> history = m_service->assetHistory(m_car.id);
    // Stops the test here on a wrong size, since the lines below index into the vector.
    ASSERT_EQ(history.size(), 2U);
    EXPECT_EQ(history[0].order.status, WorkOrderStatus::cancelled);
    EXPECT_EQ(history[1].order.id, delivered.id);
    ASSERT_TRUE(history[1].sale);
    EXPECT_EQ(history[1].sale->id, delivered.saleId);
}

// Found by the label or the owner, both folded on both sides.
TEST_F(AssetTest, TheListSearchFoldsCapitalsAndAccents)
{
    // A neutral owner, so that the assets in the first group can be found by their label alone.
    // "Moto" plays the same part for those found by owner.
    const QString plain = addCustomer(QStringLiteral("Bob Kuo"));
    std::map<QString, std::pair<bool, QString>> named;  // asset id → by owner, name
    for (const QString& name : foldedSearchNames()) {
        named[m_service->createAsset(m_session, { .customerId = plain, .label = name }).id] = { false, name };
        named[m_service->createAsset(m_session, { .customerId = addCustomer(name), .label = QStringLiteral("Moto") }).id] =
            { true, name };
    }
    for (const bool byOwner : { false, true }) {
        SCOPED_TRACE(byOwner ? "owner" : "label");
        expectFoldedSearches([&](const QString& typed) {
            std::unique_ptr<WatchedQuery> query(m_service->watchAssets(m_shop, typed, nullptr));
            QStringList names;
            // Each name exists twice, once as label and once as owner, and a search finds both.
            // Keeping one group per pass avoids double names, and the lookup also drops the
            // fixture's car, which is not in the map.
            for (const AssetEntry& entry : m_service->assetsOf(*query))
                if (const auto it = named.find(entry.asset.id); it != named.end() && it->second.first == byOwner)
                    names << it->second.second;
            return names;
        });
    }
}

} // namespace
