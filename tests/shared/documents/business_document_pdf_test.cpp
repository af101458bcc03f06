// The A4 business document, read back by poppler-utils: pages, metadata, the texts and their
// order, the heading row on every page, the page numbers, the embedded fonts and a page picture
// kept as an artefact.

#include "shared/documents/business_document_pdf.h"
#include "shared/documents/pdf_assets.h"

#include "core/errors/file_system_error.h"
#include "core/i18n/app_language.h"
#include "core/utils/money.h"

#include "shared/documents/document_readers.h"
#include "support/fixed_clock.h"
#include "support/screenshots.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Checks generated PDFs by writing the bytes to a temporary folder, running command-line readers
// on the file and comparing what they print with expected French or English texts. Small builders
// supply the logo, the organization, the establishment and a delivery note of a chosen length; the
// fixture then turns PDF bytes into a path, and a path into text, metadata or a page count. A
// derived fixture points the data folders elsewhere before the fonts are loaded, while the asset
// tests call the helpers directly and need no reader. The interface language and the environment
// variables belong to the whole process, so a change made in one test reaches the next unless it
// is undone.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0x71, 0x0A));
    QByteArray bytes;
    // The buffer writes through this pointer, so the byte array has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from.
    image.save(&buffer, "PNG");
    return bytes;
}

Organization organization()
{
    Organization row;
    row.name = QStringLiteral("Boutique Awa");
    row.currencyCode = QStringLiteral("XAF");
    row.phone = QStringLiteral("+237 600 00 00 00");
    row.email = QStringLiteral("contact@awa.cm");
    row.taxId = QStringLiteral("M0123456789");
    return row;
}

// Sets no phone or e-mail, so the contacts the tests find on the page come from the organization.
Establishment establishment()
{
    Establishment row;
    row.name = QStringLiteral("Awa Akwa");
    row.address = QStringLiteral("12 rue Joss");
    row.city = QStringLiteral("Douala");
    return row;
}

