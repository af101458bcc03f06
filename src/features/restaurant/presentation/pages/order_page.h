#pragma once

// One restaurant order ("/restaurant/order/:id"): the menu on the left (search, category chips,
// a tile per product with a sale price: a tap adds one unit, a long press or a right click adds
// one with a note), the order panel on the right (lines, states, totals, "Envoyer en cuisine"
// with the automatic ticket printing and the "Imprimer" notice, "Addition" into the bill flow),
// and the order menu (transfer, covers, cancel). Everything follows the database; the page
// writes only through RestaurantService, each call under runGuarded.
//
// A click that opened the page, or closed one of its dialogs, never reaches what the page shows
// under the pointer (PointerGuard: armed when the page is shown and after each dialog). The list
// of lines shows each line as it is added or grows, and otherwise keeps where it was scrolled.

#include "features/restaurant/domain/restaurant_models.h"

#include "core/database/generated/catalog_tables.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class FlowLayout;
class MenuTile;
class OrderTicket;
class PageScaffold;
class PointerGuard;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class WatchedQuery;

class OrderPage final : public QWidget
{
    Q_OBJECT

public:
    OrderPage(AppContext& context, QString orderId, QWidget* parent = nullptr);

    const QString& orderId() const { return m_orderId; }
    const std::optional<OrderDetail>& detail() const { return m_detail; }
    QString title() const;
    QString subtitle() const;
    QLineEdit* searchField() const { return m_search; }
    // The category chips as shown ("Tout" first); the selected one is checked.
    QList<QPushButton*> chips() const { return m_chips; }
    QList<MenuTile*> tiles() const { return m_tiles; }
    OrderTicket* ticket() const { return m_ticket; }
    // Null once the order is no longer open.
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* orderMenu() const { return m_orderMenu; }
    PointerGuard* pointerGuard() const { return m_pointerGuard; }
    bool showsMenuEmptyState() const;
    bool showsMissingOrder() const;

    void selectCategory(const std::optional<QString>& categoryId);
    void add(const Product& product, bool withNote);
    void send();
    void transfer();
    void changeCovers();
    void cancelOrder();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void backToSearch();
    // After a dialog of the page closed: the click that closed it is kept from the page, and the
    // keyboard is back in the search.
    void afterDialog();
    void watchOrder();
    void watchMenu();
    void rereadOrder();
    void redraw();
    void redrawMenu();
    void redrawTicket();
    void buildOrderMenu();
    bool stillShown() const;

    AppContext& m_context;
    QString m_orderId;
    std::optional<OrderDetail> m_detail;
    std::vector<Product> m_menu;
    std::vector<Category> m_categories;
    std::optional<QString> m_category;
    bool m_menuEditable = false;
    PageScaffold* m_scaffold = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_missing = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_chipBox = nullptr;
    FlowLayout* m_chipFlow = nullptr;
    QStackedWidget* m_menuStack = nullptr;
    QWidget* m_menuEmpty = nullptr;
    QWidget* m_grid = nullptr;
    FlowLayout* m_tileFlow = nullptr;
    QHBoxLayout* m_body = nullptr;
    QWidget* m_actions = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_orderMenu = nullptr;
    OrderTicket* m_ticket = nullptr;
    PointerGuard* m_pointerGuard = nullptr;
    bool m_ticketShown = false;
    QList<QPushButton*> m_chips;
    QList<MenuTile*> m_tiles;
    WatchedQuery* m_orderQuery = nullptr;
    WatchedQuery* m_productsQuery = nullptr;
    WatchedQuery* m_categoriesQuery = nullptr;
};
