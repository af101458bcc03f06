// The till receipt byte for byte on 58 mm (32 columns) and 80 mm (48 columns) paper: logo,
// shop header, a discounted and taxed line that wraps, two payments, the change, the footer,
// the drawer pulse first and the cut last; every space of a French amount printed as a plain
// space; and the variations of content (cancelled sale, refund, balance due, no customer).

#include "features/sales/export/sale_receipt_escpos.h"

#include "sale_document_sample.h"

#include "core/i18n/app_language.h"

#include <gtest/gtest.h>

namespace {

// These commands are ESC/POS byte sequences in hex. They are globals of one translation unit,
// built from top to bottom, so logoRaster has to stay below centre, left and feed, which it reads.
const QByteArray reset = QByteArray::fromHex("1b40");
const QByteArray pc858 = QByteArray::fromHex("1b7413");
const QByteArray centre = QByteArray::fromHex("1b6101");
const QByteArray left = QByteArray::fromHex("1b6100");
const QByteArray boldOn = QByteArray::fromHex("1b4501");
const QByteArray boldOff = QByteArray::fromHex("1b4500");
// Doubles the height and leaves the width alone, so a tall line still holds the full 32 or 48
// columns; that is why the TOTAL row is padded with the same count as its neighbours.
const QByteArray tallOn = QByteArray::fromHex("1d2101");
const QByteArray sizeOff = QByteArray::fromHex("1d2100");
const QByteArray feed = QByteArray::fromHex("1b6401");
const QByteArray cut = QByteArray::fromHex("1d564203");

// A 16 × 2 all-black logo and its raster command.
MonoBitmap logo() { return MonoBitmap::fromPredicate(16, 2, [](int, int) { return true; }); }
// After 1d7630 and the mode byte come the sizes, low byte first: 0200 is 2 bytes per row (16 dots
// / 8) and 0200 is 2 rows. That makes 2 x 2 = 4 data bytes, all ff because every dot is black.
const QByteArray logoRaster = centre + QByteArray::fromHex("1d76300002000200ffffffff") + left + feed;

// A printed line: the label, spaces, and the value ending at the last column.
QByteArray line(const QByteArray& label, const QByteArray& value, int columns)
{
    // Sizes are counted in bytes, which equals columns because the code page gives an accented
    // letter one byte. "TOTAL" (5) and "17 500 FCFA" (11) on 32 columns leave 16 spaces. Label and
    // value must fit together within the columns.
    return label + QByteArray(columns - label.size() - value.size(), ' ') + value + '\n';
}

// Takes no column count: these lines are centred by the printer or start at the left, so nothing
// is padded and both paper widths share the same bytes. The order of the switches counts too, as
// the comparison is exact: size goes off before bold.
QByteArray header()
{
    return logoRaster + centre + boldOn + tallOn + "Boutique Awa\n" + sizeOff + boldOff + "Awa Akwa\n" + "12 rue Joss, Douala\n"
        + "+237 600 00 00 00\n" + "NIU : M0123456789\n" + feed + left + boldOn + "Ticket FAC-2026-P01-000042\n" + boldOff;
}

QByteArray footer(int columns)
{
    // The 2 is the number of lines sold, not the sum of the quantities, which would be 2 + 1,5 =
    // 3,5. Centring is left on at the end; the reset that opens a receipt clears it.
    return QByteArray(columns, '-') + '\n' + centre + "2 article(s)\n" + boldOn + "Merci de votre visite !\n" + boldOff + feed;
}

} // namespace

