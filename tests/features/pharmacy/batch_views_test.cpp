// The batches as the batches screen lists them, its expiry figures, the trace of a batch and the
// pure rules of their cells.

#include "pharmacy_test.h"

#include "features/pharmacy/domain/batch_rules.h"

#include "support/folded_search.h"

#include "core/database/generated/partner_tables.h"
#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/watched_table_model.h"

#include <gtest/gtest.h>

namespace {

// Plants batches at day offsets from 2026-03-10, the day the service under test takes as today,
// then reads them back through the service's watched queries and compares lists, figures and
// texts. listed() and summary() run a new query per call, so they see what the test has just
// written, including rows altered by direct SQL. Quantities are in thousandths of a unit: 1000 is
// one unit. The two BatchRulesTest cases need no database and call the text functions on values
// built by hand. The interface language is shared by the whole process, so a test that changes it
// has to put it back.
class BatchViewsTest : public PharmacyTest
{
protected:
    // Reduces the rows to their batch numbers in the order of the query, so one comparison checks
    // both content and sorting. No row limit is passed, which makes this the complete list that
    // the paged reading is measured against.
    QStringList listed(const QString& filter, const QString& search = {})
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchBatches(m_shop, filter, search, nullptr));
        QStringList numbers;
        for (const BatchView& view : PharmacyService::batchViewsOf(*query))
            numbers << view.batch.batchNumber;
        return numbers;
    }

    // The query alone is not enough: summaryOf() also takes the shop to work out the figures.
    ExpirySummary summary()
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchSummary(m_shop, nullptr));
        return m_service->summaryOf(*query, m_shop);
    }

    // Gives the date as year-month-day text: day(-1) is 2026-03-09 and day(31) is 2026-04-10.
    QString day(int offset) const { return CalendarDay::add(QStringLiteral("2026-03-10"), offset); }
};

