// The Reports screen over an installed shop with a rich month: its views in both languages, its
// exports and the table cards' limits.

#include "report_shop.h"

#include "support/fixed_clock.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/reports/export/report_documents.h"
#include "features/reports/presentation/pages/reports_page.h"
#include "features/reports/presentation/report_exporter.h"
#include "features/reports/presentation/widgets/period_selector.h"
#include "features/reports/presentation/widgets/report_views.h"

#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "features/email/presentation/send_email_dialog.h"

#include "shared/widgets/elided_label.h"
#include "shared/widgets/kpi_tile.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the Reports page against a seeded shop with the clock fixed at 15:00 on 20 May 2024, so
// dates, figures and file names can be compared as exact text. The fixture signs in, writes the
// rows and opens a page; each test then changes the view, the period, the rights or the database
// and waits for the page to load again before reading its widgets. Reports and exports finish
// later than the call that starts them, so a result is read only after a wait. The last two tests
// need no shop: they build small tables and reports by hand to check row limits, grouping by month
// and trends.
class ReportsPageTest : public OnboardingUiTest
{
protected:
    // The two variables are read before they are replaced, so TearDown has the caller's values to
    // put back. From then on, whatever resolves a path from HOME or XDG_CONFIG_HOME lands inside
    // the test's own folder. The rows come last because they need the session that signing in
    // returns.
    void SetUp() override
    {
        m_savedHome = qgetenv("HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        OnboardingUiTest::SetUp();
        qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
        seedReportShop(database(), installAndSignIn());
    }

    // The language is a process-wide setting and some tests end in English. Setting it back here
    // rather than in the test bodies also covers a test that stops early on a failed ASSERT.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        OnboardingUiTest::TearDown();
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    // The wait ends on a report of either kind or on a visible failure, so a page that cannot load
    // ends it too. It is an EXPECT, which lets the page be returned even after a time-out: callers
    // still have to check that the report they want is there.
    ReportsPage* openPage(int width = 1400)
    {
        auto* page = new ReportsPage(context());
        host(page, width, 900);
        EXPECT_TRUE(waitUntil([page] { return page->activity() || page->stock() || page->failureLabel()->isVisible(); }));
        return page;
    }

    // Titles come in the order of cards(), so comparing the list checks the order of the cards as
    // well as their presence. Each card must own a label named tableTitle, as the result of the
    // search is used unchecked.
    static QStringList cardTitles(const ReportLayout* view)
    {
        QStringList titles;
        for (const ReportTableCard* card : view->cards())
            titles << card->findChild<QLabel*>(QStringLiteral("tableTitle"))->text();
        return titles;
    }

    // Must stay declared before m_clock. Members are initialised in this order, and at(5, 20, 15)
    // has to be worked out with the zone already pinned; destruction runs the other way, so the
    // zone is given back last.
    DoualaTime m_zone;
    FixedClock m_clock { at(5, 20, 15) };
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
};

TEST_F(ReportsPageTest, TheActivityViewShowsTheMonthAgainstTheMonthBefore)
{
    ReportsPage* page = openPage();
    ASSERT_TRUE(page->activity());
    // Nobody chose a period: the page opens on the month that holds the clock's day.
    EXPECT_EQ(page->period(), ReportPeriod::of(PeriodKind::month, at(5, 20)));
    auto* view = qobject_cast<ActivityReportView*>(page->reportView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->tiles().size(), 4);
    // Amounts use a narrow no-break space between thousands and a no-break space before the
    // currency. Ordinary spaces would look the same on screen and fail the comparison.
    EXPECT_EQ(view->tiles()[0]->valueLabel()->text(), QStringLiteral("27\u202F000\u00A0FCFA"));
    // The average basket is the tile's total over its sales: 27 000 / 4 = 6 750.
    EXPECT_EQ(view->tiles()[0]->captionLabel()->text(), QStringLiteral("4 vente(s) · panier 6\u202F750\u00A0FCFA"));
    ASSERT_NE(view->tiles()[0]->trendChip(), nullptr);
    // Changes are held in thousandths, so 1700 means +170 %. A total of 27 000 gives this against
    // 10 000: 17 000 more, or 1.7 times the earlier figure.
    EXPECT_EQ(view->tiles()[0]->trendChip()->trend().changePerMille, 1700);
    EXPECT_EQ(view->tiles()[1]->captionLabel()->text(), QStringLiteral("46,9 % des ventes HT"));
    EXPECT_EQ(view->tiles()[2]->captionLabel()->text(), QStringLiteral("dont pertes 600\u00A0FCFA"));
    // This tile counts money going out, losses included, so its trend must be marked as one where
    // a rise is bad news.
    EXPECT_FALSE(view->tiles()[2]->trendChip()->trend().higherIsBetter);
    // One bar for each day of May, including the days after the 20th that the clock has not
    // reached.
    EXPECT_EQ(view->chart()->points().size(), 31u);
    // The summary and daily tables are the tiles and the chart; wide tables first, full width.
    EXPECT_EQ(cardTitles(view), (QStringList { QStringLiteral("Comparaison avec la période précédente (du 01/04/2024 au 30/04/2024)"),
                                               QStringLiteral("Ventes par produit"),
                                               QStringLiteral("Encaissements et décaissements par mode de paiement"),
                                               QStringLiteral("Dépenses par catégorie"), QStringLiteral("Ventes par utilisateur"),
                                               QStringLiteral("Situation au 20/05/2024"),
                                               QStringLiteral("Atelier — en-cours non facturés") }));
    // The base name of the files carries the bounds of the whole period, up to the 31st, while the
    // situation card above is dated from the clock, on the 20th.
    EXPECT_EQ(page->current()->second, QStringLiteral("rapport-2024-05-01-au-2024-05-31"));
    saveScreenshot(page->window(), QStringLiteral("reports-activity-fr.png"));

    // The language is switched before a second page is built, and the new page is the one
    // examined. The title functions called below are compared with that page's cards, so they have
    // to run under the same language.
    I18n::setCurrent(AppLanguage::en);
    ReportsPage* english = openPage();
    auto* englishView = qobject_cast<ActivityReportView*>(english->reportView());
    ASSERT_NE(englishView, nullptr);
    EXPECT_EQ(englishView->cards().size(), 7);
    EXPECT_FALSE(cardTitles(englishView).contains(summaryTableTitle()));
    EXPECT_FALSE(cardTitles(englishView).contains(dailyTableTitle()));
    saveScreenshot(english->window(), QStringLiteral("reports-activity-en.png"));
}

TEST_F(ReportsPageTest, TheStockViewShowsWhatToReorder)
{
    ReportsPage* page = openPage();
    // The second segment is the stock view. The choice shows in view() at once, but the stock
    // report arrives later, hence the wait before its widgets are read.
    page->viewChoice()->segments()[1]->click();
    EXPECT_EQ(page->view(), ReportView::stock);
    ASSERT_TRUE(waitUntil([page] { return page->stock().has_value(); }));
    auto* view = qobject_cast<StockReportView*>(page->reportView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tiles()[0]->valueLabel()->text(), QStringLiteral("17\u202F672\u00A0FCFA"));
    EXPECT_EQ(view->tiles()[2]->valueLabel()->text(), QStringLiteral("2"));
    // The two parts of the caption add up to the tile's figure: 1 out of stock and 1 under its
    // threshold make 2.
    EXPECT_EQ(view->tiles()[2]->captionLabel()->text(), QStringLiteral("1 en rupture · 1 sous le seuil"));
    EXPECT_EQ(cardTitles(view), (QStringList { QStringLiteral("Mouvements de la période par nature"),
                                               QStringLiteral("Articles à réapprovisionner"), QStringLiteral("Valeur par entrepôt"),
                                               QStringLiteral("Articles sans sortie sur la période (stock dormant)"),
                                               QStringLiteral("État détaillé par article") }));
    EXPECT_EQ(page->current()->second, QStringLiteral("stock-2024-05-01-au-2024-05-31"));
    saveScreenshot(page->window(), QStringLiteral("reports-stock-fr.png"));

    I18n::setCurrent(AppLanguage::en);
    ReportsPage* english = openPage();
    // Here the view is set by call, where the French half clicked the segment, so both ways of
    // changing it are exercised. The five cards match the five French titles above.
    english->setView(ReportView::stock);
    ASSERT_TRUE(waitUntil([english] { return english->stock().has_value(); }));
    EXPECT_EQ(qobject_cast<StockReportView*>(english->reportView())->cards().size(), 5);
    saveScreenshot(english->window(), QStringLiteral("reports-stock-en.png"));
}

TEST_F(ReportsPageTest, ExportsWriteTheReportAndTheAccountingFile)
{
    ReportsPage* page = openPage();
    ASSERT_NE(page->exportButton(), nullptr);
    EXPECT_TRUE(page->exportButton()->isEnabled());
    QStringList items;
    for (QAction* action : page->exportMenu()->actions())
        items << action->text();
    // The whole list is compared, so an entry that is added, moved or reworded fails here. The
    // empty texts mark the breaks between the report's formats, the e-mail and the accounting
    // files.
    EXPECT_EQ(items, (QStringList { QStringLiteral("PDF"), QStringLiteral("Excel"), QStringLiteral("CSV"), QString(),
                                    QStringLiteral("Envoyer par e-mail…"), QString(),
                                    QStringLiteral("Export comptable SYSCOHADA (Excel)"),
                                    QStringLiteral("Export comptable SYSCOHADA (CSV)") }));

    // The spy has to exist before the export starts, or a quick finish could go unrecorded.
    QSignalSpy finished(page, &ReportsPage::exportFinished);
    page->exportReport(ExportFormat::csv);
    // These three checks run before control goes back to the event loop, while the export is still
    // under way. Put after the wait, they would find the page idle again.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->exportButton()->isEnabled());
    EXPECT_TRUE(page->exportButton()->findChild<QWidget*>(QStringLiteral("exportProgress"))->isVisible());
    ASSERT_TRUE(waitUntil([&finished] { return finished.size() == 1; }));
    const QFileInfo report(finished.at(0).at(0).toString());
    // The name is the report's base name followed by the clock's date and time. 15:00 in the
    // pinned zone gives 20240520-150000, so another zone or a running clock would change it.
    EXPECT_EQ(report.fileName(), QStringLiteral("rapport-2024-05-01-au-2024-05-31-20240520-150000.csv"));
    EXPECT_EQ(report.absolutePath(), QDir(ReportExporter::directory()).absolutePath());
    EXPECT_TRUE(report.size() > 0);
    // The page must already be idle when exportFinished has been received, and the notice must
    // already be up.
    EXPECT_FALSE(page->isBusy());
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(),
              QStringLiteral("Rapport CSV enregistré : ") + report.absoluteFilePath());
    EXPECT_EQ(Notices::current()->duration(), std::chrono::milliseconds(8000));

