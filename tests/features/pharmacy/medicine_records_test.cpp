// Medicine records: saving a record, making a product batch-tracked, the medicine list and its
// filters, and the expiry rule.

#include "pharmacy_test.h"

#include "features/pharmacy/domain/expiry_rule.h"

#include "core/database/watched_query.h"
#include "core/utils/calendar_day.h"

#include <QCoreApplication>

#include <map>

#include <gtest/gtest.h>

namespace {

using MedicineRecordsTest = PharmacyTest;

// Gives the text by which the filter cases compare the listed rows.
QString nameOf(const MedicineRow& row) { return row.product.name; }

TEST_F(MedicineRecordsTest, SavingRecordsNormalisesAndAudits)
{
    const QString product = addProduct({ .name = QStringLiteral("Doliprane 500") });

    // given no record, when saved as a narcotic without the prescription flag and with blank texts
    const PharmacyProduct created = m_service->saveMedicine(m_session, product, QStringLiteral("  Paracétamol "),
                                                            QStringLiteral("   "), QStringLiteral(""), true, true, false);
    // then the narcotic requires a prescription and blanks are stored as none
    EXPECT_EQ(created.dci, std::optional<QString>(QStringLiteral("Paracétamol")));
    // Spaces alone and, for the form below, an empty text both end up as null.
    EXPECT_EQ(created.dosage, std::nullopt);
    EXPECT_EQ(created.galenicForm, std::nullopt);
    // The three flags passed to saveMedicine are tracking, narcotic and prescription, in that
    // order. The call passed true, true, false, so this value was raised by the narcotic flag.
    EXPECT_TRUE(created.requiresPrescription);
    EXPECT_TRUE(created.isNarcotic);
    EXPECT_TRUE(created.isBatchTracked);

    // A second save for the same product changes the existing record. With the narcotic flag gone,
    // the prescription flag follows its own argument again, and tracking may stop because the
    // product has no lot.
    const PharmacyProduct updated = m_service->saveMedicine(m_session, product, QStringLiteral("Paracétamol"),
                                                            QStringLiteral("500 mg"), QStringLiteral("Comprimé"), false,
                                                            false, false);
    EXPECT_EQ(updated.id, created.id);
    EXPECT_FALSE(updated.requiresPrescription);
    EXPECT_EQ(updated.dosage, std::optional<QString>(QStringLiteral("500 mg")));

    // Sorted by rowid so that the creation comes before the update.
    const SqlRows audit = m_database->customSelect(
        QStringLiteral("SELECT action, old_values, new_values FROM audit_logs WHERE entity_type = 'pharmacy_product' "
                       "AND entity_id = ? ORDER BY rowid"),
        { created.id });
    ASSERT_EQ(audit.size(), 2U);
    EXPECT_EQ(audit[0].value(QStringLiteral("action")).toString(), QStringLiteral("create"));
    // A creation has no earlier state, so the old values are a database null and not an empty
    // object.
    EXPECT_TRUE(audit[0].value(QStringLiteral("old_values")).isNull());
    EXPECT_EQ(audit[1].value(QStringLiteral("action")).toString(), QStringLiteral("update"));
    // The old values hold the record as it was before the second save, still a narcotic. Parsing
    // them makes the check independent of the order of the keys.
    const auto old = nlohmann::ordered_json::parse(audit[1].value(QStringLiteral("old_values")).toString().toStdString());
    EXPECT_EQ(old["dci"], "Paracétamol");
    EXPECT_EQ(old["isNarcotic"], true);
    // The creation time is written to the audit as a JSON number, not as a date text.
    EXPECT_TRUE(old["createdAt"].is_number());
    const auto now = nlohmann::ordered_json::parse(audit[1].value(QStringLiteral("new_values")).toString().toStdString());
    EXPECT_EQ(now["galenicForm"], "Comprimé");
}

// Tracking can be stopped once no lot holds any quantity. The status and the expiry date of a lot
// make no difference, since stock in a blocked or expired lot would lose its trace just the same.
TEST_F(MedicineRecordsTest, TrackingOffIsRefusedWhileAnyBatchHoldsStock)
{
    struct Case {
        const char* name;
        QString status;
        QString expiry;
        // The quantity the lot should hold when tracking is turned off; zero makes the loop empty
        // the lot after planting it.
        qint64 quantity;
        bool refused;
    };
    // The third date lies in the past, which makes that lot expired although its status is active.
    const std::vector<Case> cases {
        { "active batch with stock", QStringLiteral("active"), QStringLiteral("2027-01-31"), 1000, true },
        { "blocked batch with stock", QStringLiteral("blocked"), QStringLiteral("2027-01-31"), 1000, true },
        { "expired batch with stock", QStringLiteral("active"), QStringLiteral("2025-01-31"), 1000, true },
        { "only an empty batch", QStringLiteral("active"), QStringLiteral("2027-01-31"), 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the product name, so each case works on a product and a lot of
        // its own.
        const QString product = addProduct({ .name = QString::fromUtf8(c.name) });
        addRecord(product, { .dci = QStringLiteral("X") });
        const PharmacyBatch planted = plantBatch(product, QStringLiteral("L1"), c.expiry, 1000, c.status);
        // The lot is planted with 1000 and then set to zero, so its row still exists. The case
        // thus shows that an empty lot does not block the change, which differs from having no
        // lot.
        if (c.quantity == 0)
            m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET quantity = 0 WHERE id = ?"), { planted.id });
        // Taken inside the loop, because each case adds a product, a record and a lot before the
        // call under test.
        const DatabaseSnapshot before = snapshot();
        // Gives the refusal's message, or an empty text when the call goes through, so both
        // outcomes can be checked from one call.
        const QString message = businessRefusalOf([&] {
            m_service->saveMedicine(m_session, product, QStringLiteral("X"), {}, std::nullopt, false, false, false);
        });
        if (c.refused) {
            EXPECT_EQ(message, QStringLiteral("Des lots de ce produit sont encore en stock : le suivi par lots ne peut pas "
                                              "être arrêté."));
            EXPECT_EQ(snapshot(), before);
        } else {
            EXPECT_EQ(message, QString());
            EXPECT_FALSE(m_service->info(product)->isBatchTracked);
        }
    }
}

// Three different kinds of failure: a broken rule, a missing right and an unknown product. One
// snapshot covers them, since none may write anything.
TEST_F(MedicineRecordsTest, SavingRefusals)
{
    const QString service = addProduct({ .name = QStringLiteral("Conseil"), .stockable = false });
    const DatabaseSnapshot before = snapshot();
    // The template argument names the exception type expected. Tracking is the one flag set, and
    // it is what a product outside stock management cannot have.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] {
                  m_service->saveMedicine(m_session, service, {}, {}, std::nullopt, true, false, false);
              }),
              QStringLiteral("« Conseil » n'est pas géré en stock : il ne peut pas être suivi par lots."));
    AppSession reader = m_session;
    reader.permissions = { QStringLiteral("pharmacy.view") };
    // Tracking is off in this call, so the product itself gives no reason to refuse and the
    // missing right is what remains.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->saveMedicine(reader, service, {}, {}, std::nullopt, false, false, false);
              }),
              QStringLiteral("Action non autorisée (pharmacy.update)."));
    // An id that belongs to no product is reported as a state error and not as a refusal with a
    // message for the user.
    EXPECT_TRUE(isStateError([&] { m_service->saveMedicine(m_session, newId(), {}, {}, std::nullopt, false, false, false); }));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MedicineRecordsTest, EnsureTrackedCreatesOrTurnsTrackingOn)
{
    const QString bare = addProduct({ .name = QStringLiteral("Sans fiche") });
    const QString untracked = addProduct({ .name = QStringLiteral("Non suivi") });
    // A record that exists with tracking off, and with a DCI and a prescription flag that must
    // survive the change.
    addRecord(untracked, { .dci = QStringLiteral("Ibuprofène"), .prescription = true, .batchTracked = false });
    const QString service = addProduct({ .name = QStringLiteral("Service"), .stockable = false });

    // The caller opens the transaction and passes the product it has just read, so both changes
    // are committed together.
    m_database->transaction([&] {
        m_service->ensureTracked(m_session, m_service->product(m_session, bare));
        m_service->ensureTracked(m_session, m_service->product(m_session, untracked));
    });
    // A product without a record receives one with tracking on and nothing else filled in.
    const PharmacyProduct created = *m_service->info(bare);
    EXPECT_TRUE(created.isBatchTracked);
    EXPECT_FALSE(created.requiresPrescription);
    EXPECT_FALSE(created.isNarcotic);
    EXPECT_EQ(created.dci, std::nullopt);
    // An existing record has tracking turned on while its other values stay as they were.
    const PharmacyProduct turned = *m_service->info(untracked);
    EXPECT_TRUE(turned.isBatchTracked);
    EXPECT_TRUE(turned.requiresPrescription);
    EXPECT_EQ(turned.dci, std::optional<QString>(QStringLiteral("Ibuprofène")));
    // Unlike a record saved through saveMedicine, one created on the way to tracking writes no
    // creation entry in the audit.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_id = ?"), { created.id }), 0);

    // Tracking a product outside stock management is refused here too, with a shorter message than
    // the one from saveMedicine.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] {
                  m_database->transaction([&] { m_service->ensureTracked(m_session, m_service->product(m_session, service)); });
              }),
              QStringLiteral("« Service » n'est pas géré en stock."));
}

