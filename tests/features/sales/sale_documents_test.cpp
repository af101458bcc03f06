// The sale as its documents read it: SalesService::detail over the real database (lines,
// payments with refunds, customer, refusal of another shop's sale), loadSaleDocument (cashier,
// the sale's own currency), the tax breakdown, and the receipt and A4 invoice PDFs read back
// with poppler-utils in French and English, their pages kept as pictures.

#include "sales_test.h"
#include "sale_document_sample.h"

#include "features/sales/export/sale_documents.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "shared/documents/document_readers.h"
#include "support/screenshots.h"

#include <QDir>
#include <QRegularExpression>

namespace {

class SaleDetailTest : public SalesTest
{
};

} // namespace

// The total is 2 × 7500 − 500 + 3000 = 17500 while 13000 + 5000 = 18000 is handed over, so 500 is
// change and the cash payment is recorded as 12500.
TEST_F(SaleDetailTest, detail_reads_lines_payments_refunds_and_customer_in_stored_order)
{
    openCash();
    CheckoutRequest request { .lines = { line(m_rice, 2000, 7500).copyWith(std::nullopt, 500), line(m_oil, 1000, 3000) },
                              .customerId = m_customer,
                              .payments = { cash(13000), card(5000) } };
    // The rate does not alter what is due: the recorded cash of 12500 below holds only if the tax
    // is already inside the 17500.
    request.lines[0].taxRateBp = 1925;
    request.lines[0].sku = QStringLiteral("RIZ-5");
    const CheckoutResult result = m_service->checkout(m_session, request);
    // Cancelling before the first read lets both the detail and the document below see the
    // reversed sale.
    m_service->cancel(m_session, result.sale.id, QStringLiteral("Erreur de caisse"));

    const SaleDetail detail = m_service->detail(m_session, result.sale.id);
    EXPECT_EQ(detail.sale.status, QStringLiteral("cancelled"));
    ASSERT_EQ(detail.items.size(), 2u);
    EXPECT_EQ(detail.items[0].productNameSnapshot, QStringLiteral("Riz 5 kg"));
    EXPECT_EQ(detail.items[0].skuSnapshot, QStringLiteral("RIZ-5"));
    EXPECT_EQ(detail.items[1].productNameSnapshot, QStringLiteral("Huile 1 l"));
    // An assertion that stops the test, because the payments are indexed right after it.
    ASSERT_EQ(detail.payments.size(), 4u) << "two payments, then their two refunds";
    EXPECT_EQ(detail.payments[0].second.name, QStringLiteral("Espèces"));
    EXPECT_EQ(detail.payments[0].first.amount, 12500) << "the change stays in the drawer";
    EXPECT_EQ(detail.payments[1].second.name, QStringLiteral("Carte"));
    EXPECT_EQ(detail.payments[2].first.direction, QStringLiteral("out"));
    ASSERT_TRUE(detail.customer);
    EXPECT_EQ(detail.customer->fullName, QStringLiteral("Jean Mbarga"));

    // The change is passed in by the caller. 1000 differs on purpose of the test from the real
    // 500, so the value read back below is plainly the argument and not a figure recomputed from
    // the payments. The two "out" payments cancel the two "in" ones, which brings the net paid to
    // 0.
    const SaleDocument document = loadSaleDocument(*m_database, m_session, result.sale.id, 1000);
    EXPECT_TRUE(document.isCancelled());
    EXPECT_EQ(document.netPaid(), 0);
    EXPECT_EQ(document.change, 1000);
    EXPECT_EQ(document.cashierName, m_session.user.fullName);
    EXPECT_EQ(document.establishment.id, m_shop);
    EXPECT_EQ(document.organization.id, m_session.organization.id);
}

