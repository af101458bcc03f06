#pragma once

// The recipe sheets ("/restaurant/recipes"): one row per dish with its ingredients, preparation
// time, cost at the latest purchase prices, price and cost ratio; a row opens its editor and
// "Nouvelle fiche" a new one, for those who may edit them. The list follows the database.

#include "features/restaurant/domain/restaurant_models.h"

#include <QWidget>

#include <vector>

class AppContext;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class WatchedQuery;

class RecipesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit RecipesPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<RecipeDetail>& recipes() const { return m_recipes; }
    QTableWidget* table() const { return m_table; }
    // Null without "restaurant.update".
    QPushButton* newButton() const { return m_new; }
    bool showsEmptyState() const;
    // Opens the editor on `detail`, or on a new sheet; modal.
    void openEditor(const std::optional<RecipeDetail>& detail);

private:
    void reread();

    AppContext& m_context;
    QPushButton* m_new = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QTableWidget* m_table = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<RecipeDetail> m_recipes;
};