TEST_F(MedicineRecordsTest, MedicineListFilters)
{
    const QString amox = addProduct({ .name = QStringLiteral("Amoxil 500"), .barcode = QStringLiteral("6001234"),
                                      .sku = QStringLiteral("AMX500") });
    addRecord(amox, { .dci = QStringLiteral("Amoxicilline") });
    const QString free = addProduct({ .name = QStringLiteral("Coton hydrophile") });
    // Has a record but a price of zero, so it appears in the general list and not at the counter.
    const QString unpriced = addProduct({ .name = QStringLiteral("Aspirine échantillon"), .salePrice = 0 });
    addRecord(unpriced, { .dci = QStringLiteral("Acide acétylsalicylique") });
    // Like the cotton it has no record, but its code marks it as a night product, and that keeps
    // it out of the list.
    addProduct({ .name = QStringLiteral("Chambre double"), .sku = QStringLiteral("nuit-02") });
    const QString inactive = addProduct({ .name = QStringLiteral("Ancien sirop") });
    // This product, the deleted one and the one from another shop appear in none of the expected
    // lists.
    m_database->customStatement(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { inactive });
    const QString deleted = addProduct({ .name = QStringLiteral("Supprimé") });
    m_database->customStatement(QStringLiteral("UPDATE products SET deleted_at = '2026-01-01T00:00:00' WHERE id = ?"),
                                { deleted });
    addProduct({ .name = QStringLiteral("Autre boutique") }, seedEstablishment());

    struct Case {
        const char* name;
        bool counter;
        QString search;
        QStringList expected;
    };
    // The counter list drops the cotton for want of a record and the aspirin for its zero price.
    // Names match in any case after trimming, and a part of the DCI is enough: "cétyl" lies inside
    // "acétylsalicylique". A barcode has to match in full, so 600123 does not find 6001234.
    const std::vector<Case> cases {
        { "records first, then by name", false, QString(),
          { QStringLiteral("Amoxil 500"), QStringLiteral("Aspirine échantillon"), QStringLiteral("Coton hydrophile") } },
        { "counter: records priced above 0", true, QString(), { QStringLiteral("Amoxil 500") } },
        { "name in any case", false, QStringLiteral("  AMOX "), { QStringLiteral("Amoxil 500") } },
        { "DCI part", false, QStringLiteral("cétyl"), { QStringLiteral("Aspirine échantillon") } },
        { "exact barcode", false, QStringLiteral("6001234"), { QStringLiteral("Amoxil 500") } },
        { "partial barcode", false, QStringLiteral("600123"), {} },
        { "exact code", false, QStringLiteral("AMX500"), { QStringLiteral("Amoxil 500") } },
        { "night product never", false, QStringLiteral("Chambre"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names;
        for (const MedicineRow& row : m_service->medicines(m_shop, c.counter, c.search))
            names << nameOf(row);
        // Compares the lists as they are, so the order of the rows counts as well as their
        // content.
        EXPECT_EQ(names, c.expected);
    }
    (void)free;
}

// Surrounds one usable lot with lots that must not supply the next expiry date, then checks how
// stock splits into batched, unbatched and deliverable.
TEST_F(MedicineRecordsTest, FiguresAndNextExpiry)
{
    const QString product = addProduct({ .name = QStringLiteral("Augmentin") });
    addRecord(product, { .dci = QStringLiteral("Amoxicilline"), .dosage = QStringLiteral("1 g") });
    // Expired the day before the current day, 2026-03-10. This lot and the next three expire
    // earlier than OK1, so counting any of them by mistake would change nextExpiry.
    plantBatch(product, QStringLiteral("EXP"), QStringLiteral("2026-03-09"), 1000);
    plantBatch(product, QStringLiteral("BLK"), QStringLiteral("2026-04-01"), 2000, QStringLiteral("blocked"));
    const PharmacyBatch empty = plantBatch(product, QStringLiteral("EMP"), QStringLiteral("2026-04-02"), 1000);
    // Empties the lot alone and leaves the stock balance as it was, so this quantity moves from
    // batched to unbatched.
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET quantity = 0 WHERE id = ?"), { empty.id });
    const PharmacyBatch gone = plantBatch(product, QStringLiteral("DEL"), QStringLiteral("2026-04-03"), 1000);
    // Deleting the lot this way also leaves its 1000 in the stock balance, now outside any lot.
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET deleted_at = '2026-03-01T00:00:00' WHERE id = ?"),
                                { gone.id });
    plantBatch(product, QStringLiteral("OK1"), QStringLiteral("2026-05-20"), 1500);
    addFreeStock(product, 500);

    const std::vector<MedicineRow> rows = m_service->medicines(m_shop, false, QString());
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].nextExpiry, std::optional<QString>(QStringLiteral("2026-05-20")));
    // The balance still counts everything received: 1000 + 2000 + 1000 + 1000 + 1500 in lots and
    // 500 outside.
    EXPECT_EQ(rows[0].stock, 7000);
    EXPECT_EQ(rows[0].batched, 4500);  // expired 1000, blocked 2000, empty 0, active 1500; deleted left out
    // 7000 - 4500: the 500 added outside lots, the 1000 of the emptied lot and the 1000 of the
    // deleted one.
    EXPECT_EQ(rows[0].unbatched(), 2500);
    EXPECT_EQ(rows[0].deliverable, 4000);  // the 2500 in no lot and the active lot's 1500
    EXPECT_EQ(rows[0].subtitle(), QStringLiteral("Amoxicilline · 1 g"));
}