// A sale that exists in another shop and an id that exists nowhere must give the same refusal, so
// the message does not tell the two apart.
TEST_F(SaleDetailTest, a_sale_of_another_shop_or_none_is_not_found_and_a_missing_cashier_is_no_failure)
{
    const CheckoutResult result = m_service->checkout(m_session, simple(5000, { card(5000) }));
    AppSession elsewhere = m_session;
    elsewhere.establishment.id = newId();
    for (const QString& id : { result.sale.id, QStringLiteral("no-such-sale") }) {
        // Pairs the real id with the foreign session and the unknown id with the right one, so
        // that each refusal has a single cause.
        const AppSession& session = id == result.sale.id ? elsewhere : m_session;
        EXPECT_EQ(businessRefusalOf([&] { m_service->detail(session, id); }), QStringLiteral("Vente introuvable."));
    }

    // A sale stays in the currency it was recorded in, and prints without cashier when the
    // user row is gone.
    m_database->customStatement(QStringLiteral("UPDATE organizations SET currency_code = 'EUR'"));
    // The user id written next matches no user row, which SQLite refuses while a foreign key on it
    // is enforced. Turning enforcement back on does not recheck rows already stored, so the
    // dangling id survives for the read below.
    m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
    m_database->customStatement(QStringLiteral("UPDATE sales SET user_id = 'gone'"));
    m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    const SaleDocument document = loadSaleDocument(*m_database, m_session, result.sale.id);
    // The organisation row now says EUR, so XAF can only come from the sale itself.
    EXPECT_EQ(document.currency().code, QStringLiteral("XAF"));
    EXPECT_EQ(document.organization.currencyCode, QStringLiteral("EUR"));
    EXPECT_FALSE(document.cashierName);
    EXPECT_EQ(document.change, 0);
    EXPECT_FALSE(document.detail.customer);
}

// The breakdown groups lines by rate and works on tax-inclusive totals: the base is the line total
// minus its tax. A line is left out when it has neither a rate nor a tax.
TEST(SaleDocumentValues, tax_breakdown_and_cancelled_mark)
{
    // The expected rows hold rate, base and tax in that order, whereas the input rows hold rate,
    // tax and line total.
    struct Case {
        const char* name;
        QList<std::array<qint64, 3>> lines; // rate, tax, line total
        std::vector<SaleTaxLine> expected;
    };
    // In the second case the two lines at 1800 give a base of (11800 − 1800) + (5900 − 900) =
    // 15000 and a tax of 2700, and the line at 550 gives 1000 − 52 = 948. The lower rate comes
    // first although it was entered second. In the third case one non-zero value, rate or tax, is
    // enough to keep a row.
    const QList<Case> cases {
        { "untaxed lines", { { 0, 0, 5000 }, { 0, 0, 100 } }, {} },
        { "rates summed and ascending",
          { { 1800, 1800, 11800 }, { 550, 52, 1000 }, { 1800, 900, 5900 } },
          { { 550, 948, 52 }, { 1800, 15000, 2700 } } },
        { "rate 0 with a tax, a rate without tax", { { 0, 10, 110 }, { 1800, 0, 500 } }, { { 0, 100, 10 }, { 1800, 500, 0 } } },
    };
    for (const Case& test : cases) {
        SaleDocument document;
        // One unit (1000 thousandths) priced at the line total keeps the item consistent with its
        // total.
        for (const auto& [rate, tax, total] : test.lines)
            document.detail.items.push_back(sampleItem(QStringLiteral("x"), std::nullopt, 1000, total, 0, rate, tax, total));
        EXPECT_EQ(document.taxBreakdown(), test.expected) << test.name;
    }
    SaleDocument document;
    // A partly paid sale is still a live one; just the cancelled and refunded statuses carry the
    // mark.
    for (const char* status : { "validated", "partially_paid", "paid", "cancelled", "refunded" }) {
        document.detail.sale.status = QString::fromLatin1(status);
        EXPECT_EQ(document.isCancelled(), QByteArray(status) == "cancelled" || QByteArray(status) == "refunded") << status;
    }
    // Rates are divided by 100 and lose their trailing zeros: 1800 gives 18, 550 gives 5,5. The
    // decimal comma belongs to French, so these checks need French as the current language.
    EXPECT_EQ(saleRateText(1800), QStringLiteral("18 %"));
    EXPECT_EQ(saleRateText(1925), QStringLiteral("19,25 %"));
    EXPECT_EQ(saleRateText(550), QStringLiteral("5,5 %"));
}

namespace {

// Renders a document to PDF bytes, writes them to the test's folder and reads the file back
// through external programs. The assertions thus bear on what a PDF reader finds, not on the
// drawing calls.
class SalePdfTest : public TempFolderTest
{
protected:
    // The base set-up comes first because it prepares the folder that save writes into. The three
    // programs serve text, info and keepPictures respectively.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        SKIP_WITHOUT_READER("pdftotext");
        SKIP_WITHOUT_READER("pdfinfo");
        SKIP_WITHOUT_READER("pdftoppm");
    }
    // The current language is global to the program. Left in English by a test here, it would
    // change the texts and decimal marks that other tests expect in French.
    void TearDown() override { I18n::setCurrent(AppLanguage::fr); }

