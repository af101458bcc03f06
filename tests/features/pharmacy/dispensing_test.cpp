// Dispensing through the sale engine: the prescription, its number and dispensed lines, the plain
// sale, every refusal in its order with the database left as it was, and the batches taken.

#include "pharmacy_test.h"

#include "core/database/generated/sales_tables.h"

#include <gtest/gtest.h>

namespace {

// Fixture with two prescription medicines that share a DCI, one narcotic and one plain product
// without a record. Quantities are in thousandths of a unit: a line of 2000 at a price of 2500
// costs 5000.
class DispensingTest : public PharmacyTest
{
protected:
    // The base setup has to run first, because the calls after it use the session, the database
    // and the helpers it prepares.
    void SetUp() override
    {
        PharmacyTest::SetUp();
        m_amox = addProduct({ .name = QStringLiteral("Amoxil 500"), .salePrice = 2500 });
        addRecord(m_amox, { .dci = QStringLiteral("Amoxicilline"), .prescription = true });
        m_augmentin = addProduct({ .name = QStringLiteral("Augmentin 1 g"), .salePrice = 4000 });
        addRecord(m_augmentin, { .dci = QStringLiteral("Amoxicilline"), .prescription = true });
        m_morphine = addProduct({ .name = QStringLiteral("Morphine 10 mg"), .salePrice = 3000 });
        // Only the narcotic flag is given, yet prescriptionOnly later returns this product: saving
        // a narcotic also marks it as requiring a prescription.
        addRecord(m_morphine, { .dci = QStringLiteral("Morphine"), .narcotic = true });
        m_cotton = addProduct({ .name = QStringLiteral("Coton"), .salePrice = 500 });
        // Ten units go into one lot per medicine, expiring well after the tests' current day,
        // 2026-03-10.
        for (const QString& id : { m_amox, m_augmentin, m_morphine })
            receive(id, QStringLiteral("L-") + id.right(4), QStringLiteral("2027-06-30"), 10000);
        // The cotton has no record, so its ten units are held outside lots. The short-stock
        // refusal further down quotes this figure.
        addFreeStock(m_cotton, 10000);
    }

    // A complete entry that satisfies even the narcotic rules, since identity and address are
    // filled. The stray spaces and the blank notes are there to be normalised, and the date lies
    // two days before the current day. Refusal cases spoil one field of a copy.
    PrescriptionDraft entry() const
    {
        return { .patient = QStringLiteral("  Kossi Mensah "), .prescriber = QStringLiteral(" Dr Tamblo — CHU "),
                 .date = QStringLiteral("2026-03-08"), .idNumber = QStringLiteral("CNI 1234"),
                 .address = QStringLiteral("Lomé, Bè"), .notes = QStringLiteral("  ") };
    }