    // The same spy goes on counting, so this export is the second signal and its path is at index
    // 1. The accounting file has its own prefix but shares the period and the time stamp.
    page->exportAccounting(ExportFormat::xlsx);
    ASSERT_TRUE(waitUntil([&finished] { return finished.size() == 2; }));
    EXPECT_EQ(QFileInfo(finished.at(1).at(0).toString()).fileName(),
              QStringLiteral("syscohada-2024-05-01-au-2024-05-31-20240520-150000.xlsx"));
}

TEST_F(ReportsPageTest, TheReportEmailCarriesTheReportWithoutTimeStamp)
{
    ReportsPage* page = openPage();
    QString subject;
    QString message;
    // The answer is prepared before email() is called, because the subject and message are
    // compared as soon as that call returns. The texts are copied out while the dialog exists. A
    // failed ASSERT leaves only this lambda; the comparisons below would then fail on empty
    // strings.
    answerNextDialog([&subject, &message](QWidget* dialog) {
        auto* email = qobject_cast<SendEmailDialog*>(dialog);
        ASSERT_NE(email, nullptr);
        subject = email->subjectField()->text();
        message = email->messageField()->toPlainText();
        email->reject();
    });
    page->email();
    EXPECT_EQ(subject, QStringLiteral("Rapport d'activité — Boutique Awa — Du 01/05/2024 au 31/05/2024 (ce mois)"));
    EXPECT_EQ(message, QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint le rapport d'activité (Du 01/05/2024 au 31/05/2024 "
                                      "(ce mois)).\n\nCordialement,\n")
                           + context().requireSession().user.fullName + QStringLiteral("\nBoutique Awa"));

    // The attachment is made from the page's current report and base name without going through
    // the dialog. Its name stops at the period, where a file saved by an export adds the time.
    const EmailAttachment workbook = reportAttachment(page->current()->first,
                                                      page->current()->second, ExportFormat::xlsx, PdfFonts {});
    EXPECT_EQ(workbook.fileName, QStringLiteral("rapport-2024-05-01-au-2024-05-31.xlsx"));
    EXPECT_EQ(workbook.mimeType, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    // An xlsx workbook is a ZIP package, and those begin with the letters PK.
    EXPECT_TRUE(workbook.bytes.startsWith("PK"));
}