// Compares the figure shown in the list with the one BatchLedger gives, over three ways of holding
// stock. If the two drifted apart, the list would promise quantities that the ledger does not
// count as deliverable.
TEST_F(MedicineRecordsTest, TheListsDeliverableStockIsTheLedgers)
{
    // A lot expiring today still serves; lots holding more than the stock leave nothing in no lot.
    const QString expiringToday = addProduct({ .name = QStringLiteral("Clamoxyl") });
    addRecord(expiringToday, { .dci = QStringLiteral("Amoxicilline") });
    // The date equals the current day, so the 800 still count; the blocked 300 beside them do not.
    plantBatch(expiringToday, QStringLiteral("TOD"), QStringLiteral("2026-03-10"), 800);
    plantBatch(expiringToday, QStringLiteral("BLK"), QStringLiteral("2026-06-01"), 300, QStringLiteral("blocked"));
    const QString overLots = addProduct({ .name = QStringLiteral("Dafalgan") });
    addRecord(overLots, { .dci = QStringLiteral("Paracétamol") });
    plantBatch(overLots, QStringLiteral("D1"), QStringLiteral("2026-09-01"), 2000);
    // Brings the balance down to 500 while the lot keeps 2000. The difference of -1500 is taken as
    // nothing outside lots and is not subtracted, so 2000 stay deliverable.
    m_database->customStatement(QStringLiteral("UPDATE stock_balances SET quantity = quantity - 1500 WHERE product_id = ?"),
                                { overLots });
    const QString free = addProduct({ .name = QStringLiteral("Eau oxygénée") });
    addRecord(free, { .dci = QStringLiteral("Peroxyde") });
    // The product has no lot, so its whole stock is outside lots and deliverable.
    addFreeStock(free, 600);

    const std::map<QString, qint64> expected { { expiringToday, 800 }, { overLots, 2000 }, { free, 600 } };
    BatchLedger ledger(*m_database);
    const std::vector<MedicineRow> rows = m_service->medicines(m_shop, false, QString());
    // Checked before the loop, where looking up a product that is not in the map would throw.
    ASSERT_EQ(rows.size(), expected.size());
    for (const MedicineRow& row : rows) {
        SCOPED_TRACE(row.product.name.toStdString());
        EXPECT_EQ(row.deliverable, expected.at(row.product.id));
        EXPECT_EQ(row.deliverable, ledger.deliverable(row.product.id));
    }
}