TEST_F(BatchViewsTest, DayBoundsOfTheFiguresAndChips)
{
    const QString product = addProduct({ .name = QStringLiteral("Ventoline") });
    struct Case {
        int days;
        QString label;
        QRgb colour;
        // The figures left out of a case are zero, so a batch counted under two headings fails the
        // comparison.
        ExpirySummary counted;
    };
    // Both sides of each bound are tried: expired below 0, critical from 0 to 30, warning from 31
    // to 90, nothing beyond. The day of expiry itself is critical, not expired. The label goes
    // over from days to months between 90 and 91.
    const std::vector<Case> cases {
        { -1, QStringLiteral("Périmé (1 j)"), 0xFFF2231F, { .expired = 1 } },
        { 0, QStringLiteral("Expire aujourd'hui"), 0xFFFF5722, { .critical = 1 } },
        { 30, QStringLiteral("30 j"), 0xFFFF5722, { .critical = 1 } },
        { 31, QStringLiteral("31 j"), 0xFFFF8F00, { .warning = 1 } },
        { 90, QStringLiteral("90 j"), 0xFFFF8F00, { .warning = 1 } },
        { 91, QStringLiteral("3 mois"), 0xFF3CB80F, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // Marks the batches of the earlier rounds as deleted, so the figures and lists below
        // concern just the batch planted next.
        m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET deleted_at = '2026-01-01T00:00:00'"));
        // Adding 10 keeps the number free of a minus sign: -1 gives D9 and 91 gives D101.
        const PharmacyBatch batch = plantBatch(product, QStringLiteral("D%1").arg(c.days + 10), day(c.days), 1000);
        // The colours are written with their alpha byte first, hence fromRgba.
        EXPECT_EQ(batchStateLook(batch, day(0)), (ChipLook { c.label, QColor::fromRgba(c.colour) }));
        EXPECT_EQ(summary(), c.counted);
        // The expiring filter joins the critical and warning ranges, both ends included.
        EXPECT_EQ(listed(BatchFilter::expiring).size(), c.days >= 0 && c.days <= 90 ? 1 : 0);
        EXPECT_EQ(listed(BatchFilter::expired).size(), c.days < 0 ? 1 : 0);
    }
}

TEST_F(BatchViewsTest, BlockedExhaustedAndUnbatched)
{
    const QString product = addProduct({ .name = QStringLiteral("Augmentin") });
    addRecord(product, { .dci = QStringLiteral("Amoxicilline") });
    const PharmacyBatch blockedExpired = plantBatch(product, QStringLiteral("BEX"), day(-5), 1000, QStringLiteral("blocked"));
    // Planted with one unit and emptied by SQL afterwards, so its initial quantity stays at 1 and
    // the remaining text reads "0 / 1".
    const PharmacyBatch exhausted = plantBatch(product, QStringLiteral("EMPTY"), day(20), 1000, QStringLiteral("blocked"));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET quantity = 0 WHERE id = ?"), { exhausted.id });
    plantBatch(product, QStringLiteral("OK"), day(200), 1000);
    // One unit outside batches, and another medicine whose batches hold all its stock.
    addFreeStock(product, 1000);
    const QString covered = addProduct({ .name = QStringLiteral("Couvert") });
    addRecord(covered, { .dci = QStringLiteral("X") });
    plantBatch(covered, QStringLiteral("C1"), day(200), 2000);

    // EMPTY expires in 20 days but adds nothing to the critical figure, since it holds no stock.
    // Two batches are blocked and the figure is 1, whereas the blocked filter below lists both.
    // The medicine whose stock is all in batches adds nothing to the unbatched figure.
    EXPECT_EQ(summary(), (ExpirySummary { .expired = 1, .critical = 0, .warning = 0, .blocked = 1, .unbatched = 1 }));
    // The stock filter looks at the quantity alone: BEX is listed although blocked and expired.
    // The earliest expiry comes first; OK and C1 share a day and follow their product names,
    // Augmentin before Couvert.
    EXPECT_EQ(listed(BatchFilter::stock), (QStringList { QStringLiteral("BEX"), QStringLiteral("OK"), QStringLiteral("C1") }));
    EXPECT_EQ(listed(BatchFilter::blocked), (QStringList { QStringLiteral("BEX"), QStringLiteral("EMPTY") }));
    EXPECT_EQ(listed(BatchFilter::all).size(), 4);
    // An unrecognised filter falls back to the stock list instead of giving an empty one or an
    // error.
    EXPECT_EQ(listed(QStringLiteral("unknown")), listed(BatchFilter::stock));
    EXPECT_FALSE(listed(BatchFilter::expiring).contains(QStringLiteral("EMPTY")));
    // The batch is blocked as well, so this also fixes the priority: exhausted wins over blocked
    // in the chip.
    EXPECT_EQ(batchStateLook(batchRow(exhausted.id), day(0)), (ChipLook { QStringLiteral("Épuisé"), QColor::fromRgba(0xFF9E9E9E) }));
    EXPECT_EQ(remainingText(batchRow(exhausted.id)), QStringLiteral("0 / 1"));
    (void)blockedExpired;
}

TEST_F(BatchViewsTest, SearchOnProductOrNumber)
{
    const QString tablab = addProduct({ .name = QStringLiteral("Tablab") });
    const QString other = addProduct({ .name = QStringLiteral("Doliprane") });
    plantBatch(tablab, QStringLiteral("X1"), day(100), 1000);
    plantBatch(other, QStringLiteral("AB12"), day(50), 1000);
    plantBatch(other, QStringLiteral("ZZ9"), day(60), 1000);
    // "ab" is found inside the name Tablab and, whatever the capitals, in the number AB12; ZZ9
    // matches on neither side. AB12 comes first because it expires at day 50, before X1 at day
    // 100.
    EXPECT_EQ(listed(BatchFilter::stock, QStringLiteral(" ab ")), (QStringList { QStringLiteral("AB12"), QStringLiteral("X1") }));
    // A search made of spaces counts as no search.
    EXPECT_EQ(listed(BatchFilter::stock, QStringLiteral("   ")).size(), 3);

    std::unique_ptr<WatchedQuery> query(m_service->watchBatches(m_shop, BatchFilter::all, QString(), nullptr));
    // The watched tables must include those joined to the batches, even when no planted row refers
    // to them, as with suppliers here.
    EXPECT_TRUE(query->tables().contains(QStringLiteral("suppliers")));
    std::unique_ptr<WatchedQuery> figures(m_service->watchSummary(m_shop, nullptr));
    EXPECT_TRUE(figures->tables().contains(QStringLiteral("stock_balances")));
}

// The screen reads the list a page at a time: page after page, it lists what the whole list
// does, in the same order, for every filter and search, across ties of day and of name.
TEST_F(BatchViewsTest, TheListReadInPagesIsTheWholeList)
{
    const QString first = addProduct({ .name = QStringLiteral("Doliprane") });
    // A separate product with the same name: L1 and L2 then tie on both day and name, and a
    // further sort key has to keep their order steady from one page to the next.
    const QString twin = addProduct({ .name = QStringLiteral("Doliprane") });
    const QString other = addProduct({ .name = QStringLiteral("Amoxil") });
    plantBatch(first, QStringLiteral("L1"), day(10), 1000);
    plantBatch(twin, QStringLiteral("L2"), day(10), 1000);
    plantBatch(other, QStringLiteral("L3"), day(10), 1000, QStringLiteral("blocked"));
    plantBatch(first, QStringLiteral("L4"), day(-3), 1000);
    plantBatch(twin, QStringLiteral("L5"), day(-3), 1000, QStringLiteral("blocked"));
    const PharmacyBatch empty = plantBatch(other, QStringLiteral("L6"), day(40), 1000, QStringLiteral("blocked"));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET quantity = 0 WHERE id = ?"), { empty.id });
    // A deleted batch with the same product and day as L1; it must not appear in any list nor
    // shift a page.
    const PharmacyBatch gone = plantBatch(first, QStringLiteral("L7"), day(10), 1000);
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET deleted_at = '2026-01-01T00:00:00' WHERE id = ?"),
                                { gone.id });
    plantBatch(other, QStringLiteral("DOL8"), day(200), 1000);
    plantBatch(twin, QStringLiteral("L9"), day(90), 1000);
    plantBatch(first, QStringLiteral("L10"), day(91), 1000);

    const QStringList filters { BatchFilter::stock, BatchFilter::expiring, BatchFilter::expired, BatchFilter::blocked,
                                BatchFilter::all, QStringLiteral("unknown") };
    // "dol" matches the Doliprane products and also the number DOL8, which belongs to Amoxil. " L1
    // " is trimmed and finds L10 as well as L1. "absent" checks that paging ends properly on an
    // empty result.
    const QStringList searches { QString(), QStringLiteral("dol"), QStringLiteral(" L1 "), QStringLiteral("   "),
                                 QStringLiteral("absent") };
    for (const QString& filter : filters) {
        for (const QString& search : searches) {
            SCOPED_TRACE((filter + QStringLiteral(" / ") + search).toStdString());
            // Pages of one row put a boundary between all neighbours, ties included; 2 and 3 move
            // the boundaries and leave a last page that may be partly filled.
            for (const int pageRows : { 1, 2, 3 }) {
                // The model asks for a number of rows and the function hands it to the query as
                // its limit. It captures the filter and search by reference, which holds because
                // the model is destroyed before they change.
                WatchedTableModel<BatchView> model(
                    [&](int rows) { return m_service->watchBatches(m_shop, filter, search, nullptr, rows); }, pageRows,
                    { { QStringLiteral("Produit"), [](const BatchView& view) { return view.product.name; } } },
                    &PharmacyService::batchViewsOf);
                // Loads until the model reports no further rows, as a view scrolled to its end
                // would.
                while (model.canFetchMore({}))
                    model.fetchMore({});
                QStringList paged;
                for (const BatchView& view : model.lines())
                    paged << view.batch.batchNumber;
                EXPECT_EQ(paged, listed(filter, search)) << pageRows;
            }
        }
    }
    // The loop compares two readings of the same query, so a wrong order shared by both would
    // pass; this literal list fixes it. Day -3 comes first, then day 10 with Amoxil's L3 before
    // the two Doliprane batches, then 40, 90, 91 and 200. L7 is missing because it is deleted.
    EXPECT_EQ(listed(BatchFilter::all), (QStringList { QStringLiteral("L4"), QStringLiteral("L5"), QStringLiteral("L3"),
                                                      QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L6"),
                                                      QStringLiteral("L9"), QStringLiteral("L10"), QStringLiteral("DOL8") }));
}