    // Returns the path of the written file, since the reading programs take a file and not bytes.
    QString save(const QByteArray& pdf, const QString& name) { return DocumentReaders::written(m_folder, name, pdf); }

    // Page 0 means the whole document; a positive page is extracted alone, so page 2 becomes "-f 2
    // -l 2". The layout option keeps columns side by side, hence the padding that squeezed removes
    // later.
    static QString text(const QString& path, int page = 0)
    {
        QStringList arguments { QStringLiteral("-layout") };
        if (page > 0)
            arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        // The order matters to pdftotext: input path first, then "-" as output, which sends the
        // text to standard output.
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
        // A non-stopping check, because GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Typographic spaces read back as plain ones and ligatures as their letters, so that
        // expected texts stay readable.
        return QString(result.out)
            .replace(QChar(0x202F), QLatin1Char(' '))
            .replace(QChar(0x00A0), QLatin1Char(' '))
            .replace(QChar(0xFB01), QStringLiteral("fi"))
            .replace(QChar(0xFB02), QStringLiteral("fl"));
    }

    // The exit code is not looked at here: when the output lacks the wanted field, pages gives -1
    // and pageSize an invalid size, and neither matches an expected value.
    static QString info(const QString& path) { return DocumentReaders::run(QStringLiteral("pdfinfo"), { path }).out; }

    static int pages(const QString& path)
    {
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info(path));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // Width and height of the first page, in points.
    static QSizeF pageSize(const QString& path)
    {
        // Stops at "pts", so a paper name that pdfinfo may add after it, such as "(A4)", does not
        // disturb the match.
        const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info(path));
        return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
    }

    // Every piece somewhere in the text (columns side by side interleave in the reading).
    static void expectAll(const QString& text, const QStringList& expected)
    {
        // Checks presence, not order or number of occurrences. It goes on after a missing piece,
        // so one run reports them all.
        for (const QString& piece : expected)
            EXPECT_TRUE(text.contains(piece)) << "missing: " << piece.toStdString() << "\n" << text.toStdString();
    }

    // The pages as pictures among the test program's artefacts.
    static void keepPictures(const QString& path, const QString& name)
    {
        // At 80 dots per inch an A4 page of 595 points is about 661 pixels wide. The name is a
        // prefix: pdftoppm adds the page number and the extension itself.
        const auto result = DocumentReaders::run(QStringLiteral("pdftoppm"),
                                                 { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), path,
                                                   artefactPath(name) });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    }

    // Other text may stand between the pieces; what counts is that each starts after the end of
    // the one before.
    static void expectInOrder(const QString& text, const QStringList& expected)
    {
        qsizetype from = 0;
        for (const QString& piece : expected) {
            const qsizetype at = text.indexOf(piece, from);
            // Stops at the first miss, since the next search would have no valid starting point.
            // It leaves this helper, not the test that called it.
            ASSERT_GE(at, 0) << "missing or out of order: " << piece.toStdString() << "\n" << text.toStdString();
            // Moving past the piece means that a piece listed twice must really occur twice: in "A
            // B A", the first A is found at 0 and the second, searched from 1, at 4.
            from = at + piece.size();
        }
    }

    // Takes a copy, because replace works in place. Line breaks are folded as well, so a sentence
    // that wraps on the page can still be matched whole.
    static QString squeezed(QString text) { return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); }
};

} // namespace

