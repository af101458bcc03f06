// Periodic contracts: due days counted from the start day, creation with its refusals, status
// changes (suspension, resumption without catch-up, end), and the invoicing of due periods, one
// transaction each.

#include "services_test.h"

#include "support/taken_back.h"

#include "core/database/database_error.h"
#include "core/database/watched_query.h"
#include "core/utils/calendar_day.h"

namespace {

// Drafts are built in memory by monthly() and stored through m_service, while contractRow() and
// invoicesOf() read the tables back directly. Expectations therefore rest on what was written, not
// on what the service returned.
class ContractsTest : public ServicesTest
{
protected:
    // The draft is untidy on purpose: the title has spaces around it, the first line's description
    // is blank and it carries a discount of 700. Quantities are in thousandths, so 1000 is one
    // unit and the two lines come to 10000 + 2 × 2500 = 15000 before the discount.
    ContractDraft monthly(const QString& startDay, std::optional<QString> endDay = std::nullopt) const
    {
        return { .customerId = m_customer, .title = QStringLiteral(" Gardiennage "), .period = ContractPeriod::monthly,
                 .startDay = startDay, .endDay = std::move(endDay),
                 .lines = { { .productId = m_maintenance, .description = QStringLiteral(" "), .quantity = 1000, .unitPrice = 10000,
                              .discount = 700 },
                            { .productId = m_callOut, .description = QStringLiteral("Rondes de nuit"), .quantity = 2000, .unitPrice = 2500 } } };
    }

    // Reads the row afresh at each call, because the ServiceContract kept from createContract does
    // not follow later runs or status changes. The result is dereferenced unchecked, so the id
    // must be that of a stored contract.
    ServiceContract contractRow(const QString& id) const { return *m_database->serviceContracts().findById(id); }

