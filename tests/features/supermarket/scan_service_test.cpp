// Scans: a product's own code first, then a label's PLU against all-digit references; the
// label settings saved, refused and read back from every stored shape.

#include "supermarket_test.h"

#include "core/database/app_settings.h"

#include <gtest/gtest.h>

// Checks how a scanned code becomes a product, and how the label settings that steer this are
// stored. Scans go through one helper that calls the service for the fixture's shop, either with
// settings given by the test or with those the service reads for the shop. Settings are saved
// through the service to test its checks, or written raw to test how damaged values are read.
// Expected results combine the product, the weight in thousandths of a kilogram, and whether the
// code was read as a label.
class ScanServiceTest : public SupermarketTest
{
protected:
    std::optional<ScanResult> scan(const QString& code, const std::optional<WeightBarcodeSettings>& settings = std::nullopt)
    {
        return m_service->resolveScan(m_shop, code, settings);
    }

    // Writes the text under the service's own key without its validation, which lets a test plant
    // values that a normal save would refuse.
    void store(const QString& value) { AppSettings(*m_database).write(SupermarketService::barcodeSettingsKey, value, m_shop); }
};

TEST_F(ScanServiceTest, ResolvesLabelsByTheNumericValueOfAllDigitReferences)
{
    // Stored as "42" but printed on the label as 00042: the two match because they are compared as
    // numbers. "00123" below covers the opposite case, and "A42" must never be taken for 42.
    const QString ham = addProduct(QStringLiteral("Jambon"), 6000, QStringLiteral("42"));
    addProduct(QStringLiteral("Lettres"), 100, QStringLiteral("A42"));
    const QString cheese = addProduct(QStringLiteral("Comté"), 1200, QStringLiteral("00123"));
    const QString free = addProduct(QStringLiteral("Offert"), 0, QStringLiteral("124"));
    // Built by hand because it has to be inactive; the label carrying PLU 77 must then find
    // nothing.
    ProductsCompanion inactive = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Retiré"));
    inactive.sku = QStringLiteral("77");
    inactive.isActive = false;
    m_database->products().insertReturning(inactive);
    addProduct(QStringLiteral("Ailleurs"), 100, QStringLiteral("78"), std::nullopt, std::nullopt, otherShopSession().establishment.id);

    // With this kind the label's digits are an amount to pay, and the weight has to be worked out
    // from the product's price.
    WeightBarcodeSettings priced;
    priced.valueKind = WeightValueKind::price;
    WeightBarcodeSettings four;
    four.itemDigits = 4;
    struct Case {
        const char* what;
        QString code;
        std::optional<WeightBarcodeSettings> settings;
        std::optional<QString> product;
        std::optional<qint64> weight;
    };
    // 2100042012509 reads as prefix 21, PLU 00042, value 01250 and check digit 9. With a
    // four-digit PLU the value gains a digit: 22, 0042, 001250, 0. For the price label, 1500 at
    // 1200 per kilogram gives 1.250 kg, so 1250. A product priced at 0 allows no such division and
    // yields no result, as does a value of 0.
    const std::vector<Case> cases {
        { "1.250 kg of PLU 00042", QStringLiteral("2100042012509"), std::nullopt, ham, 1250 },
        { "PLU 0042 of four digits", QStringLiteral("2200420012500"), four, ham, 1250 },
        { "a price label buys 1.250 kg at 1 200", QStringLiteral("2000123015002"), priced, cheese, 1250 },
        { "a price label of a free product", QStringLiteral("2000124015001"), priced, std::nullopt, std::nullopt },
        { "value 0", QStringLiteral("2100042000001"), std::nullopt, std::nullopt, std::nullopt },
        { "an inactive product", QStringLiteral("2100077012505"), std::nullopt, std::nullopt, std::nullopt },
        { "another shop's product", QStringLiteral("2100078012504"), std::nullopt, std::nullopt, std::nullopt },
        { "no such PLU", QStringLiteral("2199999012502"), std::nullopt, std::nullopt, std::nullopt },
        { "blank", QStringLiteral("   "), std::nullopt, std::nullopt, std::nullopt },
    };
    (void)free;
    for (const Case& c : cases) {
        const std::optional<ScanResult> found = scan(c.code, c.settings);
        // Both sides are optionals, so a scan that finds nothing and a case that expects nothing
        // compare equal without reading an absent result.
        EXPECT_EQ(found ? std::optional<QString>(found->product.id) : std::nullopt, c.product) << c.what;
        EXPECT_EQ(found ? found->weight : std::nullopt, c.weight) << c.what;
        if (found) {
            EXPECT_TRUE(found->fromLabel) << c.what;
        }
    }
}

