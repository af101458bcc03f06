#pragma once

// The till's hooks: small interfaces the sales area declares and other areas fill, so that the
// till, the checkout and the sale detail dialog serve a trade without naming it. One `TillHooks`
// registry per application, held by the provider container (`service<TillHooks>()`); the
// composition root builds it and lets each area add its hooks there at start-up. Several areas
// may add a hook of the same kind: each kind is a list, used in registration order.
//
// Every base class below does nothing by default, and an empty list changes nothing: without any
// hook the till sells by the unit at catalogue prices.
//
// When the till calls what:
//   - ScanResolver: Enter on a code the catalogue does not know (neither barcode nor reference);
//     the first answer wins, before the single product found by the search;
//   - CartPricer: `open` when the till opens and again when the establishment's enabled modules
//     change, `price` after every change of the cart and after each `open`; the lines then used
//     for the totals and the checkout are the cart lines with the prices and discounts the
//     pricers gave, and their notes become the sale's note;
//   - TillScale: `open` as the pricers'; F5 weighs the last line with the first scale that is
//     ready; a product added without a quantity is weighed first by the first scale that asks
//     for it (automatic weighing), and is added only once the weight came. `weigh` runs on the
//     background worker; a failure is shown and changes nothing;
//   - PaymentCheck: after the checkout is asked and before the payment dialog; a refusal (thrown,
//     shown as a notice) or a "no" (false) stops the checkout with the cart as it was;
//   - SoldLineConsumer (data/sold_line_consumer.h): inside the checkout's transaction, per line;
//   - SaleAction: a button of the sale detail dialog (the sale as a receipt on screen), offered
//     by its right, its module and its own condition on the sale;
//   - TillCounter: the counter's records kept beside the cart (held tickets, favourites) and the
//     customer return (F8); one counter per application, the last one set;
//   - TillCustomerChooser: F4 and "Changer (F4)", the choice of the sale's customer; one per
//     application, the last one set; without one the till offers its own list of customers.
//
// Hooks run on the user-interface thread (the consumers and the weighing excepted). A hook's refusal is an
// exception carrying its final message: the till runs the calls through runGuarded.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "features/sales/data/sold_line_consumer.h"
#include "features/sales/domain/sale_values.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppContext;
class QObject;
class QWidget;
class WatchedQuery;
struct AppSession;
struct SaleDetail;

// What a till hook is given: the application, the signed-in session, the enabled modules of the
// session's establishment (a hook checks its own module here) and the till's screen, parent of
// any dialog the hook opens.
struct TillContext {
    AppContext& context;
    const AppSession& session;
    const QSet<QString>& modules;
    QWidget* screen = nullptr;
};

// A scanned code read as a product, with the quantity the code carries (thousandths; absent: one
// unit, or the weighing when the product asks for it).
struct ScannedItem {
    Product product;
    std::optional<qint64> quantity;
};

class ScanResolver
{
public:
    virtual ~ScanResolver() = default;
    // Absent when the code is not this hook's (never a failure for an unknown code).
    virtual std::optional<ScannedItem> resolve(const TillContext& till, const QString& code)
    {
        (void)till;
        (void)code;
        return std::nullopt;
    }
};

// A pricer's word on one cart line; an absent value keeps the line's own.
struct LinePricing {
    std::optional<qint64> unitPrice;  // minor units, tax included, >= 0
    std::optional<qint64> discount;   // replaces the line's own discount, an amount in minor units
    QString label;                    // shown under the line (the promotion and its discount)

    bool operator==(const LinePricing&) const = default;
};

struct CartPricing {
    std::vector<std::optional<LinePricing>> lines;  // by cart position; missing entries change nothing
    QStringList notes;                              // joined into the sale's note, each once
};

class CartPricer
{
public:
    virtual ~CartPricer() = default;
    // When the till opens and when the enabled modules change (load what pricing needs).
    virtual void open(const TillContext& till) { (void)till; }
    // `lines` are the cart lines as the pricers before this one left them.
    virtual CartPricing price(const TillContext& till, const std::vector<CartLine>& lines)
    {
        (void)till;
        (void)lines;
        return {};
    }
};

class TillScale
{
public:
    virtual ~TillScale() = default;
    // When the till opens and when the enabled modules change (this computer's scale settings).
    virtual void open(const TillContext& till) { (void)till; }
    // A scale is connected and on for this computer: F5 may weigh.
    virtual bool ready(const TillContext& till)
    {
        (void)till;
        return false;
    }
    // Adding `product` without a quantity weighs it first.
    virtual bool weighsOnAdd(const TillContext& till, const Product& product)
    {
        (void)till;
        (void)product;
        return false;
    }
    // A stable weight in thousandths, above 0; throws the refusal shown to the cashier. Blocking:
    // the till runs it on the background worker, so it touches no widget and reads what `open`
    // loaded (or the device) only; 0 or less changes nothing.
    virtual qint64 weigh() { return 0; }
};

