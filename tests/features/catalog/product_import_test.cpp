// The product import: how headers, cells and rows are read and checked, the whole-file refusals,
// the import's one transaction, and the template read back.

#include "product_import_test.h"

#include "support/database_snapshot.h"
#include "support/refusals.h"

#include "core/database/app_settings.h"
#include "core/database/generated/organization_tables.h"
#include "core/errors/failures.h"
#include "core/utils/xlsx_reader.h"

namespace {

// Feeds header rows whose labels vary in case, accents, order and wording, then checks which cell
// ends up in which draft field. Two of the cases give one field two candidate columns, where the
// leftmost must win.
TEST_F(ProductImportTest, MapsHeaderAliasesToTheFirstFreeColumn)
{
    // Expected values are in stored units: sale in minor units of the currency, initialStock in
    // thousandths of a unit. A cell "3" therefore becomes 3000 and "2,5" becomes 2500.
    struct Case {
        const char* name;
        QList<QStringList> rows;
        QString expectedName;
        qint64 sale;
        qint64 initialStock;
        QStringList errors;
    };
    // In the third case "Stock" has already taken the stock field when "Quantité" is reached, so 9
    // is ignored and 4 gives 4000. In the last, "Article" and "Libellé" both mean the name, and
    // "Savon" from the left one stays.
    const Case cases[] = {
        { "short aliases in any case and order",
          { { "PRIX", "Désignation", "Qté" }, { "4500", "Savon", "3" } }, "Savon", 4500, 3000, {} },
        { "labels of the template",
          { { "Nom *", "Prix de vente *", "Stock initial" }, { "Savon", "4500", "2,5" } }, "Savon", 4500, 2500, {} },
        { "a second stock column matches nothing",
          { { "Produit", "PV", "Stock", "Quantité" }, { "Savon", "100", "4", "9" } }, "Savon", 100, 4000, {} },
        { "a named column keeps its first cell",
          { { "Article", "Prix vente", "Libellé" }, { "Savon", "100", "Autre" } }, "Savon", 100, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportPreview preview = analyze(c.rows);
        // ASSERT leaves the test here when the count is wrong, which keeps front() below off an
        // empty list.
        ASSERT_EQ(preview.rows.size(), 1u);
        const ImportRow& row = preview.rows.front();
        // Compared before the draft is required, so a row that was refused shows its messages in
        // the failure output and not just a missing draft.
        EXPECT_EQ(row.errors, c.errors);
        ASSERT_TRUE(row.draft);
        EXPECT_EQ(row.draft->name, c.expectedName);
        EXPECT_EQ(row.draft->salePrice, c.sale);
        EXPECT_EQ(row.draft->initialStock, c.initialStock);
    }
}

// Runs every refusal against one database and compares a snapshot from the start with one from the
// end. A write by any of the calls fails the last check, though that check does not tell which
// call made it.
TEST_F(ProductImportTest, RefusesTheWholeFileWithTheReasonAndWritesNothing)
{
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    const QString missingBoth = QStringLiteral("Colonnes obligatoires absentes : Nom *, Prix de vente *. Utilisez le modèle fourni.");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The sheet with blank cells gets the same message as the sheet without rows, since workbook()
    // turns empty texts into absent cells. The last case differs: its header is found, and the
    // blank rows below it are not taken for products.
    const Case cases[] = {
        { "not a workbook", QByteArray("Nom;Prix\nSavon;500\n"), QStringLiteral("Ce fichier n'est pas un classeur Excel (.xlsx).") },
        { "empty sheet", workbook({}), QStringLiteral("Le fichier est vide.") },
        { "blank cells only", workbook({ { "", "" }, { "" } }), QStringLiteral("Le fichier est vide.") },
        { "no required column", workbook({ { "Catégorie", "Stock" }, { "A", "1" } }), missingBoth },
        // "Prix HT" normalises to "prixht", which no column accepts.
        { "no sale price", workbook({ { "Nom", "Prix HT" }, { "Savon", "500" } }),
          QStringLiteral("Colonnes obligatoires absentes : Prix de vente *. Utilisez le modèle fourni.") },
        { "header only", workbook({ { "Nom", "Prix" }, {}, { "", "" } }),
          QStringLiteral("Aucun produit trouvé sous la ligne d'en-tête.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole sentence is compared, so a file refused for another reason than the one
        // expected fails the case.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->analyze(m_session, c.bytes); }), c.message);
    }

    // A copy loses the permissions while m_session keeps them, because a preview still has to be
    // made with the right in place further down.
    AppSession withoutRight = m_session;
    withoutRight.permissions = {};
    // The file is valid, so the refusal that follows can come from the missing permission alone
    // and not from the content.
    const QByteArray valid = workbook({ { "Nom", "Prix" }, { "Savon", "500" } });
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] { m_service->analyze(withoutRight, valid); }).isEmpty());
    // Made by the allowed session so that import() gets a preview it could accept. This proves
    // that import() checks the permission itself and does not rely on analyze() having done so.
    const ImportPreview preview = m_service->analyze(m_session, valid);
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] { m_service->import(withoutRight, preview); }).isEmpty());
    // Here the session has the right but the preview holds no rows, which is refused as a
    // validation error instead of ending as an import of zero products.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->import(m_session, ImportPreview {}); }),
              QStringLiteral("Aucun produit valide à importer."));
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(ProductImportTest, TheHeaderIsTheFirstNonEmptyRowAndMessagesNameSheetRows)
{
    // Sheet rows 1 and 2 are blank, so row 3 is the header. Its first cell is blank as well, which
    // shifts the fields to columns 2 and 3 and checks that cells are found by the header's
    // position.
    const ImportPreview preview = analyze({ {}, { "", "" }, { "", "Nom", "Prix" }, { "", "Savon", "500" }, {},
                                            { "", "", "200" } });
    ASSERT_EQ(preview.rows.size(), 2u);
    EXPECT_EQ(preview.rows[0].line, 4);
    EXPECT_TRUE(preview.rows[0].isValid());
    // Row 5 is blank: it yields no entry, so this is index 1, but it still counts as a sheet row,
    // so the line is 6. A user can go straight to that row in the spreadsheet.
    EXPECT_EQ(preview.rows[1].line, 6);
    EXPECT_EQ(preview.rows[1].errors, QStringList { QStringLiteral("Nom manquant.") });
}

