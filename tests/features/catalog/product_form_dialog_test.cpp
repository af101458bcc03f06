// The product form: what it accepts and refuses in each field, what it sends to the catalogue,
// and how it shows a product being edited.

#include "catalog_ui_test.h"

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/screenshots.h"

#include "features/catalog/data/product_import_service.h"
#include "features/catalog/presentation/widgets/product_form_dialog.h"

#include "core/database/generated/inventory_tables.h"
#include "core/utils/xlsx_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Drives the product form through its own fields against the test database and compares what the
// form says with what ends up stored. Most cases go through saveNew, which fills a new form, saves
// it and copies the error line, the notice, the result and the stored product into an Outcome
// before the form is destroyed. Tests that must look at the form after a refusal, or edit an
// existing product, build the dialog themselves. Expected values are in stored units: money in the
// currency's smallest unit, rates in basis points, quantities in thousandths.
class ProductFormDialogTest : public CatalogUiTest
{
protected:
    // What one save left behind, held by value because the dialog is gone when saveNew returns. A
    // refusal may come through errorLine or through notice, so the two are kept apart. product is
    // empty when no row bears the name.
    struct Outcome {
        QString errorLine;
        QString notice;
        bool closed = false;
        std::optional<Product> product;
    };

    // Opens a new-product form named `name` with a sale price of 500, types `texts` into the
    // fields named by their object names, and saves.
    Outcome saveNew(const QString& name, const std::map<QString, QString>& texts,
                    const std::function<void(ProductFormDialog&)>& more = {})
    {
        // Tests call saveNew in a loop; without this, the notice read below could be that of an
        // earlier save.
        clearNotices();
        ProductFormDialog dialog(context(), std::nullopt, window());
        dialog.show();
        // The name and price are set before the map is applied, so an entry for saleField replaces
        // the 500. An entry of "" therefore leaves the form without a sale price.
        dialog.nameField()->setText(name);
        dialog.saleField()->setText(QStringLiteral("500"));
        // Each key must be the object name of a QLineEdit of the form, as the pointer found is
        // used directly. A std::map goes through its keys in sorted order, so fields are filled in
        // order of their names and not in the order a test lists them.
        for (const auto& [field, text] : texts)
            dialog.findChild<QLineEdit*>(field)->setText(text);
        // Runs after the texts and just before the save. It is the place for combo boxes and for
        // checks on the open form; the default {} is an empty function and is skipped.
        if (more)
            more(dialog);
        dialog.save();
        Outcome outcome { dialog.errorLine(), noticeText(), dialog.result() == QDialog::Accepted, std::nullopt };
        // The product is found by its name alone and the first match is taken, so each save in a
        // test needs a name of its own. With a repeated name, a refused save would seem to have
        // stored the earlier product.
        const std::vector<Product> found = database().products().select(QStringLiteral("name = ?"), { name });
        if (!found.empty())
            outcome.product = found.front();
        return outcome;
    }

    // Creates the parent window on first use only. A test that needs another screen size calls
    // host before its first dialog, and that window is then kept.
    QWidget* window()
    {
        if (!m_window)
            host(new QWidget, 960, 640);
        return m_window.get();
    }
};

// A plain TEST, since both functions work from their arguments and need neither window nor
// database. The currency decides the decimals: 4500 in XAF is shown whole, while 1250 in EUR is 12
// units and 50 hundredths. No thousands separator is written.
TEST(ProductFormTextsTest, ShowsAmountsAndRatesTheWayTheFormReadsThem)
{
    const Currency xaf = Currency::of(QStringLiteral("XAF"));
    const Currency eur = Currency::of(QStringLiteral("EUR"));
    EXPECT_EQ(productMoneyText(4500, xaf), QStringLiteral("4500"));
    EXPECT_EQ(productMoneyText(1250, eur), QStringLiteral("12,50"));
    EXPECT_EQ(productMoneyText(5, eur), QStringLiteral("0,05"));
    EXPECT_EQ(productMoneyText(-1250, eur), QStringLiteral("-12,50"));
    // Rates are in basis points, and unlike amounts they lose their trailing zeros: 1950 gives
    // "19,5" and 1800 gives "18". The zero inside "0,05" stays, as dropping it would change the
    // value.
    const std::pair<qint64, const char*> rates[] = { { 1925, "19,25" }, { 1950, "19,5" }, { 1800, "18" },
                                                     { 0, "0" },        { 5, "0,05" },     { 10000, "100" } };
    for (const auto& [bp, text] : rates)
        EXPECT_EQ(productPercentText(bp), QString::fromLatin1(text)) << bp;
}

