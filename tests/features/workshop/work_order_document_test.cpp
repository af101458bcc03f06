// The work-order document: its layout model for the cases that change what is printed, then the
// PDF read back with poppler's pdftotext and pdfinfo (a quote, a long repair order).

#include "workshop_test.h"

#include "features/workshop/export/work_order_layout.h"
#include "features/workshop/export/work_order_pdf.h"
#include "features/sales/export/sale_documents.h"
#include "features/sales/export/sale_receipt_escpos.h"

#include "shared/documents/document_readers.h"
#include "shared/documents/pdf_assets.h"

#include "core/i18n/app_language.h"
#include "core/utils/money.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Each test builds an order through the workshop service, reads it back as a WorkOrderDetail, and
// either turns that into a WorkOrderLayout and compares its texts or renders a PDF and searches
// the extracted text. Layout tests often alter the loaded detail in memory, which lets them reach
// combinations without writing them to the database. Dates rest on the fixture's m_now, 10 March
// 2026, and quantities are in thousandths, so 1500 is one and a half units. The PDF tests go
// through textOf, which flattens special spaces before the comparison.
class WorkOrderDocumentTest : public WorkshopTest
{
protected:
    // The result of detail() is dereferenced unchecked, so the order must exist in m_shop. It
    // comes back by value, which lets a test edit it freely before laying it out.
    WorkOrderDetail detailOf(const QString& orderId) { return *m_service->detail(m_shop, orderId); }

    // The vehicle or equipment block sits at index 1 of the layout's blocks. The reference lives
    // only as long as the layout passed in, so with a temporary layout it must be used within the
    // same statement or copied.
    const LayoutBlock& assetBlock(const WorkOrderLayout& layout) const { return layout.blocks.at(1); }

    // Keeps the order of the totals, so comparing the list checks both which rows are present and
    // their sequence.
    QStringList totalLabels(const WorkOrderLayout& layout) const
    {
        QStringList labels;
        for (const LayoutTotal& total : layout.totals)
            labels << total.label;
        return labels;
    }

    // The PDF as laid-out text, with every kind of space written as a plain one.
    QString textOf(const QByteArray& pdf, const QString& name)
    {
        const QString path = DocumentReaders::written(m_folder, name, pdf);
        // With -layout pdftotext keeps columns side by side on one line, which the
        // label-and-amount checks depend on; the final dash sends the text to standard output
        // instead of a file.
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return plain(result.out);
    }
    static QString plain(QString text)
    {
        // U+202F and U+00A0 are no-break spaces, of the kind French number formatting puts between
        // thousands. Expected texts can then be typed with ordinary spaces, or passed through this
        // same function when they come from a formatter.
        return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    }
};

TEST_F(WorkOrderDocumentTest, AnOrderWithoutAssetPrintsADash)
{
    WorkOrder loose = m_service->createOrder(m_session, { .customerId = m_customer, .description = QStringLiteral("Groupe"),
                                                          .mileage = 12500 });
    // The second argument chooses the document: false gives the repair order, true the quote. The
    // third is the moment of printing.
    const WorkOrderLayout layout = workOrderLayout(detailOf(loose.id), false, m_now);
    EXPECT_EQ(assetBlock(layout).title, QStringLiteral("Véhicule"));
    // Without an asset the block keeps its vehicle title and prints a dash where the name would
    // go, with the mileage still below. The expected figure is formatted by QLocale, so the test
    // does not depend on which thousands separator Qt uses for French.
    EXPECT_EQ(assetBlock(layout).lines,
              (QStringList { QStringLiteral("—"), QStringLiteral("Kilométrage : %1 km").arg(QLocale(QStringLiteral("fr_FR")).toString(12500)) }));
    EXPECT_EQ(layout.title, QStringLiteral("ORDRE DE RÉPARATION"));
    EXPECT_EQ(layout.number, loose.reference);
    EXPECT_EQ(layout.documentTitle, QStringLiteral("Ordre de réparation ") + loose.reference);
    EXPECT_EQ(layout.documentLines, QStringList { QStringLiteral("Date : 10/03/2026") });
}