// Checks price cells currency by currency through the purchase price, then the rules that tie the
// sale price to the promotional price.
TEST_F(ProductImportTest, ReadsMoneyInTheOrganisationsCurrency)
{
    struct Case {
        const char* currency;
        QString cell;
        std::optional<qint64> minor; // none: refused
    };
    // The same text can be right in one currency and wrong in another: "12,5" is 1250 cents in
    // EUR, while "1,5" has no exact value in XAF. "1.500" and "1.000" are refused in XAF too, so a
    // dot is read neither as a thousands separator nor as a harmless decimal part.
    const Case cases[] = {
        { "XAF", "4500", 4500 },          { "XAF", "4 500 FCFA", 4500 },       { "XAF", "4\u00A0500", 4500 },
        // A price is exact in the currency, never rounded: FCFA have no decimals.
        { "XAF", "1.250", std::nullopt }, { "XAF", "1,5", std::nullopt },      { "XAF", "4.5E3", std::nullopt },
        { "XAF", "1.500", std::nullopt }, { "XAF", "1.000", std::nullopt },    { "XAF", "15E-1", std::nullopt },
        { "XAF", "1.234,56", std::nullopt }, { "XAF", "-5", std::nullopt },   { "XAF", "abc", std::nullopt },
        { "EUR", "12,5", 1250 },          { "EUR", "12,50 EUR", 1250 },         { "EUR", "0.125", std::nullopt },
        { "EUR", "12,50 €", 1250 },       { "EUR", "12,50 FCFA", std::nullopt },
        // Only digits, spaces, one decimal mark and the currency's code or sign make a price.
        { "XAF", "1/2", std::nullopt },   { "XAF", "2 x 500", std::nullopt },   { "XAF", "1 500", 1500 },
        { "XAF", "1500 FCFA", 1500 },     { "XAF", "1500 fcfa", 1500 },         { "XAF", "XAF 1500", 1500 },
        { "XAF", "1-500", std::nullopt }, { "XAF", "1500 F", std::nullopt },
        { "XAF", "99999999999999999999999", std::nullopt },
        // The bound of an amount: 10^15 minor units.
        { "XAF", "1000000000000000", 1'000'000'000'000'000 }, { "XAF", "1000000000000001", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + c.cell.toStdString());
        // analyze() passes m_session along, so changing it here is enough to switch the currency
        // for the next workbook.
        m_session.organization.currencyCode = QString::fromLatin1(c.currency);
        // The purchase price column is used because analyzeOne() already fills the sale price with
        // 500, and a second sale price column would be ignored.
        const ImportRow row = analyzeOne(QStringLiteral("Prix d'achat"), c.cell);
        if (c.minor) {
            EXPECT_EQ(row.errors, QStringList());
            ASSERT_TRUE(row.draft);
            EXPECT_EQ(row.draft->purchasePrice, *c.minor);
        } else {
            // The message quotes the cell as it was typed, spaces and currency included, so the
            // user can search for it in the sheet.
            EXPECT_EQ(row.errors, QStringList { QStringLiteral("Prix d'achat invalide : « ") + c.cell + QStringLiteral(" ».") });
        }
    }

    // The loop left the currency of its last case in the session. It is set again so that the
    // block below does not depend on the order of the table.
    m_session.organization.currencyCode = QStringLiteral("XAF");
    // An empty sale price is reported as missing and "-1" as invalid. For the promotion, 999 under
    // 1000 passes, 1001 is above the price, and 1000 equals it, which has a sentence of its own.
    const ImportPreview preview = analyze({ { "Nom", "Prix de vente", "Prix promo" },
                                            { "A", "", "" },
                                            { "B", "1000", "999" },
                                            { "C", "1000", "1001" },
                                            { "D", "-1", "" },
                                            { "E", "1000", "1000" } });
    EXPECT_EQ(preview.rows[0].errors, QStringList { QStringLiteral("Prix de vente manquant.") });
    // Stops before the draft is read, since a refused row has none.
    ASSERT_TRUE(preview.rows[1].draft);
    EXPECT_EQ(preview.rows[1].draft->promoPrice, 999);
    EXPECT_EQ(preview.rows[2].errors, QStringList { QStringLiteral("Le prix promo dépasse le prix de vente.") });
    EXPECT_EQ(preview.rows[3].errors, QStringList { QStringLiteral("Prix de vente invalide : « -1 ».") });
    // The promotion at the price itself is refused in the sentence of the product form.
    EXPECT_EQ(preview.rows[4].errors, QStringList { QStringLiteral("Le prix promotionnel doit être inférieur au prix de vente.") });
}

// Rates are kept in basis points, hundredths of a percent: 19.25 % is 1925 and 100 % is 10000.
TEST_F(ProductImportTest, ReadsTaxRatesAsPercentagesOrSpreadsheetFractions)
{
    // The shop's default has to be stored before the table runs, because its last case, the empty
    // cell, expects to get 1925 from it.
    AppSettings(*m_database).write(QStringLiteral("default_tax_rate_bp"), QStringLiteral("1925"), m_shop);
    struct Case {
        QString cell;
        std::optional<qint64> bp; // none: refused
    };
    // "0.18" with a dot and no sign is how a spreadsheet stores 18 %, so it gives 1800. "0,18"
    // with a comma was typed by hand and means 0.18 %, so 18. A percent sign settles it: "0.5%" is
    // 50, not 5000. "19.25" has a dot as well but is still read as a percentage.
    const Case cases[] = {
        { "19,25 %", 1925 }, { "19.25", 1925 }, { "0.18", 1800 }, { "0,18", 18 }, { "0.1925", 1925 },
        { "0.5%", 50 },      { "18", 1800 },    { "100", 10000 }, { "0", 0 },     { "120", std::nullopt },
        { "100.001", std::nullopt }, { "-1", std::nullopt }, { "TVA", std::nullopt },
        { "", 1925 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        const ImportRow row = analyzeOne(QStringLiteral("TVA (%)"), c.cell);
        if (c.bp) {
            // Streams the row's errors into the failure, which tells why a rate expected to pass
            // was refused.
            ASSERT_TRUE(row.draft) << row.errors.join(' ').toStdString();
            EXPECT_EQ(row.draft->taxRateBp, *c.bp);
        } else {
            EXPECT_EQ(row.errors, QStringList { QStringLiteral("TVA invalide : « ") + c.cell
                                                + QStringLiteral(" » (pourcentage entre 0 et 100).") });
        }
    }
    // Without the setting, or with a setting that is no integer, an empty cell is 0 %.
    for (const std::optional<QString>& setting : { std::optional<QString>(), std::optional<QString>(QStringLiteral("x")) }) {
        // The first pass removes the setting written at the top of the test and the second stores
        // "x". Both must end at 0, not at the earlier 1925 and not in an error on the row.
        if (setting)
            AppSettings(*m_database).write(QStringLiteral("default_tax_rate_bp"), *setting, m_shop);
        else
            AppSettings(*m_database).remove(QStringLiteral("default_tax_rate_bp"), m_shop);
        // "Taxe" is another accepted label for the column called "TVA (%)" above, so this line
        // checks that alias too.
        EXPECT_EQ(analyzeOne(QStringLiteral("Taxe"), QString()).draft->taxRateBp, 0);
    }
}

TEST_F(ProductImportTest, ReadsTypesUnitsAndQuantities)
{
    // The members with defaults come last, so a case may stop after the error. What it leaves out
    // is then expected to be a physical product without unit or stock.
    struct Case {
        QString column;
        QString cell;
        QString error; // "" when accepted
        QString type = QStringLiteral("physical");
        std::optional<QString> unit = std::nullopt;
        qint64 initialStock = 0;
    };
    // The refusal lists the symbols that SetUp() stores. A unit added there changes this sentence.
    const QString units = QStringLiteral(" (pce, kg, L, bte).");
    // Units are matched by symbol or by name, ignoring case and, as "Boite" for "Boîte" shows,
    // accents. Quantities are rounded to a thousandth, unlike prices: "0,0005" is half a
    // thousandth and becomes 1. Errors use the field's full label, so a column headed "Seuil" is
    // reported as "Stock minimum".
    const Case cases[] = {
        { "Type", "Prestation", "", "service" },
        { "Type", "SERVICES", "", "service" },
        { "Type", "Marchandise", "" },
        { "Type", "Article", "" },
        { "Type", "Kit", "Type inconnu : « Kit » (Produit ou Service)." },
        { "Unité", "KG", "", "physical", "kg" },
        { "Unité", "kilogramme", "", "physical", "kg" },
        { "Unité", "Boite", "", "physical", "bte" },
        { "Unité", "sac", "Unité inconnue : « sac »" + units },
        { "Stock", "2,5", "", "physical", std::nullopt, 2500 },
        { "Stock", "0,0005", "", "physical", std::nullopt, 1 },
        { "Stock", "-1", "Stock initial invalide : « -1 »." },
        { "Seuil", "beaucoup", "Stock minimum invalide : « beaucoup »." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.column + " " + c.cell).toStdString());
        const ImportRow row = analyzeOne(c.column, c.cell);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(row.errors, QStringList { c.error });
            EXPECT_FALSE(row.draft);
            // A refused row has no draft, so the checks below would read an empty optional.
            continue;
        }
        ASSERT_TRUE(row.draft) << row.errors.join(' ').toStdString();
        EXPECT_EQ(row.draft->productType, c.type);
        EXPECT_EQ(row.unitSymbol, c.unit);
        // The id is generated anew in each run, so just its presence is compared. The symbol above
        // says which unit was matched.
        EXPECT_EQ(row.draft->unitId.has_value(), c.unit.has_value());
        EXPECT_EQ(row.draft->initialStock, c.initialStock);
    }

    // A service holds no stock: 5 is refused, 0 is accepted and ignored.
    const ImportPreview services = analyze({ { "Nom", "Prix", "Type", "Stock" },
                                             { "Coupe", "500", "Service", "5" },
                                             { "Livraison", "500", "Service", "0" } });
    EXPECT_EQ(services.rows[0].errors, QStringList { QStringLiteral("Un service n'a pas de stock.") });
    ASSERT_TRUE(services.rows[1].draft);
    EXPECT_EQ(services.rows[1].draft->initialStock, 0);
    EXPECT_FALSE(services.rows[1].draft->isStockable());
}