// The same document is rendered once per language. Product names, notes and amounts come from the
// data and stay as they are, while headings, decimal marks and the total in words follow the
// language.
TEST_F(SalePdfTest, invoice_in_french_and_english)
{
    // The order of the expected texts matters at the end of the list: the next-to-last one is
    // reused below in an order check.
    struct Language {
        AppLanguage language;
        QString suffix;
        QStringList expected;
    };
    // The taxable base of 12 159 is the discounted line less its tax, 14 500 − 2 341. Amounts
    // print in FCFA although the organisation is set to EUR, because the sale is in XAF.
    const QList<Language> languages {
        { AppLanguage::fr, QStringLiteral("fr"),
          { QStringLiteral("Awa Commerce SARL"), QStringLiteral("FACTURE"), QStringLiteral("N° FAC-2026-P01-000042"),
            QStringLiteral("Date : 10/03/2026"), QStringLiteral("Vendeur : Awa Ndiaye"), QStringLiteral("FACTURÉ À"),
            QStringLiteral("Jean Mbarga"), QStringLiteral("Désignation"), QStringLiteral("Riz parfumé 5 kg"),
            QStringLiteral("− 500 FCFA"), QStringLiteral("19,25 %"), QStringLiteral("14 500 FCFA"), QStringLiteral("Réf. RIZ-5"),
            QStringLiteral("Savon de Marseille"), QStringLiteral("1,5"), QStringLiteral("RÉCAPITULATIF DES TAXES"),
            QStringLiteral("12 159 FCFA"), QStringLiteral("2 341 FCFA"), QStringLiteral("RÈGLEMENTS"),
            QStringLiteral("10/03/2026 — Espèces : 10 000 FCFA"), QStringLiteral("Carte (TX-981) : 7 500 FCFA"),
            QStringLiteral("TOTAL TTC"), QStringLiteral("17 500 FCFA"), QStringLiteral("Payé"),
            QStringLiteral("Arrêtée la présente facture à la somme de dix-sept mille cinq cents francs CFA (17 500 FCFA)"),
            QStringLiteral("Note : Livraison demain"), QStringLiteral("Garantie un an"),
            QStringLiteral("Boutique Awa — Facture FAC-2026-P01-000042 — édité le"), QStringLiteral("Page 1 / 1") } },
        { AppLanguage::en, QStringLiteral("en"),
          { QStringLiteral("INVOICE"), QStringLiteral("N° FAC-2026-P01-000042"), QStringLiteral("19.25 %"),
            QStringLiteral("17 500 FCFA"), QStringLiteral("TAX SUMMARY"),
            QStringLiteral("seventeen thousand five hundred CFA francs (17 500 FCFA)"), QStringLiteral("Page 1 / 1") } },
    };
    SaleDocument document = sampleSaleDocument();
    document.detail.sale.notes = QStringLiteral("Livraison demain");
    PrintSettings settings;
    settings.invoiceFooter = QStringLiteral("  Garantie un an  ");
    for (const Language& language : languages) {
        // Has to precede the rendering, as the texts are fixed in the PDF once it is produced.
        I18n::setCurrent(language.language);
        const QString path =
            save(saleInvoicePdf(document, loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa")), settings),
                 QStringLiteral("facture-%1.pdf").arg(language.suffix));
        const QString metadata = info(path);
        // Checked in both passes, so the title keeps the French word even for the English invoice.
        // The run of spaces is pdfinfo's own column padding and must match exactly.
        EXPECT_TRUE(metadata.contains(QStringLiteral("Title:           Facture FAC-2026-P01-000042"))) << metadata.toStdString();
        EXPECT_TRUE(metadata.contains(QStringLiteral("Creator:         OStrel — Brevane Soft (BVT)"))) << metadata.toStdString();
        EXPECT_TRUE(metadata.contains(QStringLiteral("595 x 842 pts (A4)"))) << metadata.toStdString();
        const QString content = squeezed(text(path));
        expectAll(content, language.expected);
        // The rows keep their stored order and come before the closing texts. The next-to-last
        // expected text is the edition line in French and the total in words in English.
        expectInOrder(content, { QStringLiteral("Riz parfumé 5 kg"), QStringLiteral("Savon de Marseille"),
                                 language.expected[language.expected.size() - 2], QStringLiteral("Page 1 / 1") });
        keepPictures(path, QStringLiteral("sale_invoice_") + language.suffix);
    }
}

// Each variant starts from a new sample and changes a few fields by hand. The sample's other
// figures stay, which shows which of them the invoice really uses.
TEST_F(SalePdfTest, invoice_variants_cancelled_refunded_partly_paid_and_three_pages)
{
    SaleDocument cancelled = sampleSaleDocument();
    cancelled.detail.sale.status = QStringLiteral("cancelled");
    // Without a customer the invoice falls back to the walk-in wording, "Client comptoir".
    cancelled.detail.customer.reset();
    // The two refunds mirror the two payments, so the net paid is 17 500 − 17 500 = 0 and the paid
    // line disappears.
    cancelled.detail.payments.push_back(samplePayment(QStringLiteral("Espèces"), 10000, true, QStringLiteral("out")));
    cancelled.detail.payments.push_back(samplePayment(QStringLiteral("Carte"), 7500, false, QStringLiteral("out")));
    for (SaleItem& item : cancelled.detail.items)
        item.taxRateBp = item.taxAmount = 0;
    // Cleared along with the tax of the lines so that the header agrees with them. Prices include
    // tax, so the total does not move and the amount before tax becomes the same 17 500.
    cancelled.detail.sale.taxAmount = 0;
    const PdfFonts assets = loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa"));
    const QString cancelledText = squeezed(text(save(saleInvoicePdf(cancelled, assets, PrintSettings {}), QStringLiteral("c.pdf"))));
    expectAll(cancelledText, { QStringLiteral("ANNULÉE"), QStringLiteral("Client comptoir"), QStringLiteral("Espèces : − 10 000 FCFA"),
                               QStringLiteral("Carte : − 7 500 FCFA"), QStringLiteral("Total HT 17 500 FCFA"),
                               QStringLiteral("TOTAL TTC 17 500 FCFA") });
    EXPECT_FALSE(cancelledText.contains(QStringLiteral("RÉCAPITULATIF"))) << "no taxes";
    EXPECT_FALSE(cancelledText.contains(QStringLiteral("Payé"))) << "net paid is 0";

    SaleDocument owing = sampleSaleDocument();
    // Removes the card payment, leaving 10 000 in cash. The sale's own paid amount still says 17
    // 500, so the printed 10 000 has to come from the payments; the balance of 7 500 is set by
    // hand.
    owing.detail.payments.pop_back();
    owing.detail.sale.balanceDue = 7500;
    // Notes made of blanks count as no notes: the label must not be printed alone.
    owing.detail.sale.notes = QStringLiteral("   ");
    const QString owingText = squeezed(text(save(saleInvoicePdf(owing, assets, PrintSettings {}), QStringLiteral("o.pdf"))));
    expectAll(owingText, { QStringLiteral("Payé 10 000 FCFA"), QStringLiteral("Reste à payer 7 500 FCFA") });
    EXPECT_FALSE(owingText.contains(QStringLiteral("Note :")));
    EXPECT_FALSE(owingText.contains(QStringLiteral("ANNULÉE")));

    // Just the lines are replaced. The totals no longer match them, which is of no consequence
    // here since only the paging and the order are checked.
    SaleDocument longSale = sampleSaleDocument();
    longSale.detail.items.clear();
    for (int index = 1; index <= 70; ++index)
        longSale.detail.items.push_back(sampleItem(QStringLiteral("Article %1").arg(index, 3, 10, QLatin1Char('0')),
                                                   std::nullopt, 1000, 250, 0, 0, 0, 250));
    const QString path = save(saleInvoicePdf(longSale, assets, PrintSettings {}), QStringLiteral("long.pdf"));
    // The count rests on the row height and the room taken by the header and totals, so a change
    // of layout may move it.
    EXPECT_EQ(pages(path), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString pageText = text(path, page);
        EXPECT_TRUE(pageText.contains(QStringLiteral("Page %1 / 3").arg(page))) << page;
        EXPECT_EQ(pageText.contains(QStringLiteral("Désignation")), page == 1) << "the heading row is printed once";
    }
    // The zero-padded numbers make every name distinct in a text search: "Article 1" would also be
    // found inside "Article 10".
    expectInOrder(text(path), { QStringLiteral("Article 001"), QStringLiteral("Article 070") });
}

// Checks the page geometry first, then renders one receipt per variant and compares the width
// found in the file with that geometry.
TEST_F(SalePdfTest, receipt_pdf_on_both_widths_in_french_and_english)
{
    for (const ReceiptWidth width : { ReceiptWidth::mm58, ReceiptWidth::mm80 }) {
        const ReceiptPageFormat format = receiptPageFormat(width);
        // Millimetres become points at 72 per 25,4 mm: 58 mm gives 164.41 and 80 mm gives 226.77.
        // The margins correspond to 2,5 mm and 4 mm.
        EXPECT_NEAR(format.width, width == ReceiptWidth::mm58 ? 164.41 : 226.77, 0.01);
        EXPECT_NEAR(format.margin, width == ReceiptWidth::mm58 ? 7.09 : 11.34, 0.01);
    }
    // Two variants cover both widths and both languages without crossing them all. The French one
    // lists the full content, the English one mainly what changes with the language.
    struct Variant {
        AppLanguage language;
        ReceiptWidth width;
        QString name;
        QStringList expected;
    };
    const QList<Variant> variants {
        { AppLanguage::fr, ReceiptWidth::mm58, QStringLiteral("sale_receipt_58_fr"),
          { QStringLiteral("Boutique Awa"), QStringLiteral("Awa Akwa"), QStringLiteral("12 rue Joss, Douala"),
            QStringLiteral("NIU : M0123456789"), QStringLiteral("Ticket FAC-2026-P01-000042"), QStringLiteral("10/03/2026 10:30"),
            QStringLiteral("Awa Ndiaye"), QStringLiteral("Client : Jean Mbarga"), QStringLiteral("Riz parfumé 5 kg"),
            QStringLiteral("2 × 7 500 FCFA −"), QStringLiteral("14 500 FCFA"), QStringLiteral("Sous-total"),
            QStringLiteral("Remises"), QStringLiteral("− 500 FCFA"), QStringLiteral("TOTAL"), QStringLiteral("17 500 FCFA"),
            QStringLiteral("dont TVA 19,25 % sur"), QStringLiteral("12 159 FCFA"), QStringLiteral("2 341 FCFA"), QStringLiteral("Espèces"),
            QStringLiteral("Carte"), QStringLiteral("Monnaie rendue"), QStringLiteral("2 000 FCFA"),
            QStringLiteral("2 article(s)"), QStringLiteral("Merci de votre visite !") } },
        { AppLanguage::en, ReceiptWidth::mm80, QStringLiteral("sale_receipt_80_en"),
          { QStringLiteral("Receipt FAC-2026-P01-000042"), QStringLiteral("Subtotal"), QStringLiteral("19.25 %"),
            QStringLiteral("Change"), QStringLiteral("2 item(s)") } },
    };
    for (const Variant& variant : variants) {
        I18n::setCurrent(variant.language);
        PrintSettings settings;
        settings.receiptWidth = variant.width;
        const QString path = save(saleReceiptPdf(sampleSaleDocument(), loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa")),
                                                 settings),
                                  variant.name + QStringLiteral(".pdf"));
        EXPECT_EQ(pages(path), 1);
        EXPECT_TRUE(info(path).contains(QStringLiteral("Creator:         OStrel — Brevane Soft (BVT)")));
        // The tolerance leaves room for a size rounded to whole points: 164.41 read back as 164 is
        // 0.41 away, 226.77 read back as 227 is 0.23 away.
        EXPECT_NEAR(pageSize(path).width(), receiptPageFormat(variant.width).width, 0.6);
        expectAll(squeezed(text(path)), variant.expected);
        keepPictures(path, variant.name);
    }
}

// A receipt is not cut into pages: the page height follows the content, unlike the A4 invoice,
// which breaks over several pages.
TEST_F(SalePdfTest, a_long_receipt_is_one_longer_page)
{
    SaleDocument document = sampleSaleDocument();
    // Copies the first two items in turn, 40 times each. With the originals that makes the 82
    // articles expected at the end.
    for (int index = 0; index < 80; ++index)
        document.detail.items.push_back(document.detail.items[index % 2]);
    document.detail.sale.status = QStringLiteral("cancelled");
    // A partial refund, smaller than the 10 000 paid in cash, so the refund line must show the
    // amount of this payment.
    document.detail.payments.push_back(samplePayment(QStringLiteral("Espèces"), 2000, true, QStringLiteral("out")));
    const QString path = save(saleReceiptPdf(document, loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa")), PrintSettings {}),
                              QStringLiteral("long.pdf"));
    EXPECT_EQ(pages(path), 1);
    // In points; an A4 page is 842 high, so this is well beyond any page of fixed A4 size.
    EXPECT_GT(pageSize(path).height(), 1500) << "the roll grows with the lines";
    const QString content = squeezed(text(path));
    // The cancellation mark must come ahead of the ticket number, so it is read first on the roll.
    expectInOrder(content, { QStringLiteral("*** VENTE ANNULÉE ***"), QStringLiteral("Ticket FAC"),
                             QStringLiteral("Remboursé (Espèces) − 2 000 FCFA"), QStringLiteral("82 article(s)") });
}
