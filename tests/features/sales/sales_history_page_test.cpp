// The sales history over a seeded set of sales in every status: the search, the period on
// calendar days and the status filters, the totals of the counted sales, the cells, the list
// following the database, and the detail dialog opened from a line.

#include "sales_screens_test.h"

#include "support/list_lines.h"

#include "features/reports/presentation/widgets/period_selector.h"
#include "features/sales/data/sales_history_read.h"
#include "features/sales/presentation/pages/sales_history_page.h"

#include "core/database/watched_query.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Seeds seven sales in the session's shop and one in another shop before each test. The tests name
// the expected sales through the members, so changing a date, an amount or a status here shifts
// the lists, row numbers and totals checked below.
class SalesHistoryTest : public SalesScreensTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the session, the database and the sales service used
        // below come from it.
        SalesScreensTest::SetUp();
        // One sale in each status, dated around the bounds of March 2026.
        m_firstMinute = sell(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 10000, { cash(10000) });
        // The last argument is true for the sales whose payments do not cover the total. Here 5
        // 000 of 20 000 is paid, which leaves 15 000 due.
        m_partial = sell(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), 20000, { card(5000) }, true);
        // Nothing is paid, so the sale is stored as "validated", the status the screen test
        // filters on. At 23:59 it also probes the end of a one-day period.
        m_credit = sell(QDateTime(QDate(2026, 3, 10), QTime(23, 59)), 7000, {}, true);
        m_cancelled = sell(QDateTime(QDate(2026, 3, 12), QTime(12, 0)), 4000, { cash(4000) });
        sales().cancel(session(), m_cancelled.id, QStringLiteral("Doublon"));
        // One second before March begins, so a lower bound that is off by a second would let it
        // in.
        m_lastFebruary = sell(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), 3000, { cash(3000) });
        m_refunded = sell(QDateTime(QDate(2026, 3, 15), QTime(8, 0)), 6000, { card(6000) });
        // The status is written directly in the table, and the balance is set to 0 with it so that
        // the row owes nothing.
        database().customStatement(QStringLiteral("UPDATE sales SET status = 'refunded', balance_due = 0 WHERE id = ?"),
                                   { m_refunded.id });
        // A draft dated at midnight of the day after March.
        m_draft = sell(QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 1000, {}, true);
        // Drafts appear in the list but are not counted in the totals.
        database().customStatement(QStringLiteral("UPDATE sales SET status = 'draft' WHERE id = ?"), { m_draft.id });
        // A sale of another shop of the organisation, whatever its number.
        const QString other = database().establishments().insertReturning(EstablishmentsCompanion::insert(
            newId(), session().organization.id, QStringLiteral("Dépôt Bonabéri"), QStringLiteral("EST02"))).id;
        // It reuses the invoice number of m_credit, so a query that forgot the shop would show
        // that number twice and break the list comparisons.
        database().sales().insertReturning(SalesCompanion::insert(newId(), other, session().user.id, m_credit.invoiceNumber,
                                                                  now, QStringLiteral("XAF"), 9000, 9000,
                                                                  QStringLiteral("paid")));
    }

    SalesHistoryPage* openPage()
    {
        auto* page = new SalesHistoryPage(context());
        host(page, 1200, 720);
        // Lets the pending events run, so the tests read a page that has been laid out and shown.
        QCoreApplication::processEvents();
        return page;
    }

    // Keeps the order of the list, so comparing two results checks the sorting as well as the
    // content.
    static QStringList numbers(const std::vector<Sale>& sales)
    {
        QStringList list;
        for (const Sale& sale : sales)
            list << sale.invoiceNumber;
        return list;
    }

    QStringList numbersOf(std::initializer_list<const Sale*> sales)
    {
        QStringList list;
        for (const Sale* sale : sales)
            list << sale->invoiceNumber;
        return list;
    }

    // Reads the text from the model behind the view. The columns used by the tests are 1 for the
    // date, 2 for the status, 4 for the amount paid and 5 for the balance.
    static QString cell(SalesHistoryPage* page, int row, int column)
    {
        QAbstractItemModel* model = page->findChild<QTableView*>(QStringLiteral("historyTable"))->model();
        return model->data(model->index(row, column)).toString();
    }

    // An empty code picks entry 0, which removes the status filter.
    static void chooseStatus(SalesHistoryPage* page, const QString& code)
    {
        auto* box = page->findChild<QComboBox*>(QStringLiteral("historyStatusFilter"));
        const int index = code.isEmpty() ? 0 : box->findData(code);
        box->setCurrentIndex(index);
        // Qt emits activated on a user's choice and not on setCurrentIndex, so the signal is sent
        // by hand to act as a click would.
        emit box->activated(index);
    }

    // Copies as sell() returned them. Later changes of status or payment reach the database but
    // not these objects, so the tests rely on their id and invoice number alone.
    Sale m_firstMinute, m_partial, m_credit, m_cancelled, m_lastFebruary, m_refunded, m_draft;
};