TEST_F(WorkOrderDocumentTest, AssetLinesByKind)
{
    const WorkOrder car = receive();
    WorkOrderDetail detail = detailOf(car.id);
    EXPECT_EQ(assetBlock(workOrderLayout(detail, false, m_now)).lines,
              (QStringList { QStringLiteral("Toyota Corolla"), QStringLiteral("Immatriculation : LT 123 AB") }));

    // A missing identifier removes its whole line instead of leaving a label with nothing after
    // it.
    detail.asset->identifier.reset();
    EXPECT_EQ(assetBlock(workOrderLayout(detail, false, m_now)).lines, QStringList { QStringLiteral("Toyota Corolla") });

    // Only the copy in memory changes kind. The kind decides both the block's title and the
    // identifier's label: "Immatriculation" for the car becomes "Réf." for equipment.
    detail.asset->kind = AssetKind::equipment;
    detail.asset->label = QStringLiteral("Groupe électrogène");
    detail.asset->identifier = QStringLiteral("GE-5");
    detail.asset->serialNumber = QStringLiteral("SN1");
    detail.asset->year = 2019;
    // Copied, not bound by reference: the layout is a temporary and is gone at the end of this
    // statement.
    const LayoutBlock block = assetBlock(workOrderLayout(detail, false, m_now));
    EXPECT_EQ(block.title, QStringLiteral("Équipement"));
    EXPECT_EQ(block.lines, (QStringList { QStringLiteral("Groupe électrogène"), QStringLiteral("Réf. : GE-5"),
                                          QStringLiteral("N° de série : SN1"), QStringLiteral("Année : 2019") }));
}

TEST_F(WorkOrderDocumentTest, TheIssuer)
{
    WorkOrderDetail detail = detailOf(receive().id);
    // Set on the organisation alone, so a phone number in the first result can only have come from
    // there.
    detail.organization.phone = QStringLiteral("+237 222 00 00 00");
    detail.organization.taxId = QStringLiteral("M0123");
    // The same name for the organisation and the shop is printed once; the shop without phone
    // shows the organisation's.
    EXPECT_EQ(workOrderLayout(detail, false, m_now).issuerLines,
              (QStringList { QStringLiteral("+237 222 00 00 00"), QStringLiteral("NIU : M0123") }));
    // Once the shop's name differs from the organisation's it gets its own line, and its own
    // phone, 699, replaces the organisation's. The tax number still comes from the organisation.
    detail.establishment.name = QStringLiteral("Garage du Centre");
    detail.establishment.phone = QStringLiteral("699");
    EXPECT_EQ(workOrderLayout(detail, false, m_now).issuerLines,
              (QStringList { QStringLiteral("Garage du Centre"), QStringLiteral("699"), QStringLiteral("NIU : M0123") }));
}

TEST_F(WorkOrderDocumentTest, TheQuotesDateAndValidity)
{
    const WorkOrder quoted = orderAt(WorkOrderStatus::quoted);
    WorkOrderDetail detail = detailOf(quoted.id);
    // Printed two days after the quote was issued, so the two dates can be told apart: the
    // document must show 10 March, the day of the quote, and not 12 March, the day of printing.
    const WorkOrderLayout layout = workOrderLayout(detail, true, m_now.addDays(2));
    EXPECT_EQ(layout.title, QStringLiteral("DEVIS"));
    EXPECT_EQ(layout.number, *quoted.quoteNumber);
    EXPECT_EQ(layout.documentTitle, QStringLiteral("Devis ") + *quoted.quoteNumber);
    // The validity day is 15 days after the quote date: 10 March gives 25 March. The order's
    // reference is listed here because the quote prints its own number as the document number.
    EXPECT_EQ(layout.documentLines, (QStringList { QStringLiteral("Date : 10/03/2026"), QStringLiteral("Valable jusqu'au 25/03/2026"),
                                                   QStringLiteral("Ordre de travail ") + quoted.reference }));
    EXPECT_EQ(layout.customerSignature, QStringLiteral("Bon pour accord — date et signature du client"));

    // Without a validity day or a quote date: no validity line, today's date.
    detail.order.quoteValidUntil.reset();
    detail.order.quotedAt.reset();
    detail.order.quoteNumber.reset();
    const WorkOrderLayout bare = workOrderLayout(detail, true, m_now.addDays(2));
    // 12 March is the printing moment, m_now plus two days, now that there is no quote date to
    // prefer over it.
    EXPECT_EQ(bare.documentLines, (QStringList { QStringLiteral("Date : 12/03/2026"), QStringLiteral("Ordre de travail ") + quoted.reference }));
    // Without a number the title is the bare word, with no trailing space.
    EXPECT_EQ(bare.documentTitle, QStringLiteral("Devis"));
}