    QString m_amox;
    QString m_augmentin;
    QString m_morphine;
    QString m_cotton;
};

TEST_F(DispensingTest, PrescriptionIsRecordedBesideTheSale)
{
    // One product of each kind, in an order that the dispensed lines are later compared with index
    // by index. The half unit of morphine checks that fractions pass through unchanged.
    const std::vector<CartLine> lines { line(m_amox, 2000), line(m_cotton, 1000), line(m_morphine, 500) };
    const DispenseResult result = m_service->dispense(m_session, lines, { cash(10000) }, entry());

    // Stops the test here if there is no prescription, as the next line dereferences the optional.
    ASSERT_TRUE(result.prescription);
    const PharmacyPrescription& prescription = *result.prescription;
    EXPECT_EQ(prescription.prescriptionNumber, QStringLiteral("ORD-2026-P01-000001"));
    EXPECT_EQ(prescription.patientName, QStringLiteral("Kossi Mensah"));
    EXPECT_EQ(prescription.prescriber, QStringLiteral("Dr Tamblo — CHU"));
    EXPECT_EQ(prescription.prescriptionDate, QStringLiteral("2026-03-08"));
    EXPECT_EQ(prescription.patientIdNumber, std::optional<QString>(QStringLiteral("CNI 1234")));
    // Notes made of two spaces are stored as null, not as an empty text.
    EXPECT_EQ(prescription.notes, std::nullopt);
    EXPECT_EQ(prescription.customerId, std::nullopt);
    EXPECT_EQ(prescription.saleId, std::optional<QString>(result.checkout.sale.id));
    EXPECT_EQ(prescription.userId, m_session.user.id);
    // The sale's own note is built from the trimmed names, so the prescription can be traced from
    // the sale as well as through saleId.
    EXPECT_EQ(result.checkout.sale.notes,
              std::optional<QString>(QStringLiteral("Ordonnance ORD-2026-P01-000001 — Dr Tamblo — CHU — patient Kossi Mensah")));
    // 2 x 2500 for the Amoxil, 1 x 500 for the cotton and 0.5 x 3000 for the morphine make 7000,
    // so 3000 comes back from 10000.
    EXPECT_EQ(result.checkout.settlement.change, 10000 - 5000 - 500 - 1500);

    // Sorting by rowid returns the lines in the order they were inserted, which the loop below
    // relies on.
    const std::vector<PharmacyDispensingItem> dispensed = m_database->pharmacyDispensingItems().select(
        QStringLiteral("prescription_id = ?"), { prescription.id }, QStringLiteral("rowid"));
    // Three lines, the cotton included: a prescription lists the whole cart and not just the
    // products that require one.
    ASSERT_EQ(dispensed.size(), 3U);
    for (std::size_t i = 0; i < dispensed.size(); ++i) {
        EXPECT_EQ(dispensed[i].productId, lines[i].productId);
        EXPECT_EQ(dispensed[i].quantity, lines[i].quantity);
        EXPECT_EQ(dispensed[i].saleItemId, std::optional<QString>(result.checkout.items[i].id));
    }

    const SqlRows audit = m_database->customSelect(
        QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'dispense' AND entity_type = 'pharmacy_prescription' "
                       "AND entity_id = ?"),
        { prescription.id });
    ASSERT_EQ(audit.size(), 1U);
    // The JSON is compared as text, so the order of the keys and the lack of spaces are part of
    // what is checked.
    EXPECT_EQ(audit[0].value(QStringLiteral("new_values")).toString(),
              QStringLiteral("{\"number\":\"ORD-2026-P01-000001\",\"sale\":\"%1\",\"patient\":\"Kossi Mensah\","
                             "\"prescriber\":\"Dr Tamblo — CHU\"}")
                  .arg(result.checkout.sale.invoiceNumber));
    // Each dispensed line is queued for synchronisation on its own.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'pharmacy_dispensing_item'")), 3);
}

TEST_F(DispensingTest, PlainSaleWritesNoPrescription)
{
    // Two units at 500 are paid exactly, and the missing entry is accepted because the cotton
    // requires no prescription.
    const DispenseResult result = m_service->dispense(m_session, { line(m_cotton, 2000) }, { cash(1000) }, std::nullopt);
    EXPECT_FALSE(result.prescription);
    EXPECT_EQ(result.checkout.sale.notes, std::nullopt);
    EXPECT_EQ(count(QStringLiteral("pharmacy_prescriptions")), 0);
    EXPECT_EQ(count(QStringLiteral("pharmacy_dispensing_items")), 0);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'dispense'")), 0);
    EXPECT_EQ(stock(m_cotton), 8000);
}

// The presence of an entry, not the kind of product, decides whether a prescription is written;
// here the cart holds cotton alone.
TEST_F(DispensingTest, AnEntryWithoutListedProductsIsStillRecorded)
{
    const DispenseResult result = m_service->dispense(m_session, { line(m_cotton, 1000) }, { cash(500) }, entry());
    ASSERT_TRUE(result.prescription);
    EXPECT_EQ(count(QStringLiteral("pharmacy_dispensing_items")), 1);
}