// Each row fills one field of an otherwise valid form, so the outcome can be put down to that
// field. Rows without an error also check the number stored.
TEST_F(ProductFormDialogTest, ReadsAmountsRatesAndQuantitiesOrRefusesThem)
{
    const QString amount = QStringLiteral("Montant invalide.");
    const QString rateOrQuantity = QStringLiteral("Taux ou quantité invalide.");
    struct Case {
        const char* currency;
        QString field;
        QString text;
        QString error; // the form's error line; "" when saved
        // Left empty in rows that expect an error. A row that expects a save must set it, since
        // calling an empty std::function throws.
        std::function<qint64(const Product&)> read = {};
        qint64 expected = 0;
    };
    auto sale = [](const Product& p) { return p.salePrice; };
    auto purchase = [](const Product& p) { return p.purchasePrice; };
    auto tax = [](const Product& p) { return p.taxRateBp; };
    auto minimum = [](const Product& p) { return p.minStock; };
    // A space or the narrow no-break space U+202F may group thousands, but a point may not:
    // "4.500" is refused and not taken for 4500 or 4,5. Rates are rounded while quantities are
    // not: "19,255" is 1925.5 basis points and becomes 1926, but "2,5555" needs more than
    // thousandths and is refused. "1,005" and "0,285" are there because binary floating point puts
    // them just under the half (0.285 * 100 gives 28.4999...), which would round to 28 and not 29.
    const Case cases[] = {
        { "XAF", "saleField", "4 500", "", sale, 4500 },
        { "XAF", "saleField", "4\u202F500", "", sale, 4500 },
        { "XAF", "saleField", "4500,5", amount },
        { "XAF", "saleField", "4.500", amount },
        { "XAF", "saleField", "", amount },
        { "XAF", "purchaseField", "", "", purchase, 0 },
        { "XAF", "purchaseField", "abc", amount },
        { "XAF", "promoField", "x", amount },
        { "EUR", "saleField", "12,5", "", sale, 1250 },
        { "EUR", "saleField", "12,505", amount },
        { "XAF", "taxField", "19,25", "", tax, 1925 },
        { "XAF", "taxField", "18", "", tax, 1800 },
        { "XAF", "taxField", "", "", tax, 0 },
        // Read exactly in decimal, half up to the basis point.
        { "XAF", "taxField", "19,255", "", tax, 1926 },
        { "XAF", "taxField", "1,005", "", tax, 101 },
        { "XAF", "taxField", "0,285", "", tax, 29 },
        { "XAF", "taxField", "12,5", "", tax, 1250 },
        { "XAF", "taxField", "100", "", tax, 10000 },
        { "XAF", "taxField", "0,004", "", tax, 0 },
        { "XAF", "taxField", "abc", rateOrQuantity },
        { "XAF", "taxField", "   ", rateOrQuantity },
        { "XAF", "minStockField", "2,5", "", minimum, 2500 },
        { "XAF", "minStockField", "-1", "Le seuil d'alerte ne peut pas être négatif." },
        { "XAF", "minStockField", "", "", minimum, 0 },
        { "XAF", "minStockField", "2,5555", rateOrQuantity },
        { "XAF", "initialStockField", "1,2,3", rateOrQuantity },
        // An amount that does not read is reported before a rate that does not read.
        { "XAF", "saleField", "", amount },
    };
    // Counts from 1 because of the ++ below, so it equals the number of cases on the last row.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.field + " " + c.text).toStdString());
        // Set before the form is opened, as the same text reads differently by currency: "12,5" is
        // 1250 in EUR, while a decimal is refused in XAF.
        useCurrency(QString::fromLatin1(c.currency));
        // A new name for each row keeps the lookup in saveNew from finding the product of an
        // earlier row.
        const QString name = QStringLiteral("Produit %1").arg(++index);
        std::map<QString, QString> texts { { c.field, c.text } };
        // The last row gets an unreadable tax rate as well as its empty price, so two errors
        // compete and the amount must win. That row has to stay last in the table: a row added
        // after it would receive the "abc" in its place.
        if (index == int(std::size(cases)))
            texts[QStringLiteral("taxField")] = QStringLiteral("abc");
        const Outcome outcome = saveNew(name, texts);
        EXPECT_EQ(outcome.errorLine, c.error);
        // A refusal must leave no product and an open form. The loop moves on here because such
        // rows have no read function to call.
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(outcome.product);
            EXPECT_FALSE(outcome.closed);
            continue;
        }
        // ASSERT and not EXPECT, because the product is dereferenced a few lines below.
        ASSERT_TRUE(outcome.product);
        EXPECT_TRUE(outcome.closed);
        EXPECT_EQ(outcome.notice, QStringLiteral("Produit enregistré."));
        EXPECT_EQ(c.read(*outcome.product), c.expected);
    }

    // An empty promo price is none; a rate of 120 is no percentage (the one percent reading stops
    // at 100), refused on the form, which stays open with what was typed.
    useCurrency(QStringLiteral("XAF"));
    EXPECT_FALSE(saveNew(QStringLiteral("Sans promo"), {}).product->promoPrice);
    const Outcome refused = saveNew(QStringLiteral("Taxe haute"), { { QStringLiteral("taxField"), QStringLiteral("120") } });
    EXPECT_EQ(refused.errorLine, QStringLiteral("Taux ou quantité invalide."));
    // The refusal is told once, on the form's own line, with no notice beside it.
    EXPECT_EQ(refused.notice, QString());
    EXPECT_FALSE(refused.closed);
    EXPECT_FALSE(refused.product);
}