    // Days are ISO text, so sorting by period_start is calendar order: front() is the oldest
    // period and back() the latest. Several tests below rely on this.
    std::vector<ServiceContractInvoice> invoicesOf(const QString& id) const
    {
        return m_database->serviceContractInvoices().select(QStringLiteral("contract_id = ?"), { id }, QStringLiteral("period_start"));
    }
};

TEST(DueDayTest, DueDaysAreCountedFromTheStartDay)
{
    struct Case {
        QString start;
        ContractPeriod period;
        QStringList due; // indexes 0, 1, 2, 3
    };
    // Each start day is one that a shorter month or a common year cannot hold, except 15 November,
    // which checks a plain crossing of the year. From 31 January the third due day is 31 March;
    // adding a month to 28 February instead would give 28 March and lose the 31st for good.
    const std::vector<Case> cases {
        { QStringLiteral("2025-01-31"), ContractPeriod::monthly,
          { QStringLiteral("2025-01-31"), QStringLiteral("2025-02-28"), QStringLiteral("2025-03-31"), QStringLiteral("2025-04-30") } },
        { QStringLiteral("2024-01-31"), ContractPeriod::monthly,
          { QStringLiteral("2024-01-31"), QStringLiteral("2024-02-29"), QStringLiteral("2024-03-31"), QStringLiteral("2024-04-30") } },
        { QStringLiteral("2024-02-29"), ContractPeriod::yearly,
          { QStringLiteral("2024-02-29"), QStringLiteral("2025-02-28"), QStringLiteral("2026-02-28"), QStringLiteral("2027-02-28") } },
        { QStringLiteral("2025-11-15"), ContractPeriod::quarterly,
          { QStringLiteral("2025-11-15"), QStringLiteral("2026-02-15"), QStringLiteral("2026-05-15"), QStringLiteral("2026-08-15") } },
        { QStringLiteral("2025-08-31"), ContractPeriod::quarterly,
          { QStringLiteral("2025-08-31"), QStringLiteral("2025-11-30"), QStringLiteral("2026-02-28"), QStringLiteral("2026-05-31") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        for (int i = 0; i < c.due.size(); ++i) {
            EXPECT_EQ(ContractPeriods::dueDay(c.start, c.period, i), c.due[i]);
            // indexOf undoes dueDay: a due day belongs to its own index, also where the day was
            // shortened to fit the month.
            EXPECT_EQ(ContractPeriods::indexOf(c.start, c.period, c.due[i]), i);
            if (i > 0) {
                // A day between two due days counts for the later one. From 2025-01-31 monthly,
                // 2025-02-01 already gives index 1, due on 2025-02-28.
                EXPECT_EQ(ContractPeriods::indexOf(c.start, c.period, CalendarDay::add(c.due[i - 1], 1)), i);
            }
        }
    }
    // Four years on, the 29th exists again and comes back, although the three due days between
    // fell on the 28th.
    EXPECT_EQ(ContractPeriods::dueDay(QStringLiteral("2024-02-29"), ContractPeriod::yearly, 4), QStringLiteral("2028-02-29"));
    // A day before the start gives index 0 and not a negative one, so the first period is the
    // earliest that can be found.
    EXPECT_EQ(ContractPeriods::indexOf(QStringLiteral("2025-03-10"), ContractPeriod::monthly, QStringLiteral("2025-01-01")), 0);
    EXPECT_THROW(ContractPeriods::parse(QStringLiteral("weekly")), std::invalid_argument);
}

TEST_F(ContractsTest, CreationKeepsTheLinesAtTheProductsRatesAndRefusesBadInput)
{
    const ServiceContract created = m_service->createContract(m_session, monthly(QStringLiteral("2026-01-10")));
    EXPECT_EQ(created.reference, QStringLiteral("CTR-2026-P01-000001"));
    EXPECT_EQ(created.title, QStringLiteral("Gardiennage"));
    // The first period is due on the start day itself, not one month later.
    EXPECT_EQ(created.nextInvoiceDay, QStringLiteral("2026-01-10"));
    EXPECT_EQ(created.status, ContractStatus::active);
    // Ordering by rowid gives the lines in the order they were inserted, which lets items[0] be
    // matched with the draft's first line.
    const std::vector<ServiceContractItem> items =
        m_database->serviceContractItems().select(QStringLiteral("contract_id = ?"), { created.id }, QStringLiteral("rowid"));
    ASSERT_EQ(items.size(), 2u);
    // The blank description was replaced by the product's name.
    EXPECT_EQ(items[0].description, QStringLiteral("Maintenance"));
    // The draft holds no rate, so this one can only have come from the product.
    EXPECT_EQ(items[0].taxRateBp, 1800);
    // The audit values are compared as exact JSON text, so the order of the keys counts as well as
    // their content.
    EXPECT_EQ(auditValues(QStringLiteral("contract_created"), created.id),
              QStringLiteral(R"({"reference":"CTR-2026-P01-000001","period":"monthly","start":"2026-01-10"})"));

    // This customer belongs to a second shop. Seeding that shop writes rows, so it has to be done
    // before the snapshot that the refusals are compared with.
    const QString foreign = addCustomer(QStringLiteral("Autre"), 0, seedSession(*m_database, QStringLiteral("G"), allRights()).establishment.id);
    // A case alters one valid draft and gives the exact sentence expected, so the refusal comes
    // from that change alone.
    struct Case {
        const char* name;
        std::function<void(ContractDraft&)> change;
        QString message;
    };
    // The first case spoils the start day as well as the title and expects the title's sentence,
    // which fixes the order of those two checks. The end day of the third case is one day before
    // the start, the nearest value that must be refused.
    const std::vector<Case> cases {
        { "blank title", [](ContractDraft& d) { d.title = QStringLiteral(" "); d.startDay = QStringLiteral("x"); }, QStringLiteral("Donnez un objet au contrat.") },
        { "no start day", [](ContractDraft& d) { d.startDay = QStringLiteral("2026-02-30"); },
          QStringLiteral("« Première échéance » : saisissez une date au format JJ/MM/AAAA.") },
        { "end before start", [](ContractDraft& d) { d.endDay = QStringLiteral("2026-01-09"); },
          QStringLiteral("« Fin » ne peut pas précéder « Première échéance ».") },
        { "end no day", [](ContractDraft& d) { d.endDay = QStringLiteral("demain"); },
          QStringLiteral("« Fin » : saisissez une date au format JJ/MM/AAAA.") },
        { "no line", [](ContractDraft& d) { d.lines.clear(); }, QStringLiteral("Ajoutez au moins une ligne.") },
        { "another shop's customer", [&](ContractDraft& d) { d.customerId = foreign; }, QStringLiteral("Client introuvable.") },
        { "an unknown customer", [](ContractDraft& d) { d.customerId = newId(); }, QStringLiteral("Client introuvable.") },
        { "a period past the sale engine's range",
          [](ContractDraft& d) {
              // One million million thousandths is 10^9 units, and at 10^15 each the line is worth
              // 10^24, far beyond the 9.2 × 10^18 a signed 64-bit amount can hold. It must end in
              // a sentence to the user and not in an overflowed total.
              d.lines[0].quantity = 1'000'000'000'000;
              d.lines[0].unitPrice = 1'000'000'000'000'000;
          },
          QStringLiteral("Montant trop élevé pour « Maintenance ».") },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContractDraft d = monthly(QStringLiteral("2026-01-10"));
        c.change(d);
        EXPECT_EQ(businessRefusalOf([&] { m_service->createContract(m_session, d); }), c.message);
        // Compared within the loop, so that a partial write is reported under the case that made
        // it.
        EXPECT_EQ(snapshot(), before);
    }
    // An end day equal to the start day is the accepted limit: such a contract has exactly one due
    // day.
    EXPECT_NO_THROW(m_service->createContract(m_session, monthly(QStringLiteral("2026-01-10"), QStringLiteral("2026-01-10"))));
}

TEST_F(ContractsTest, InvoicingCatchesUpOldestFirstAndStopsAtTheEndDay)
{
    FixedClock clock(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
    // Due on the 10th of January, February, March and April. The last of them is the clock's own
    // day, so the run must count today as due.
    const ServiceContract catchUp = m_service->createContract(m_session, monthly(QStringLiteral("2025-01-10")));
    // Due on 15 January, 15 February and 15 March. The next due day, 15 April, lies after the end
    // day, so three periods are expected.
    const ServiceContract ending = m_service->createContract(m_session, monthly(QStringLiteral("2025-01-15"), QStringLiteral("2025-03-31")));
    const ServiceContract sameDay = m_service->createContract(m_session, monthly(QStringLiteral("2025-02-01"), QStringLiteral("2025-02-01")));
    const std::vector<ContractBilling> run = m_service->invoiceDue(m_session);

    QStringList starts;
    for (const ServiceContractInvoice& invoice : invoicesOf(catchUp.id))
        starts << invoice.periodStart + QLatin1Char('/') + invoice.periodEnd;
    EXPECT_EQ(starts, (QStringList { QStringLiteral("2025-01-10/2025-02-09"), QStringLiteral("2025-02-10/2025-03-09"),
                                     QStringLiteral("2025-03-10/2025-04-09"), QStringLiteral("2025-04-10/2025-05-09") }));
    // Four periods on from 10 January, one day of the month kept throughout.
    EXPECT_EQ(contractRow(catchUp.id).nextInvoiceDay, QStringLiteral("2025-05-10"));
    EXPECT_EQ(invoicesOf(ending.id).size(), 3u);
    // The end day limits which periods start and does not shorten the last one: it began on 15
    // March, before 31 March, and runs its full month.
    EXPECT_EQ(invoicesOf(ending.id).back().periodEnd, QStringLiteral("2025-04-14"));
    // The contract is closed by the run that invoices its last period, without waiting for 15
    // April to arrive.
    EXPECT_EQ(contractRow(ending.id).status, ContractStatus::ended);
    EXPECT_EQ(contractRow(ending.id).nextInvoiceDay, QStringLiteral("2025-04-15"));
    EXPECT_EQ(invoicesOf(sameDay.id).size(), 1u);
    EXPECT_EQ(contractRow(sameDay.id).status, ContractStatus::ended);
    // Four periods, three and one: the run returns an entry for each period, not for each
    // contract.
    ASSERT_EQ(run.size(), 8u);
    for (const ContractBilling& billing : run) {
        // Asserted, because the next lines dereference the sale.
        ASSERT_TRUE(billing.sale.has_value());
        EXPECT_EQ(billing.sale->status, QStringLiteral("validated"));
        // With the discount of 700 applied, the total would have been 14300.
        EXPECT_EQ(billing.sale->totalAmount, 15000); // 10 000 + 2 × 2 500, the line discount dropped
    }
    const Sale first = *m_database->sales().findById(invoicesOf(catchUp.id).front().saleId);
    EXPECT_EQ(first.notes, std::optional<QString>(QStringLiteral("Contrat CTR-2025-P01-000001 — Gardiennage — période du 10/01/2025 au 09/02/2025")));
    EXPECT_TRUE(m_service->invoiceDue(m_session).empty()) << "nothing is due twice";
}

TEST_F(ContractsTest, SuspensionSkipsAndResumptionDoesNotCatchUp)
{
    struct Case {
        QDate resumedOn;
        QString next;
    };
    // Monthly from 10 January with the first period invoiced, the next due day is 10 February.
    // Resumed on 3 May, the periods of February, March and April are skipped; resumed on 10 May,
    // that same day is due and not pushed to June; resumed on 5 February, nothing was missed and
    // the day does not move.
    for (const Case& c : std::vector<Case> { { QDate(2025, 5, 3), QStringLiteral("2025-05-10") },
                                              { QDate(2025, 5, 10), QStringLiteral("2025-05-10") },
                                              { QDate(2025, 2, 5), QStringLiteral("2025-02-10") } }) {
        SCOPED_TRACE(c.resumedOn.toString(Qt::ISODate).toStdString());
        // Each pass goes back to 10 January, so that a single period is due and invoiced before
        // the suspension.
        FixedClock clock(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
        const ServiceContract contract = m_service->createContract(m_session, monthly(QStringLiteral("2025-01-10")));
        m_service->invoiceDue(m_session);
        m_service->setContractStatus(m_session, contract.id, ContractStatus::suspended);
        clock.fixAt(QDateTime(c.resumedOn, QTime(9, 0)));
        // The empty case is tested first, since front() on an empty vector is undefined.
        EXPECT_TRUE(m_service->dueContracts(m_shop, CalendarDay::of(c.resumedOn)).empty() ||
                    m_service->dueContracts(m_shop, CalendarDay::of(c.resumedOn)).front().id != contract.id);
        m_service->setContractStatus(m_session, contract.id, ContractStatus::active);
        EXPECT_EQ(contractRow(contract.id).nextInvoiceDay, c.next);
        // Read before the contract is ended, while the resumption is the latest status change; its
        // old value is the suspended status.
        EXPECT_EQ(auditValues(QStringLiteral("contract_status"), contract.id, "old_values"), QStringLiteral(R"({"status":"suspended"})"));
        // The passes share one database. Ending the contract keeps it out of the runs of the
        // passes that follow.
        m_service->setContractStatus(m_session, contract.id, ContractStatus::ended);
    }
    // Ending keeps an end day, or sets today; an ended contract refuses every change.
    FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
    const ServiceContract open = m_service->createContract(m_session, monthly(QStringLiteral("2025-06-01")));
    const ServiceContract bounded = m_service->createContract(m_session, monthly(QStringLiteral("2025-06-01"), QStringLiteral("2025-12-31")));
    m_service->setContractStatus(m_session, open.id, ContractStatus::ended);
    m_service->setContractStatus(m_session, bounded.id, ContractStatus::ended);
    // Without an end day, ending the contract writes the clock's day; with one, the planned day
    // stays even though it is still six months away.
    EXPECT_EQ(contractRow(open.id).endDay, std::optional<QString>(QStringLiteral("2025-06-01")));
    EXPECT_EQ(contractRow(bounded.id).endDay, std::optional<QString>(QStringLiteral("2025-12-31")));
    // Seeded before the snapshot, because the new shop's own rows would otherwise show up as a
    // change.
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
    const DatabaseSnapshot before = snapshot();
    // Another shop's contract is refused exactly like a missing one.
    for (const QString& id : { open.id, newId() })
        EXPECT_EQ(businessRefusalOf([&] { m_service->setContractStatus(otherShop, id, ContractStatus::suspended); }),
                  QStringLiteral("Contrat introuvable."));
    // Setting the status it already has is refused too: an ended contract has no accepted
    // transition, not even to itself.
    for (const QString& status : { ContractStatus::active, ContractStatus::suspended, ContractStatus::ended })
        EXPECT_EQ(businessRefusalOf([&] { m_service->setContractStatus(m_session, open.id, status); }), QStringLiteral("Ce contrat est terminé."));
    // The contract is ended, yet the sentence is about the status: an unknown value is turned away
    // before the contract's state is considered, and as a ValidationException.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->setContractStatus(m_session, open.id, QStringLiteral("paused")); }),
              QStringLiteral("Statut inconnu."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ContractsTest, ARefusedContractIsReportedAndStaysDueWhileOthersAreInvoiced)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    ContractDraft limited = monthly(QStringLiteral("2026-03-01"));
    // The ceiling of 10000 is below the 15000 of one period, so creating the contract succeeds and
    // invoicing it is refused.
    limited.customerId = addCustomer(QStringLiteral("Client plafonné"), 10000);
    const ServiceContract refused = m_service->createContract(m_session, limited);
    const ServiceContract fine = m_service->createContract(m_session, monthly(QStringLiteral("2026-03-05")));
    ContractDraft free = monthly(QStringLiteral("2026-03-01"));
    // A line at price zero makes a sale of nothing, which must still go through.
    free.lines = { { .productId = m_callOut, .quantity = 1000, .unitPrice = 0 } };
    const ServiceContract zero = m_service->createContract(m_session, free);

    const std::vector<ContractBilling> run = m_service->invoiceDue(m_session);
    ASSERT_EQ(run.size(), 3u);
    // Returns a copy of the contract's entry. The search result is dereferenced unchecked, so the
    // id must be in the run; the size asserted above covers the three contracts used here.
    const auto outcomeOf = [&](const QString& id) {
        return *std::find_if(run.begin(), run.end(), [&](const ContractBilling& b) { return b.contract.id == id; });
    };
    EXPECT_EQ(outcomeOf(refused.id).error, std::optional<QString>(QStringLiteral("Plafond de crédit dépassé pour Client plafonné.")));
    EXPECT_EQ(outcomeOf(refused.id).periodStart, QStringLiteral("2026-03-01"));
    EXPECT_FALSE(outcomeOf(refused.id).sale.has_value());
    EXPECT_TRUE(invoicesOf(refused.id).empty());
    // The day does not move on a refusal. That is what makes the same period come back at the next
    // run.
    EXPECT_EQ(contractRow(refused.id).nextInvoiceDay, QStringLiteral("2026-03-01"));
    EXPECT_EQ(outcomeOf(fine.id).sale->status, QStringLiteral("validated"));
    // With nothing left to pay, the sale is paid at once, where the others stay validated.
    EXPECT_EQ(outcomeOf(zero.id).sale->status, QStringLiteral("paid"));
    // Still due at the next run, and only it.
    const std::vector<ContractBilling> again = m_service->invoiceDue(m_session);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().contract.id, refused.id);
    EXPECT_TRUE(again.front().error.has_value());
}

TEST_F(ContractsTest, EachPeriodIsItsOwnTransaction)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // Three periods are due on 10 March: those of 10 January, 10 February and 10 March. The row
    // planted below clashes with the second, leaving one before it and one after.
    const ServiceContract contract = m_service->createContract(m_session, monthly(QStringLiteral("2026-01-10")));
    // The second period's invoice row is already there: the unique key ends the run.
    m_database->serviceContractInvoices().insertReturning(ServiceContractInvoicesCompanion::insert(
        newId(), contract.id,
        m_service->invoiceQuote(m_session,
                                m_service->saveQuote(m_session, { .customerId = m_customer, .title = QStringLiteral("X"),
                                                                  .validUntil = QStringLiteral("2026-12-31"),
                                                                  .lines = { { .productId = m_callOut, .quantity = 1000, .unitPrice = 100 } } })
                                    .id,
                                {})
            .sale.id,
        QStringLiteral("2026-02-10"), QStringLiteral("2026-03-09")));
    // Counted after the setup, since invoicing the quote above has already created a sale.
    const qint64 salesBefore = m_database->sales().select().size();
    // A database failure leaves invoiceDue as an exception, unlike a credit refusal, which is
    // reported in the run's entries while the other contracts go on.
    EXPECT_THROW(m_service->invoiceDue(m_session), DatabaseError);
    const std::vector<ServiceContractInvoice> invoices = invoicesOf(contract.id);
    // One row from the run and the one planted above; the third period was not reached.
    ASSERT_EQ(invoices.size(), 2u);
    EXPECT_EQ(invoices.front().periodStart, QStringLiteral("2026-01-10")); // the first period stays invoiced
    // The day advanced along with the first period's commit and was not moved by the failed one,
    // so a later run starts again at February.
    EXPECT_EQ(contractRow(contract.id).nextInvoiceDay, QStringLiteral("2026-02-10"));
    EXPECT_EQ(qint64(m_database->sales().select().size()), salesBefore + 1); // nothing of the second period
}

TEST_F(ContractsTest, ListFollowsTheSalesOfItsPeriods)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const ServiceContract contract = m_service->createContract(m_session, monthly(QStringLiteral("2026-02-10")));
    // The query is given no parent, so the unique_ptr is its sole owner.
    std::unique_ptr<WatchedQuery> query(m_service->watchContracts(m_shop, nullptr));
    // The list shows the sales of the periods, so a change to a sale alone has to refresh it as
    // well.
    EXPECT_TRUE(query->tables().contains(QStringLiteral("sales")));
    m_service->invoiceDue(m_session);
    // The query was made before the run; refreshing it here reads the new rows without waiting for
    // a change to be signalled.
    query->refresh();
    const std::vector<ContractView> views = m_service->contractsOf(*query);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front().contract.id, contract.id);
    // This is the amount of one period, although two have been invoiced by now.
    EXPECT_EQ(views.front().amount(), 15000);
    ASSERT_EQ(views.front().invoices.size(), 2u);
    EXPECT_EQ(views.front().invoices.front().first.periodStart, QStringLiteral("2026-03-10")); // latest first
}

// Two periods invoiced, the sale of the latest taken back: the contract's card lists the period
// whose sale stands alone.
TEST_F(ContractsTest, APeriodWhoseSaleIsTakenBackIsNotListed)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const ServiceContract contract = m_service->createContract(m_session, monthly(QStringLiteral("2026-02-10")));
    m_service->invoiceDue(m_session);
    // back() is the period of 10 March, the later of the two, so the one of 10 February must
    // remain.
    storeTakenBack(*m_database, invoicesOf(contract.id).back().saleId);

    // Created after the sale was taken back, so its first result already reflects it and no
    // refresh is needed.
    std::unique_ptr<WatchedQuery> query(m_service->watchContracts(m_shop, nullptr));
    const std::vector<ContractView> views = m_service->contractsOf(*query);
    ASSERT_EQ(views.size(), 1u);
    QStringList periods;
    for (const auto& [invoice, sale] : views.front().invoices)
        periods << invoice.periodStart;
    EXPECT_EQ(periods, QStringList { QStringLiteral("2026-02-10") });
}

} // namespace