TEST_F(BatchViewsTest, TraceTellsTheSaleOfEachMovement)
{
    const QString product = addProduct({ .name = QStringLiteral("Amoxil"), .salePrice = 1000 });
    addRecord(product, { .dci = QStringLiteral("Amoxicilline"), .prescription = true });
    // Ten units come in; one is dispensed and two are sold below, which leaves seven to destroy.
    const PharmacyBatch batch = receive(product, QStringLiteral("T1"), QStringLiteral("2027-01-31"), 10000);
    CustomersCompanion customer = CustomersCompanion::insert(newId(), m_shop, QStringLiteral("Kossi Mensah"));
    const QString customerId = m_database->customers().insertReturning(customer).id;

    // A dispensing with its prescription, then the same patient as the sale's customer.
    const DispenseResult first = m_service->dispense(
        m_session, { line(product, 1000) }, { cash(1000) },
        PrescriptionDraft { .patient = QStringLiteral("Kossi Mensah"), .prescriber = QStringLiteral("Dr T"),
                            .date = QStringLiteral("2026-03-01") });
    // The sale is tied to the customer afterwards by SQL. Customer and patient now bear the same
    // name, the case in which the trace must not show it twice.
    m_database->customStatement(QStringLiteral("UPDATE sales SET customer_id = ? WHERE id = ?"), { customerId, first.checkout.sale.id });
    // A plain sale of an unlisted product taken from the same batch is not possible (it needs a
    // prescription), so the record is lifted for it.
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_products SET requires_prescription = 0"));
    const DispenseResult plain = m_service->dispense(m_session, { line(product, 2000) }, { cash(2000) }, std::nullopt);
    m_service->destroyBatch(m_session, batch.id, QStringLiteral("Casse"));

    const std::vector<BatchTraceLine> trace = m_service->batchTrace(batch.id);
    // Stops the test when the count is wrong, as the lines below index the trace directly. The
    // order is that of the events: entry, dispensing, sale, destruction.
    ASSERT_EQ(trace.size(), 4U);
    EXPECT_EQ(traceTypeLabel(trace[0].movement.movementType), QStringLiteral("Entrée"));
    EXPECT_EQ(traceDetails(trace[0]), QString());
    EXPECT_EQ(traceTypeLabel(trace[1].movement.movementType), QStringLiteral("Délivrance"));
    // There is no "Client" part although the sale has a customer, because the name equals the
    // patient's.
    EXPECT_EQ(traceDetails(trace[1]), QStringLiteral("Patient : Kossi Mensah · Ordonnance %1 · Facture %2")
                                          .arg(first.prescription->prescriptionNumber, first.checkout.sale.invoiceNumber));
    // Without prescription, patient or customer, the invoice is the sole part left.
    EXPECT_EQ(traceDetails(trace[2]), QStringLiteral("Facture ") + plain.checkout.sale.invoiceNumber);
    EXPECT_EQ(traceTypeLabel(trace[3].movement.movementType), QStringLiteral("Perte / destruction"));
    // For a destruction the details come from the movement's notes, where the reason given follows
    // the batch number.
    EXPECT_EQ(traceDetails(trace[3]), QStringLiteral("Lot T1 — Casse"));
}