TEST_F(ReportsPageTest, WithoutTheExportRightThereIsNoExportMenu)
{
    // The right is withdrawn before the page is built. The button must then be absent, not merely
    // disabled, while the report itself still loads.
    withdrawPermission(QStringLiteral("reports.export"));
    ReportsPage* page = openPage();
    EXPECT_EQ(page->exportButton(), nullptr);
    EXPECT_NE(page->refreshButton(), nullptr);
    EXPECT_TRUE(page->activity().has_value());
}

TEST_F(ReportsPageTest, ADayPeriodAndAFailedReport)
{
    ReportsPage* page = openPage();
    page->setPeriod(ReportPeriod::custom(QDate(2024, 5, 14), QDate(2024, 5, 14)));
    // The month's report may still be held while the new one is prepared, so having a report is
    // not enough: the wait also looks for the new length. Both bounds count, so the 14th to the
    // 14th is one day.
    ASSERT_TRUE(waitUntil([page] { return page->activity() && page->activity()->period.days() == 1; }));
    EXPECT_EQ(page->current()->second, QStringLiteral("rapport-2024-05-14-au-2024-05-14"));

    // The report reads the returns that stand: without them it cannot be made.
    database().connection().execute(QStringLiteral("DROP VIEW standing_sale_returns"));
    page->refresh();
    ASSERT_TRUE(waitUntil([page] { return page->failureLabel()->isVisible(); }));
    EXPECT_TRUE(page->failureLabel()->text().startsWith(QStringLiteral("Erreur : "))) << page->failureLabel()->text().toStdString();
    // With the export right the button is still there, but it is disabled because there is no
    // report to write.
    EXPECT_FALSE(page->exportButton()->isEnabled());
}

