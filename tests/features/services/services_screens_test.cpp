// The quote PDF read back by poppler, the service catalogue screen with its tax column and
// states, and the screenshots in French and English.

#include "support/fixtures/accounts_ui_test.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/widget_test.h"

#include "features/services/data/services_service.h"
#include "features/services/export/quote_document.h"
#include "features/services/presentation/pages/service_catalog_page.h"
#include "features/services/presentation/widgets/quick_service_product.h"
#include "features/services/presentation/widgets/quote_detail_dialog.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Writes products, customers and quotes to the test database, then checks the text a user would
// read, on the page, in the dialog and in the printed PDF. Printed files are read back through the
// external pdftotext and pdfinfo programs. HOME points into the test's own folder while a test
// runs, and a recorder stands in for the desktop launcher, so printing neither touches the real
// documents folder nor opens a viewer. HOME, the launcher hook and the current language outlive a
// single test, so TearDown puts all three back before the base class cleans up.
class ServicesScreensTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        // Saved before the next line overwrites it; the other way round TearDown would restore the
        // test folder instead of the real home.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
        // The recorder returns true, so the printing code takes the file as opened. It captures
        // this fixture's address and must not stay installed after the test.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened << target.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        // An empty function removes the recorder, whose captured pointer would dangle once this
        // fixture is destroyed.
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        // The catalogue test switches to English, and a failed ASSERT there leaves before its own
        // reset. Without this line the following tests would look for French texts on an English
        // screen.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Inserts straight into the table, past the service layer, and returns the new id. The tax
    // rate is in hundredths of a percent, so 1925 means 19.25 %. An empty shop means the signed-in
    // one; passing another id makes a product the catalogue must not list.
    QString addProduct(const QString& name, qint64 price, qint64 taxRateBp, const QString& type = QStringLiteral("service"),
                       bool active = true, const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? session().establishment.id : shop, name);
        values.salePrice = price;
        values.taxRateBp = taxRateBp;
        values.productType = type;
        values.isStockable = type == QStringLiteral("physical");
        values.isActive = active;
        return db().products().insertReturning(values).id;
    }

    // With -layout the text keeps the columns of the page, so a position in the string can stand
    // for a position on paper. The final "-" sends the result to standard output. Narrow no-break
    // and no-break spaces become plain ones, because amounts and labels would otherwise not match
    // strings typed with an ordinary space.
    static QString plainText(const QString& path, bool layout = true)
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), layout ? QStringList { QStringLiteral("-layout"), path, QStringLiteral("-") }
                                                       : QStringList { path, QStringLiteral("-") });
        // Blocks for up to a minute. If pdftotext is not installed, the output is empty and the
        // searches that follow fail, so the tool is a requirement of these tests.
        text.waitForFinished(60000);
        return QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    }

    // Gives an amount the same space replacement as plainText, so that both sides of a search
    // agree. Use it against PDF text only; the dialog's texts are compared with formatMoney
    // unchanged.
    QString readMoney(qint64 amount)
    {
        return formatMoney(&session(), amount).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    }

    QByteArray m_savedHome;
    // Local paths handed to the launcher, oldest first. Nothing clears the list during a test.
    QStringList m_opened;
};

// Rates are hundredths of a percent: 1925 splits into 19 and 25 and shows as "19,25 %". A whole
// rate drops its decimals, while a fractional one keeps two digits, so 1850 gives "18,50 %" and 5
// gives "0,05 %".
TEST(TaxRateTextTest, WholeAndFractionalPercents)
{
    for (const auto& [rate, shown] : std::vector<std::pair<qint64, QString>> {
             { 0, QStringLiteral("0 %") }, { 1800, QStringLiteral("18 %") }, { 1925, QStringLiteral("19,25 %") },
             { 1850, QStringLiteral("18,50 %") }, { 10000, QStringLiteral("100 %") }, { 5, QStringLiteral("0,05 %") } })
        EXPECT_EQ(taxRateText(rate), shown) << rate;
}

