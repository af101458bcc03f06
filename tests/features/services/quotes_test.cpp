// Service quotes: saving and rewriting with their refusals, the status machine with its expiry
// rule, invoicing through the sale engine, the detail's totals and the list.

#include "services_test.h"

#include "support/folded_search.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/watched_query.h"

namespace {

// Drives m_service with drafts built by the fixture, then checks results on three sides: the
// returned value, the rows read back from the database, and the audit text. The default draft
// comes to 20000, and most expected amounts below derive from it. Refusal tests take a snapshot
// once their quotes exist and compare it after the refused call, so a partial write shows up as a
// difference. Quotes have to be created before a test moves the clock past 2026-04-09, because a
// validity date earlier than the issue date is refused on saving.
class QuotesTest : public ServicesTest
{
protected:
    // Quantities are in thousandths: 2000 at 10000 is two units, 20000. The spaces around the
    // title and the second description, and the blank notes, are deliberate, as the saving test
    // expects them trimmed or dropped.
    QuoteDraft draft(std::vector<ServiceLineInput> lines = {}) const
    {
        // An empty list stands for the two default lines, so draft({}) cannot give a quote without
        // lines. A test that needs one clears d.lines afterwards.
        if (lines.empty())
            lines = { { .productId = m_maintenance, .quantity = 2000, .unitPrice = 10000 },
                      { .productId = m_callOut, .description = QStringLiteral(" Déplacement Bonabéri "), .quantity = 1000,
                        .unitPrice = 2500, .discount = 500 } };
        return { .customerId = m_customer, .title = QStringLiteral("  Entretien climatisation "),
                 .validUntil = QStringLiteral("2026-04-09"), .lines = std::move(lines), .globalDiscount = 2000,
                 .notes = QStringLiteral("  ") };
    }

    // Goes to the table directly and skips soft-deleted rows, which a rewrite leaves behind.
    // Sorting by sort_order lets tests address lines by index.
    std::vector<ServiceQuoteItem> liveItems(const QString& quoteId) const
    {
        return m_database->serviceQuoteItems().select(QStringLiteral("quote_id = ? AND deleted_at IS NULL"), { quoteId },
                                                      QStringLiteral("sort_order"));
    }

    // The lookup result is dereferenced unchecked, so the id must exist.
    ServiceQuote quoteRow(const QString& id) const { return *m_database->serviceQuotes().findById(id); }

    // A quote moved to `status` through the allowed moves.
    ServiceQuote quoteIn(const QString& status)
    {
        // Saving leaves a draft, which is why that status needs no further step. Sent, accepted,
        // refused and cancelled are each one allowed move away from it, while invoiced is reached
        // through invoiceQuote, which creates a sale.
        const ServiceQuote created = m_service->saveQuote(m_session, draft());
        if (status == QuoteStatus::invoiced)
            m_service->invoiceQuote(m_session, created.id, {});
        else if (status != QuoteStatus::draft)
            m_service->setQuoteStatus(m_session, created.id, status);
        // Read again because `created` still carries the draft status from before the move.
        return quoteRow(created.id);
    }
};

TEST_F(QuotesTest, SavingWritesTheQuoteItsLinesAndTotals)
{
    const ServiceQuote saved = m_service->saveQuote(m_session, draft());
    EXPECT_EQ(saved.quoteNumber, QStringLiteral("DVS-2026-P01-000001"));
    EXPECT_EQ(saved.title, QStringLiteral("Entretien climatisation"));
    EXPECT_EQ(saved.status, QuoteStatus::draft);
    // The draft has no issue date field set; the service stamps the clock's time, here the
    // fixture's m_now.
    EXPECT_EQ(saved.issueDate, m_now);
    // Notes made of spaces alone are stored as null, not as an empty string.
    EXPECT_EQ(saved.notes, std::nullopt);
    // 20 000 + 2 500 − 500 = 22 000, less the global discount of 2 000.
    EXPECT_EQ(saved.totalAmount, 20000);
    const std::vector<ServiceQuoteItem> items = liveItems(saved.id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].description, QStringLiteral("Maintenance")); // a blank label takes the product's name
    // The draft passes no rate, so the 1800 was copied from the product when the line was saved.
    EXPECT_EQ(items[0].taxRateBp, 1800);
    EXPECT_EQ(items[1].description, QStringLiteral("Déplacement Bonabéri"));
    EXPECT_EQ(items[1].discount, 500);
    EXPECT_EQ(items[1].sortOrder, 1);
    // Compared as text, so the order of the keys and the lack of spaces matter. The total recorded
    // is the one after the global discount.
    EXPECT_EQ(auditValues(QStringLiteral("quote_created"), saved.id),
              QStringLiteral(R"({"number":"DVS-2026-P01-000001","total":20000,"lines":2})"));