TEST_F(MedicineRecordsTest, ListIsCappedAndFollowsChanges)
{
    // One transaction for the 305 products avoids a commit per insert. The numbers are padded to
    // three digits so that sorting by name follows the count.
    m_database->transaction([&] {
        for (int i = 0; i < 305; ++i)
            addProduct({ .name = QStringLiteral("Produit %1").arg(i, 3, 10, QLatin1Char('0')) });
    });
    // The watch is created without a parent, so the unique_ptr is its sole owner and frees it at
    // the end of the test.
    std::unique_ptr<WatchedQuery> watch(m_service->watchMedicines(m_shop, false, QString(), nullptr));
    std::vector<MedicineRow> rows = m_service->medicineRowsOf(*watch);
    // 305 products exist and 300 rows come back, from 000 to 299.
    ASSERT_EQ(rows.size(), 300U);
    EXPECT_EQ(rows.back().product.name, QStringLiteral("Produit 299"));

    // A record brings its product to the head of the list.
    const QString last = m_database->products().selectOne(QStringLiteral("name = 'Produit 304'"))->id;
    addRecord(last, { .dci = QStringLiteral("Z") });
    // Lets pending events be handled first; the explicit refresh then means the test does not have
    // to wait for a change notice.
    QCoreApplication::processEvents();
    watch->refresh();
    rows = m_service->medicineRowsOf(*watch);
    EXPECT_EQ(rows.front().product.name, QStringLiteral("Produit 304"));
    // Lots and balances feed the figures of a row, so a change in either table has to bring the
    // list up to date.
    EXPECT_TRUE(watch->tables().contains(QStringLiteral("pharmacy_batches")));
    EXPECT_TRUE(watch->tables().contains(QStringLiteral("stock_balances")));
}