TEST(BatchRulesTest, TraceDetailsAndLabels)
{
    BatchTraceLine line;
    line.movement.movementType = QStringLiteral("sale");
    // A sale's notes are not meant for display: with nothing else filled in, the details stay
    // empty instead of showing this text.
    line.movement.notes = QStringLiteral("item-id");
    EXPECT_EQ(traceDetails(line), QString());
    line.customerName = QStringLiteral("Awa");
    line.patientName = QStringLiteral("Ama");
    line.invoiceNumber = QStringLiteral("FAC-1");
    // Patient and customer differ here, so both are named. The missing prescription is skipped
    // without leaving a stray separator.
    EXPECT_EQ(traceDetails(line), QStringLiteral("Patient : Ama · Client : Awa · Facture FAC-1"));
    EXPECT_EQ(traceTypeLabel(QStringLiteral("return_out")), QStringLiteral("Retour fournisseur"));
    // A movement type without a label is returned as its raw code, so the cell is never blank for
    // it.
    EXPECT_EQ(traceTypeLabel(QStringLiteral("transfer_out")), QStringLiteral("transfer_out"));
    PharmacyBatch batch;
    batch.quantity = 2500;
    batch.initialQuantity = 10000;
    // Thousandths are shown as units with a decimal comma and no trailing zeros: 2500 gives "2,5"
    // and 10000 gives "10".
    EXPECT_EQ(remainingText(batch), QStringLiteral("2,5 / 10"));
}

