// Delivery notes: what is left to deliver across prepared, delivered and cancelled notes, the
// refusals and the database rule, the final states, the watched list, and a sale's
// cancellation seen from its notes.

#include "wholesale_test.h"

#include "support/folded_search.h"
#include "support/taken_back.h"

#include "core/database/watched_query.h"

namespace {

class DeliveriesTest : public WholesaleTest
{
protected:
    void SetUp() override
    {
        WholesaleTest::SetUp();
        CustomersCompanion address;
        address.address = std::optional<QString>(QStringLiteral("Marché Sandaga, Dakar"));
        m_database->customers().update(address, QStringLiteral("id = ?"), { m_reseller });
        m_order = m_service->createOrder(m_session, { .customerId = m_reseller,
                                                      .lines = { units(m_water, 10000), units(m_delivery, 1000),
                                                                 units(m_rice, 2500) } });
        m_waterLine = m_order.items[0].id;
        m_serviceLine = m_order.items[1].id;
        m_riceLine = m_order.items[2].id;
    }

    DeliveryNoteDraft draft(std::vector<DeliveryLineInput> lines, const QString& address = {}) const
    {
        return { .saleId = m_order.sale.id, .lines = std::move(lines), .deliveryDay = QStringLiteral("2026-03-12"),
                 .address = address, .carrier = QStringLiteral(" Transports Sow "), .vehicle = QStringLiteral(" "),
                 .notes = {} };
    }

    DeliveryNote note(std::vector<DeliveryLineInput> lines) { return m_service->createDeliveryNote(m_session, draft(std::move(lines))); }

    qint64 remaining(const QString& saleItemId)
    {
        for (const DeliverableItem& item : m_service->deliverableItems(m_order.sale.id)) {
            if (item.item.id == saleItemId)
                return item.remaining();
        }
        return -1;
    }

    CheckoutResult m_order;
    QString m_waterLine;
    QString m_serviceLine;
    QString m_riceLine;
};

TEST_F(DeliveriesTest, RemainingQuantitiesAcrossNoteStates)
{
    const std::vector<DeliverableItem> items = m_service->deliverableItems(m_order.sale.id);
    ASSERT_EQ(items.size(), 2u);  // the service line is never delivered
    EXPECT_EQ(items[0].item.id, m_waterLine);
    EXPECT_EQ(items[0].packaging->id, m_carton);
    EXPECT_EQ(items[1].item.id, m_riceLine);
    EXPECT_FALSE(items[1].packaging);

    const DeliveryNote prepared = note({ { m_waterLine, 4000 } });
    EXPECT_EQ(remaining(m_waterLine), 6000);
    const DeliveryNote delivered = note({ { m_waterLine, 1000 }, { m_riceLine, 500 } });
    m_service->markDelivered(m_session, delivered.id, QStringLiteral("  "));
    EXPECT_EQ(remaining(m_waterLine), 5000);
    EXPECT_EQ(remaining(m_riceLine), 2000);
    EXPECT_EQ(m_service->deliveredBySaleItem(m_order.sale.id).value(m_waterLine), 5000);

    m_service->cancelNote(m_session, prepared.id, QStringLiteral(" camion en panne "));
    EXPECT_EQ(remaining(m_waterLine), 9000);
    const DeliveryNote cancelled = *m_database->deliveryNotes().findById(prepared.id);
    EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled.cancelReason, QStringLiteral("camion en panne"));
    const DeliveryNote done = *m_database->deliveryNotes().findById(delivered.id);
    EXPECT_EQ(done.status, QStringLiteral("delivered"));
    EXPECT_FALSE(done.receivedBy);
    EXPECT_EQ(done.deliveredAt, QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
}

TEST_F(DeliveriesTest, NoteIsNumberedAndTakesTheCustomersAddress)
{
    const DeliveryNote first = note({ { m_waterLine, 10000 }, { m_riceLine, 0 } });
    EXPECT_EQ(first.reference, QStringLiteral("BL-2026-P01-000001"));
    EXPECT_EQ(first.status, QStringLiteral("prepared"));
    EXPECT_EQ(first.address, QStringLiteral("Marché Sandaga, Dakar"));
    EXPECT_EQ(first.carrier, QStringLiteral("Transports Sow"));
    EXPECT_FALSE(first.vehicle);
    EXPECT_EQ(first.customerId, m_reseller);
    EXPECT_EQ(first.userId, m_session.user.id);
    const DeliveryNoteView view = m_service->noteDetail(first.id);
    ASSERT_EQ(view.lines.size(), 1u);  // the line of 0 is left out
    EXPECT_EQ(view.lines[0].description, QStringLiteral("Eau"));
    EXPECT_EQ(view.lines[0].quantity, 10000);
    EXPECT_EQ(view.packagings.value(m_water).id, m_carton);
    EXPECT_EQ(view.sale.id, m_order.sale.id);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'delivery_note_created'"))
                  .toString(),
              QStringLiteral("{\"reference\":\"BL-2026-P01-000001\",\"sale\":\"%1\",\"lines\":1}").arg(m_order.sale.invoiceNumber));

