#pragma once

// The counter's till: a search field fed by the keyboard or a barcode scanner, the products
// found as tiles, and at the right the customer, the cart, its totals and the checkout.
//
// The cart lives in memory only; every change goes through cartChanged, which redraws. The
// totals are recomputed by the sale calculator at every redraw, never cached.
//
// Asynchronous answers:
//   - searches run on a worker; each carries a sequence number and only the answer of the
//     latest search is kept (an older one that finishes last is dropped); answers arriving after
//     the screen is gone are dropped by the background runner;
//   - the checkout runs on a worker too; from the first click (or F12) until the engine answers,
//     the checkout is refused and its button disabled, so one cart is never sent twice. The
//     payment dialog stays open and busy meanwhile: success closes it, a refusal shows over it
//     and gives the amounts typed back.
//
// What the till offers is the catalogue's rule for it (product_offer.h), asked of the tiles, of a
// typed or scanned code, of a code a scan hook reads and of the favourites alike.
//
// Keys over the whole screen: F2 search, F4 customer, F5 weigh the last line, F6 hold, F7 held
// tickets, F8 return, F9 discount, F10 cash drawer, F11 full screen, F12 checkout, Escape clears
// the search. Enter in the search field adds the product of the code typed or scanned.
//
// Leaving the till by any route while the cart holds lines asks first (« Mettre le panier en
// attente ? »): hold it as a ticket and leave, leave it, or stay (Enter stays). A check before
// payment that refuses the cart (a prescription required) offers to hold it the same way, so
// that the cashier can go where the refusal says without losing the other lines.
//
// Held tickets, favourites and full screen need the establishment's "retail" module; held
// tickets, favourites and returns come from the till counter another area sets in the till hooks,
// as do scan reading, cart pricing, weighing and the checks before payment (till_hooks.h).

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/router/page_leave.h"
#include "features/sales/application/till_hooks.h"
#include "features/sales/domain/sale_values.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppContext;
class FlowLayout;
class PosTapTarget;
class QLabel;
class QScrollArea;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WatchedQuery;
struct AppSession;

class PosPage final : public QWidget, public PageLeaveGuard
{
    Q_OBJECT

public:
    static constexpr int searchLimit = 60;

    explicit PosPage(AppContext& context, QWidget* parent = nullptr);
    ~PosPage() override;

    // Till actions (each checks its own conditions).
    void runSearch(const QString& text);
    void submitSearch();
    void add(const Product& product, std::optional<qint64> quantity = std::nullopt);
    void changeQuantity(int position, qint64 delta);
    void editQuantity(int position);
    void editDiscount();
    void useLoyalty();
    void pickCustomer();
    void setCustomer(const std::optional<Customer>& customer);
    void weighLast();
    void clearCart();
    void checkout();
    void hold();
    void showHeld();
    void customerReturn();
    void openDrawer();
    void toggleFullscreen();
    void showShortcuts();
    void toggleFavorite(const Product& product);
    // The router asks before leaving the till (see the head of this file).
    bool mayLeave(const QString& nextLocation) override;

    // What the screen holds.
    const std::vector<CartLine>& cart() const { return m_cart; }
    const std::vector<Product>& results() const { return m_results; }
    const std::vector<Product>& favorites() const { return m_favorites; }
    const std::optional<Customer>& customer() const { return m_customer; }
    qint64 globalDiscount() const { return m_globalDiscount; }
    bool checkingOut() const { return m_checkingOut; }
    bool searching() const { return m_searchesRunning > 0; }
    // A scale is being read; another weighing waits for it to end.
    bool weighing() const { return m_weighing; }
    // The cart lines with the prices and discounts of the cart pricers, and their totals (without
    // any global discount when the calculator refuses it).
    std::vector<CartLine> effectiveLines() const;
    SaleTotals totals() const;
    // The cart pricers' word on each cart line, by position, and the notes the sale will carry.
    const std::vector<std::optional<LinePricing>>& pricing() const { return m_pricing; }
    const QStringList& pricingNotes() const { return m_pricingNotes; }