    // The global discount spread over the lines in proportion: 2 000 × 20 000 / 22 000.
    const QuoteView view = m_service->quoteDetail(m_session, saved.id);
    ASSERT_EQ(view.totals.lines.size(), 2u);
    // 2000 × 20000 / 22000 = 1818.18, rounded to 1818.
    EXPECT_EQ(view.totals.lines[0].discount, 1818);
    // The line's own 500 comes first, then its share of the global discount: 2000 × 2000 / 22000 =
    // 181.8, rounded to 182. The shares 1818 and 182 add up to exactly 2000, so the lines net
    // 18182 and 1818, which is the total of 20000.
    EXPECT_EQ(view.totals.lines[1].discount, 500 + 182);
    EXPECT_EQ(view.totals.total, 20000);
    EXPECT_EQ(view.customer.fullName, QStringLiteral("Société Kamga"));
}

TEST_F(QuotesTest, RewritingReplacesEveryLineAndKeepsNumberDateAndAuthor)
{
    // Three lines here against two in the rewrite, so a leftover third line would be seen in the
    // live count.
    const ServiceQuote saved = m_service->saveQuote(
        m_session, draft({ { .productId = m_maintenance, .quantity = 1000, .unitPrice = 10000 },
                           { .productId = m_callOut, .quantity = 1000, .unitPrice = 2500 },
                           { .productId = m_callOut, .quantity = 2000, .unitPrice = 2500 } }));
    // Three days pass before the rewrite; with the clock unmoved, an issue date stamped again
    // would equal the old one and go unnoticed.
    FixedClock later(m_now.addDays(3));
    AppSession other = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
    // seedSession gives a session with a shop of its own, as the refusal tests rely on. Without
    // this line the rewrite would be refused with « Devis introuvable. ».
    other.establishment = m_session.establishment; // another user of the same shop
    QuoteDraft shorter = draft({ { .productId = m_callOut, .quantity = 1000, .unitPrice = 3000 },
                                 { .productId = m_maintenance, .quantity = 1000, .unitPrice = 9000 } });
    shorter.notes = QStringLiteral(" Remise fidélité ");
    shorter.globalDiscount = 0;
    const ServiceQuote rewritten = m_service->saveQuote(other, shorter, saved.id);
    EXPECT_EQ(rewritten.quoteNumber, saved.quoteNumber);
    EXPECT_EQ(rewritten.issueDate, saved.issueDate);
    // The author stays the user who first saved the quote, although `other` does the rewriting.
    EXPECT_EQ(rewritten.userId, saved.userId);
    // 3000 + 9000, with no global discount left to take off.
    EXPECT_EQ(rewritten.totalAmount, 12000);
    EXPECT_EQ(rewritten.notes, std::optional<QString>(QStringLiteral("Remise fidélité")));
    const std::vector<ServiceQuoteItem> items = liveItems(saved.id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].sortOrder, 0);
    // The products swapped places, so the price of 3000 in first position shows that the order
    // follows the new draft and not the earlier lines.
    EXPECT_EQ(items[0].unitPrice, 3000);
    EXPECT_EQ(items[1].sortOrder, 1);
    // The three earlier lines are soft-deleted and new rows inserted, instead of being updated in
    // place. Any query on this table that wants the current lines must therefore filter on
    // deleted_at.
    EXPECT_EQ(m_database->serviceQuoteItems().select(QStringLiteral("quote_id = ? AND deleted_at IS NOT NULL"), { saved.id }).size(), 3u);
    EXPECT_EQ(auditValues(QStringLiteral("quote_updated"), saved.id),
              QStringLiteral(R"({"number":"DVS-2026-P01-000001","total":12000,"lines":2})"));
}