TEST_F(WorkOrderDocumentTest, LinesAndTotals)
{
    const WorkOrder open = receive();
    // This line is cancelled below. Its three units must appear neither among the printed lines
    // nor in the parts total.
    const WorkOrderItem dropped = m_service->addItem(m_session, open.id, m_part, 3000, std::nullopt);
    m_service->addItem(m_session, open.id, m_part, 1000, std::nullopt);
    m_service->addItem(m_session, open.id, m_labour, 1500, std::nullopt);
    m_service->cancelItem(m_session, dropped.id, QString());
    const WorkOrderLayout layout = workOrderLayout(detailOf(open.id), false, m_now);
    // Fatal on a wrong size, because the checks below index into the lines.
    ASSERT_EQ(layout.lines.size(), 2U);
    // One unit at 5 000 gives an amount of 5 000.
    EXPECT_EQ(layout.lines[0], (PricedLineView { QStringLiteral("Filtre à huile"), QStringLiteral("Pièce"), 1000, 5000, 0, 5000 }));
    EXPECT_EQ(layout.lines[1].kindLabel, QStringLiteral("Main-d'œuvre"));
    // A quantity of 1500 at 10 000 a unit: 1.5 x 10 000 = 15 000.
    EXPECT_EQ(layout.lines[1].amount, 15000);
    const Currency xaf = Currency::of(QStringLiteral("XAF"));
    // No discount row is expected, since no line carries a discount yet.
    EXPECT_EQ(totalLabels(layout),
              (QStringList { QStringLiteral("Pièces"), QStringLiteral("Main-d'œuvre"), QStringLiteral("dont taxes"), QStringLiteral("TOTAL TTC") }));
    EXPECT_EQ(layout.totals[0].value, xaf.format(5000));
    EXPECT_EQ(layout.totals[1].value, xaf.format(15000));
    // 5 000 of parts and 15 000 of labour make 20 000. The third member, true, sets the grand
    // total apart from the ordinary rows, which leave it at its default.
    EXPECT_EQ(layout.totals.back(), (LayoutTotal { QStringLiteral("TOTAL TTC"), xaf.format(20000), true }));

    // The last argument is a discount of 2 500 on this line.
    m_service->addItem(m_session, open.id, m_labour, 1000, std::nullopt, 2500);
    const WorkOrderLayout discounted = workOrderLayout(detailOf(open.id), false, m_now);
    // The discount row takes index 2, where "dont taxes" stood before. Its amount is written with
    // the true minus sign U+2212 and a space, not with a hyphen.
    EXPECT_EQ(discounted.totals[2], (LayoutTotal { QStringLiteral("dont remises"), QStringLiteral("\u2212 ") + xaf.format(2500) }));
}

TEST_F(WorkOrderDocumentTest, NoLineGivesZeroTotals)
{
    // An order just received has no lines, but its document can be printed all the same.
    const WorkOrderLayout layout = workOrderLayout(detailOf(receive().id), false, m_now);
    EXPECT_TRUE(layout.lines.empty());
    // Built with the same currency formatter as the layout, so the comparison covers digits,
    // spacing and currency sign together.
    const QString zero = Currency::of(QStringLiteral("XAF")).format(0);
    for (const LayoutTotal& total : layout.totals)
        EXPECT_EQ(total.value, zero) << total.label.toStdString();
}

TEST_F(WorkOrderDocumentTest, AQuoteReadBackInEnglishKeepsFrenchMoney)
{
    SKIP_WITHOUT_READER("pdftotext");
    const WorkOrder quoted = orderAt(WorkOrderStatus::quoted);
    // The language is global to the process. The PDF must be rendered while English is set, and
    // French must be put back before the checks, since the other tests expect French texts.
    I18n::setCurrent(AppLanguage::en);
    const QString text = textOf(workOrderPdf(detailOf(quoted.id), loadPdfAssets(std::nullopt, std::nullopt), true),
                                QStringLiteral("devis.pdf"));
    I18n::setCurrent(AppLanguage::fr);
    // The amount is expected in its French form even though the document was rendered in English.
    // It goes through plain() because the extracted text did too.
    const QString total = plain(Currency::of(QStringLiteral("XAF")).format(20000));
    // The headings DEVIS and TOTAL TTC stay French in the English rendering, while the validity
    // line is translated.
    for (const QString& expected : { QStringLiteral("DEVIS"), *quoted.quoteNumber, QStringLiteral("Valid until 25/03/2026"),
                                     QStringLiteral("TOTAL TTC"), total, QStringLiteral("Filtre à huile"),
                                     QStringLiteral("Toyota Corolla"), QStringLiteral("Page 1 / 1") })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Valable jusqu'au"))) << "the validity line is translated";
}