// The line count decides how many pages come out: 45 lines give the three pages the first test
// expects.
BusinessDocument deliveryNote(int lineCount)
{
    BusinessDocument document;
    document.title = QStringLiteral("BON DE LIVRAISON");
    document.number = QStringLiteral("BL-2026-P01-000042");
    document.infoLines = { QStringLiteral("Livraison le 19/12/2026"), QStringLiteral("Vente V-2026-P01-000007") };
    // The absent middle entry stands for an optional line of the block; the text order expected
    // later goes from the client's name to "Bonanjo" with nothing of the client's between them.
    document.blocks = { { QStringLiteral("Client"), { QStringLiteral("Hôtel du Wouri"), std::nullopt, QStringLiteral("Bonanjo") } },
                        { QStringLiteral("Transport"), { QStringLiteral("Camion LT 123 AB") } } };
    for (int index = 1; index <= lineCount; ++index)
        document.lines.append({ QStringLiteral("Ligne %1").arg(index, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Carton de 12"), 1500 * index, 2500, index % 2 == 0 ? 100 : 0, 3750 * index });
    document.showPrices = true;
    // Totals are finished texts and are printed as given, not summed from the lines: the 45
    // amounts would add up to 3750 * 1035 = 3 881 250.
    document.totals = { { QStringLiteral("Total HT"), QStringLiteral("100 000 FCFA"), false },
                        { QStringLiteral("TOTAL TTC"), QStringLiteral("119 250 FCFA"), true } };
    document.notes = QStringLiteral("Livrer par l'entrée de service.");
    document.footerText = QStringLiteral("Marchandise reçue en bon état et conforme, sauf réserves écrites ci-dessus.");
    document.signatures = { QStringLiteral("Le livreur"), QStringLiteral("Le client (nom, date, signature)") };
    return document;
}

class BusinessDocumentPdfTest : public TempFolderTest
{
protected:
    // The base set-up comes first because the tests write into its folder. A machine without these
    // two readers skips the tests instead of failing them.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        SKIP_WITHOUT_READER("pdftotext");
        SKIP_WITHOUT_READER("pdfinfo");
    }

    // With the default name, every save in a test goes to the same path, so a caller that saves in
    // a loop has to read each document before saving the next.
    QString save(const QByteArray& pdf, const QString& name = QStringLiteral("document.pdf"))
    {
        return DocumentReaders::written(m_folder, name, pdf);
    }

    // The text of the pages (all when 0), laid out as on the page.
    static QString text(const QString& path, int page = 0)
    {
        // Keeps columns side by side on one output row; the order checks below rely on reading the
        // page row by row.
        QStringList arguments { QStringLiteral("-layout") };
        // The same number as first and last page limits the output to that page, so 2 gives "-f 2
        // -l 2"; with 0 both options are left out.
        if (page > 0)
            arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        // The final "-" makes pdftotext print to standard output instead of creating a text file
        // next to the PDF.
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
        // An expectation and not an assertion, because a fatal assertion can only be used in a
        // function returning void.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.out;
    }

    static QString info(const QString& path)
    {
        const auto result = DocumentReaders::run(QStringLiteral("pdfinfo"), { path });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.out;
    }

    // Reads the number from the "Pages:" row of pdfinfo. Without such a row the result is -1,
    // which no expected page count can equal.
    static int pages(const QString& path)
    {
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info(path));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // Each text found after the previous one.
    static void expectInOrder(const QString& text, const QStringList& expected)
    {
        // The search resumes after the end of the previous match, so characters already matched
        // are not used twice: once "Boutique Awa" is found, its "Awa" cannot serve as the start of
        // "Awa Akwa".
        qsizetype from = 0;
        for (const QString& piece : expected) {
            const qsizetype at = text.indexOf(piece, from);
            // Stops at the first missing text, since a position of -1 would give a wrong start for
            // the next search. Only this helper is left; the calling test goes on.
            ASSERT_GE(at, 0) << "missing or out of order: " << piece.toStdString() << "\n" << text.toStdString();
            from = at + piece.size();
        }
    }

    // The page footer prints the time of creation, and the first test expects exactly 19/12/2026
    // 10:30.
    FixedClock m_clock { QDateTime(QDate(2026, 12, 19), QTime(10, 30)) };
};

TEST_F(BusinessDocumentPdfTest, ThreePageDocumentWithLogoHeaderRepeatedHeadingsPageNumbersAndTotals)
{
    const PdfFonts assets = loadPdfAssets(pngOf(300, 100), QStringLiteral("Boutique Awa"));
    const QString path = save(businessDocumentPdf(deliveryNote(45), assets, establishment(), organization()));

    // The document title is capitals in the input and sentence case here, followed by the number.
    // The runs of spaces are pdfinfo's own column alignment and have to match exactly.
    const QString metadata = info(path);
    EXPECT_TRUE(metadata.contains(QStringLiteral("Title:           Bon de livraison BL-2026-P01-000042"))) << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QStringLiteral("Creator:         OStrel — Brevane Soft (BVT)"))) << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QStringLiteral("Page size:       595 x 842 pts (A4)"))) << metadata.toStdString();
    // Fatal, because the loop below asks for pages 1 to 3 by number.
    ASSERT_EQ(pages(path), 3);
    // The "-meta" option prints the XMP packet, where the author is the organization name given to
    // loadPdfAssets.
    const auto xmp = DocumentReaders::run(QStringLiteral("pdfinfo"), { QStringLiteral("-meta"), path });
    EXPECT_TRUE(xmp.out.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>Boutique Awa</rdf:li>"))) << xmp.out.toStdString();

    // The two header columns side by side, each top to bottom, then the body.
    const QString all = text(path);
    // Each call searches from the top again, so the two header columns are checked independently.
    // One combined list would depend on how their rows happen to line up.
    expectInOrder(all, { QStringLiteral("BON DE LIVRAISON"), QStringLiteral("BL-2026-P01-000042"), QStringLiteral("Livraison le 19/12/2026"),
                         QStringLiteral("Vente V-2026-P01-000007") });
    // The client and transport blocks stand next to each other, so their texts alternate by row:
    // both headings, the client's name, the lorry, then "Bonanjo". Block headings are given in
    // mixed case and printed in capitals. The discount is preceded by the minus sign U+2212, not a
    // hyphen.
    expectInOrder(all, {
        QStringLiteral("Boutique Awa"), QStringLiteral("Awa Akwa"), QStringLiteral("12 rue Joss"), QStringLiteral("Douala"),
        QStringLiteral("+237 600 00 00 00"), QStringLiteral("contact@awa.cm"), QStringLiteral("NIU : M0123456789"),
        QStringLiteral("CLIENT"), QStringLiteral("TRANSPORT"), QStringLiteral("Hôtel du Wouri"), QStringLiteral("Camion LT 123 AB"),
        QStringLiteral("Bonanjo"), QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("Prix unitaire"),
        QStringLiteral("Remise"), QStringLiteral("Montant"), QStringLiteral("Ligne 001"), QStringLiteral("Carton de 12"),
        QStringLiteral("Ligne 002"), QStringLiteral("\u2212 100"), QStringLiteral("Ligne 045"), QStringLiteral("Total HT"),
        QStringLiteral("100 000 FCFA"), QStringLiteral("TOTAL TTC"), QStringLiteral("Notes"),
        QStringLiteral("Livrer par l'entrée de service."), QStringLiteral("Marchandise reçue en bon état"),
        QStringLiteral("Le livreur"), QStringLiteral("Le client (nom, date, signature)"),
    });
    for (int page = 1; page <= 3; ++page) {
        const QString pageText = text(path, page);
        expectInOrder(pageText, { QStringLiteral("Désignation"), QStringLiteral("Montant"), QStringLiteral("Ligne"),
                                  QStringLiteral("Boutique Awa — Bon de livraison BL-2026-P01-000042 — édité le 19/12/2026 10:30"),
                                  QStringLiteral("Page %1 / 3").arg(page) });
        // Exactly one heading row per page: a missing one and a doubled one both fail.
        EXPECT_EQ(pageText.count(QStringLiteral("Désignation")), 1) << page;
    }

    // These two readers are optional: without one of them only its block is left out, and the
    // checks above still count.
    if (DocumentReaders::has(QStringLiteral("pdffonts"))) {
        const auto fonts = DocumentReaders::run(QStringLiteral("pdffonts"), { path });
        // Searched for as a part of the output because embedded subsets carry a prefix before the
        // font name.
        EXPECT_TRUE(fonts.out.contains(QStringLiteral("Roboto-Regular"))) << fonts.out.toStdString();
        EXPECT_TRUE(fonts.out.contains(QStringLiteral("Roboto-Bold"))) << fonts.out.toStdString();
    }
    if (DocumentReaders::has(QStringLiteral("pdftoppm"))) {
        const QString picture = artefactPath(QStringLiteral("business_document_page_1"));
        // With "-singlefile" only the first page is drawn and no page number is added to the name,
        // so the picture is found at exactly the given path plus ".png". At 60 dots per inch an A4
        // page is about 496 by 702 pixels.
        const auto result = DocumentReaders::run(QStringLiteral("pdftoppm"),
                                                 { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-singlefile"), path, picture });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_FALSE(QImage(picture + QStringLiteral(".png")).isNull());
    }
}

TEST_F(BusinessDocumentPdfTest, TableColumnsFollowPricesAndDiscounts)
{
    const PdfFonts assets = loadPdfAssets(std::nullopt, std::nullopt);
    struct Case {
        const char* name;
        bool showPrices;
        qint64 discount;
        QStringList present;
        QStringList absent;
    };
    // Without prices the discount of 100 is hidden too, together with its column. With prices, a
    // discount of 0 on both lines removes the whole column and leaves no minus sign on the page.
    // The quantity 1500 is printed as "1,5".
    const QList<Case> cases = {
        { "without prices", false, 100, { QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("1,5") },
          { QStringLiteral("Prix unitaire"), QStringLiteral("Remise"), QStringLiteral("Montant"), QStringLiteral("FCFA") } },
        { "prices without discount", true, 0, { QStringLiteral("Prix unitaire"), QStringLiteral("Montant"), QStringLiteral("3 750 FCFA") },
          { QStringLiteral("Remise"), QStringLiteral("\u2212") } },
        { "prices with a discount", true, 100, { QStringLiteral("Remise"), QStringLiteral("\u2212 100") }, {} },
    };
    for (const Case& item : cases) {
        BusinessDocument document;
        document.title = QStringLiteral("DEVIS");
        document.number = QStringLiteral("D-1");
        document.showPrices = item.showPrices;
        // Only the first line takes the discount of the case; the second stays at 0, so one
        // discounted line is enough to bring the column in. The first line also has no unit price,
        // yet its amount is still printed.
        document.lines = { { QStringLiteral("Pose"), std::nullopt, 1500, std::nullopt, item.discount, 3750 },
                           { QStringLiteral("Peinture"), std::nullopt, 1000, 2500, 0, 2500 } };
        const QString pageText = text(save(businessDocumentPdf(document, assets, establishment(), organization())));
        for (const QString& piece : item.present)
            EXPECT_TRUE(pageText.contains(piece)) << item.name << ": " << piece.toStdString() << "\n" << pageText.toStdString();
        for (const QString& piece : item.absent)
            EXPECT_FALSE(pageText.contains(piece)) << item.name << ": " << piece.toStdString() << "\n" << pageText.toStdString();
    }
}

TEST_F(BusinessDocumentPdfTest, EmptyDocumentShowsHeadingNoLinesAndOrganisationContacts)
{
    // With the shop named like the organization, the header prints the name once. The page footer
    // adds the second occurrence counted below.
    Establishment shop = establishment();
    shop.name = organization().name; // shown once
    BusinessDocument document;
    document.title = QStringLiteral("ORDRE DE FABRICATION");
    document.number = QStringLiteral("OF-1");
    // Invalid logo bytes are left out; the document is still produced.
    const PdfFonts assets = loadPdfAssets(QByteArray("not an image"), std::nullopt);
    const QString path = save(businessDocumentPdf(document, assets, shop, organization()));
    ASSERT_EQ(pages(path), 1);
    const QString pageText = text(path);
    expectInOrder(pageText, { QStringLiteral("Boutique Awa"), QStringLiteral("ORDRE DE FABRICATION"), QStringLiteral("+237 600 00 00 00"),
                              QStringLiteral("contact@awa.cm"), QStringLiteral("Désignation"), QStringLiteral("Aucune ligne."),
                              QStringLiteral("Page 1 / 1") });
    EXPECT_EQ(pageText.count(QStringLiteral("Boutique Awa")), 2) << pageText.toStdString(); // header and page footer
    // The document has no notes, so their heading is left out as well.
    EXPECT_FALSE(pageText.contains(QStringLiteral("Notes")));
}

TEST_F(BusinessDocumentPdfTest, EnglishInterfaceTranslatesTheLayoutTexts)
{
    // Has to be set before the PDF is built, since the layout texts are translated at that time.
    // The title is the caller's own text and is not part of the check.
    I18n::setCurrent(AppLanguage::en);
    BusinessDocument document;
    document.title = QStringLiteral("DEVIS");
    document.number = QStringLiteral("D-2");
    document.showPrices = true;
    const QString pageText = text(save(businessDocumentPdf(document, loadPdfAssets(std::nullopt, std::nullopt), establishment(),
                                                           organization())));
    // French again for the tests that follow, which expect French layout texts. The page text is
    // already in hand and stays English.
    I18n::setCurrent(AppLanguage::fr);
    for (const QString& piece : { QStringLiteral("Description"), QStringLiteral("Unit price"), QStringLiteral("No lines"),
                                  QStringLiteral("Page 1 / 1") })
        EXPECT_TRUE(pageText.contains(piece)) << piece.toStdString() << "\n" << pageText.toStdString();
}

TEST(PdfAssetsTest, FontsComeFromRobotoAndTheLogoFitsItsBox)
{
    const PdfFonts assets = loadPdfAssets(pngOf(300, 100), QStringLiteral("Boutique Awa"));
    EXPECT_FALSE(assets.regularFont.isEmpty());
    EXPECT_FALSE(assets.boldFont.isEmpty());
    EXPECT_EQ(assets.regularFamily, QStringLiteral("Roboto"));
    EXPECT_EQ(assets.organizationName, QStringLiteral("Boutique Awa"));

    struct Case {
        std::optional<QByteArray> logo;
        qreal maxWidth;
        qreal maxHeight;
        std::optional<QSizeF> size;
    };
    // The logo is scaled by the smaller of the two ratios, keeping its proportions. 300 by 100 in
    // 150 by 56: min(0.5, 0.56) gives 150 by 50. 20 by 10 in 100 by 44: min(5, 4.4) gives 88 by
    // 44, so small pictures are enlarged. Unreadable bytes and an absent logo both give no logo.
    const QList<Case> cases = {
        { pngOf(300, 100), 150, 56, QSizeF(150, 50) },
        { pngOf(100, 100), 150, 56, QSizeF(56, 56) },
        { pngOf(20, 10), 100, 44, QSizeF(88, 44) },
        { QByteArray("not an image"), 150, 56, std::nullopt },
        { std::nullopt, 150, 56, std::nullopt },
    };
    for (const Case& item : cases) {
        // A copy, so that the cases differ in the logo alone and share the fonts loaded once.
        PdfFonts withLogo = assets;
        withLogo.logo = item.logo;
        const std::optional<PdfLogo> logo = pdfLogo(withLogo, item.maxWidth, item.maxHeight);
        // Fatal, because the block below reads the expected size whenever a logo came back.
        ASSERT_EQ(logo.has_value(), item.size.has_value());
        if (logo) {
            EXPECT_NEAR(logo->size.width(), item.size->width(), 0.01);
            EXPECT_NEAR(logo->size.height(), item.size->height(), 0.01);
        }
    }
}

// The fonts are looked up in the data folders of the desktop; pointing them at the test's folder
// shows what happens when Roboto is missing or damaged.
class PdfFontLookupTest : public BusinessDocumentPdfTest
{
protected:
    void SetUp() override
    {
        BusinessDocumentPdfTest::SetUp();
        // A skip in the base set-up only leaves that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        m_savedHome = qgetenv("XDG_DATA_HOME");
        // Neither folder exists unless a test makes it, so by default no Roboto file can be found.
        // The variables have to be set before loadPdfAssets runs.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(pathOf(QStringLiteral("share"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(pathOf(QStringLiteral("home-share"))));
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_DIRS", m_savedDirs);
        qputenv("XDG_DATA_HOME", m_savedHome);
    }

    QByteArray m_savedDirs;
    QByteArray m_savedHome;
};

TEST_F(PdfFontLookupTest, MissingRobotoFallsBackToTheGeneralFontAndStillProducesTheDocument)
{
    const PdfFonts assets = loadPdfAssets(std::nullopt, std::nullopt);
    // No font bytes are loaded, but a family name is still set, and bold text uses the same family
    // as regular text.
    EXPECT_TRUE(assets.regularFont.isEmpty());
    EXPECT_FALSE(assets.regularFamily.isEmpty());
    EXPECT_EQ(assets.boldFamily, assets.regularFamily);
    BusinessDocument document;
    document.title = QStringLiteral("DEVIS");
    document.number = QStringLiteral("D-3");
    document.lines = { { QStringLiteral("Pose"), std::nullopt, 1000, std::nullopt, 0, 0 } };
    const QString pageText = text(save(businessDocumentPdf(document, assets, establishment(), organization())));
    EXPECT_TRUE(pageText.contains(QStringLiteral("DEVIS"))) << pageText.toStdString();
    EXPECT_TRUE(pageText.contains(QStringLiteral("Pose"))) << pageText.toStdString();
}

TEST_F(PdfFontLookupTest, ADamagedFontFileFailsTheLoading)
{
    // The path below the data folder has to be one the font lookup really visits. Otherwise the
    // damaged file would go unnoticed and the fallback of the previous test would apply instead of
    // the exception.
    const QString folder = pathOf(QStringLiteral("share/fonts/truetype/roboto/unhinted/RobotoTTF"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(folder + QStringLiteral("/Roboto-Regular.ttf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a font at all");
    // Closing writes the buffered bytes out before the loader reads the file.
    damaged.close();
    EXPECT_THROW(loadPdfAssets(std::nullopt, std::nullopt), FileSystemError);
}

TEST(PdfAssetsTest, TitlesAndDateFormats)
{
    // The first letter stays a capital and the rest becomes lower case, accented letters included.
    // An empty title still leaves the space that separates it from the number.
    const std::vector<std::pair<QString, QString>> titles = {
        { QStringLiteral("BON DE LIVRAISON"), QStringLiteral("Bon de livraison BL-1") },
        { QStringLiteral("REÇU DE DÉPÔT"), QStringLiteral("Reçu de dépôt BL-1") },
        { QString(), QStringLiteral(" BL-1") },
    };
    for (const auto& [title, expected] : titles) {
        BusinessDocument document;
        document.title = title;
        document.number = QStringLiteral("BL-1");
        EXPECT_EQ(businessDocumentTitle(document), expected);
    }
    // A single-digit day, month, hour and minute show the padding to two digits, and the fifth of
    // March shows that the day comes before the month.
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7));
    EXPECT_EQ(formatStamp(moment), QStringLiteral("05/03/2026 14:07"));
    EXPECT_EQ(formatDay(moment.date()), QStringLiteral("05/03/2026"));
}

} // namespace