TEST_F(ProductImportTest, KeepsBarcodesAsTextAndRefusesScientificNotation)
{
    // "6.1511E+12" has lost its last digits, so the code cannot be recovered and the row is
    // refused. The ".0" a spreadsheet adds to a number is cut from "6151100000017.0" but kept in
    // "AB.0", which is no number. The zeros in front of "0012345" must survive, so the code is
    // never turned into a number.
    const ImportPreview preview = analyze({ { "Nom", "Prix", "EAN" },
                                            { "A", "1", "6.1511E+12" },
                                            { "B", "1", "6151100000017.0" },
                                            { "C", "1", "0012345" },
                                            { "D", "1", "AB.0" } });
    EXPECT_EQ(preview.rows[0].errors,
              QStringList { QStringLiteral("Code-barres déformé par Excel (« 6.1511E+12 ») : formatez la colonne en texte.") });
    // This code's check digit is wrong, but that gives a warning and not an error, so the row
    // still has a draft to read.
    EXPECT_EQ(preview.rows[1].draft->barcode, QStringLiteral("6151100000017"));
    EXPECT_EQ(preview.rows[2].draft->barcode, QStringLiteral("0012345"));
    EXPECT_EQ(preview.rows[3].draft->barcode, QStringLiteral("AB.0"));
}