TEST_F(WorkOrderDocumentTest, ALongOrderRunsOverPagesWithOneCount)
{
    SKIP_WITHOUT_READER("pdfinfo");
    const WorkOrder open = receive();
    // Sixty lines are enough to push the table past the first page.
    for (int i = 0; i < 60; ++i)
        m_service->addItem(m_session, open.id, m_labour, 1000, 1000 + i);
    const QByteArray pdf = workOrderPdf(detailOf(open.id), loadPdfAssets(std::nullopt, std::nullopt), false);
    const QString path = DocumentReaders::written(m_folder, QStringLiteral("long.pdf"), pdf);
    const auto info = DocumentReaders::run(QStringLiteral("pdfinfo"), { path });
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    // Fatal when nothing matched: the count would otherwise be read as 0 and the page loop below
    // would check nothing.
    ASSERT_TRUE(pages.hasMatch()) << info.out.toStdString();
    const int count = pages.captured(1).toInt();
    EXPECT_GE(count, 2);
    // pdfinfo prints the PDF's metadata, so this checks that the document title was stored in the
    // file and not just drawn on a page.
    EXPECT_TRUE(info.out.contains(QStringLiteral("Ordre de réparation ") + open.reference)) << info.out.toStdString();

    const QString text = textOf(pdf, QStringLiteral("long-text.pdf"));
    // Each page must carry its own number and the final count. With three pages that is "Page 1 /
    // 3" to "Page 3 / 3", so the total has to be known when the first page's footer is written.
    for (int page = 1; page <= count; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(page).arg(count))) << page;
    // The header row is repeated at the top of every page the table reaches.
    const QStringList texts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    int withLines = 0;
    for (const QString& page : texts) {
        // pdftotext ends every page with a form feed, hence the split. A page without a labour
        // line, such as one holding only the totals, needs no header row and is passed over.
        if (!page.contains(QStringLiteral("Main-d'œuvre mécanique")))
            continue;
        ++withLines;
        EXPECT_TRUE(page.contains(QStringLiteral("Désignation"))) << page.toStdString();
    }
    // At least two pages must hold lines, or the repeated header would not have been put to the
    // test.
    EXPECT_GE(withLines, 2);
}

// Labour 15 000 with a cash deposit of 50 000: the sale is paid 15 000 and 35 000 go back to the
// customer; every document of the sale says so beside the deposit, and counts 15 000 as paid.
TEST_F(WorkOrderDocumentTest, ADepositBeyondTheBillShowsItsRefundOnEverySaleDocument)
{
    SKIP_WITHOUT_READER("pdftotext");
    // The drawer opens with 100 000, the base for the balance checked after delivery.
    openCash(100000);
    const WorkOrder open = receive(false);
    m_service->addItem(m_session, open.id, m_labour, 1500, std::nullopt);
    m_service->addDeposit(m_session, open.id, 50000, m_cashMethod, QString());
    m_service->start(m_session, open.id);
    m_service->complete(m_session, open.id);
    const WorkOrderDetail before = detailOf(open.id);
    // The deposit exceeds the bill, so the amount due stops at 0 instead of going negative, and
    // the difference, 50 000 - 15 000 = 35 000, is reported separately as money to hand back.
    EXPECT_EQ(before.dueAtDelivery(), 0);
    EXPECT_EQ(before.handedBackAtDelivery(), 35000);

    // No payment is passed: the deposit already covers the whole bill.
    const CheckoutResult result = m_service->deliver(m_session, open.id, {});
    EXPECT_EQ(result.sale.totalAmount, 15000);
    EXPECT_EQ(drawer(), 100000 + 15000) << "the books: 50 000 in, 35 000 out";
    const SaleDocument document = loadSaleDocument(*m_database, m_session, result.sale.id);
    ASSERT_EQ(document.detail.payments.size(), 1u);
    // The payment keeps the full 50 000 that was handed over. The refund is held beside it, and
    // netPaid() subtracts it: 50 000 - 35 000 = 15 000.
    EXPECT_EQ(document.detail.payments[0].first.amount, 50000);
    EXPECT_EQ(document.detail.handedBack(0), 35000);
    EXPECT_EQ(document.netPaid(), 15000);

    const PdfFonts assets = loadPdfAssets(std::nullopt, std::nullopt);
    const QString invoice = textOf(saleInvoicePdf(document, assets, PrintSettings {}), QStringLiteral("invoice.pdf"));
    EXPECT_TRUE(invoice.contains(QStringLiteral("Rendu (Espèces) : \u2212 35 000 FCFA"))) << invoice.toStdString();
    // The number of spaces between label and amount depends on the column layout, so the pattern
    // accepts any run of them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Payé\\s+15 000 FCFA")).match(invoice).hasMatch()) << invoice.toStdString();
    const QString receipt = textOf(saleReceiptPdf(document, assets, PrintSettings {}), QStringLiteral("receipt.pdf"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Espèces\\s+50 000 FCFA")).match(receipt).hasMatch()) << receipt.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Rendu \\(Espèces\\)\\s+\u2212 35 000 FCFA")).match(receipt).hasMatch())
        << receipt.toStdString();
    // With the ASCII character set the ticket loses its accents and the true minus sign, which is
    // why the pattern below looks for "Especes" and a plain hyphen.
    const QByteArray ticket = saleReceiptEscPos(document, PrintSettings {}, EscPosCharset::ascii, 48, false, 2, std::nullopt, false);
    // Latin-1 maps every byte to one character, so the printer's control bytes cannot break the
    // conversion and the text between them stays searchable.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Rendu \\(Especes\\) +- 35 000 FCFA")).match(QString::fromLatin1(ticket)).hasMatch())
        << ticket.toStdString();
}

} // namespace