TEST(SaleReceiptEscPos, fifty_eight_millimetres_byte_for_byte)
{
    // The discounted line needs 27 columns of text and 11 of amount, 38 in all, so it breaks on 32
    // and the amount goes to the last piece. The tax line needs 34 + 10 = 44 and breaks likewise.
    // Payments add up to the total, 10 000 + 7 500 = 17 500, with the change shown on top.
    // "Esp\x8a" "ces" is two literals because a hex escape would swallow the c that follows as
    // another digit.
    const QByteArray expected = reset + pc858 + header() + line("10/03/2026 10:30", "Awa Ndiaye", 32)
        + "Client : Jean Mbarga\n" + QByteArray(32, '-') + '\n'
        + boldOn + "Riz parfum\x82 5 kg\n" + boldOff + "  2 x 7 500 FCFA -\n" + line("500 FCFA", "14 500 FCFA", 32)
        + boldOn + "Savon de Marseille\n" + boldOff + line("  1,5 x 2 000 FCFA", "3 000 FCFA", 32)
        + QByteArray(32, '-') + '\n'
        + line("Sous-total", "18 000 FCFA", 32) + line("Remises", "- 500 FCFA", 32)
        + boldOn + tallOn + line("TOTAL", "17 500 FCFA", 32) + sizeOff + boldOff
        + "  dont TVA 19,25 %\n" + line("sur 12 159 FCFA", "2 341 FCFA", 32) + feed
        + line("Esp\x8a" "ces", "10 000 FCFA", 32) + line("Carte", "7 500 FCFA", 32)
        + boldOn + line("Monnaie rendue", "2 000 FCFA", 32) + boldOff + footer(32) + cut;

    PrintSettings settings;
    settings.receiptWidth = ReceiptWidth::mm58;
    const QByteArray receipt = saleReceiptEscPos(sampleSaleDocument(), settings, EscPosCharset::pc858, 32, true, 2, logo(), false);
    EXPECT_EQ(receipt.toHex(' '), expected.toHex(' '));
    // Can scan the whole receipt because neither the commands nor the sample texts contain byte
    // 3f, the question mark.
    EXPECT_FALSE(receipt.contains('?')) << "no typographic space may reach the printer as a question mark";
}

TEST(SaleReceiptEscPos, eighty_millimetres_with_the_drawer_first_and_no_cut)
{
    // The pulse 1b70 is followed by 01, which is connector pin 5 in ESC/POS and matches the 5
    // passed below. On 48 columns the 38 and 44 column rows fit, so neither breaks.
    const QByteArray expected = reset + pc858 + QByteArray::fromHex("1b700119fa") + header()
        + line("10/03/2026 10:30", "Awa Ndiaye", 48) + "Client : Jean Mbarga\n" + QByteArray(48, '-') + '\n'
        + boldOn + "Riz parfum\x82 5 kg\n" + boldOff + line("  2 x 7 500 FCFA - 500 FCFA", "14 500 FCFA", 48)
        + boldOn + "Savon de Marseille\n" + boldOff + line("  1,5 x 2 000 FCFA", "3 000 FCFA", 48)
        + QByteArray(48, '-') + '\n'
        + line("Sous-total", "18 000 FCFA", 48) + line("Remises", "- 500 FCFA", 48)
        + boldOn + tallOn + line("TOTAL", "17 500 FCFA", 48) + sizeOff + boldOff
        + line("  dont TVA 19,25 % sur 12 159 FCFA", "2 341 FCFA", 48) + feed
        + line("Esp\x8a" "ces", "10 000 FCFA", 48) + line("Carte", "7 500 FCFA", 48)
        + boldOn + line("Monnaie rendue", "2 000 FCFA", 48) + boldOff + footer(48);

    const QByteArray receipt =
        saleReceiptEscPos(sampleSaleDocument(), PrintSettings {}, EscPosCharset::pc858, 48, false, 5, logo(), true);
    EXPECT_EQ(receipt.toHex(' '), expected.toHex(' '));
}

