// The label scales' article file: which products are articles, their lines, the skipped
// references counted in the audit entry, the prefix column, and the bytes read back by an
// independent CSV reader.

#include "supermarket_test.h"

#include "support/temp_folder_test.h"

#include "core/database/app_settings.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// Checks the article file made for label scales, from product rows to the bytes on disk. The
// fixture stores a kilogram and a piece unit, and the tests insert products straight into the
// table, ask the service for the export text and compare it whole, column by column. Exporting
// also writes an audit entry, which is read back for the number of skipped references. The last
// test turns the text into bytes, saves them and has Python's csv module read them.
class ScaleArticlesTest : public SupermarketTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the units are inserted into the database it
        // prepares.
        SupermarketTest::SetUp();
        m_kg = unit(QStringLiteral("Kilogramme"), QStringLiteral("kg"), 3);
        m_piece = unit(QStringLiteral("Pièce"), QStringLiteral("pc"), 0);
    }

    QString unit(const QString& name, const QString& symbol, qint64 precision)
    {
        UnitsCompanion values = UnitsCompanion::insert(newId(), name, symbol);
        values.precision = precision;
        return m_database->units().insertReturning(values).id;
    }

    // Inserts the row without the service, so a test can store references that are blank, too long
    // or not numeric. The tax is in basis points: 1925 is printed as 19.25.
    QString article(const QString& name, const std::optional<QString>& sku, qint64 price, qint64 taxBp,
                    const std::optional<QString>& unitId, bool active = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.sku = sku;
        values.salePrice = price;
        values.taxRateBp = taxBp;
        values.unitId = unitId;
        values.isActive = active;
        return m_database->products().insertReturning(values).id;
    }

    QString lastAuditValues()
    {
        // Sorted by rowid downwards, so the value read belongs to the latest export.
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'scale_export' ORDER BY rowid DESC"))
            .toString();
    }

    QString m_kg;
    QString m_piece;
};

TEST_F(ScaleArticlesTest, WritesOneLinePerArticleWithAPluAndCountsTheOthers)
{
    article(QStringLiteral("Tomates"), QStringLiteral("42"), 1500, 1925, m_kg);
    // Three clean-ups in one row: the semicolon would split the column and becomes a comma, the
    // line break would split the line and becomes a space, and the reference loses its outer
    // spaces.
    article(QStringLiteral("Oignons; rouges\nbio"), QStringLiteral(" 00043 "), 800, 0, m_kg);
    // A label starting with "=" gets an apostrophe in front, so a spreadsheet shows it as text
    // instead of running a formula. The tax of 5 basis points checks the padding to 0.05.
    article(QStringLiteral("=SOMME(A1)"), QStringLiteral("7"), 100, 5, m_kg);
    // Letters, a mix, nothing, and seven digits where the PLU has five: none can be written as a
    // PLU.
    for (const char* reference : { "ABC", "12A", "", "1234567" })
        article(QStringLiteral("Sans PLU %1").arg(QString::fromLatin1(reference)), QString::fromLatin1(reference), 100, 0, m_kg);
    article(QStringLiteral("Sans référence"), std::nullopt, 100, 0, m_kg);
    // Not articles, and not counted.
    article(QStringLiteral("Boîte"), QStringLiteral("44"), 100, 0, m_piece);
    article(QStringLiteral("Inactif"), QStringLiteral("45"), 100, 0, m_kg, false);
    article(QStringLiteral("Sans unité"), QStringLiteral("46"), 100, 0, std::nullopt);

    // Three usable articles and five without a usable PLU. Products by the piece, inactive or
    // without a unit aren't articles at all.
    EXPECT_EQ(m_service->scaleArticles(m_shop).size(), 8u);
    const QString text = m_service->scaleExportCsv(m_session);
    // Lines are expected in the order of the names, which is why PLU 00043 comes before 00042.
    // Short references are padded with zeros to five digits.
    EXPECT_EQ(text, QStringLiteral("PLU;Libelle;Prix_unitaire;Unite;Taxe_pct;Prefixe\r\n"
                                   "00007;'=SOMME(A1);100;kg;0.05;20\r\n"
                                   "00043;Oignons, rouges bio;800;kg;0.00;20\r\n"
                                   "00042;Tomates;1500;kg;19.25;20\r\n"));
    // Four bad references plus the product with none.
    EXPECT_EQ(lastAuditValues(), u"{\"skipped\":5}");
}

TEST_F(ScaleArticlesTest, UsesTheFirstStoredPrefixAndTheStoredPluLength)
{
    article(QStringLiteral("Tomates"), QStringLiteral("42"), 1500, 0, m_kg);
    WeightBarcodeSettings settings;
    // The file has room for one prefix per line, so 23 is written and 24 is not.
    settings.prefixes = { QStringLiteral("23"), QStringLiteral("24") };
    settings.itemDigits = 4;
    m_service->saveBarcodeSettings(m_session, settings);
    EXPECT_EQ(m_service->scaleExportCsv(m_session),
              QStringLiteral("PLU;Libelle;Prix_unitaire;Unite;Taxe_pct;Prefixe\r\n0042;Tomates;1500;kg;0.00;23\r\n"));
}

TEST_F(ScaleArticlesTest, WithoutArticlesTheFileHoldsTheHeaderAndWithoutTheRightNothingIsWritten)
{
    EXPECT_EQ(m_service->scaleExportCsv(m_session), QStringLiteral("PLU;Libelle;Prix_unitaire;Unite;Taxe_pct;Prefixe\r\n"));
    const AppSession viewer = seedSession(*m_database, QStringLiteral("Caissier"), { QStringLiteral("supermarket.view") });
    // Taken after the first export, which leaves its own audit entry.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->scaleExportCsv(viewer); }),
              u"Action non autorisée (supermarket.export).");
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(ScaleArticlesTest, TheBytesAreLatin1LinesThatACsvReaderReadsBack)
{
    // The cow has no Latin-1 code and must come out as a single question mark, while the accents
    // survive.
    article(QStringLiteral("Crème fraîche 🐄"), QStringLiteral("12"), 2500, 1925, m_kg);
    const QByteArray bytes = SupermarketService::scaleFileBytes(m_service->scaleExportCsv(m_session));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The literal is cut after \xEE because "c" is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    EXPECT_TRUE(bytes.contains("00012;Cr\xE8me fra\xEE" "che ?;2500;kg;19.25;20\r\n"));
    const QString path = m_folder.filePath(QStringLiteral("articles-balances.csv"));
    QFile file(path);
    // Opened without the Text flag, so Qt leaves the CRLF line ends as they are.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QProcess python;
    // Quoting is turned off in the reader, so the columns must come apart on semicolons alone.
    // Columns are then joined with commas and rows with a bar to compare everything in one string.
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import csv,sys\n"
                                  "rows=list(csv.reader(open(sys.argv[1],encoding='latin-1',newline=''),delimiter=';',quoting=csv.QUOTE_NONE))\n"
                                  "print('|'.join(','.join(r) for r in rows))"),
                   path });
    // Also fails when python3 can't be started, before its empty output is compared.
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("PLU,Libelle,Prix_unitaire,Unite,Taxe_pct,Prefixe|00012,Crème fraîche ?,2500,kg,19.25,20"));
}
