/*
 * Fills a read-only table with one row per recipe and keeps it in step with the database. The
 * constructor builds a stack of three pages (failure text, empty state, table), subscribes to a
 * watched query and calls reread() once for the first fill; later changes reach reread() through
 * the query's signal. reread() loads m_recipes and rebuilds the rows from it in the same order, so
 * a row number is also an index into that vector, which the click handler relies on. openEditor()
 * does not touch the table: rows change only in reread().
 */
#include "features/restaurant/presentation/pages/recipes_page.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/ratio_chip.h"
#include "features/restaurant/presentation/widgets/recipe_editor.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The flags leave out Qt::ItemIsEditable, so the cell can be selected but not typed into. The
// caller must hand the item to setItem(), which makes the table its owner.
QTableWidgetItem* cell(const QString& text, bool numeric = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (numeric)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

RecipesPage::RecipesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("recipesPage"));
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    // Without a session or the right, m_new stays null and the header gets no button.
    if (session && session->can(QStringLiteral("restaurant.update"))) {
        m_new = new QPushButton(::tr(QStringLiteral("Nouvelle fiche")));
        m_new->setObjectName(QStringLiteral("newRecipeButton"));
        m_new->setProperty("variant", "filled");
        m_new->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_new, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
        actions << m_new;
    }
    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_empty = new EmptyState(AppIconKind::openBook,
                             QStringLiteral("Aucune fiche technique.\nDécrivez la composition d'un plat pour suivre la "
                                            "consommation des ingrédients."),
                             nullptr, m_stack);
    m_table = new QTableWidget(0, 6, m_stack);
    m_table->setObjectName(QStringLiteral("recipesTable"));
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Plat")), ::tr(QStringLiteral("Ingrédients")),
                                         ::tr(QStringLiteral("Préparation")), ::tr(QStringLiteral("Coût de revient")),
                                         ::tr(QStringLiteral("Prix de vente")), ::tr(QStringLiteral("Coût / prix")) });
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The ingredients column takes the spare width. With wrapping off and eliding on the right, a
    // long list is cut on one line instead of making its row taller.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    // The right is tested again at each click, because the session can differ from the one the
    // page was built with. The row is checked against m_recipes before it is used as an index.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        const AppSession* current = m_context.currentSession();
        if (current && current->can(QStringLiteral("restaurant.update")) && row >= 0 && row < int(m_recipes.size()))
            openEditor(m_recipes[std::size_t(row)]);
    });
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_table);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Fiches techniques"),
                                       QStringLiteral("Ingrédients consommés à chaque plat vendu ; coût de revient au dernier prix d'achat."),
                                       actions, m_stack, this));
    // A throw from the session, the service or the query becomes a text on the failure page rather
    // than leaving the constructor.
    try {
        m_query = m_context.service<RestaurantService>().watchRecipes(m_context.requireSession().establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &RecipesPage::reread);
        reread();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

// Also false while the failure page is shown, so false does not prove that there are recipes.
bool RecipesPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

void RecipesPage::reread()
{
    const AppSession* session = m_context.currentSession();
    try {
        // If this throws, the assignment does not happen: m_recipes and the rows keep their
        // previous content behind the failure page.
        m_recipes = m_context.service<RestaurantService>().recipesOf(m_context.requireSession().establishment.id);
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    // Sized before filling, since setItem() needs an existing row; going from 5 recipes to 3 also
    // drops the last two rows.
    m_table->setRowCount(int(m_recipes.size()));
    for (int row = 0; row < int(m_recipes.size()); ++row) {
        const RecipeDetail& detail = m_recipes[std::size_t(row)];
        QStringList ingredients;
        for (const RecipeIngredient& ingredient : detail.ingredients)
            ingredients << ingredient.product.name + QLatin1Char(' ') + Qty::format(ingredient.quantity);
        QTableWidgetItem* dish = cell(detail.product.name);
        QFont semi = dish->font();
        semi.setWeight(QFont::DemiBold);
        dish->setFont(semi);
        // A promotional price replaces the sale price both in the price column and in the ratio:
        // with a sale price of 5000, a promotion at 4000 and a cost of 1000, the ratio gets 1000
        // and 4000.
        const qint64 price = detail.product.promoPrice.value_or(detail.product.salePrice);
        m_table->setItem(row, 0, dish);
        m_table->setItem(row, 1, cell(ingredients.join(QStringLiteral(" · "))));
        // The dash covers both a dish without a recipe record and a record without a preparation
        // time.
        m_table->setItem(row, 2, cell(detail.recipe && detail.recipe->preparationTime
                                          ? ::tr(QStringLiteral("{a} min"), { { QStringLiteral("a"), *detail.recipe->preparationTime } })
                                          : QStringLiteral("—"),
                                      true));
        m_table->setItem(row, 3, cell(formatMoney(session, detail.cost()), true));
        m_table->setItem(row, 4, cell(formatMoney(session, price), true));
        // The table owns the cell widget and deletes the former one when a new one is set on the
        // same cell.
        m_table->setCellWidget(row, 5, new Ratio(detail.cost(), price));
    }
    m_table->resizeColumnToContents(0);
    // Choosing the page on each successful read also takes the page out of the failure state.
    m_stack->setCurrentWidget(m_recipes.empty() ? m_empty : m_table);
}

void RecipesPage::openEditor(const std::optional<RecipeDetail>& detail)
{
    RecipeEditor editor(m_context, detail, this);
    editor.exec();
}