TEST(ReportTableCards, CardsShowTheirLimitAndTheirEmptiness)
{
    // The total is kept apart from the rows. Its 11 is the sum of the eleven rows of 1 added
    // below.
    ReportTable table { QStringLiteral("Ventes par produit"), { QStringLiteral("Produit"), QStringLiteral("CA TTC") }, {},
                        QList<Cell> { Cell::ofText(QStringLiteral("Total")), Cell::ofMoney(11) } };
    for (int i = 0; i < 11; ++i)
        table.rows << QList<Cell> { Cell::ofText(QStringLiteral("P%1").arg(i)), Cell::ofMoney(1) };
    const Currency xaf = Currency::of(QStringLiteral("XAF"));
    // Eleven rows against a limit of 10: ten are shown, one is counted in the label under the
    // grid, and the total takes grid row 10 without using up the limit.
    ReportTableCard card(table, xaf, 10);
    ASSERT_NE(card.grid(), nullptr);
    EXPECT_EQ(card.grid()->rowCount(), 11); // ten rows and the total row
    EXPECT_EQ(card.grid()->item(10, 0)->text(), QStringLiteral("Total"));
    // The alignment is a set of flags that may hold a vertical part too, so only the right-hand
    // bit is tested.
    EXPECT_TRUE(card.grid()->item(0, 1)->textAlignment() & Qt::AlignRight);
    ASSERT_NE(card.moreLabel(), nullptr);
    EXPECT_EQ(card.moreLabel()->text(), QStringLiteral("… et 1 autre(s) ligne(s), détaillées dans les exports."));

    // The total row is still set here. Emptiness depends on the rows alone, and an empty card has
    // a message in place of a grid.
    table.rows.clear();
    ReportTableCard empty(table, xaf, 10);
    EXPECT_EQ(empty.grid(), nullptr);
    ASSERT_NE(empty.emptyLabel(), nullptr);
    EXPECT_EQ(empty.emptyLabel()->text(), QStringLiteral("Aucune donnée sur la période."));
}

TEST(ReportChart, LongPeriodsGroupByMonth)
{
    // Makes one line of 100 for each day, both bounds included. Only the period and the daily
    // lines are filled; the sales total is left alone, which the trend checks below rely on.
    const auto report = [](const QDate& from, const QDate& to) {
        PeriodReport made;
        made.period = ReportPeriod::custom(from, to);
        for (QDate day = from; day <= to; day = day.addDays(1))
            made.daily << DayLine { QDateTime(day, QTime(0, 0)), 100, 0 };
        return made;
    };
    // These two lines hold the boundary: 31 + 31 = 62 days still give one bar a day, and one day
    // more, 63, gives one bar a month for July, August and September.
    EXPECT_EQ(ActivityReportView::series(report(QDate(2024, 7, 1), QDate(2024, 8, 31))).size(), 62u);
    EXPECT_EQ(ActivityReportView::series(report(QDate(2024, 7, 1), QDate(2024, 9, 1))).size(), 3u);
    const std::vector<BarPoint> quarter = ActivityReportView::series(report(QDate(2024, 1, 15), QDate(2024, 3, 20)));
    ASSERT_EQ(quarter.size(), 3u);
    // A month's bar is dated on the 1st even when the period starts later, and it adds only the
    // days inside the period: 15 to 31 January is 17 days, 1 to 20 March is 20.
    EXPECT_EQ(quarter[0], (BarPoint { QDate(2024, 1, 1), 17 * 100 }));
    EXPECT_EQ(quarter[2], (BarPoint { QDate(2024, 3, 1), 20 * 100 }));

    PeriodReport alone = report(QDate(2024, 1, 1), QDate(2024, 1, 1));
    // No previous period means no trend at all. With one attached, as below, a trend exists but
    // its change may still be empty.
    EXPECT_EQ(ActivityReportView::trend(alone, [](const PeriodReport& r) { return r.sales.total; }), std::nullopt);
    alone = alone.withPrevious(report(QDate(2023, 12, 31), QDate(2023, 12, 31)));
    const std::optional<Trend> none = ActivityReportView::trend(alone, [](const PeriodReport& r) { return r.sales.total; });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->changePerMille, std::nullopt); // a previous figure of 0 gives no change
}

} // namespace