// Several cases break two rules at once, and the message expected tells which check comes first.
// Changing the order of the checks in saveQuote changes these answers even if every rule is kept.
TEST_F(QuotesTest, RefusalsComeInOrderAndWriteNothing)
{
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
    const QString foreignProduct = addService(QStringLiteral("Audit"), 5000, 0, otherShop.establishment.id);
    const QString foreignCustomer = addCustomer(QStringLiteral("Autre"), 0, otherShop.establishment.id);
    // Accepted quotes can no longer be edited, so this one serves the cases where another refusal
    // has to win over the status.
    const ServiceQuote accepted = quoteIn(QuoteStatus::accepted);
    AppSession reader = m_session;
    reader.permissions = {};
    // Applies one change to a fresh default draft, so the cases stay independent. Lines are
    // cleared through it because draft() would fill an empty list again.
    const auto with = [&](const std::function<void(QuoteDraft&)>& change) {
        QuoteDraft d = draft();
        change(d);
        return d;
    };
    struct Case {
        const char* name;
        AppSession session;
        QuoteDraft draft;
        std::optional<QString> id;
        QString message;
    };
    // The right is checked before the title, the title before the date, and the date before
    // missing lines. On the accepted quote, missing lines, an excessive line discount and a
    // validity before the issue date are all reported ahead of the status. Limits are tested one
    // unit over: 2501 on a line of 2500, and 22001 on lines that net 22000. 30 February has the
    // right form but is no calendar day, and 2026-03-09 falls one day before m_now.
    const std::vector<Case> cases {
        { "no right", reader, with([](QuoteDraft& d) { d.title = QString(); }), std::nullopt, QStringLiteral("Action non autorisée (services.create).") },
        { "no right to rewrite", reader, draft(), accepted.id, QStringLiteral("Action non autorisée (services.update).") },
        { "blank title first", m_session, with([](QuoteDraft& d) { d.title = QStringLiteral("  "); d.validUntil = QStringLiteral("x"); }),
          std::nullopt, QStringLiteral("Donnez un objet au devis.") },
        { "no such day", m_session, with([](QuoteDraft& d) { d.validUntil = QStringLiteral("2026-02-30"); d.lines.clear(); }), std::nullopt,
          QStringLiteral("Date de validité invalide.") },
        { "no line", m_session, with([](QuoteDraft& d) { d.lines.clear(); }), std::nullopt, QStringLiteral("Ajoutez au moins une ligne.") },
        { "zero quantity", m_session, with([](QuoteDraft& d) { d.lines[1].quantity = 0; d.lines[0].unitPrice = -1; }), std::nullopt,
          QStringLiteral("Montant invalide.") },
        { "zero quantity alone", m_session, with([](QuoteDraft& d) { d.lines[1].quantity = 0; }), std::nullopt, QStringLiteral("Quantité invalide.") },
        { "negative discount", m_session, with([](QuoteDraft& d) { d.lines[0].discount = -5; }), std::nullopt, QStringLiteral("Montant invalide.") },
        { "another shop's product", m_session, with([&](QuoteDraft& d) { d.lines[0].productId = foreignProduct; }), std::nullopt,
          QStringLiteral("Article inconnu.") },
        { "discount above the line", m_session, with([](QuoteDraft& d) { d.lines[1].discount = 2501; }), std::nullopt,
          QStringLiteral("La remise dépasse le montant de « Déplacement Bonabéri ».") },
        { "another shop's customer", m_session, with([&](QuoteDraft& d) { d.customerId = foreignCustomer; }), std::nullopt,
          QStringLiteral("Client introuvable.") },
        { "an unknown customer", m_session, with([](QuoteDraft& d) { d.customerId = newId(); }), std::nullopt,
          QStringLiteral("Client introuvable.") },
        { "lines before the status", m_session, with([](QuoteDraft& d) { d.lines.clear(); }), accepted.id,
          QStringLiteral("Ajoutez au moins une ligne.") },
        { "calculator before the status", m_session, with([](QuoteDraft& d) { d.lines[1].discount = 2501; }), accepted.id,
          QStringLiteral("La remise dépasse le montant de « Déplacement Bonabéri ».") },
        { "accepted quote", m_session, draft(), accepted.id, QStringLiteral("Ce devis ne se modifie plus.") },
        { "valid until the day before its issue", m_session, with([](QuoteDraft& d) { d.validUntil = QStringLiteral("2026-03-09"); }),
          std::nullopt, QStringLiteral("« Valable jusqu'au » ne peut pas précéder « Date d'émission ».") },
        { "a rewrite valid before its first issue", m_session,
          with([](QuoteDraft& d) { d.validUntil = QStringLiteral("2026-03-09"); }), accepted.id,
          QStringLiteral("« Valable jusqu'au » ne peut pas précéder « Date d'émission ».") },
        { "global discount above the lines", m_session, with([](QuoteDraft& d) { d.globalDiscount = 22001; }), std::nullopt,
          QStringLiteral("La remise globale dépasse le total des lignes.") },
        { "another shop's quote", otherShop, draft(), accepted.id, QStringLiteral("Ajoutez au moins une ligne.") },
    };
    // Taken after the foreign shop, its product and customer and the accepted quote are in place,
    // since creating them writes rows too.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuoteDraft d = c.draft;
        // A session of the other shop gets a draft made of its own customer and product, so the
        // quote id is the one thing foreign to it and the refusal can concern nothing else.
        if (c.session.establishment.id != m_shop)
            d = { .customerId = foreignCustomer, .title = QStringLiteral("X"), .validUntil = QStringLiteral("2026-04-01"),
                  .lines = { { .productId = foreignProduct, .quantity = 1000, .unitPrice = 5000 } } };
        const QString expected = c.session.establishment.id != m_shop ? QStringLiteral("Devis introuvable.") : c.message;
        // The helper returns the refusal's message, and an empty string when the call goes
        // through, so an accepted save fails here as well.
        EXPECT_EQ(businessRefusalOf([&] { m_service->saveQuote(c.session, d, c.id); }), expected);
        EXPECT_EQ(snapshot(), before);
    }
}