TEST_F(ServicesScreensTest, QuotePdfShowsItsBlocksLinesTotalsAndCaptions)
{
    const QString maintenance = addProduct(QStringLiteral("Maintenance"), 10000, 1800);
    const QString callOut = addProduct(QStringLiteral("Déplacement"), 2500, 0);
    CustomersCompanion values = CustomersCompanion::insert(newId(), session().establishment.id, QStringLiteral("Société Kamga"));
    values.phone = QStringLiteral("+237 699 00 11 22");
    const Customer customer = db().customers().insertReturning(values);
    ServicesService& services = context().service<ServicesService>();
    // Quantities are in thousandths: 2000 is two units, so maintenance comes to 20 000. The
    // call-out is one unit at 2 500 less its own 500, or 2 000. The global discount of 2 000 then
    // comes off the 22 000 of both lines.
    const ServiceQuote quote = services.saveQuote(
        session(), { .customerId = customer.id, .title = QStringLiteral("Entretien climatisation"),
                     .validUntil = QStringLiteral("2030-04-09"),
                     .lines = { { .productId = maintenance, .quantity = 2000, .unitPrice = 10000 },
                                { .productId = callOut, .quantity = 1000, .unitPrice = 2500, .discount = 500 } },
                     .globalDiscount = 2000, .notes = QStringLiteral("Intervention un samedi") });
    const QuoteView view = services.quoteDetail(session(), quote.id);

    // Owned by the window, so it needs no delete.
    auto* screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);
    const std::optional<QString> written = printQuote(screen, context(), view);
    const QString path = pathOf(QStringLiteral("home/Documents/OStrel/Devis/") + quote.quoteNumber + QStringLiteral(".pdf"));
    ASSERT_EQ(written, std::optional<QString>(path));
    // The list only grows, so this exact comparison has to come before the second printing.
    EXPECT_EQ(m_opened, QStringList { path });
    // Printing again replaces the file.
    ASSERT_EQ(printQuote(screen, context(), view), std::optional<QString>(path));
    // A single file in the folder shows that the second printing did not leave a numbered or
    // temporary copy beside the first.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList { QFileInfo(path).fileName() });
    const QString text = plainText(path);
    // The issue date follows the clock, so its text is computed from the quote; the validity date
    // is fixed by the test and can be written out as 09/04/2030.
    for (const QString& expected :
         { quote.quoteNumber, QStringLiteral("Date : ") + CalendarDay::display(CalendarDay::of(quote.issueDate)),
           QStringLiteral("Valable jusqu'au 09/04/2030"), QStringLiteral("Société Kamga"), QStringLiteral("+237 699 00 11 22"),
           QStringLiteral("Entretien climatisation"), QStringLiteral("Maintenance"), QStringLiteral("Déplacement"),
           QStringLiteral("Intervention un samedi"), QStringLiteral("Devis valable jusqu'à la date indiquée."),
           QStringLiteral("Pour l'entreprise"), QStringLiteral("Bon pour accord — date et signature du client") })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Maintenance")), text.indexOf(QStringLiteral("Déplacement"))) << "lines in their order";
    // The totals in their order: the global discount, net, taxes, total.
    const QStringList order { QStringLiteral("Remise globale"), QStringLiteral("Total HT"), QStringLiteral("Taxes"), QStringLiteral("TOTAL TTC") };
    // Starting from -1 checks presence and order together: a missing label is found at -1, which
    // is not greater than any earlier position, so it fails just like a label out of place.
    qsizetype last = -1;
    for (const QString& label : order) {
        const qsizetype at = text.indexOf(label);
        EXPECT_GT(at, last) << label.toStdString();
        last = at;
    }
    // The sign is a true minus followed by a space, not a hyphen.
    EXPECT_TRUE(text.contains(QStringLiteral("− ") + readMoney(2000)));
    EXPECT_TRUE(text.contains(readMoney(view.totals.total))) << text.toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { path });
    info.waitForFinished(60000);
    const QString metadata = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo pads its labels with a varying number of spaces, hence the \s+. The quote number is
    // escaped so that its characters are matched literally.
    EXPECT_TRUE(metadata.contains(QRegularExpression(QStringLiteral("Title:\\s+Devis ") + QRegularExpression::escape(quote.quoteNumber))))
        << metadata.toStdString();
    // The line end after the 1 matters: without it, 10 or 12 pages would match too.
    EXPECT_TRUE(metadata.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    // Without a global discount: three total rows.
    const BusinessDocument plain = quoteDocument(
        services.quoteDetail(session(), services.saveQuote(session(), { .customerId = customer.id, .title = QStringLiteral("B"),
                                                                        .validUntil = QStringLiteral("2030-01-01"),
                                                                        .lines = { { .productId = callOut, .quantity = 1000, .unitPrice = 2500 } } })
                                            .id),
        session().currency());
    // Reads the rows from the built document instead of a PDF, so the whole list can be compared.
    // An unwanted "Remise globale" row fails here, where a text search for the three expected
    // labels would pass.
    QStringList labels;
    for (const DocTotal& total : plain.totals)
        labels << total.label;
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Total HT"), QStringLiteral("Taxes"), QStringLiteral("TOTAL TTC") }));
}