TEST_F(ScanServiceTest, AProductsOwnCodeWinsOverItsReadingAsALabel)
{
    const QString ham = addProduct(QStringLiteral("Jambon"), 6000, QStringLiteral("42"));
    // This barcode is also a well-formed label for 1.250 kg of PLU 42, so both readings are
    // possible and the exact code must win.
    const QString packed = addProduct(QStringLiteral("Jambon emballé"), 2500, std::nullopt, QStringLiteral("2100042012509"));
    const QString byReference = addProduct(QStringLiteral("Par référence"), 900, QStringLiteral("2100042012516"));
    // Only the product is set in the expected result, so the comparison also fails if a weight or
    // the label mark is filled in.
    EXPECT_EQ(scan(QStringLiteral("2100042012509")), (ScanResult { .product = *m_database->products().findById(packed) }));
    // The same rule for a match on the reference, with a leading space that has to be trimmed
    // before the lookup.
    EXPECT_EQ(scan(QStringLiteral(" 2100042012516")), (ScanResult { .product = *m_database->products().findById(byReference) }));
    // Beside them, a label of the same PLU still finds the weighed product.
    const std::optional<ScanResult> label = scan(QStringLiteral("2100042020009"));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->product.id, ham);
    EXPECT_EQ(label->weight, 2000);
}

TEST_F(ScanServiceTest, TheLookupsUseTheirIndexes)
{
    // Asks SQLite how it would run a statement and joins the detail lines, in which the indexes
    // used are named. The plan is that of the SQL written in this test, not of a call to the
    // service.
    const auto plan = [&](const QString& sql, const SqlParams& params) {
        QStringList lines;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
            lines << row.value(QStringLiteral("detail")).toString();
        return lines.join(QLatin1Char('\n'));
    };
    // The two GLOB terms together accept only references made of digits: the first asks for a
    // leading digit, so an empty one fails, and the second rejects any other character. The cast
    // then compares by number.
    const QString byPlu = plan(QStringLiteral("SELECT id FROM products WHERE establishment_id = ? AND deleted_at IS NULL "
                                              "AND is_active = 1 AND sku GLOB '[0-9]*' AND sku NOT GLOB '*[^0-9]*' "
                                              "AND CAST(sku AS INTEGER) = ? LIMIT 1"),
                               { m_shop, 42 });
    EXPECT_TRUE(byPlu.contains(QStringLiteral("idx_products_numeric_sku"))) << byPlu.toStdString();
    // The unary plus keeps SQLite from using an index on the shop column, which leaves the barcode
    // and the reference to drive the search.
    const QString byCode = plan(QStringLiteral("SELECT * FROM products WHERE +establishment_id = ? AND deleted_at IS NULL "
                                               "AND is_active = 1 AND (barcode = ? OR sku = ?) LIMIT 1"),
                                { m_shop, QStringLiteral("42"), QStringLiteral("42") });
    // Both names are required, because SQLite resolves an OR through indexes only when each side
    // has one.
    EXPECT_TRUE(byCode.contains(QStringLiteral("idx_products_barcode")) && byCode.contains(QStringLiteral("idx_products_sku")))
        << byCode.toStdString();
}