class PaymentCheck
{
public:
    virtual ~PaymentCheck() = default;
    // `lines` as they will be sold. Throws to refuse with a message; returns false when the
    // cashier, asked, declined; true lets the payment go on.
    virtual bool allows(const TillContext& till, const std::vector<CartLine>& lines)
    {
        (void)till;
        (void)lines;
        return true;
    }
};

// A button of the sale detail dialog. `label` is the French text (the dialog translates it).
struct SaleAction {
    QString label;
    QString objectName;
    QString permission;  // empty: everyone
    QString module;      // empty: whatever modules are enabled
    // Offered for this sale; empty: always.
    std::function<bool(const SaleDetail& detail)> offered;
    // Runs the action; true when the sale changed and must be read again. Reports its failures.
    std::function<bool(AppContext& context, const SaleDetail& detail, QWidget* dialog)> run;
};

// A cart put aside at the counter, as the till holds it.
struct HeldCart {
    std::optional<QString> customerId;
    qint64 globalDiscount = 0;
    QString label;                // blank: the counter names it
    std::vector<CartLine> lines;  // without components
    qint64 total = 0;
    std::optional<QString> ticketId;  // the held ticket taken up; empty when holding
};

class TillCounter
{
public:
    virtual ~TillCounter() = default;
    // The held tickets of the establishment, one row each, owned by `parent`; null: none kept.
    virtual WatchedQuery* watchHeld(const TillContext& till, QObject* parent)
    {
        (void)till;
        (void)parent;
        return nullptr;
    }
    // Stores the cart aside; returns the label it is kept under, absent when it was not kept
    // (the till then keeps the cart). Throws its refusals.
    virtual std::optional<QString> hold(const TillContext& till, const HeldCart& cart)
    {
        (void)till;
        (void)cart;
        return std::nullopt;
    }
    // Lets the cashier take a held cart back; absent when none was taken.
    virtual std::optional<HeldCart> resume(const TillContext& till)
    {
        (void)till;
        return std::nullopt;
    }
    // The favourite products of the establishment: the watched setting, owned by `parent`.
    virtual WatchedQuery* watchFavorites(const TillContext& till, QObject* parent)
    {
        (void)till;
        (void)parent;
        return nullptr;
    }
    virtual std::vector<Product> favoritesOf(const TillContext& till, const WatchedQuery& query)
    {
        (void)till;
        (void)query;
        return {};
    }
    virtual std::vector<QString> favoriteIdsOf(const WatchedQuery& query)
    {
        (void)query;
        return {};
    }
    // True when the product became a favourite, false when it left them. Throws its refusals.
    virtual bool toggleFavorite(const TillContext& till, const Product& product)
    {
        (void)till;
        (void)product;
        return false;
    }
    // The customer return, the sale to be found by the cashier; true when one was recorded.
    virtual bool openReturn(const TillContext& till)
    {
        (void)till;
        return false;
    }
};

// How the till's cashier chooses the sale's customer.
class TillCustomerChooser
{
public:
    virtual ~TillCustomerChooser() = default;
    // Absent when the cashier gave up; else the customer chosen, or none for the counter customer.
    virtual std::optional<std::optional<Customer>> choose(const TillContext& till, const std::optional<Customer>& current) = 0;
};

class TillHooks final
{
public:
    TillHooks();

    void addScanResolver(std::shared_ptr<ScanResolver> hook);
    void addCartPricer(std::shared_ptr<CartPricer> hook);
    void addScale(std::shared_ptr<TillScale> hook);
    void addPaymentCheck(std::shared_ptr<PaymentCheck> hook);
    void addLineConsumer(std::shared_ptr<SoldLineConsumer> hook);
    void addSaleAction(SaleAction action);
    void setCounter(std::shared_ptr<TillCounter> counter);
    void setCustomerChooser(std::shared_ptr<TillCustomerChooser> chooser);

    const std::vector<std::shared_ptr<ScanResolver>>& scanResolvers() const { return m_scanResolvers; }
    const std::vector<std::shared_ptr<CartPricer>>& cartPricers() const { return m_cartPricers; }
    const std::vector<std::shared_ptr<TillScale>>& scales() const { return m_scales; }
    const std::vector<std::shared_ptr<PaymentCheck>>& paymentChecks() const { return m_paymentChecks; }
    // The checkout of the application's sale engine reads this list at each sale.
    const SoldLineConsumers& lineConsumers() const { return m_lineConsumers; }
    const std::vector<SaleAction>& saleActions() const { return m_saleActions; }
    // The counter set, else one that keeps nothing.
    TillCounter& counter() const { return *m_counter; }
    // The chooser set, or null.
    TillCustomerChooser* customerChooser() const { return m_customerChooser.get(); }

private:
    std::vector<std::shared_ptr<ScanResolver>> m_scanResolvers;
    std::vector<std::shared_ptr<CartPricer>> m_cartPricers;
    std::vector<std::shared_ptr<TillScale>> m_scales;
    std::vector<std::shared_ptr<PaymentCheck>> m_paymentChecks;
    SoldLineConsumers m_lineConsumers;
    std::vector<SaleAction> m_saleActions;
    std::shared_ptr<TillCounter> m_counter;
    std::shared_ptr<TillCustomerChooser> m_customerChooser;
};