// The texts under test are typed key by key, where saveNew sets them in one go. A length limit or
// validator on a field would then drop characters, and the comparison with the case's text would
// show it.
TEST_F(ProductFormDialogTest, HostileTypingIsRefusedOverTheFormWhichKeepsItAndWritesNothing)
{
    // A valid EAN-13. Its first twelve digits, weighted 1 and 3 in turn, add up to 6 + 3 + 5 + 3 +
    // 1 + 3 = 21, and 9 more reach 30, so the last digit is 9. Scanned twice in a row, it makes
    // the 26 digits of the barcode case.
    const QString scan = QStringLiteral("6151100000019");
    struct Case {
        QString field;
        QString text;
        QString refusal;  // the form's error line, else the notice over it
    };
    const Case cases[] = {
        { QStringLiteral("saleField"), QStringLiteral("abc"), QStringLiteral("Montant invalide.") },
        { QStringLiteral("purchaseField"), QStringLiteral("-5"), QStringLiteral("Les prix ne peuvent pas être négatifs.") },
        { QStringLiteral("taxField"), QStringLiteral("-5"), QStringLiteral("Taux ou quantité invalide.") },
        { QStringLiteral("minStockField"), QStringLiteral("-5"), QStringLiteral("Le seuil d'alerte ne peut pas être négatif.") },
        { QStringLiteral("minStockField"), QStringLiteral("99999999999"), QStringLiteral("Taux ou quantité invalide.") },
        { QStringLiteral("initialStockField"), QStringLiteral("-5"), QStringLiteral("Le stock initial ne peut pas être négatif.") },
        { QStringLiteral("initialStockField"), scan, QStringLiteral("Taux ou quantité invalide.") },
        { QStringLiteral("barcodeField"), scan + scan.left(13),
          QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a 26.") },
    };
    // On the small laptop screen the refusals are drawn for.
    host(new QWidget, 1366, 768);
    // Taken once for all the cases: as none of them may write, the database must still match it
    // after every one.
    const DatabaseSnapshot before = databaseSnapshot(database());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.field + QLatin1Char(' ') + c.text).toStdString());
        clearNotices();
        ProductFormDialog dialog(context(), std::nullopt, window());
        dialog.show();
        dialog.nameField()->setText(QStringLiteral("Riz parfumé"));
        // A valid price, so that only the field of the case can be at fault. When that field is
        // the sale price itself, the clear below removes the 4500 before the bad text is typed.
        QTest::keyClicks(dialog.saleField(), QStringLiteral("4500"));
        auto* field = dialog.findChild<QLineEdit*>(c.field);
        field->clear();
        QTest::keyClicks(field, c.text);
        // Collects every line edit of the form and not just the one under test, so a refusal that
        // reset or reformatted another field would show in the comparison after the save.
        QStringList typed;
        for (const QLineEdit* line : dialog.findChildren<QLineEdit*>())
            typed << line->text();
        dialog.save();
        // A refusal may appear on the error line or as a notice. The error line is taken when it
        // has text, and the notice otherwise, so a case need not say which of the two it expects.
        EXPECT_EQ(dialog.errorLine().isEmpty() ? noticeText() : dialog.errorLine(), c.refusal);
        EXPECT_TRUE(dialog.isVisible());
        QStringList kept;
        for (const QLineEdit* line : dialog.findChildren<QLineEdit*>())
            kept << line->text();
        EXPECT_EQ(kept, typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(databaseSnapshot(database()), before);
    }
    // The form shows where it refuses: a code refused keeps the keyboard.
    clearNotices();
    // One form is used here for the refusal and for the corrected save, which shows that a refusal
    // does not stop the same dialog from being saved later.
    ProductFormDialog dialog(context(), std::nullopt, window());
    dialog.show();
    dialog.activateWindow();
    dialog.nameField()->setText(QStringLiteral("Huile"));
    dialog.saleField()->setText(QStringLiteral("1250"));
    dialog.barcodeField()->setText(scan + scan);
    dialog.save();
    EXPECT_TRUE(waitUntil([&] { return dialog.focusWidget() == dialog.barcodeField(); }));
    saveScreenshot(&dialog, QStringLiteral("product_form_barcode_refused.png"));
    // Only the barcode is corrected; the name and price typed before the refusal must still be
    // there for this save to pass.
    dialog.barcodeField()->setText(scan);
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(database().products().select(QStringLiteral("barcode = ?"), { scan }).size(), 1u);
}