// Runs the query without any page, so a failure here points at the filtering itself and not at the
// widgets.
TEST_F(SalesHistoryTest, FiltersBySearchPeriodAndStatus)
{
    const QString shop = session().establishment.id;
    // The bounds are half open: a sale at the start is in, a sale at the end is out. The end is
    // therefore midnight of the day after, and m_draft, dated exactly then, must be missing from
    // March.
    const QDateTime marchStart(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime aprilStart(QDate(2026, 4, 1), QTime(0, 0));
    const ReportPeriod tenth = ReportPeriod::custom(QDate(2026, 3, 10), QDate(2026, 3, 10));
    const QString lastDigits = m_partial.invoiceNumber.right(6);
    struct Case {
        const char* name;
        SalesHistoryFilter filter;
        QStringList expected;
    };
    // Fields left out of a filter do not restrict anything, and those given must all hold:
    // "fac-2026" with the draft status finds the one draft. The spaces around the last digits must
    // be ignored, and a search without a match gives an empty list, not the full one.
    const Case cases[] = {
        { "everything, newest first, every status", {},
          numbersOf({ &m_draft, &m_refunded, &m_cancelled, &m_credit, &m_partial, &m_firstMinute, &m_lastFebruary }) },
        { "March: a sale at 00:00 of the first day in, 00:00 of the day after out",
          { .from = marchStart, .to = aprilStart },
          numbersOf({ &m_refunded, &m_cancelled, &m_credit, &m_partial, &m_firstMinute }) },
        { "one day: up to its last minute", { .from = tenth.start(), .to = tenth.end() }, numbersOf({ &m_credit }) },
        { "status", { .status = QStringLiteral("cancelled") }, numbersOf({ &m_cancelled }) },
        { "the number's last digits", { .search = QStringLiteral("  ") + lastDigits + QStringLiteral(" ") },
          numbersOf({ &m_partial }) },
        { "lower case finds the upper-case letters", { .search = QStringLiteral("fac-2026"), .status = QStringLiteral("draft") },
          numbersOf({ &m_draft }) },
        { "no match", { .search = QStringLiteral("AV-") }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No parent is given, so the query is deleted by hand at the end of each round. Its result
        // can be read at once, without waiting for events.
        WatchedQuery* query = watchSales(database(), shop, c.filter, nullptr);
        EXPECT_EQ(numbers(salesOf(*query)), c.expected);
        delete query;
    }
}

TEST_F(SalesHistoryTest, TheListMakesNoWidgetPerLine)
{
    SalesHistoryPage* page = openPage();
    // Both figures are taken before the insertion, as the base for the comparison afterwards.
    const std::size_t seeded = page->sales().size();
    const int widgets = widgetsUnder(page);
    database().transaction([&] {
        // With the seven seeded sales this makes 257, which stays under the 300 the list keeps. A
        // larger batch would be cut and the wait below would not succeed.
        for (int i = 0; i < 250; ++i)
            database().sales().insertReturning(SalesCompanion::insert(
                newId(), session().establishment.id, session().user.id, QStringLiteral("LOT-%1").arg(i, 4, 10, QLatin1Char('0')),
                now, QStringLiteral("XAF"), 100, 100, QStringLiteral("paid")));
    });
    // The page follows the database through events, hence the wait. It is an ASSERT because
    // comparing widgets means nothing until the new lines are in the list.
    ASSERT_TRUE(waitUntil([&] { return page->sales().size() == seeded + 250; }));
    // Strict equality: 250 more lines must not add a single widget.
    EXPECT_EQ(widgetsUnder(page), widgets);
}

TEST_F(SalesHistoryTest, KeepsTheNewest300ByInstantWhateverTheOffsetsWritten)
{
    const QString shop = session().establishment.id;
    // Hourly sales after the seeded ones.
    const QDateTime start(QDate(2026, 4, 2), QTime(8, 0));
    database().transaction([&] {
        for (int i = 0; i < 300; ++i)
            database().sales().insertReturning(SalesCompanion::insert(
                newId(), shop, session().user.id, QStringLiteral("IMP-%1").arg(i, 4, 10, QLatin1Char('0')),
                start.addSecs(3600 * i), QStringLiteral("XAF"), 100, 100, QStringLiteral("paid")));
    });
    // Written from two offsets: by text the first is older, by instant it is the newer.
    const auto stored = [&](const QString& number, const QString& text) {
        database().sales().insertReturning(SalesCompanion::insert(newId(), shop, session().user.id, number, now,
                                                                  QStringLiteral("XAF"), 100, 100, QStringLiteral("paid")));
        database().customStatement(QStringLiteral("UPDATE sales SET sale_date = ? WHERE invoice_number = ?"), { text, number });
    };
    // 23:30 at -05:00 is 04:30 UTC on 11 May, three and a half hours after the 01:00 UTC of
    // EAST-1. Sorting the text would put 2026-05-10 behind 2026-05-11 and swap them.
    stored(QStringLiteral("WEST-1"), QStringLiteral("2026-05-10T23:30:00.000 -05:00"));
    stored(QStringLiteral("EAST-1"), QStringLiteral("2026-05-11T01:00:00.000 +00:00"));

    WatchedQuery* query = watchSales(database(), shop, {}, nullptr);
    const std::vector<Sale> listed = salesOf(*query);
    delete query;
    // The shop holds 7 + 300 + 2 = 309 sales, so nine are dropped. The size is asserted before the
    // entries are read by index, and the query is already deleted in case the test stops here.
    ASSERT_EQ(listed.size(), 300u);
    EXPECT_EQ(listed[0].invoiceNumber, QStringLiteral("WEST-1"));
    EXPECT_EQ(listed[1].invoiceNumber, QStringLiteral("EAST-1"));
    EXPECT_EQ(listed[2].invoiceNumber, QStringLiteral("IMP-0299"));
    // The two, then 298 of the hourly sales: the oldest two and the seeded set stay out.
    EXPECT_EQ(listed.back().invoiceNumber, QStringLiteral("IMP-0002"));
}

TEST_F(SalesHistoryTest, TheScreenFiltersCountsAndFollowsTheDatabase)
{
    SalesHistoryPage* page = openPage();
    // All seven statuses and dates are listed; the sale of the other shop is not.
    EXPECT_EQ(page->sales().size(), 7u);
    // Over all dates nothing is summed: that would read every sale the shop ever made.
    EXPECT_EQ(page->totals(), SalesHistoryTotals {});
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("historyTotals"))->text(), QString());

    // The chip resolves to March 2026, with midnight of 1 April as its excluded end.
    page->findChild<PeriodSelector*>(QStringLiteral("historyPeriod"))->chip(PeriodKind::month)->click();
    EXPECT_EQ(page->filter().from, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(page->filter().to, QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    EXPECT_EQ(numbers(page->sales()), numbersOf({ &m_refunded, &m_cancelled, &m_credit, &m_partial, &m_firstMinute }));
    // Counted: the month's paid, partial and credit sales.
    EXPECT_EQ(page->totals(), (SalesHistoryTotals { .count = 3, .total = 37000, .paid = 15000, .due = 22000 }));
    // Amounts use a narrow no-break space between thousands and a no-break space before the
    // currency; a plain space in the expected text would not match.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("historyTotals"))->text(),
              QStringLiteral("3 vente(s) — total : <b>37\u202F000\u00A0FCFA</b> — payé : <b>15\u202F000\u00A0FCFA</b> — "
                             "reste dû : <b>22\u202F000\u00A0FCFA</b>"));
    // Cells: a paid sale's balance is a dash, a sale on credit shows its balance.
    EXPECT_EQ(cell(page, 4, 1), QStringLiteral("01/03/2026 00:00"));
    EXPECT_EQ(cell(page, 4, 2), QStringLiteral("Payée"));
    EXPECT_EQ(cell(page, 4, 5), QStringLiteral("—"));
    EXPECT_EQ(cell(page, 2, 5), QStringLiteral("7\u202F000\u00A0FCFA"));
    saveScreenshot(page->window(), QStringLiteral("sales-history-fr.png"));

    // The month stays chosen, so the status narrows the March list further.
    chooseStatus(page, QStringLiteral("validated"));
    EXPECT_EQ(numbers(page->sales()), numbersOf({ &m_credit }));
    EXPECT_EQ(page->totals(), (SalesHistoryTotals { .count = 1, .total = 7000, .paid = 0, .due = 7000 }));
    // A payment made elsewhere shows at once: the sale leaves the filter.
    sales().paySale(session(), m_credit.id, { cash(7000) });
    EXPECT_TRUE(waitUntil([&] { return page->sales().empty(); }));
    EXPECT_EQ(page->totals(), SalesHistoryTotals {});
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("historyEmpty"))->isVisible());

    // Status and dates are both released before the search, since the filters add up and a
    // leftover one could hide the sale looked for.
    chooseStatus(page, QString());
    page->findChild<QPushButton*>(QStringLiteral("allDatesChip"))->click();
    EXPECT_EQ(page->filter().from, std::nullopt);
    // The number is typed in lower case, and the list is read straight after: the search applies
    // without a wait.
    page->findChild<QLineEdit*>(QStringLiteral("historySearch"))->setText(m_partial.invoiceNumber.toLower());
    EXPECT_EQ(numbers(page->sales()), numbersOf({ &m_partial }));

    // The search outlives the screen; the next one shows it and filters by it.
    SalesHistoryPage* again = openPage();
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("historySearch"))->text(), m_partial.invoiceNumber.toLower());
    EXPECT_EQ(numbers(again->sales()), numbersOf({ &m_partial }));

    // A line opens its sale's detail, with no change and no printing.
    answerNextDialog([this](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("saleNumber"))->text(), m_partial.invoiceNumber);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("changeAmount")), nullptr);
        static_cast<QDialog*>(dialog)->accept();
    });
    // Row 0 is m_partial, the one sale the remembered search leaves in the list.
    again->openSale(0);
    // Empties the remembered search, which would otherwise filter the next page opened.
    again->findChild<QLineEdit*>(QStringLiteral("historySearch"))->clear();
}