// Needs no database, as the functions take the current day as an argument.
TEST(ExpiryRuleTest, LevelsLabelsAndColoursAroundEachLimit)
{
    const QString today = QStringLiteral("2026-03-10");
    struct Case {
        int days;
        ExpiryLevel level;
        QString label;
        QRgb colour;
    };
    // The levels change between -1 and 0, 30 and 31, and 90 and 91 days, so both sides of each
    // limit are listed. From 91 days on the label counts whole months of 30 days, rounded down:
    // 119 gives 3 and 365 gives 12. An overdue label shows the days without the minus sign.
    const std::vector<Case> cases {
        { -3, ExpiryLevel::expired, QStringLiteral("Périmé (3 j)"), 0xFFF2231F },
        { -1, ExpiryLevel::expired, QStringLiteral("Périmé (1 j)"), 0xFFF2231F },
        { 0, ExpiryLevel::critical, QStringLiteral("Expire aujourd'hui"), 0xFFFF5722 },
        { 1, ExpiryLevel::critical, QStringLiteral("1 j"), 0xFFFF5722 },
        { 30, ExpiryLevel::critical, QStringLiteral("30 j"), 0xFFFF5722 },
        { 31, ExpiryLevel::warning, QStringLiteral("31 j"), 0xFFFF8F00 },
        { 90, ExpiryLevel::warning, QStringLiteral("90 j"), 0xFFFF8F00 },
        { 91, ExpiryLevel::ok, QStringLiteral("3 mois"), 0xFF3CB80F },
        { 119, ExpiryLevel::ok, QStringLiteral("3 mois"), 0xFF3CB80F },
        { 365, ExpiryLevel::ok, QStringLiteral("12 mois"), 0xFF3CB80F },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // The date is derived from the day count, for example 2026-03-07 for -3, and daysLeft must
        // lead back to the same count.
        const QString day = CalendarDay::add(today, c.days);
        EXPECT_EQ(daysLeft(day, today), c.days);
        EXPECT_EQ(expiryLevel(day, today), c.level);
        EXPECT_EQ(daysLeftLabel(c.days), c.label);
        // The colour is compared with its alpha, which comes first in the value; FF means fully
        // opaque.
        EXPECT_EQ(expiryColor(c.level).rgba(), c.colour);
    }
}

} // namespace