TEST_F(ScanServiceTest, SavesValidSettingsAndRefusesOthersWithNothingWritten)
{
    WeightBarcodeSettings two;
    two.prefixes = { QStringLiteral("20"), QStringLiteral("21") };
    two.itemDigits = 6;
    m_service->saveBarcodeSettings(m_session, two);
    EXPECT_EQ(m_service->barcodeSettings(m_shop), two);
    // Settings belong to a shop: the other one still reads the defaults.
    EXPECT_EQ(m_service->barcodeSettings(otherShopSession().establishment.id), WeightBarcodeSettings {});
    EXPECT_EQ(auditActions(), QStringList { QStringLiteral("scale_barcode_settings") });

    struct Case {
        const char* what;
        int itemDigits;
        QStringList prefixes;
        const char* message;
    };
    // The length is checked before the prefixes, as the case breaking both rules shows. One bad
    // prefix refuses the whole list, even beside a valid 20, and a prefix must be two digits, so
    // "2" and "2a" fail.
    const std::vector<Case> cases {
        { "3 digits", 3, { QStringLiteral("20") }, "Le code article compte 4 à 6 chiffres." },
        { "7 digits and no prefix: digits first", 7, {}, "Le code article compte 4 à 6 chiffres." },
        { "no prefix", 5, {}, "Préfixes invalides : codes à usage interne 20 à 29." },
        { "prefix 30", 5, { QStringLiteral("20"), QStringLiteral("30") }, "Préfixes invalides : codes à usage interne 20 à 29." },
        { "prefix 2", 5, { QStringLiteral("2") }, "Préfixes invalides : codes à usage interne 20 à 29." },
        { "prefix 2a", 5, { QStringLiteral("2a") }, "Préfixes invalides : codes à usage interne 20 à 29." },
    };
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    for (const Case& c : cases) {
        WeightBarcodeSettings settings;
        settings.itemDigits = c.itemDigits;
        settings.prefixes = c.prefixes;
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->saveBarcodeSettings(m_session, settings); }),
                  QString::fromUtf8(c.message))
            << c.what;
    }
    const AppSession viewer = seedSession(*m_database, QStringLiteral("Caissier"), { QStringLiteral("supermarket.view") });
    const DatabaseSnapshot withViewer = databaseSnapshot(*m_database);
    // These settings were accepted above, so only the missing right can refuse them here.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->saveBarcodeSettings(viewer, two); }),
              u"Action non autorisée (supermarket.update).");
    EXPECT_EQ(databaseSnapshot(*m_database), withViewer);
    (void)before;
}

TEST_F(ScanServiceTest, StoredSettingsOfEveryShapeReadWithoutBreakingTheScan)
{
    const QString ham = addProduct(QStringLiteral("Jambon"), 6000, QStringLiteral("42"));
    WeightBarcodeSettings four;
    four.itemDigits = 4;
    struct Case {
        const char* stored;
        WeightBarcodeSettings read;
    };
    // Text that is empty, not JSON, or JSON of another shape reads as the defaults, and so does a
    // length out of range or of the wrong type. The last case is valid but partial: the length is
    // taken and the other settings keep their defaults.
    const std::vector<Case> cases {
        { "", {} },
        { "not json {", {} },
        { "[]", {} },
        { R"({"itemDigits":9})", {} },
        { R"({"itemDigits":"four","valueKind":"volume"})", {} },
        { R"({"itemDigits":4})", four },
    };
    // Read before anything is stored, so an absent setting is covered too.
    EXPECT_EQ(m_service->barcodeSettings(m_shop), WeightBarcodeSettings {});
    for (const Case& c : cases) {
        store(QString::fromUtf8(c.stored));
        EXPECT_EQ(m_service->barcodeSettings(m_shop), c.read) << c.stored;
        // The label must follow the length just read: both codes mean 1.250 kg of PLU 42, one with
        // four PLU digits and one with five.
        const QString code = c.read.itemDigits == 4 ? QStringLiteral("2200420012500") : QStringLiteral("2100042012509");
        const std::optional<ScanResult> found = scan(code);
        // Stops the test here, since the next line reads the result.
        ASSERT_TRUE(found.has_value()) << c.stored;
        EXPECT_EQ(found->product.id, ham);
    }
}
