// The recipe screens: the cost ratio bands, the editor's rows, choices and live cost, saving
// and refusing, the list page by right, and the screenshots.

#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/recipes_page.h"
#include "features/restaurant/presentation/widgets/ratio_chip.h"
#include "features/restaurant/presentation/widgets/recipe_editor.h"

#include "core/i18n/app_language.h"
#include "support/screenshots.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Runs the recipe list page and the recipe editor as real widgets over a seeded shop, then checks
// what they display and what reaches the database. The fixture holds one dish with a price, two
// stocked ingredients without one, and a priced service, so the dish choice has something to leave
// out for each reason. Quantities handed to the service are in thousandths of a unit, while the
// editor's fields take typed text with a decimal comma. Expected messages and titles are in
// French, so the tests depend on that language being current.
class RecipesPageTest : public RestaurantUiTest
{
protected:
    void SetUp() override
    {
        RestaurantUiTest::SetUp();
        m_dish = stocked(QStringLiteral("Poulet DG"), 0, 6000);
        m_chicken = stocked(QStringLiteral("Poulet"), 1000);
        m_plantain = stocked(QStringLiteral("Plantain"), 200);
        // Priced on purpose: its type is then what keeps it out of the dish choice, not a missing
        // price.
        ProductsCompanion delivery = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Livraison"));
        delivery.salePrice = 1000;
        delivery.productType = QStringLiteral("service");
        db().products().insertReturning(delivery);
    }

    // The language is set through a static call and outlives the test. RecipeScreenshots ends in
    // English, so without this reset the French texts expected by later tests in the same process
    // would not match.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        RestaurantUiTest::TearDown();
    }

    // Leaving the sale price at 0 makes a pure ingredient, which the editor's dish choice does not
    // offer. A positive one makes a dish.
    QString stocked(const QString& name, qint64 purchasePrice, qint64 salePrice = 0)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.isStockable = true;
        values.purchasePrice = purchasePrice;
        values.salePrice = salePrice;
        return db().products().insertReturning(values).id;
    }

    // Reads from index 1, so the entry at index 0 is never part of the result. A choice holding
    // just that entry gives an empty list.
    static QStringList itemsOf(const QComboBox* choice)
    {
        QStringList texts;
        for (int i = 1; i < choice->count(); ++i)
            texts << choice->itemText(i);
        return texts;
    }

    QString m_dish;
    QString m_chicken;
    QString m_plantain;
};

TEST_F(RecipesPageTest, RatioBands)
{
    // Each limit is tested on both sides. 3500 of 10000 is exactly 35 % and stays in band 0; 3501
    // is 35.01 %, still displayed as "35 %", yet falls in band 1. The band therefore comes from
    // the exact amounts, not from the rounded text.
    const struct {
        qint64 cost;
        qint64 price;
        const char* text;
        int band;
    } cases[] = { { 3500, 10000, "35 %", 0 }, { 3501, 10000, "35 %", 1 }, { 5000, 10000, "50 %", 1 }, { 5001, 10000, "50 %", 2 } };
    for (const auto& c : cases) {
        const std::optional<RatioLook> look = ratioLook(c.cost, c.price);
        ASSERT_TRUE(look.has_value());
        EXPECT_EQ(look->text, QString::fromUtf8(c.text)) << c.cost;
        EXPECT_EQ(look->band, c.band) << c.cost;
    }
    // With a price of zero there is no ratio to compute: the look is absent and the text is a
    // dash.
    EXPECT_EQ(ratioLook(100, 0), std::nullopt);
    EXPECT_EQ(Ratio(100, 0).text(), QStringLiteral("—"));
}

TEST_F(RecipesPageTest, TheEditorsRowsChoicesAndLiveCost)
{
    RecipeEditor editor(context(), std::nullopt, m_window.get());
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nouvelle fiche technique"));
    ASSERT_EQ(editor.rowCount(), 1);
    EXPECT_EQ(editor.quantityField(0)->text(), QStringLiteral("1"));
    // The last remaining row cannot be removed; the button becomes available once a second row
    // exists.
    EXPECT_FALSE(editor.removeButton(0)->isEnabled());
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    // Dishes: a price and not a service.
    QStringList dishes = itemsOf(editor.dishChoice());
    EXPECT_TRUE(dishes.contains(QStringLiteral("Poulet DG")));
    EXPECT_FALSE(dishes.contains(QStringLiteral("Livraison")));
    EXPECT_FALSE(dishes.contains(QStringLiteral("Poulet")));
    editor.dishChoice()->setCurrentIndex(editor.dishChoice()->findData(m_dish));
    // Joining the texts turns this into a substring search, so the dish is also found in an entry
    // that shows more than its bare name. A dish must not be offered as its own ingredient.
    EXPECT_FALSE(itemsOf(editor.ingredientChoice(0)).join(QLatin1Char('|')).contains(QStringLiteral("Poulet DG")));
    EXPECT_TRUE(editor.saveButton()->isEnabled());

    editor.addRowButton()->click();
    ASSERT_EQ(editor.rowCount(), 2);
    EXPECT_TRUE(editor.removeButton(0)->isEnabled());
    editor.ingredientChoice(0)->setCurrentIndex(editor.ingredientChoice(0)->findData(m_chicken));
    editor.quantityField(0)->setText(QStringLiteral("0,25"));
    editor.ingredientChoice(1)->setCurrentIndex(editor.ingredientChoice(1)->findData(m_plantain));
    editor.quantityField(1)->setText(QStringLiteral("2"));
    // 0,25 of a chicken at 1000 gives 250, and 2 plantains at 200 give 400. Nothing has been saved
    // yet, so the figure follows the fields as they are edited.
    EXPECT_EQ(editor.liveCost(), 250 + 400);
    EXPECT_EQ(editor.costLabel()->text(), formatMoney(&session(), 650));

    // A quantity without a digit before the comma is refused, whereas "0,5" below is accepted. The
    // refusal must come before any recipe row is written.
    editor.quantityField(1)->setText(QStringLiteral(",5"));
    editor.saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Quantité invalide sur un ingrédient."));
    EXPECT_EQ(count(QStringLiteral("restaurant_recipes")), 0);
    editor.quantityField(1)->setText(QStringLiteral("0,5"));
    // A preparation time the form cannot read is refused with the field's name, never dropped.
    for (const char* time : { "-5", "1,5", "99999999999", "douze", "6151099999751" }) {
        SCOPED_TRACE(time);
        editor.timeField()->setText(QString::fromUtf8(time));
        const RefusedPress outcome = pressExpectingRefusal(&editor, [&] { editor.saveButton()->click(); });
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_EQ(count(QStringLiteral("restaurant_recipes")), 0);
        if (outcome.refusal) {
            EXPECT_EQ(*outcome.refusal, QStringLiteral("« Préparation » : saisissez un nombre de minutes de 0 à 1440."));
        } else {
            ADD_FAILURE() << "saved with a preparation time of " << time;
        }
        // Shown again so that the next value is pressed on a visible dialog, even if this press
        // closed it.
        editor.show();
    }
    // The surrounding spaces are ignored and 25 is stored. The result is read back through the
    // service, which proves the save and not just the state of the form.
    editor.timeField()->setText(QStringLiteral(" 25 "));
    editor.saveButton()->click();
    const RecipeDetail saved = service().recipe(m_dish);
    ASSERT_TRUE(saved.recipe.has_value());
    EXPECT_EQ(saved.recipe->preparationTime, std::optional<qint64>(25));
    EXPECT_EQ(saved.ingredients.size(), 2u);
}