TEST_F(ProductImportTest, AWrongCheckDigitIsImportedWithAWarningAndTwoScansRunTogetherAreRefused)
{
    // For 615110000001 the digits weighted 1, 3, 1, 3 and so on add up to 6+3+5+3+1+3 = 21, and 9
    // more reach 30, so the last digit should be 9. For the eight-digit 1000000 the weights start
    // at 3: the sum is 3 and the digit 7. Row D is the 13 digits of row C written twice, 26 in
    // all.
    const ImportPreview preview = analyze({ { "Nom", "Prix", "EAN" },
                                            { "A", "1", "6151100000017" },
                                            { "B", "1", "10000001" },
                                            { "C", "1", "6151100000019" },
                                            { "D", "1", "61511000000196151100000019" } });
    const QString warning = QStringLiteral("Code-barres « %1 » : le dernier chiffre de ce code EAN devrait être %2 ; vérifiez le code.");
    EXPECT_TRUE(preview.rows[0].isValid());
    // The first arg() fills %1 with the code and the second fills the %2 that remains, so their
    // order matters.
    EXPECT_EQ(preview.rows[0].warnings, QStringList { warning.arg(QStringLiteral("6151100000017")).arg(9) });
    EXPECT_TRUE(preview.rows[1].isValid());
    EXPECT_EQ(preview.rows[1].warnings, QStringList { warning.arg(QStringLiteral("10000001")).arg(7) });
    EXPECT_TRUE(preview.rows[2].isValid());
    EXPECT_TRUE(preview.rows[2].warnings.isEmpty());
    EXPECT_EQ(preview.rows[3].errors,
              QStringList { QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a 26.") });
    // The rows warned about are created with their codes as written.
    m_service->import(m_session, preview);
    for (const QString& code : { QStringLiteral("6151100000017"), QStringLiteral("10000001"), QStringLiteral("6151100000019") })
        EXPECT_EQ(m_database->products().select(QStringLiteral("barcode = ?"), { code }).size(), 1u) << code.toStdString();
}

// A row is checked against the products of the shop and against the earlier rows of the file, by
// name, reference and barcode. One row can collect several errors, in that order.
TEST_F(ProductImportTest, ReportsDuplicatesWithinTheFileAndAgainstTheShop)
{
    // The names, references and barcodes of the file are compared with these, ignoring case and
    // outer spaces.
    addProduct(QStringLiteral("Huile 1 L"), QStringLiteral("HUI-1"), QStringLiteral("111"));
    // Another shop's product does not count.
    const QString otherShop = newId();
    m_database->establishments().insert(EstablishmentsCompanion::insert(otherShop, m_session.organization.id,
                                                                        QStringLiteral("Boutique Nord"), QStringLiteral("EST02")));
    m_database->products().insert(ProductsCompanion::insert(newId(), otherShop, QStringLiteral("Sucre")));

    const ImportPreview preview = analyze({ { "Nom", "Prix", "Réf", "Code barre" },
                                            { "  huile 1 l ", "1", "", "" },
                                            { "Savon", "", "S-1", "222" },
                                            { "SAVON", "1", "s-1", "222" },
                                            { "Lait", "1", "hui-1", "111" },
                                            { "Sucre", "1", "", "" } });
    // The message shows the name as the file spells it, trimmed, and not the stored "Huile 1 L".
    EXPECT_EQ(preview.rows[0].errors, QStringList { QStringLiteral("Un produit « huile 1 l » existe déjà.") });
    // The first Savon row is invalid, yet its keys are recorded.
    EXPECT_EQ(preview.rows[2].errors, (QStringList { QStringLiteral("Nom en double (ligne 3)."),
                                                     QStringLiteral("Référence en double (ligne 3)."),
                                                     QStringLiteral("Code-barres en double (ligne 3).") }));
    EXPECT_EQ(preview.rows[3].errors, (QStringList { QStringLiteral("Référence « hui-1 » déjà utilisée."),
                                                     QStringLiteral("Code-barres « 111 » déjà utilisé.") }));
    EXPECT_TRUE(preview.rows[4].isValid());
}

// Follows category names from the preview's list to the rows written by import().
TEST_F(ProductImportTest, ListsEachNewCategoryOnceAsFirstSpeltByAValidRow)
{
    // Stored without the accent: category names are compared ignoring case but not accents, so
    // "épicerie" in the file is a new category beside this one, while "boissons" finds "Boissons".
    m_database->categories().insert(CategoriesCompanion::insert(newId(), m_shop, QStringLiteral("Epicerie")));
    m_database->categories().insert(CategoriesCompanion::insert(newId(), m_shop, QStringLiteral("Boissons")));
    const ImportPreview preview = analyze({ { "Nom", "Prix", "Famille" },
                                            { "Riz", "1", "épicerie" },
                                            { "Sel", "1", " Épicerie" },
                                            { "Eau", "1", "boissons" },
                                            { "Savon", "", "Hygiène" },
                                            { "Savon 2", "1", "hygiène" } });
    // "Hygiène" stands on a row without a price, so its spelling does not count and the next valid
    // row gives "hygiène". " Épicerie" matches the "épicerie" before it once trimmed and lowered,
    // and adds nothing.
    EXPECT_EQ(preview.newCategories, (QStringList { QStringLiteral("épicerie"), QStringLiteral("hygiène") }));

    const ImportResult result = m_service->import(m_session, preview);
    // Riz, Sel, Eau and Savon 2 are created. Savon has no price and is left out.
    EXPECT_EQ(result.products, 4);
    EXPECT_EQ(result.categories, 2);
    // Riz and Sel spell their category differently, so the same id on both products proves that
    // one category was created and then reused.
    const QString riceCategory =
        m_database->connection().selectValue(QStringLiteral("SELECT category_id FROM products WHERE name = 'Riz'")).toString();
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT category_id FROM products WHERE name = 'Sel'")).toString(),
              riceCategory);
    EXPECT_EQ(m_database->categories().findById(riceCategory)->name, QStringLiteral("épicerie"));
    // The existing "Boissons" was used for Eau. A second category made from the lower-case
    // spelling would bring the count to 2.
    EXPECT_EQ(count(QStringLiteral("categories"), QStringLiteral("lower(name) = 'boissons'")), 1);
}

TEST_F(ProductImportTest, ImportsEveryValidRowInOneTransaction)
{
    // Three rows for three outcomes: a physical product with opening stock, a service without any,
    // and a row without a price that is skipped while the others go in.
    const ImportPreview preview = analyze({ { "Nom", "Prix", "Prix d'achat", "Stock", "Type", "Unité" },
                                            { "Riz", "4500", "3800", "40", "", "pce" },
                                            { "Livraison", "1000", "", "", "Service", "" },
                                            { "Sans prix", "", "", "", "", "" } });
    const ImportResult result = m_service->import(m_session, preview);
    EXPECT_EQ(result.products, 2);
    EXPECT_EQ(result.categories, 0);
    EXPECT_EQ(count(QStringLiteral("products")), 2);
    // The rice's opening stock at its purchase price; nothing for the service.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("movement_type = 'initial' AND quantity_in = 40000 "
                                                                      "AND unit_cost = 3800 AND warehouse_id = ?"),
                    { m_warehouse }),
              1);
    // Counted without a filter, so a movement of any type written for the service would show here.
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 1);
    // Besides one entry for each product created, the import leaves a single entry of its own with
    // the totals, checked next as exact text, key order included.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'product'")), 2);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'import'"))
                  .toString(),
              QStringLiteral("{\"products\":2,\"categories\":0}"));
}