// The days-left labels and the trace details come in the interface language.
TEST(BatchRulesTest, TextsInEachLanguage)
{
    BatchTraceLine line;
    line.movement.movementType = QStringLiteral("sale");
    line.patientName = QStringLiteral("Ama");
    line.customerName = QStringLiteral("Awa");
    line.prescriptionNumber = QStringLiteral("ORD-1");
    line.invoiceNumber = QStringLiteral("FAC-1");
    struct Case {
        AppLanguage language;
        QStringList labels;  // 3 days past, today, in 12 days, in 120 days
        QString details;
    };
    // The language changes more than the words: French puts a space before the colon, English does
    // not.
    const std::vector<Case> cases {
        { AppLanguage::fr,
          { QStringLiteral("Périmé (3 j)"), QStringLiteral("Expire aujourd'hui"), QStringLiteral("12 j"), QStringLiteral("4 mois") },
          QStringLiteral("Patient : Ama · Client : Awa · Ordonnance ORD-1 · Facture FAC-1") },
        { AppLanguage::en,
          { QStringLiteral("Expired (3 d)"), QStringLiteral("Expires today"), QStringLiteral("12 d"), QStringLiteral("4 months") },
          QStringLiteral("Patient: Ama · Customer: Awa · Prescription ORD-1 · Invoice FAC-1") },
    };
    for (const Case& c : cases) {
        // Switches the language for the whole process; the labels and details are worked out after
        // it, since the texts are chosen at the time of the call.
        I18n::setCurrent(c.language);
        QStringList labels;
        for (const qint64 days : { -3, 0, 12, 120 })
            labels << daysLeftLabel(days);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(traceDetails(line), c.details);
    }
    // Other tests expect French texts, so the language is put back. The checks in the loop do not
    // stop the test on failure, which lets a failed comparison still reach this line.
    I18n::setCurrent(AppLanguage::fr);
}

// Found by the product's name, folded on both sides.
TEST_F(BatchViewsTest, TheSearchFoldsCapitalsAndAccents)
{
    // The list gives batch numbers while the search helper works on product names, so this map
    // leads back from one to the other.
    QHash<QString, QString> nameOf;  // batch number → product name
    int next = 1;
    for (const QString& name : foldedSearchNames()) {
        // Numbering the batches B1, B2 and so on keeps the map's keys distinct, even if two names
        // were alike once folded.
        const QString number = QStringLiteral("B%1").arg(next++);
        plantBatch(addProduct({ .name = name }), number, day(200), 1000);
        nameOf.insert(number, name);
    }
    // The helper receives the search as a function from typed text to the names found. The filter
    // is "all", so nothing but the text decides which batches come back.
    expectFoldedSearches([&](const QString& typed) {
        QStringList names;
        for (const QString& number : listed(BatchFilter::all, typed))
            names << nameOf.value(number);
        return names;
    });
}

} // namespace