// A quote of another shop gets the same message as an id that does not exist, so the answer does
// not reveal that the quote is there.
TEST_F(QuotesTest, AnotherShopsQuoteIsRefusedAsMissing)
{
    const ServiceQuote ours = quoteIn(QuoteStatus::sent);
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
    // Accepting, cancelling and invoicing are all possible from sent and the other session holds
    // all rights, which leaves the shop as the reason for refusal. The last entry uses the quote's
    // own shop with a fresh id, for comparison.
    const std::vector<std::pair<const char*, std::function<void()>>> reaches {
        { "status", [&] { m_service->setQuoteStatus(otherShop, ours.id, QuoteStatus::accepted); } },
        { "cancel", [&] { m_service->setQuoteStatus(otherShop, ours.id, QuoteStatus::cancelled); } },
        { "invoice", [&] { m_service->invoiceQuote(otherShop, ours.id, {}); } },
        { "detail", [&] { m_service->quoteDetail(otherShop, ours.id); } },
        { "unknown id", [&] { m_service->setQuoteStatus(m_session, newId(), QuoteStatus::accepted); } },
    };
    const DatabaseSnapshot before = snapshot();
    for (const auto& [name, reach] : reaches) {
        SCOPED_TRACE(name);
        EXPECT_EQ(businessRefusalOf(reach), QStringLiteral("Devis introuvable."));
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(quoteRow(ours.id).status, QuoteStatus::sent);
}

// Six starting statuses by five targets give 30 pairs, of which 11 are allowed and 19 refused.
// Staying in place, such as draft to draft, counts among the refused.
TEST_F(QuotesTest, StatusMovesFollowTheTransitionTable)
{
    const QStringList all { QuoteStatus::draft, QuoteStatus::sent, QuoteStatus::accepted, QuoteStatus::refused,
                            QuoteStatus::invoiced, QuoteStatus::cancelled };
    // Invoiced and cancelled have no entry: value() then returns an empty list, so every move out
    // of them is expected to fail. A new status must be added to `all` and, if it can be left,
    // here.
    const QHash<QString, QStringList> allowed {
        { QuoteStatus::draft, { QuoteStatus::sent, QuoteStatus::accepted, QuoteStatus::refused, QuoteStatus::cancelled } },
        { QuoteStatus::sent, { QuoteStatus::accepted, QuoteStatus::refused, QuoteStatus::cancelled, QuoteStatus::draft } },
        { QuoteStatus::accepted, { QuoteStatus::cancelled } },
        { QuoteStatus::refused, { QuoteStatus::draft, QuoteStatus::cancelled } },
    };
    for (const QString& from : all) {
        for (const QString& to : all) {
            if (to == QuoteStatus::invoiced)
                continue; // only invoicing makes an invoiced quote
            SCOPED_TRACE((from + QStringLiteral(" → ") + to).toStdString());
            // A new quote for each pair, because an allowed move changes the status the next pair
            // would start from.
            const ServiceQuote quote = quoteIn(from);
            const bool ok = allowed.value(from).contains(to);
            const QString refusal = businessRefusalOf([&] { m_service->setQuoteStatus(m_session, quote.id, to); });
            if (ok) {
                EXPECT_EQ(refusal, QString());
                EXPECT_EQ(quoteRow(quote.id).status, to);
                EXPECT_EQ(auditValues(QStringLiteral("quote_status"), quote.id, "old_values"),
                          QStringLiteral(R"({"status":"%1"})").arg(from));
            } else {
                // The message shows the labels of both statuses, not their stored values.
                EXPECT_EQ(refusal, QStringLiteral("Passage impossible : %1 → %2.").arg(QuoteStatus::label(from), QuoteStatus::label(to)));
                // A refused move must leave the stored status alone, so the row is read back as
                // well as the message.
                EXPECT_EQ(quoteRow(quote.id).status, from);
            }
        }
    }
    AppSession noCancel = m_session;
    // Cancelling needs a right of its own. Draft to cancelled is an allowed move, so with the
    // other rights kept the refusal comes from this one.
    noCancel.permissions.remove(QStringLiteral("services.cancel"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->setQuoteStatus(noCancel, quoteIn(QuoteStatus::draft).id, QuoteStatus::cancelled); }),
              QStringLiteral("Action non autorisée (services.cancel)."));
}