TEST_F(SalesHistoryTest, ASalePaidBeyondItsTotalSaysWhatToGiveBackInBothLanguages)
{
    // A debt paid on two computers: the 10 000 sale holds 20 000.
    database().customStatement(QStringLiteral("UPDATE sales SET paid_amount = 20000 WHERE id = ?"), { m_firstMinute.id });
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // Opened after the language is set, so that its texts are made in that language.
        SalesHistoryPage* page = openPage();
        const QStringList listed = numbers(page->sales());
        // The row is looked up by number, as indexOf gives -1 for a missing sale and the ASSERT
        // stops before a cell is read with it.
        const int row = int(listed.indexOf(m_firstMinute.invoiceNumber));
        ASSERT_GE(row, 0);
        EXPECT_EQ(cell(page, row, 4), QStringLiteral("20\u202F000\u00A0FCFA"));
        // The sentence takes the place of the balance in column 5. The words follow the language
        // while the amount keeps its French form in both.
        EXPECT_EQ(cell(page, row, 5), language == AppLanguage::en
                                          ? QStringLiteral("To hand back to the customer: 10\u202F000\u00A0FCFA")
                                          : QStringLiteral("À rendre au client : 10\u202F000\u00A0FCFA"));
        // A sale paid exactly, and one still owing, read as before.
        const int credit = int(listed.indexOf(m_credit.invoiceNumber));
        EXPECT_EQ(cell(page, credit, 5), QStringLiteral("7\u202F000\u00A0FCFA"));
        const int exact = int(listed.indexOf(m_lastFebruary.invoiceNumber));
        EXPECT_EQ(cell(page, exact, 5), QStringLiteral("—"));
        // Removes the page before the next round opens its own in the other language.
        delete page;
    }
    I18n::setCurrent(AppLanguage::fr);
}

TEST_F(SalesHistoryTest, ScreenshotInEnglish)
{
    I18n::setCurrent(AppLanguage::en);
    SalesHistoryPage* page = openPage();
    // The search is shared between screens, so the box is emptied before the rows are read.
    page->findChild<QLineEdit*>(QStringLiteral("historySearch"))->clear();
    // Over all dates the draft of 1 April is the newest sale, hence row 0.
    EXPECT_EQ(cell(page, 0, 2), QStringLiteral("Draft"));
    page->findChild<PeriodSelector*>(QStringLiteral("historyPeriod"))->chip(PeriodKind::month)->click();
    // Same three counted sales as in French; the check stops before the amounts, which are in bold
    // markup.
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("historyTotals"))->text().startsWith(QStringLiteral("3 sale(s) — total: ")));
    saveScreenshot(page->window(), QStringLiteral("sales-history-en.png"));
}

} // namespace