TEST_F(ProductFormDialogTest, AWrongCheckDigitIsAskedAboutAndKeptWhenTheUserSaysSo)
{
    // The code of the previous test with its last digit changed: the weighted sum is still 21, so
    // the digit should be 9 and not 7. Its length is right, which is why the form asks and does
    // not refuse.
    const QString mistyped = QStringLiteral("6151100000017");
    const DatabaseSnapshot before = databaseSnapshot(database());
    ProductFormDialog dialog(context(), std::nullopt, window());
    dialog.show();
    dialog.activateWindow();
    dialog.nameField()->setText(QStringLiteral("Riz parfumé 5 kg"));
    dialog.saleField()->setText(QStringLiteral("4500"));
    dialog.barcodeField()->setText(mistyped);
    // The user checks the code first: nothing is written, the form keeps it and the keyboard.
    QString asked;
    // The answer is prepared before save is called, because the question comes up during the save.
    // The text is copied out at that moment for the check that follows.
    answerNextDialog([&](QWidget* question) {
        asked = question->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    dialog.save();
    EXPECT_EQ(asked, QStringLiteral("Le dernier chiffre de ce code EAN devrait être 9 : enregistrer quand même ?"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.barcodeField()->text(), mistyped);
    EXPECT_TRUE(waitUntil([&] { return dialog.focusWidget() == dialog.barcodeField(); }));
    EXPECT_EQ(databaseSnapshot(database()), before);
    // Then keeps it: the shop's own code is stored as typed.
    answerNextDialog([](QWidget* question) { question->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    // The same form is saved a second time. Cancelling was not remembered as a decision about this
    // code, so the question comes again and is now accepted.
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::vector<Product> saved = database().products().select(QStringLiteral("barcode = ?"), { mistyped });
    // The rest of the test works on this product, so it stops here unless there is exactly one.
    ASSERT_EQ(saved.size(), 1u);

    // Editing that product again asks nothing about the code it keeps; a code changed to another
    // wrong one is asked about again.
    clearNotices();
    // No answer is prepared for this save, because none may be needed: the code is the one the
    // product already has, even though its check digit is wrong.
    ProductFormDialog edit(context(), saved.front(), window());
    edit.show();
    edit.saleField()->setText(QStringLiteral("4600"));
    edit.save();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(database().products().findById(saved.front().id)->salePrice, 4600);
    // Read again from the database, since the copy in saved still has the price of 4500 from
    // before the edit above.
    ProductFormDialog other(context(), *database().products().findById(saved.front().id), window());
    other.show();
    // Eight digits, so the EAN-8 weights apply, starting with 3: the sum is 3 and the check digit
    // should be 7. This code differs from the stored one, which is what brings the question back.
    other.barcodeField()->setText(QStringLiteral("10000001"));
    answerNextDialog([&](QWidget* question) {
        asked = question->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        // Rejecting the question directly, as the Escape key does in a QDialog, must count as a no
        // just like its cancel button.
        qobject_cast<QDialog*>(question)->reject();
    });
    other.save();
    EXPECT_EQ(asked, QStringLiteral("Le dernier chiffre de ce code EAN devrait être 7 : enregistrer quand même ?"));
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(database().products().findById(saved.front().id)->barcode, mistyped);

    // A code of 15 digits stored earlier is kept through the form as well: its price changes.
    ProductsCompanion longCode;
    // Written straight to the table, because the form takes only codes of 8, 12, 13 or 14 digits.
    longCode.barcode = QStringLiteral("123456789012345");
    database().products().update(longCode, QStringLiteral("id = ?"), { saved.front().id });
    // The product has to be read after the update: the form can treat the 15 digits as unchanged
    // only if it was opened with them.
    ProductFormDialog kept(context(), *database().products().findById(saved.front().id), window());
    kept.show();
    kept.saleField()->setText(QStringLiteral("4700"));
    kept.save();
    EXPECT_EQ(kept.result(), QDialog::Accepted);
    EXPECT_EQ(database().products().findById(saved.front().id)->salePrice, 4700);
}

TEST_F(ProductFormDialogTest, AServiceHidesItsStockFieldsAndGetsNoStock)
{
    // saveNew types the 5 before this function switches the type, so the hidden field still holds
    // a quantity when the form is saved. The save has to go by the type and not by what the field
    // contains.
    const Outcome outcome = saveNew(QStringLiteral("Livraison"), { { QStringLiteral("initialStockField"), QStringLiteral("5") } },
                                    [](ProductFormDialog& dialog) {
                                        // Checked before the switch, so that the hidden state
                                        // below is known to come from the type. isVisible is true
                                        // only for fields of a form on screen, which saveNew has
                                        // already shown.
                                        EXPECT_TRUE(dialog.minStockField()->isVisible());
                                        EXPECT_TRUE(dialog.initialStockField()->isVisible());
                                        // Picked by its stored value, so the test depends neither
                                        // on the label's language nor on the order of the list.
                                        dialog.typeField()->setCurrentIndex(dialog.typeField()->findData(QStringLiteral("service")));
                                        EXPECT_FALSE(dialog.minStockField()->isVisible());
                                        EXPECT_FALSE(dialog.initialStockField()->isVisible());
                                    });
    ASSERT_TRUE(outcome.product);
    EXPECT_EQ(outcome.product->productType, QStringLiteral("service"));
    EXPECT_FALSE(outcome.product->isStockable);
    // Counts the whole table, so it has to come before the rice below, which does create a
    // movement.
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 0);

    const QString category = addCategory(QStringLiteral("Épicerie"));
    const Outcome rice = saveNew(QStringLiteral("Riz"), { { QStringLiteral("initialStockField"), QStringLiteral("2,5") },
                                                          { QStringLiteral("purchaseField"), QStringLiteral("1200") } },
                                 [&](ProductFormDialog& dialog) {
                                     // The list is waited for, as it may not be filled when the
                                     // form opens: one entry for no category plus the one added
                                     // above. A failed ASSERT leaves only this lambda, and saveNew
                                     // still goes on to save.
                                     ASSERT_TRUE(waitUntil([&] { return dialog.categoryField()->count() == 2; }));
                                     EXPECT_EQ(dialog.categoryField()->itemText(0), QStringLiteral("—"));
                                     dialog.categoryField()->setCurrentIndex(1);
                                 });
    ASSERT_TRUE(rice.product);
    EXPECT_EQ(rice.product->categoryId, category);
    // The opening stock of 2,5 is stored as 2500 thousandths. The cost is the purchase price of
    // one unit, 1200, not multiplied by the quantity.
    EXPECT_EQ(count(QStringLiteral("stock_movements"),
                    QStringLiteral("product_id = ? AND quantity_in = 2500 AND unit_cost = 1200"), { rice.product->id }),
              1);
}

// Opens the form on a composite product with its fields filled, and then changes only the price
// and the active box. Whatever the form locks or hides must come through the save unchanged.
TEST_F(ProductFormDialogTest, EditingShowsTheProductAndKeepsItsTypeAndUnit)
{
    useCurrency(QStringLiteral("EUR"));
    // The unit's id is looked up by its symbol, so a kg unit must already be in the database.
    const QString unit = database().connection().selectValue(QStringLiteral("SELECT id FROM units WHERE symbol = 'kg'")).toString();
    const Product product = addProduct(QStringLiteral("Café moulu"), 1250, [&](ProductsCompanion& values) {
        values.purchasePrice = 800;
        values.promoPrice = 1100;
        values.taxRateBp = 1950;
        values.minStock = 2500;
        values.unitId = unit;
        values.productType = QStringLiteral("composite");
        values.sku = QStringLiteral("CAF-1");
    });
    host(new QWidget, 960, 640);
    ProductFormDialog dialog(context(), product, m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modifier le produit"));
    // Stored numbers turned back into the text the form reads: in EUR, 800 becomes "8,00" with
    // both decimals, the rate 1950 becomes "19,5" and the minimum 2500 becomes "2,5". The minimum
    // is filled in although its field is hidden for this type, as checked below.
    EXPECT_EQ((QStringList { dialog.saleField()->text(), dialog.purchaseField()->text(), dialog.promoField()->text(),
                             dialog.taxField()->text(), dialog.minStockField()->text(), dialog.skuField()->text() }),
              (QStringList { "12,50", "8,00", "11,00", "19,5", "2,5", "CAF-1" }));
    EXPECT_FALSE(dialog.typeField()->isEnabled());
    EXPECT_EQ(dialog.typeField()->currentText(), QStringLiteral("Produit composé"));
    EXPECT_FALSE(dialog.initialStockField()->isVisible());
    EXPECT_FALSE(dialog.minStockField()->isVisible());
    ASSERT_NE(dialog.findChild<QLabel*>(QStringLiteral("pastSalesNote")), nullptr);
    saveScreenshot(&dialog, QStringLiteral("product_form_edit_fr.png"));

    // A whole number typed in EUR still means units: "13" is stored as 1300.
    dialog.saleField()->setText(QStringLiteral("13"));
    dialog.activeField()->setChecked(false);
    dialog.save();
    const Product after = *database().products().findById(product.id);
    EXPECT_EQ(after.salePrice, 1300);
    EXPECT_EQ(after.productType, QStringLiteral("composite"));
    EXPECT_EQ(after.unitId, unit);
    EXPECT_FALSE(after.isActive);
}

TEST_F(ProductFormDialogTest, Screenshots)
{
    addCategory(QStringLiteral("Épicerie"));
    host(new QWidget, 960, 640);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the dialog is built, so that its texts are made in this language.
        I18n::setCurrent(language);
        ProductFormDialog dialog(context(), std::nullopt, m_window.get());
        dialog.show();
        dialog.nameField()->setText(QStringLiteral("Riz parfumé 5 kg"));
        // A decimal is refused in a currency without one, so the save leaves the form open and the
        // picture includes the error line.
        dialog.saleField()->setText(QStringLiteral("4500,5"));
        dialog.save();
        saveScreenshot(&dialog, QStringLiteral("product_form_new_%1.png").arg(language == AppLanguage::fr ? "fr" : "en"));
    }
}

// Saves one product through the form and a matching one through the import, then compares the rows
// each left in five tables. A column that only one of the two paths fills, or fills differently,
// makes the test fail.
TEST_F(ProductFormDialogTest, AnImportedRowIsWrittenAsTheFormWritesTheSameProduct)
{
    // One time for both, so that every date compares too.
    const FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 15)));
    addCategory(QStringLiteral("Épicerie"));
    const Outcome typed = saveNew(QStringLiteral("Riz parfumé"),
                                  { { QStringLiteral("skuField"), QStringLiteral("RIZ-5") },
                                    { QStringLiteral("barcodeField"), QStringLiteral("6151100000019") },
                                    { QStringLiteral("purchaseField"), QStringLiteral("380") },
                                    { QStringLiteral("promoField"), QStringLiteral("450") },
                                    { QStringLiteral("taxField"), QStringLiteral("19,25") },
                                    { QStringLiteral("minStockField"), QStringLiteral("2,5") },
                                    { QStringLiteral("initialStockField"), QStringLiteral("40") },
                                    { QStringLiteral("descriptionField"), QStringLiteral("Sac de 5 kg") } },
                                  [](ProductFormDialog& dialog) {
                                      ASSERT_TRUE(waitUntil([&] { return dialog.categoryField()->count() == 2; }));
                                      dialog.categoryField()->setCurrentIndex(1);
                                  });
    // Checked before the product, so that a refused form reports its own error line as the reason.
    ASSERT_TRUE(typed.closed) << typed.errorLine.toStdString();
    ASSERT_TRUE(typed.product);

    XlsxSheet sheet;
    sheet.name = QStringLiteral("Produits");
    sheet.rows << QList<QVariant> { "Nom", "Catégorie", "Référence", "Code-barres", "Prix de vente", "Prix d'achat",
                                    "Prix promo", "TVA (%)", "Stock initial", "Stock minimum", "Description" };
    // Same values as typed above, except for the name, reference and barcode, as both products
    // live in one database. The category is in lower case on purpose: it has to match the existing
    // "Épicerie", since a second category would have another id and the category column is
    // compared.
    sheet.rows << QList<QVariant> { "Riz long", "épicerie", "RIZ-6", "6151100000026", "500", "380",
                                    "450", "19,25", "40", "2,5", "Sac de 5 kg" };
    const AppSession& session = context().requireSession();
    ProductImportService service(database());
    ASSERT_EQ(service.import(session, service.analyze(session, buildXlsx({ sheet }))).products, 1);
    const std::vector<Product> imported = database().products().select(QStringLiteral("name = ?"), { QStringLiteral("Riz long") });
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported.front().sku, QStringLiteral("RIZ-6"));
    EXPECT_EQ(imported.front().barcode, QStringLiteral("6151100000026"));

    // Every row a product leaves behind, column by column, without the ids and the three keys
    // that tell the two products apart (in the JSON texts too).
    const QStringList apart { "id", "entity_id", "product_id", "reference_id", "name", "sku", "barcode",
                              "productId", "referenceId" };
    // Removes the keys at the top level of the object only; erasing a key that is not there does
    // nothing. ordered_json keeps the keys in the order they were written, so a different order
    // counts as a difference too.
    const auto withoutApart = [&](const QString& text) {
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString());
        for (const QString& key : apart)
            json.erase(key.toStdString());
        return QString::fromStdString(json.dump());
    };
    // Gathers the rows of one product as text, by table and then by column. A table without rows
    // gets no entry at all, which is what makes the count of five further down meaningful.
    const auto written = [&](const QString& productId) {
        // Each condition takes the product's id as ?1. The one for sync_queue uses it twice from a
        // single bound value, as queued changes may concern the product itself or one of its stock
        // movements.
        const std::pair<const char*, const char*> tables[] = {
            { "products", "id = ?1" },
            { "stock_movements", "product_id = ?1" },
            { "stock_balances", "product_id = ?1" },
            { "sync_queue", "entity_id = ?1 OR entity_id IN (SELECT id FROM stock_movements WHERE product_id = ?1)" },
            { "audit_logs", "entity_id = ?1" },
        };
        std::map<QString, std::vector<std::map<QString, QString>>> rows;
        for (const auto& [table, where] : tables) {
            // Ordering by rowid gives the rows a fixed sequence, so the first row of one product
            // is compared with the first row of the other.
            const SqlRows found = database().connection().select(
                QStringLiteral("SELECT * FROM \"%1\" WHERE %2 ORDER BY rowid").arg(QLatin1String(table), QLatin1String(where)),
                { productId });
            for (const SqlRow& row : found) {
                std::map<QString, QString> values;
                for (int i = 0; i < row.size(); ++i) {
                    const QString& column = row.columnNames().at(i);
                    if (apart.contains(column))
                        continue;
                    // NULL gets a text of its own; otherwise a column left NULL by one path and
                    // set to an empty string by the other would compare as equal.
                    const QString text = row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString();
                    // A text that starts with a brace is taken for a JSON object and must parse,
                    // as a parse error throws. Other texts are compared as they are.
                    values[column] = text.startsWith(u'{') ? withoutApart(text) : text;
                }
                rows[QLatin1String(table)].push_back(std::move(values));
            }
        }
        return rows;
    };
    const auto formRows = written(typed.product->id);
    // The form wrote what is compared: the product, its opening movement and balance, both their
    // queued changes and its audit entry.
    ASSERT_EQ(formRows.size(), 5u);
    EXPECT_EQ(formRows.at(QStringLiteral("sync_queue")).size(), 2u);
    // The 40 typed in the form, in thousandths.
    EXPECT_EQ(formRows.at(QStringLiteral("stock_movements")).front().at(QStringLiteral("quantity_in")), QStringLiteral("40000"));
    EXPECT_EQ(written(imported.front().id), formRows);
}

} // namespace