    QLineEdit* searchField() const { return m_search; }
    QPushButton* checkoutButton() const { return m_checkout; }
    QPushButton* holdButton() const { return m_hold; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* heldButton() const { return m_heldButton; }
    QToolButton* fullscreenButton() const { return m_fullscreenButton; }
    QToolButton* returnButton() const { return m_returnButton; }
    // The last sale's number and the change due, shown in the panel until the next sale starts.
    QLabel* lastSaleLabel() const { return m_lastSale; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* customerLabel() const { return m_customerName; }
    // The last sale's detail, laid over the product grid inside the till (so that the till's
    // notices stay above it) until closed or until the next sale's first line; null otherwise.
    SaleDetailDialog* saleDetail() const { return m_saleDetail; }

protected:
    // Typing that reaches the page from another of its controls (a scan while a button had the
    // focus) goes to the search field.
    void keyPressEvent(QKeyEvent* event) override;
    // The sale's detail keeps its place below the search row (placeSaleDetail).
    void resizeEvent(QResizeEvent* event) override;

signals:
    // After each redraw of the cart and totals.
    void cartShown();
    // After a sale was stored and the cart emptied.
    void saleCompleted(const CheckoutResult& result);

private:
    // Asks to hold the cart after `refusal` (the reason it cannot be paid here); true once held.
    bool offerToHold(const QString& refusal);
    // Lays the sale's detail over the results, below the search field and within the till.
    void placeSaleDetail();
    const AppSession* session() const;
    TillContext tillContext(const AppSession& session);
    TillHooks& hooks() const;
    bool retailOn() const;
    void buildLayout();
    void bindKeys();
    // The search field takes the keyboard back whenever the focus is lost inside the page (a
    // click on a button, a line redrawn, a dialog or a notice gone).
    void keepSearchFocus();
    void focusSearch();
    // After a function key's dialogs closed: the till's window active again, the search focused.
    void takeKeyboardBack();
    void followModules();
    void followCash();
    // True when the till offers the product (a failed read: not offered).
    bool offeredAtTill(const Product& product);
    void followFavorites();
    void followHeld();
    void showResults();
    void showFavorites();
    void showCart();
    void followCartLine();
    void showTotals();
    void showCustomer();
    void cartChanged(const std::function<void()>& change);
    void openHooks();
    void repriceCart();
    // Reads `scale` on the background worker and hands a weight above 0 to `done`; a failure
    // becomes an error notice. Nothing happens while another weighing runs or once the screen
    // is gone.
    void weighWith(const std::shared_ptr<TillScale>& scale, std::function<void(qint64 weight)> done);
    void addLine(const Product& product, qint64 added);
    void afterCompletedSale(const CheckoutResult& result);
    QWidget* resultTile(const Product& product, QWidget* parent);
    qint64 linesTotal(qint64 globalDiscount) const;

    AppContext& m_context;
    QSet<QString> m_modules;

    std::vector<Product> m_results;
    std::vector<CartLine> m_cart;
    qint64 m_globalDiscount = 0;
    std::optional<QString> m_heldTicketId;  // the held ticket the cart was taken up from
    std::optional<Customer> m_customer;
    std::optional<qint64> m_customerPoints;
    qint64 m_pointsUsed = 0;
    qint64 m_loyaltyValue = 0;
    // What the cart pricers gave at the last change, by cart position; empty without pricers.
    std::vector<std::optional<LinePricing>> m_pricing;
    QStringList m_pricingNotes;
    std::vector<Product> m_favorites;
    QSet<QString> m_favoriteIds;

    quint64 m_searchSequence = 0;
    int m_searchesRunning = 0;
    bool m_checkingOut = false;
    bool m_weighing = false;
    // A key handed to the search field is on its way: what the field passes back up (its Enter,
    // while it cannot take the focus) is not handed to it again.
    bool m_forwardingKey = false;
    bool m_loyaltyEnabled = false;
    qint64 m_pointValue = 0;
    qint64 m_minRedeem = 0;

    QPointer<SaleDetailDialog> m_saleDetail;
    WatchedQuery* m_cashQuery = nullptr;
    WatchedQuery* m_heldQuery = nullptr;
    WatchedQuery* m_favoritesQuery = nullptr;
    // The application's focus watch, cut in the destructor: deleting the focused child moves the
    // focus after this page's own members are gone.
    QMetaObject::Connection m_focusWatch;

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_noCash = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_heldButton = nullptr;
    QToolButton* m_fullscreenButton = nullptr;
    QToolButton* m_returnButton = nullptr;
    QLabel* m_lastSale = nullptr;
    QToolButton* m_shortcutsButton = nullptr;
    QWidget* m_favoritesArea = nullptr;
    FlowLayout* m_favoritesFlow = nullptr;
    QWidget* m_resultsEmpty = nullptr;
    QWidget* m_resultsArea = nullptr;
    FlowLayout* m_resultsFlow = nullptr;
    QLabel* m_customerName = nullptr;
    QLabel* m_points = nullptr;
    QPushButton* m_pointsLink = nullptr;
    QVBoxLayout* m_cartList = nullptr;
    QScrollArea* m_cartScroll = nullptr;
    // The cart line just added or scanned (its index until drawn, then its row), which the cart
    // scrolls into sight once laid out.
    std::optional<std::size_t> m_followLine;
    QPointer<QWidget> m_followRow;
    QLabel* m_gross = nullptr;
    PosTapTarget* m_discountRow = nullptr;
    QLabel* m_discount = nullptr;
    QWidget* m_loyaltyRow = nullptr;
    QLabel* m_loyaltyLabel = nullptr;
    QLabel* m_loyalty = nullptr;
    QLabel* m_tax = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_hold = nullptr;
    QPushButton* m_checkout = nullptr;
};