// Two units at 15 000 make a line of 30 000, and the global discount of 5 000 brings the total to
// 25 000. The trap is a line already showing 25 000: the reader would see the discount taken
// twice, and the column would no longer add up to the total.
TEST_F(ServicesScreensTest, AQuoteAddsUpLineByLineOnScreenAndOnPaper)
{
    const QString installation = addProduct(QStringLiteral("Pose de climatiseur"), 15000, 1925);
    const Customer customer = db().customers().insertReturning(
        CustomersCompanion::insert(newId(), session().establishment.id, QStringLiteral("Hôtel du Wouri")));
    ServicesService& services = context().service<ServicesService>();
    const ServiceQuote quote =
        services.saveQuote(session(), { .customerId = customer.id, .title = QStringLiteral("Deux climatiseurs"),
                                        .validUntil = QStringLiteral("2030-04-09"),
                                        .lines = { { .productId = installation, .quantity = 2000, .unitPrice = 15000 } },
                                        .globalDiscount = 5000 });
    const QuoteView view = services.quoteDetail(session(), quote.id);

    // On screen: the line's own 30 000, the global discount once, then the total it comes to.
    auto* detail = new QuoteDetailDialog(context(), quote.id, m_window.get());
    detail->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList shown = detail->texts();
    // Matches a whole text, not a part of one, and gives -1 when it is absent. Comparing two
    // results therefore compares the order in which the dialog lists its texts.
    const auto at = [&](const QString& text) { return shown.indexOf(text); };
    EXPECT_GE(at(formatMoney(&session(), 30000)), 0) << shown.join(QLatin1Char('\n')).toStdString();
    // Because the match is on whole texts, "Total TTC" followed by 25 000 does not count here;
    // only a bare 25 000, as a line amount would show it, fails the test.
    EXPECT_EQ(at(formatMoney(&session(), 25000)), -1) << "a line shows the total after the global discount";
    EXPECT_GT(at(QStringLiteral("Remise globale : − ") + formatMoney(&session(), 5000)), at(formatMoney(&session(), 30000)));
    EXPECT_GT(at(QStringLiteral("Total TTC ") + formatMoney(&session(), 25000)),
              at(QStringLiteral("Remise globale : − ") + formatMoney(&session(), 5000)));
    // Closing also deletes the dialog. The texts were copied into a list beforehand, so nothing
    // read from it is lost.
    detail->close();

    // On paper, read back: the same figures in the same order, the lines less the discount
    // making the total.
    auto* screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);
    const std::optional<QString> written = printQuote(screen, context(), view);
    ASSERT_TRUE(written);
    const QString text = plainText(*written);
    const qsizetype line = text.indexOf(QStringLiteral("Pose de climatiseur"));
    // The search starts at the product's name, so the amount found is the one printed after it.
    const qsizetype lineAmount = text.indexOf(readMoney(30000), line);
    const qsizetype discount = text.indexOf(QStringLiteral("Remise globale"));
    const qsizetype total = text.indexOf(QStringLiteral("TOTAL TTC"));
    // A hard stop, because a missing name gives -1 and indexOf takes a negative start as counting
    // from the end of the text; the line amount searched from there would mean nothing.
    ASSERT_GE(line, 0) << text.toStdString();
    EXPECT_GT(lineAmount, line) << text.toStdString();
    EXPECT_GT(discount, lineAmount) << text.toStdString();
    // Compares the first 25 000 of the whole text with the first one after the discount; they are
    // the same position only if none comes earlier. Both would also be equal at -1 if the amount
    // were missing, which the search after the total label rules out.
    EXPECT_EQ(text.indexOf(readMoney(25000)), text.indexOf(readMoney(25000), discount)) << "25 000 before the discount:\n"
                                                                                        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("− ") + readMoney(5000))) << text.toStdString();
    EXPECT_GT(text.indexOf(readMoney(25000), total), total) << text.toStdString();
    // The tax is contained in the price: 2 × 15 000 less 5 000 stays 25 000 although the product
    // carries 19.25 %.
    EXPECT_EQ(view.totals.total, 25000);
}