// Texts too long to be saved must be refused in the preview, before anything is imported. The
// limits are tried from both sides.
TEST_F(ProductImportTest, ThePreviewAppliesTheSavesLengthsAndWritesNothing)
{
    // One character over the limit. The expected message prints that limit as 120, so changing the
    // constant means changing the sentence below.
    const QString longCategory(categoryNameLength + 1, u'c');
    // About 52 million characters against a limit of 10 000. At two bytes each this string alone
    // takes some 100 MB, so the test needs that much memory. The cell must cost its own row an
    // error without making the rest of the file unreadable.
    const QString hugeDescription(50 * 1024 * 1024, u'd');
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    const ImportPreview preview = analyze({ { "Nom", "Prix", "Catégorie", "Description" },
                                            { "Riz", "4500", longCategory, "" },
                                            { "Sel", "1.500", "", "" },
                                            { "Sucre", "900", "", hugeDescription },
                                            { "Thé", "700", QString(categoryNameLength, u't'), "" } });
    EXPECT_EQ(preview.rows[0].errors, QStringList { QStringLiteral("Catégorie trop longue (120 caractères au plus).") });
    EXPECT_EQ(preview.rows[1].errors, QStringList { QStringLiteral("Prix de vente invalide : « 1.500 ».") });
    EXPECT_EQ(preview.rows[2].errors,
              QStringList { QStringLiteral("Texte trop long dans « Description » (10 000 caractères au plus).") });
    // A name of exactly the limit is accepted: the bound is inclusive.
    EXPECT_TRUE(preview.rows[3].isValid()) << preview.rows[3].errors.join(u' ').toStdString();
    // Only the category at its length is to be created.
    EXPECT_EQ(preview.newCategories, QStringList { QString(categoryNameLength, u't') });
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

// The conflict is placed on the last row, so Riz and its category come first and would stay behind
// if the import were not undone as a whole.
TEST_F(ProductImportTest, AFailingLastRowRollsTheWholeImportBack)
{
    const ImportPreview preview = analyze({ { "Nom", "Prix", "Catégorie", "Stock", "Référence" },
                                            { "Riz", "4500", "Épicerie", "40", "R-1" },
                                            { "Sel", "300", "Condiments", "10", "S-1" } });
    // Both rows must be valid at this point, or the refusal below would prove nothing about a
    // conflict that appears later.
    ASSERT_EQ(preview.valid().size(), 2u);
    // Between the analysis and the import, another write takes the last row's reference.
    addProduct(QStringLiteral("Autre sel"), QStringLiteral("S-1"));
    // Taken after the competing product is added. An earlier snapshot would lack that product and
    // differ even after a complete rollback.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // This is the sentence of the save, not the preview's "Référence « … » déjà utilisée.", which
    // shows that the reference is checked again when the row is written.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->import(m_session, preview); }),
              QStringLiteral("Cette référence est déjà utilisée par un autre produit."));
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

// Tries the limit from both sides with one growing sheet.
TEST_F(ProductImportTest, AcceptsFiveThousandRowsAndRefusesOneMore)
{
    QList<QStringList> rows { { "Nom", "Prix" } };
    for (int i = 1; i <= importMaxRows; ++i) {
        // The names are numbered so that the rows are not duplicates of one another.
        rows << QStringList { QStringLiteral("Produit %1").arg(i), QStringLiteral("100") };
        if (i % 1000 == 0)
            rows << QStringList {}; // blank rows do not count
    }
    // The sheet now has 5006 rows: the header, 5000 products and 5 blank ones. If the blank rows
    // were counted, this call would already be refused.
    EXPECT_EQ(analyze(rows).rows.size(), std::size_t(importMaxRows));
    rows << QStringList { QStringLiteral("Un de trop"), QStringLiteral("100") };
    // One product over the limit refuses the whole file. The rows that would fit are not returned
    // as a shortened preview.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { analyze(rows); }),
              QStringLiteral("Le fichier dépasse 5000 produits : découpez-le en plusieurs fichiers."));
}