// Choosing the dish brings its price, its ratio chip and the composite note: their room was
// kept from the start, so the dialog keeps its size and « Enregistrer » its place.
TEST_F(RecipesPageTest, ChoosingTheDishMovesNothingInTheEditor)
{
    RecipeEditor editor(context(), std::nullopt, m_window.get());
    editor.show();
    // Sizes and positions are settled once the window is exposed and its pending events have run;
    // measuring earlier would record a layout that still moves.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    const QSize size = editor.size();
    // Mapped to the dialog's own coordinates, so a window manager moving the dialog does not count
    // as a change.
    const QPoint save = editor.saveButton()->mapTo(&editor, QPoint());
    const QPoint time = editor.timeField()->mapTo(&editor, QPoint());
    editor.dishChoice()->setCurrentIndex(editor.dishChoice()->findData(m_dish));
    // Layout changes are queued by Qt. Without this the comparison could run before a shift takes
    // place and pass wrongly.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.size(), size);
    EXPECT_EQ(editor.saveButton()->mapTo(&editor, QPoint()), save);
    EXPECT_EQ(editor.timeField()->mapTo(&editor, QPoint()), time);
    saveScreenshot(&editor, QStringLiteral("recipe_editor_dish_chosen.png"));
}

TEST_F(RecipesPageTest, TheListShowsEachSheetAndOpensItByRight)
{
    service().saveRecipe(session(), m_dish, { { m_chicken, 250 }, { m_plantain, 500 } }, std::nullopt, 30);
    auto* page = showPage(new RecipesPage(context()));
    ASSERT_EQ(page->table()->rowCount(), 1);
    // Ingredients are listed by name, not in the order they were saved, and 500 thousandths read
    // as 0,5.
    EXPECT_EQ(page->table()->item(0, 1)->text(), QStringLiteral("Plantain 0,5 · Poulet 0,25"));
    EXPECT_EQ(page->table()->item(0, 2)->text(), QStringLiteral("30 min"));
    // 0,25 × 1000 + 0,5 × 200 = 350.
    EXPECT_EQ(page->table()->item(0, 3)->text(), formatMoney(&session(), 350));
    EXPECT_EQ(page->table()->item(0, 4)->text(), formatMoney(&session(), 6000));
    ASSERT_NE(page->newButton(), nullptr);
    // Registered before the click, because the click is what opens the dialog. The dish is locked
    // for an existing recipe, and rejecting leaves the saved sheet untouched.
    answerNextDialog([](QWidget* dialog) {
        auto* editor = qobject_cast<RecipeEditor*>(dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->dishChoice()->isEnabled());
        EXPECT_EQ(editor->rowCount(), 2);
        ASSERT_NE(editor->deleteButton(), nullptr);
        editor->reject();
    });
    emit page->table()->cellClicked(0, 0);

    // Rights are narrowed before a second page is built. That page has no new button at all,
    // rather than a disabled one.
    narrowSessionTo({ QStringLiteral("restaurant.view") });
    auto* reader = showPage(new RecipesPage(context()));
    EXPECT_EQ(reader->newButton(), nullptr);
    emit reader->table()->cellClicked(0, 0);  // nothing opens
}

TEST_F(RecipesPageTest, RecipeScreenshots)
{
    service().saveRecipe(session(), m_dish, { { m_chicken, 250 }, { m_plantain, 500 } }, QStringLiteral("Mijoter 40 min"), 45);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page and the editor are constructed, so that both build their texts in
        // this language.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new RecipesPage(context()));
        saveScreenshot(page, QStringLiteral("recipes") + suffix);
        // Passing the page's first recipe opens the editor on an existing sheet. The list has one
        // because the recipe was saved before the loop.
        RecipeEditor editor(context(), page->recipes().front(), m_window.get());
        editor.show();
        saveScreenshot(&editor, QStringLiteral("recipe_editor") + suffix);
    }
}

} // namespace