// Five products are inserted and two must show. The physical product, the other shop's service and
// the deleted one are left out, while the inactive service stays, marked as such.
TEST_F(ServicesScreensTest, CatalogueListsTheShopsServicesWithTheirTaxAndState)
{
    addProduct(QStringLiteral("Vidange"), 15000, 1925);
    addProduct(QStringLiteral("Audit"), 50000, 0, QStringLiteral("service"), false);
    addProduct(QStringLiteral("Huile moteur"), 6000, 1800, QStringLiteral("physical"));
    // Seeding a second session yields another shop in the same database, so this service differs
    // from the listed ones by its shop.
    addProduct(QStringLiteral("Nettoyage"), 8000, 0, QStringLiteral("service"), true,
               seedSession(db(), QStringLiteral("Gérant"), {}).establishment.id);
    const QString removed = addProduct(QStringLiteral("Ancien service"), 1000, 0);
    ProductsCompanion deleted;
    // The row stays in the table with a deletion time, so the catalogue has to filter it out
    // itself.
    deleted.deletedAt = std::optional<QDateTime>(SystemClock().now());
    db().products().update(deleted, QStringLiteral("id = ?"), { removed });

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // Built after the language is set, so that its texts are made in that language.
        auto* page = showPage(new ServiceCatalogPage(context()));
        ASSERT_TRUE(page->model());
        const std::vector<Product>& lines = page->model()->lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].name, QStringLiteral("Audit"));
        // Lines come sorted by name although Vidange was inserted first: row 0 is Audit, row 1 is
        // Vidange. Column 2 holds the tax and column 4 the state, so moving a column means
        // changing these indexes.
        EXPECT_EQ(page->model()->data(page->model()->index(1, 2)).toString(), QStringLiteral("19,25 %"));
        EXPECT_EQ(page->model()->data(page->model()->index(0, 4)).toString(),
                  language == AppLanguage::fr ? QStringLiteral("Inactive") : QStringLiteral("Inactive"));
        ASSERT_NE(page->newButton(), nullptr);
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("service_catalog_fr.png") : QStringLiteral("service_catalog_en.png"));
        // Lives on the stack although it has a parent: it is destroyed at the end of each pass,
        // which detaches it from the window before the window could delete it.
        QuickServiceDialog quick(&session(), QStringLiteral("Nouvelle prestation"), QString(), m_window.get());
        quick.nameField()->setText(QStringLiteral("Diagnostic"));
        quick.show();
        saveScreenshot(&quick, language == AppLanguage::fr ? QStringLiteral("quick_service_fr.png") : QStringLiteral("quick_service_en.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    // A service created elsewhere shows at once.
    auto* page = showPage(new ServiceCatalogPage(context()));
    // Inserted while the page is already open, so the third line has to come from the page
    // following the table. The update is given time to arrive, hence the wait.
    addProduct(QStringLiteral("Climatisation"), 20000, 1800);
    EXPECT_TRUE(waitUntil([page] { return page->model()->lines().size() == 3u; }));

    // Narrowed before the page is built. With the viewing right alone the three services are still
    // listed, but there is no button to add one.
    narrowSessionTo({ QStringLiteral("services.view") });
    auto* reader = showPage(new ServiceCatalogPage(context()));
    EXPECT_EQ(reader->newButton(), nullptr);
    EXPECT_EQ(reader->model()->lines().size(), 3u);
}

} // namespace