// Ties the template to the reader: a label or example changed in one without the other fails here.
TEST_F(ProductImportTest, TheTemplateReadsBackAsTwoValidRowsAndTwoNewCategories)
{
    // Read as raw cells first, because a preview does not show the labels or their order.
    const QList<XlsxRow> sheet = readXlsxSheet(ProductImportService::templateWorkbook());
    ASSERT_FALSE(sheet.isEmpty());
    QStringList labels;
    // An absent cell becomes an empty label instead of being skipped, so a gap in the header would
    // show at its own position.
    for (const std::optional<QString>& cell : sheet.front())
        labels << cell.value_or(QString());
    // The star marks the two columns a file cannot do without, the same two that the refusal for
    // missing columns names.
    EXPECT_EQ(labels, (QStringList { "Nom *", "Catégorie", "Type", "Référence", "Code-barres", "Unité", "Prix de vente *",
                                     "Prix d'achat", "Prix promo", "TVA (%)", "Stock initial", "Stock minimum",
                                     "Description" }));

    const ImportPreview preview = m_service->analyze(m_session, ProductImportService::templateWorkbook());
    ASSERT_EQ(preview.valid().size(), 2u);
    // The fixture stores no category, so both example categories are new, listed in the order of
    // their rows.
    EXPECT_EQ(preview.newCategories, (QStringList { QStringLiteral("Épicerie"), QStringLiteral("Services") }));
    const ProductDraft rice = *preview.rows[0].draft;
    EXPECT_EQ(rice.name, QStringLiteral("Riz parfumé 5 kg"));
    EXPECT_EQ(rice.productType, QStringLiteral("physical"));
    EXPECT_EQ(preview.rows[0].unitSymbol, QStringLiteral("pce"));
    EXPECT_EQ(rice.barcode, QStringLiteral("6151100000017"));
    EXPECT_EQ(rice.salePrice, 4500);
    EXPECT_EQ(rice.purchasePrice, 3800);
    EXPECT_EQ(rice.taxRateBp, 0);
    // Quantities in thousandths again: 40 in stock and a minimum of 10.
    EXPECT_EQ(rice.initialStock, 40000);
    EXPECT_EQ(rice.minStock, 10000);
    // Its example code is not an EAN of the family's check digit: the preview says so.
    EXPECT_EQ(preview.rows[0].warnings,
              QStringList { QStringLiteral(
                  "Code-barres « 6151100000017 » : le dernier chiffre de ce code EAN devrait être 9 ; vérifiez le code.") });
    const ProductDraft delivery = *preview.rows[1].draft;
    EXPECT_EQ(delivery.productType, QStringLiteral("service"));
    EXPECT_EQ(delivery.salePrice, 1000);
    // The two examples carry different rates, 0 and 19.25 %, so a tax column read from the wrong
    // row would be noticed.
    EXPECT_EQ(delivery.taxRateBp, 1925);
    EXPECT_TRUE(preview.rows[1].warnings.isEmpty());

    // Imported as it is, both rows are products of the shop.
    EXPECT_EQ(m_service->import(m_session, preview).products, 2);
    // The warning about the check digit does not stop the row: the product is stored with the code
    // as printed in the template.
    EXPECT_EQ(m_database->products().select(QStringLiteral("barcode = '6151100000017'")).size(), 1u);
}

} // namespace