TEST_F(DispensingTest, RefusalsInOrderLeaveEverythingAsItWas)
{
    // A narcotic whose record skipped the prescription flag (written past the service's rule).
    const QString bareNarcotic = addProduct({ .name = QStringLiteral("Tramadol"), .salePrice = 1000 });
    // The last argument writes the record directly, which keeps the narcotic flag without the
    // prescription flag. This is what lets the case reach the narcotic's own message.
    addRecord(bareNarcotic, { .dci = QStringLiteral("Tramadol"), .narcotic = true }, true);
    addFreeStock(bareNarcotic, 5000);
    const QString retired = addProduct({ .name = QStringLiteral("Ancienne fiche"), .salePrice = 1000 });
    addRecord(retired, { .dci = QStringLiteral("Y"), .prescription = true, .narcotic = true }, true);
    // Marks the record as deleted but leaves the row and both its flags in place. If deleted
    // records still counted, the sale at the end of the test would be refused.
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_products SET deleted_at = '2026-01-01T00:00:00' "
                                               "WHERE product_id = ?"),
                                { retired });
    addFreeStock(retired, 5000);
    AppSession clerk = m_session;
    clerk.permissions.remove(QStringLiteral("pharmacy.create"));
    // This session keeps pharmacy.create, so it passes the pharmacy check and is refused for the
    // right to sell.
    AppSession noSales = m_session;
    noSales.permissions.remove(QStringLiteral("sales.create"));

    // Applies one change to a fresh copy of the valid entry, so that cases can't affect one
    // another. The parameter is auto because each lambda has a type of its own.
    const auto with = [this](auto change) {
        PrescriptionDraft draft = entry();
        change(draft);
        return std::optional<PrescriptionDraft>(draft);
    };
    // One refused call and the exact message expected. The name also selects the payment in the
    // loop below.
    struct Case {
        const char* name;
        AppSession session;
        std::vector<CartLine> lines;
        std::optional<PrescriptionDraft> entry;
        QString message;
    };
    // The missing-entry message names the products in cart order and leaves the cotton out. The
    // entry is checked whenever one is given, so a date of 2026-03-11 is refused even for cotton
    // alone. In the last case 20 units cost 10000 and 100000 is paid, which leaves the stock of
    // ten as the reason.
    const std::vector<Case> cases {
        { "no right", clerk, { line(m_amox, 1000) }, entry(), QStringLiteral("Action non autorisée (pharmacy.create).") },
        { "empty cart", m_session, {}, entry(), QStringLiteral("Aucun produit à délivrer.") },
        { "two listed lines without entry", m_session, { line(m_augmentin, 1000), line(m_cotton, 1000), line(m_amox, 1000) },
          std::nullopt, QStringLiteral("Ordonnance obligatoire pour : Augmentin 1 g, Amoxil 500.") },
        { "no patient", m_session, { line(m_amox, 1000) }, with([](auto& d) { d.patient = QStringLiteral("  "); }),
          QStringLiteral("Le nom du patient est obligatoire.") },
        { "no prescriber", m_session, { line(m_amox, 1000) }, with([](auto& d) { d.prescriber.clear(); }),
          QStringLiteral("Le prescripteur est obligatoire.") },
        { "30 February", m_session, { line(m_amox, 1000) }, with([](auto& d) { d.date = QStringLiteral("2026-02-30"); }),
          QStringLiteral("Date d'ordonnance invalide.") },
        { "empty date", m_session, { line(m_amox, 1000) }, with([](auto& d) { d.date.clear(); }),
          QStringLiteral("Date d'ordonnance invalide.") },
        { "tomorrow, nothing listed", m_session, { line(m_cotton, 1000) },
          with([](auto& d) { d.date = QStringLiteral("2026-03-11"); }),
          QStringLiteral("La date de l'ordonnance est dans le futur.") },
        { "narcotic not marked prescription-only", m_session, { line(bareNarcotic, 1000) }, std::nullopt,
          QStringLiteral("Ordonnance obligatoire pour un stupéfiant.") },
        { "narcotic with a blank address", m_session, { line(m_morphine, 1000) },
          with([](auto& d) { d.address = QStringLiteral("   "); }),
          QStringLiteral("Stupéfiant : la pièce d'identité et l'adresse du patient sont obligatoires.") },
        { "narcotic without identity", m_session, { line(m_morphine, 1000) }, with([](auto& d) { d.idNumber.clear(); }),
          QStringLiteral("Stupéfiant : la pièce d'identité et l'adresse du patient sont obligatoires.") },
        { "no sales right", noSales, { line(m_amox, 1000) }, entry(), QStringLiteral("Action non autorisée (sales.create).") },
        { "payment short", m_session, { line(m_amox, 1000) }, entry(),
          QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
        { "stock short", m_session, { line(m_cotton, 20000) }, entry(),
          QStringLiteral("Stock insuffisant pour « Coton » : 10 disponible(s).") },
    };
    // Taken once after the whole setup, so that each refusal is compared with the same starting
    // state.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One Amoxil costs 2500, so 100 is a partial payment; 100000 covers any other cart in the
        // table. The string_view makes the comparison one of characters and not of pointers.
        const std::vector<PaymentInput> payments { cash(std::string_view(c.name) == "payment short" ? 100 : 100000) };
        EXPECT_EQ(businessRefusalOf([&] { m_service->dispense(c.session, c.lines, payments, c.entry); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }

    // A record deleted since needs nothing: the product sells without an entry.
    EXPECT_NO_THROW(m_service->dispense(m_session, { line(retired, 1000) }, { cash(1000) }, std::nullopt));
}

TEST_F(DispensingTest, NumbersDrawnByAFailedSaleAreGivenBack)
{
    // Fifty units of ten in stock are refused although the payment is ample. An empty message
    // would mean that nothing was refused.
    EXPECT_NE(businessRefusalOf([&] {
                  m_service->dispense(m_session, { line(m_cotton, 50000) }, { cash(1000000) }, entry());
              }),
              QString());
    const DispenseResult result = m_service->dispense(m_session, { line(m_amox, 1000) }, { cash(2500) }, entry());
    // Both series still start at 000001, so the refused sale left no gap in the prescription
    // numbers or in the invoice numbers.
    EXPECT_EQ(result.prescription->prescriptionNumber, QStringLiteral("ORD-2026-P01-000001"));
    EXPECT_EQ(result.checkout.sale.invoiceNumber, QStringLiteral("FAC-2026-P01-000001"));
}

TEST_F(DispensingTest, EarliestUsableBatchesFirstThenStockOutsideBatches)
{
    const QString product = addProduct({ .name = QStringLiteral("Ventoline"), .salePrice = 1000 });
    addRecord(product, { .dci = QStringLiteral("Salbutamol") });
    // Of the 6000 in lots just these 2000 can be sold on 2026-03-10: the second lot is past its
    // date and the third is blocked.
    const PharmacyBatch active = plantBatch(product, QStringLiteral("ACT"), QStringLiteral("2026-04-10"), 2000);
    const PharmacyBatch expired = plantBatch(product, QStringLiteral("OLD"), QStringLiteral("2026-03-01"), 3000);
    // Expires before ACT, so it would be taken first if its status did not exclude it.
    plantBatch(product, QStringLiteral("BLK"), QStringLiteral("2026-03-20"), 1000, QStringLiteral("blocked"));

    // Without stock outside batches the sale would need the expired or blocked ones.
    const DatabaseSnapshot before = snapshot();
    // Four units are asked for and six are in stock, but two are usable. The message names the
    // lots that stand in the way.
    EXPECT_EQ(businessRefusalOf([&] {
                  m_service->dispense(m_session, { line(product, 4000) }, { cash(4000) }, std::nullopt);
              }),
              QStringLiteral("« Ventoline » : les lots restants sont périmés ou bloqués (OLD, BLK). Retirez-les du stock."));
    EXPECT_EQ(snapshot(), before);

    // Two units outside lots raise what can be sold to 4000, exactly the quantity asked for.
    addFreeStock(product, 2000);
    const DispenseResult result = m_service->dispense(m_session, { line(product, 4000) }, { cash(4000) }, std::nullopt);
    EXPECT_EQ(batchRow(active.id).quantity, 0);
    EXPECT_EQ(batchRow(expired.id).quantity, 3000);
    const std::vector<PharmacyBatchMovement> taken = m_database->pharmacyBatchMovements().select(
        QStringLiteral("reference_type = 'sale' AND reference_id = ?"), { result.checkout.sale.id });
    // The sale took 2000 from the active lot and 2000 from outside lots; the second part belongs
    // to no lot and leaves no batch movement.
    ASSERT_EQ(taken.size(), 1U);
    EXPECT_EQ(taken[0].batchId, active.id);
    EXPECT_EQ(taken[0].quantityOut, 2000);
    // The movement refers to the sale as a whole, and its notes hold the id of the sale line it
    // served.
    EXPECT_EQ(taken[0].notes, std::optional<QString>(result.checkout.items[0].id));
    // The 4000 left are the 3000 expired and the 1000 blocked.
    EXPECT_EQ(stock(product), 6000 + 2000 - 4000);
}

TEST_F(DispensingTest, PrescriptionOnlyAndNarcoticsSets)
{
    EXPECT_TRUE(m_service->prescriptionOnly({}).isEmpty());
    // The repeated id collapses in the set and the cotton, having no record, is left out. The
    // parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(m_service->prescriptionOnly({ m_amox, m_cotton, m_amox, m_morphine }), (QSet<QString> { m_amox, m_morphine }));
    EXPECT_EQ(m_service->narcotics({ m_amox, m_cotton, m_morphine }), QSet<QString> { m_morphine });
}

} // namespace