TEST_F(QuotesTest, ExpiryBlocksAcceptingOnlyAndAnExpiredQuoteInvoices)
{
    // All three are created while the clock is still at m_now; created on 10 April, their validity
    // of 9 April would precede the issue date and saving would be refused.
    const ServiceQuote onTheDay = quoteIn(QuoteStatus::sent);
    const ServiceQuote dayAfter = quoteIn(QuoteStatus::sent);
    const ServiceQuote draftAfter = quoteIn(QuoteStatus::draft);
    FixedClock validityDay(QDateTime(QDate(2026, 4, 9), QTime(18, 0)));
    // The last day of validity counts in full: at 18:00 on 9 April the quote can still be
    // accepted.
    EXPECT_NO_THROW(m_service->setQuoteStatus(m_session, onTheDay.id, QuoteStatus::accepted));
    // Moves the same clock on to 08:00 the next morning, the first day on which the quote counts
    // as expired.
    validityDay.fixAt(QDateTime(QDate(2026, 4, 10), QTime(8, 0)));
    EXPECT_TRUE(m_service->quoteDetail(m_session, dayAfter.id).isExpired(QStringLiteral("2026-04-10")));
    EXPECT_EQ(businessRefusalOf([&] { m_service->setQuoteStatus(m_session, dayAfter.id, QuoteStatus::accepted); }),
              QStringLiteral("Ce devis a expiré : prolongez sa validité avant de l'accepter."));
    // Refusing an expired quote and taking it back to draft both go through; of the moves tried
    // here, expiry stops acceptance alone.
    EXPECT_NO_THROW(m_service->setQuoteStatus(m_session, dayAfter.id, QuoteStatus::refused));
    EXPECT_NO_THROW(m_service->setQuoteStatus(m_session, dayAfter.id, QuoteStatus::draft));
    // Expired, sent or draft, it is invoiced as it stands, its validity not extended.
    for (const ServiceQuote& expired : { dayAfter, draftAfter }) {
        const CheckoutResult sold = m_service->invoiceQuote(m_session, expired.id, {});
        EXPECT_EQ(sold.sale.totalAmount, 20000);
        const ServiceQuote after = quoteRow(expired.id);
        EXPECT_EQ(after.status, QuoteStatus::invoiced);
        // Invoicing does not touch the validity, so the row still shows the date that was offered
        // to the customer.
        EXPECT_EQ(after.validUntil, QStringLiteral("2026-04-09"));
        EXPECT_EQ(after.saleId, std::optional<QString>(sold.sale.id));
    }
    // An accepted one was agreed while valid: it is invoiced whenever the work is done.
    validityDay.fixAt(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    // Accepted on 9 April and invoiced on 1 May, 22 days past its validity.
    EXPECT_NO_THROW(m_service->invoiceQuote(m_session, onTheDay.id, {}));
}

TEST_F(QuotesTest, AnEditTakesEachProductsRateOfTheDay)
{
    const ServiceQuote quoted = m_service->saveQuote(m_session, draft());
    // The maintenance's rate is corrected in the catalogue after the quote was written: the stored
    // lines keep theirs until the quote is saved again.
    ProductsCompanion rate;
    rate.taxRateBp = 1925;
    m_database->products().update(rate, QStringLiteral("id = ?"), { m_maintenance });
    EXPECT_EQ(liveItems(quoted.id)[0].taxRateBp, 1800);
    // The detail reads the rate stored on the line, not the product's current one, so opening an
    // old quote does not change its tax.
    EXPECT_EQ(m_service->quoteDetail(m_session, quoted.id).items[0].taxRateBp, 1800);
    // Edited as the editor hands it back, the validity extended: each line at its product's rate.
    std::vector<ServiceLineInput> lines;
    // Every field of the line is carried over except the rate, so the save has to look it up in
    // the catalogue.
    for (const ServiceQuoteItem& item : liveItems(quoted.id))
        lines.push_back({ .productId = item.productId, .description = item.description, .quantity = item.quantity,
                          .unitPrice = item.unitPrice, .discount = item.discount });
    QuoteDraft extended = draft(lines);
    extended.validUntil = QStringLiteral("2026-04-30");
    m_service->saveQuote(m_session, extended, quoted.id);
    const std::vector<ServiceQuoteItem> saved = liveItems(quoted.id);
    ASSERT_EQ(saved.size(), 2U);
    EXPECT_EQ(saved[0].taxRateBp, 1925);
    // The call-out's product has a rate of 0, and the rewrite keeps each line with its own
    // product's rate.
    EXPECT_EQ(saved[1].taxRateBp, 0);
}

TEST_F(QuotesTest, InvoicingSellsTheStoredLinesOnce)
{
    for (const QString& status : { QuoteStatus::draft, QuoteStatus::sent, QuoteStatus::accepted }) {
        SCOPED_TRACE(status.toStdString());
        // Created while the product's rate is still 1800, so that value is already on the stored
        // line when the catalogue changes to 0.
        const ServiceQuote quote = quoteIn(status);
        // A later change of the product's rate does not reach the sale.
        ProductsCompanion rate;
        rate.taxRateBp = 0;
        m_database->products().update(rate, QStringLiteral("id = ?"), { m_maintenance });
        const CheckoutResult result = m_service->invoiceQuote(m_session, quote.id, {});
        EXPECT_EQ(result.sale.status, QStringLiteral("validated"));
        EXPECT_EQ(result.sale.totalAmount, 20000);
        // An empty payment list is accepted and leaves the whole 20000 due.
        EXPECT_EQ(result.sale.balanceDue, 20000);
        // The product is at 0 by now, so 1800 can only come from the quote's stored line.
        EXPECT_EQ(result.items.front().taxRateBp, 1800);
        // The sale's notes carry the quote's number and trimmed title, which ties the two together
        // for a reader of the sale.
        EXPECT_EQ(result.sale.notes,
                  std::optional<QString>(QStringLiteral("Devis ") + quote.quoteNumber + QStringLiteral(" — Entretien climatisation")));
        const ServiceQuote after = quoteRow(quote.id);
        EXPECT_EQ(after.status, QuoteStatus::invoiced);
        EXPECT_EQ(after.saleId, std::optional<QString>(result.sale.id));
        // A second attempt gets a message of its own, unlike refused or cancelled quotes below.
        // Otherwise the same work could be sold twice.
        EXPECT_EQ(businessRefusalOf([&] { m_service->invoiceQuote(m_session, quote.id, {}); }), QStringLiteral("Ce devis est déjà facturé."));
        // Put back for the next pass: its quote would otherwise be saved at 0 and the check for
        // 1800 would fail.
        rate.taxRateBp = 1800;
        m_database->products().update(rate, QStringLiteral("id = ?"), { m_maintenance });
    }
    for (const QString& status : { QuoteStatus::refused, QuoteStatus::cancelled }) {
        const ServiceQuote quote = quoteIn(status);
        EXPECT_EQ(businessRefusalOf([&] { m_service->invoiceQuote(m_session, quote.id, {}); }),
                  QStringLiteral("Ce devis ne peut pas être facturé."));
    }
    // Paid in part by card, the rest due.
    const ServiceQuote paid = quoteIn(QuoteStatus::accepted);
    // 5000 paid out of 20000 leaves 15000 due, hence the partially paid status.
    const CheckoutResult result = m_service->invoiceQuote(m_session, paid.id, { { .paymentMethodId = m_card, .amount = 5000 } });
    EXPECT_EQ(result.sale.paidAmount, 5000);
    EXPECT_EQ(result.sale.status, QStringLiteral("partially_paid"));
}

TEST_F(QuotesTest, CreditLimitRefusalLeavesTheQuoteAsItWas)
{
    // A limit of 15000 is below the quote's 20000, and invoicing without payment puts all of it on
    // credit. Saving the quote does not test the limit.
    const QString limited = addCustomer(QStringLiteral("Client plafonné"), 15000);
    QuoteDraft d = draft();
    d.customerId = limited;
    const ServiceQuote quote = m_service->saveQuote(m_session, d);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->invoiceQuote(m_session, quote.id, {}); }),
              QStringLiteral("Plafond de crédit dépassé pour Client plafonné."));
    // The refusal comes from the sale, yet nothing remains of the attempt: neither a sale nor a
    // change to the quote.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(QuotesTest, APrescriptionOnlyMedicineIsNotInvoicedFromAQuote)
{
    // A medicine whose pharmacy record asks for a prescription leaves only through the counter.
    PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), m_maintenance);
    record.requiresPrescription = true;
    m_database->pharmacyProducts().insertReturning(record);
    // Such a product may be quoted; the prescription rule applies when the quote turns into a
    // sale.
    const ServiceQuote quote = m_service->saveQuote(m_session, draft());
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->invoiceQuote(m_session, quote.id, {}); }),
              QStringLiteral("« Maintenance » est délivré uniquement sur ordonnance."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(QuotesTest, ListFiltersByStatusAndSearch)
{
    const ServiceQuote first = quoteIn(QuoteStatus::sent);
    QuoteDraft other = draft();
    other.title = QStringLiteral("Installation caméras");
    other.customerId = addCustomer(QStringLiteral("Hôtel Akwa"));
    // A minute later than the first, so that the two issue times differ and the order of the list
    // is settled.
    FixedClock later(m_now.addSecs(60));
    const ServiceQuote second = m_service->saveQuote(m_session, other);
    const auto listed = [&](const QString& search, std::optional<QString> status) {
        // Created with a null parent, so the unique_ptr is the owner and deletes the query at the
        // end of each call.
        std::unique_ptr<WatchedQuery> query(m_service->watchQuotes(m_shop, search, status, nullptr));
        QStringList numbers;
        for (const auto& [quote, customer] : ServicesService::quotesOf(*query))
            numbers << quote.quoteNumber;
        return numbers;
    };
    // The newest quote comes first.
    EXPECT_EQ(listed(QString(), std::nullopt), (QStringList { second.quoteNumber, first.quoteNumber }));
    EXPECT_EQ(listed(QString(), QuoteStatus::sent), QStringList { first.quoteNumber });
    EXPECT_EQ(listed(QStringLiteral("CAMÉRAS"), std::nullopt), QStringList { second.quoteNumber });
    // One search text covers title, customer and number: this finds « Société Kamga » by its
    // customer name, and the next one finds a quote by part of its number.
    EXPECT_EQ(listed(QStringLiteral("kamga"), std::nullopt), QStringList { first.quoteNumber });
    EXPECT_EQ(listed(QStringLiteral("000002"), std::nullopt), QStringList { second.quoteNumber });
}

// Found by title or by customer, both folded on both sides.
TEST_F(QuotesTest, TheListSearchFoldsCapitalsAndAccents)
{
    // The other text of each quote is one that no case finds.
    const QString plain = addCustomer(QStringLiteral("Bob Kuo"));
    // Each name is stored twice, once as a title with a neutral customer and once as a customer
    // with a neutral title. A search that folded one of the two columns and not the other would
    // miss one of the pair.
    for (const QString& name : foldedSearchNames()) {
        QuoteDraft titled = draft();
        titled.title = name;
        titled.customerId = plain;
        m_service->saveQuote(m_session, titled);
        QuoteDraft named = draft();
        named.title = QStringLiteral("Bon");
        named.customerId = addCustomer(name);
        m_service->saveQuote(m_session, named);
    }
    // The flag picks the column reported, not the one searched: the same query runs in both
    // passes. A quote matched through the other column shows up under its neutral text, « Bob Kuo
    // » or « Bon ».
    for (const bool byCustomer : { false, true }) {
        SCOPED_TRACE(byCustomer ? "customer" : "title");
        expectFoldedSearches([&](const QString& typed) {
            std::unique_ptr<WatchedQuery> query(m_service->watchQuotes(m_shop, typed, std::nullopt, nullptr));
            QStringList names;
            for (const auto& [quote, customer] : ServicesService::quotesOf(*query))
                names << (byCustomer ? customer.fullName : quote.title);
            return names;
        });
    }
}

} // namespace