    const DeliveryNote second = m_service->createDeliveryNote(m_session, draft({ { m_riceLine, 2500 } }, QStringLiteral(" Entrepôt ")));
    EXPECT_EQ(second.reference, QStringLiteral("BL-2026-P01-000002"));
    EXPECT_EQ(second.address, QStringLiteral("Entrepôt"));
}

TEST_F(DeliveriesTest, RefusalsKeepNothingAndDrawNoNumber)
{
    note({ { m_waterLine, 4000 } });
    const QString otherShop = seedEstablishment();
    AppSession elsewhere = m_session;
    elsewhere.establishment.id = otherShop;
    const CheckoutResult anonymous = [&] {
        SalesService sales(*m_database);
        return sales.checkout(m_session, { .lines = { { .productId = m_water, .name = QStringLiteral("Eau"),
                                                        .quantity = 1000, .unitPrice = 1000 } },
                                           .payments = { card(1000) } });
    }();
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        DeliveryNoteDraft draft;
        QString message;
    };
    DeliveryNoteDraft badDay = draft({ { m_waterLine, 1000 } });
    badDay.deliveryDay = QStringLiteral("2026-02-30");
    DeliveryNoteDraft beforeTheSale = draft({ { m_waterLine, 1000 } });
    beforeTheSale.deliveryDay = QStringLiteral("2026-02-10");
    DeliveryNoteDraft noCustomer = draft({ { anonymous.items[0].id, 1000 } });
    noCustomer.saleId = anonymous.sale.id;
    const std::vector<Case> cases {
        { "no right", without(QStringLiteral("wholesale.validate")), draft({ { m_waterLine, 1000 } }),
          QStringLiteral("Action non autorisée (wholesale.validate).") },
        { "invalid day", m_session, badDay, QStringLiteral("Date de livraison invalide.") },
        { "four weeks before its sale", m_session, beforeTheSale,
          QStringLiteral("« Livraison le » ne peut pas précéder « Date de la vente ».") },
        { "nothing to deliver", m_session, draft({ { m_waterLine, 0 }, { m_riceLine, -1 } }),
          QStringLiteral("Indiquez les quantités à livrer.") },
        { "sale of another shop", elsewhere, draft({ { m_waterLine, 1000 } }), QStringLiteral("Vente inconnue.") },
        { "sale without customer", m_session, noCustomer, QStringLiteral("Un bon de livraison exige un client.") },
        { "a service line", m_session, draft({ { m_serviceLine, 1000 } }), QStringLiteral("Ligne de vente inconnue.") },
        { "a line of another sale", m_session, draft({ { anonymous.items[0].id, 1000 } }),
          QStringLiteral("Ligne de vente inconnue.") },
        { "one thousandth above what is left", m_session, draft({ { m_riceLine, 1000 }, { m_waterLine, 6001 } }),
          QStringLiteral("« Eau » : 6 restant(s) à livrer.") },
        { "two lines of one sale line over the sale", m_session, draft({ { m_waterLine, 3000 }, { m_waterLine, 3001 } }),
          QStringLiteral("Quantité livrée supérieure à la quantité vendue.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->createDeliveryNote(c.session, c.draft); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // Exactly what is left is accepted, and the counter goes on from the last note kept.
    EXPECT_EQ(note({ { m_waterLine, 6000 } }).reference, QStringLiteral("BL-2026-P01-000002"));
}

TEST_F(DeliveriesTest, FinalStatesAreRefused)
{
    const DeliveryNote delivered = note({ { m_waterLine, 1000 } });
    m_service->markDelivered(m_session, delivered.id, QStringLiteral(" M. Diallo "));
    EXPECT_EQ(m_database->deliveryNotes().findById(delivered.id)->receivedBy, QStringLiteral("M. Diallo"));
    const DeliveryNote cancelled = note({ { m_waterLine, 1000 } });
    m_service->cancelNote(m_session, cancelled.id, QStringLiteral("Erreur"));

    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    const std::vector<Case> cases {
        { "deliver a delivered note", [&] { m_service->markDelivered(m_session, delivered.id, {}); },
          QStringLiteral("Ce bon de livraison est clôturé.") },
        { "deliver a cancelled note", [&] { m_service->markDelivered(m_session, cancelled.id, {}); },
          QStringLiteral("Ce bon de livraison est clôturé.") },
        { "cancel a delivered note", [&] { m_service->cancelNote(m_session, delivered.id, QStringLiteral("x")); },
          QStringLiteral("Seul un bon non livré peut être annulé.") },
        { "cancel a cancelled note", [&] { m_service->cancelNote(m_session, cancelled.id, QStringLiteral("x")); },
          QStringLiteral("Seul un bon non livré peut être annulé.") },
        { "blank reason", [&] { m_service->cancelNote(m_session, delivered.id, QStringLiteral("  ")); },
          QStringLiteral("Le motif est obligatoire.") },
        { "no right to deliver", [&] { m_service->markDelivered(without(QStringLiteral("wholesale.validate")), delivered.id, {}); },
          QStringLiteral("Action non autorisée (wholesale.validate).") },
        { "no right to cancel", [&] { m_service->cancelNote(without(QStringLiteral("wholesale.cancel")), delivered.id, QStringLiteral("x")); },
          QStringLiteral("Action non autorisée (wholesale.cancel).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // The database refuses any change of a final status, whoever writes it.
    EXPECT_EQ(refusalOf([&] {
                  DeliveryNotesCompanion reopen;
                  reopen.status = QStringLiteral("prepared");
                  m_database->deliveryNotes().update(reopen, QStringLiteral("id = ?"), { delivered.id });
              }),
              QStringLiteral("Ce bon de livraison est clôturé."));
    // A note of another shop is missing for this one.
    AppSession elsewhere = m_session;
    elsewhere.establishment.id = seedEstablishment();
    const DeliveryNote open = note({ { m_waterLine, 1000 } });
    EXPECT_TRUE(isStateError([&] { m_service->markDelivered(elsewhere, open.id, {}); }));
    EXPECT_TRUE(isStateError([&] { m_service->cancelNote(elsewhere, open.id, QStringLiteral("x")); }));
}

TEST_F(DeliveriesTest, SalesToDeliverAreWholesaleSalesWithSomethingLeft)
{
    SalesService sales(*m_database);
    const auto sell = [&](const QString& productId, const QString& customerId) {
        return sales.checkout(m_session, { .lines = { { .productId = productId, .name = QStringLiteral("Ligne"),
                                                        .quantity = 2000, .unitPrice = 1000 } },
                                           .customerId = customerId });
    };
    const CheckoutResult tillSale = sell(m_water, m_walkIn);
    const CheckoutResult servicesOnly =
        m_service->createOrder(m_session, { .customerId = m_walkIn, .lines = { units(m_delivery, 1000) } });
    const CheckoutResult anonymous = m_service->createOrder(m_session, { .customerId = m_walkIn, .lines = { units(m_rice, 1000) } });
    (void)anonymous;

    const auto ids = [&] {
        QStringList found;
        for (const auto& [sale, customer] : m_service->salesToDeliver(m_shop))
            found << sale.id;
        return found;
    };
    // Newest first: the sales share a time, so the later insert comes first.
    EXPECT_EQ(ids(), (QStringList { anonymous.sale.id, m_order.sale.id }));
    EXPECT_FALSE(ids().contains(servicesOnly.sale.id));

    // A till sale joins once it has a note and still has something left; it leaves when all is out.
    m_service->createDeliveryNote(m_session, { .saleId = tillSale.sale.id, .lines = { { tillSale.items[0].id, 1000 } },
                                               .deliveryDay = QStringLiteral("2026-03-12") });
    EXPECT_TRUE(ids().contains(tillSale.sale.id));
    m_service->createDeliveryNote(m_session, { .saleId = tillSale.sale.id, .lines = { { tillSale.items[0].id, 1000 } },
                                               .deliveryDay = QStringLiteral("2026-03-12") });
    EXPECT_FALSE(ids().contains(tillSale.sale.id));
    // All delivered: the order leaves the strip.
    note({ { m_waterLine, 10000 }, { m_riceLine, 2500 } });
    EXPECT_FALSE(ids().contains(m_order.sale.id));
    EXPECT_TRUE(m_service->salesToDeliver(seedEstablishment()).empty());
}

TEST_F(DeliveriesTest, CancellingTheSaleCancelsPreparedNotesUnlessOneWasDelivered)
{
    SalesService sales(*m_database);
    const DeliveryNote first = note({ { m_waterLine, 2000 } });
    const DeliveryNote second = note({ { m_riceLine, 1000 } });
    sales.cancel(m_session, m_order.sale.id, QStringLiteral("  client parti "));
    for (const QString& id : { first.id, second.id }) {
        const DeliveryNote cancelled = *m_database->deliveryNotes().findById(id);
        EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
        EXPECT_EQ(cancelled.cancelReason, QStringLiteral("Vente annulée : client parti"));
    }

    const CheckoutResult other = m_service->createOrder(m_session, { .customerId = m_reseller, .lines = { units(m_water, 3000) } });
    const DeliveryNote delivered = m_service->createDeliveryNote(
        m_session, { .saleId = other.sale.id, .lines = { { other.items[0].id, 1000 } }, .deliveryDay = QStringLiteral("2026-03-12") });
    m_service->markDelivered(m_session, delivered.id, {});
    const DeliveryNote prepared = m_service->createDeliveryNote(
        m_session, { .saleId = other.sale.id, .lines = { { other.items[0].id, 1000 } }, .deliveryDay = QStringLiteral("2026-03-12") });
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { sales.cancel(m_session, other.sale.id, QStringLiteral("erreur")); }),
              QStringLiteral("Des marchandises de cette vente ont été livrées : enregistrez un retour au lieu d'annuler la vente."));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(m_database->deliveryNotes().findById(prepared.id)->status, QStringLiteral("prepared"));
    EXPECT_EQ(businessRefusalOf([&] {
                  m_service->createDeliveryNote(m_session, draft({ { m_waterLine, 1000 } }));
              }),
              QStringLiteral("Cette vente est annulée."));
}

// Found by the customer's name, folded on both sides: the note's customer takes each name in turn.
TEST_F(DeliveriesTest, WatchedNotesSearchFoldsCapitalsAndAccents)
{
    const DeliveryNote only = note({ { m_waterLine, 1000 } });
    for (const QString& name : foldedSearchNames()) {
        m_database->customStatement(
            QStringLiteral("UPDATE customers SET full_name = ? WHERE id = (SELECT customer_id FROM delivery_notes WHERE id = ?)"),
            { name, only.id });
        for (const FoldedSearchCase& c : foldedSearchCases()) {
            SCOPED_TRACE((name + QStringLiteral(" / ") + c.typed).toStdString());
            std::unique_ptr<WatchedQuery> query(m_service->watchNotes(m_shop, c.typed, std::nullopt, nullptr));
            EXPECT_EQ(!WholesaleService::noteRowsOf(*query).empty(), c.found.contains(name));
        }
    }
}

TEST_F(DeliveriesTest, WatchedNotesFilterAndSearchLiterally)
{
    const DeliveryNote early = note({ { m_waterLine, 1000 } });
    DeliveryNoteDraft later = draft({ { m_waterLine, 1000 } });
    later.deliveryDay = QStringLiteral("2026-03-20");
    const DeliveryNote late = m_service->createDeliveryNote(m_session, later);
    m_service->markDelivered(m_session, late.id, {});

    const auto references = [&](const QString& search, const std::optional<QString>& status) {
        std::unique_ptr<WatchedQuery> query(m_service->watchNotes(m_shop, search, status, nullptr));
        QStringList found;
        for (const DeliveryNoteRow& row : WholesaleService::noteRowsOf(*query))
            found << row.note.reference;
        return found;
    };
    EXPECT_EQ(references({}, std::nullopt), (QStringList { late.reference, early.reference }));
    EXPECT_EQ(references({}, QStringLiteral("prepared")), QStringList { early.reference });
    EXPECT_EQ(references(QStringLiteral(" bl-2026-p01-000002 "), std::nullopt), QStringList { late.reference });
    EXPECT_EQ(references(QStringLiteral("DIALLO"), std::nullopt).size(), 2);
    EXPECT_EQ(references(m_order.sale.invoiceNumber.right(6), QStringLiteral("delivered")), QStringList { late.reference });
    EXPECT_TRUE(references(QStringLiteral("%"), std::nullopt).isEmpty());
    EXPECT_TRUE(references(QStringLiteral("bl_2026"), std::nullopt).isEmpty());
}

// Two wholesale orders with a note each, the sale of one taken back: the notes list, the sales
// left to deliver and the look-up by number know the order whose sale stands alone.
TEST_F(DeliveriesTest, AnOrderWhoseSaleIsTakenBackIsNeitherListedNorFound)
{
    const CheckoutResult yielding =
        m_service->createOrder(m_session, { .customerId = m_reseller, .lines = { units(m_water, 3000) } });
    const DeliveryNote kept = note({ { m_waterLine, 1000 } });
    m_service->createDeliveryNote(m_session, { .saleId = yielding.sale.id, .lines = { { yielding.items[0].id, 1000 } },
                                               .deliveryDay = QStringLiteral("2026-03-12") });
    storeTakenBack(*m_database, yielding.sale.id);

    std::unique_ptr<WatchedQuery> query(m_service->watchNotes(m_shop, {}, std::nullopt, nullptr));
    QStringList notes;
    for (const DeliveryNoteRow& row : WholesaleService::noteRowsOf(*query))
        notes << row.note.reference;
    EXPECT_EQ(notes, QStringList { kept.reference });
    QStringList toDeliver;
    for (const auto& [sale, customer] : m_service->salesToDeliver(m_shop))
        toDeliver << sale.id;
    EXPECT_EQ(toDeliver, QStringList { m_order.sale.id });
    EXPECT_FALSE(m_service->findSale(m_shop, yielding.sale.invoiceNumber));
    EXPECT_TRUE(m_service->findSale(m_shop, m_order.sale.invoiceNumber));
}

} // namespace