TEST(SaleReceiptEscPos, content_follows_the_sale)
{
    struct Case {
        const char* name;
        // Edits the sample document and the settings in place before the receipt is made.
        std::function<void(SaleDocument&, PrintSettings&)> change;
        QList<QByteArray> present;
        QList<QByteArray> absent;
    };
    // Pieces are searched in the raw bytes, so a piece built with line() also checks the padding
    // on 48 columns.
    const QList<Case> cases {
        { "cancelled sale with a cash refund",
          [](SaleDocument& document, PrintSettings&) {
              document.detail.sale.status = QStringLiteral("refunded");
              // The direction "out" makes this a refund row, with its own label and a minus before
              // the amount.
              document.detail.payments.push_back(samplePayment(QStringLiteral("Espèces"), 2000, true, QStringLiteral("out")));
          },
          { "*** VENTE ANNUL\x90" "E ***\n", line("Rembours\x82 (Esp\x8a" "ces)", "- 2 000 FCFA", 48) },
          {} },
        { "balance due, no customer, no change, no discount, no taxes, blank footer, logo hidden",
          [](SaleDocument& document, PrintSettings& settings) {
              document.detail.sale.balanceDue = 4000;
              document.detail.sale.discountAmount = 0;
              document.detail.customer.reset();
              document.change = 0;
              // Every item is cleared, since one taxed item would be enough to bring a tax row
              // back.
              for (SaleItem& item : document.detail.items)
                  item.taxRateBp = item.taxAmount = 0;
              // Spaces alone count as a blank footer, so the thank-you line must not appear
              // either.
              settings.receiptFooter = QStringLiteral("   ");
              // The logo is still passed to the call; the setting by itself has to keep the raster
              // command out.
              settings.showLogoOnReceipt = false;
          },
          { line("Reste d\x96", "4 000 FCFA", 48) },
          { "Client", "Monnaie", "Sous-total", "Remises", "dont TVA", "Merci", QByteArray::fromHex("1d7630") } },
        { "establishment named like its organisation, phone stored empty",
          [](SaleDocument& document, PrintSettings&) {
              document.establishment.name = document.organization.name;
              document.establishment.phone = QString();
          },
          { sizeOff + boldOff + "12 rue Joss" },
          { "+237", "Awa Akwa" } },
    };
    for (const Case& test : cases) {
        // A fresh sample for each case, so no change carries over to the next.
        SaleDocument document = sampleSaleDocument();
        PrintSettings settings;
        test.change(document, settings);
        const QByteArray receipt = saleReceiptEscPos(document, settings, EscPosCharset::pc858, 48, true, 2, logo(), false);
        for (const QByteArray& piece : test.present)
            EXPECT_TRUE(receipt.contains(piece)) << test.name << ": missing " << piece.toStdString();
        for (const QByteArray& piece : test.absent)
            EXPECT_FALSE(receipt.contains(piece)) << test.name << ": unexpected " << piece.toStdString();
    }
}

TEST(SaleReceiptEscPos, ascii_printers_get_folded_letters_and_rates_follow_the_interface_language)
{
    I18n::setCurrent(AppLanguage::en);
    const QByteArray receipt =
        saleReceiptEscPos(sampleSaleDocument(), PrintSettings {}, EscPosCharset::ascii, 48, false, 2, std::nullopt, false);
    // The language is global, so it is put back before the checks: a failing ASSERT leaves the
    // test at once and would skip a later restore.
    I18n::setCurrent(AppLanguage::fr);
    // With no logo passed, the centring of the header comes straight after the reset, leaving no
    // room for a code page command.
    EXPECT_TRUE(receipt.startsWith(reset + centre)) << "no code page for a printer without accents";
    EXPECT_TRUE(receipt.contains("Riz parfume 5 kg\n"));
    EXPECT_TRUE(receipt.contains("19.25 %"));
    EXPECT_TRUE(receipt.contains("17 500 FCFA")) << "money stays French";
    // The test covers commands as well as text, which works because this receipt has neither logo
    // nor drawer pulse, whose ff and fa bytes are above 0x80. The cast matters: where char is
    // signed, an accented byte would be negative and pass.
    for (const char byte : receipt)
        ASSERT_LT(uchar(byte), 0x80) << "non-ASCII byte " << int(uchar(byte));
}
