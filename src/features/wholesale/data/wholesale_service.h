#pragma once

// Wholesale selling: each customer's prices from his price list (quantity tiers, a general
// discount, else the public price), orders by unit or by packaging that end in one sale of the
// sale engine, the price lists with their tiers and customers, the products' packagings, and the
// delivery notes that hand a sale's goods over in one or more trips.
//
// Delivery-note states (column `status`), both targets final:
//
//   createDeliveryNote ──► prepared ──markDelivered──► delivered
//                              └──────cancelNote─────► cancelled (also when the sale is cancelled)
//
// Contract
//   1. Every writing operation checks its permission first, then runs one transaction (joining
//      the caller's); a refusal leaves every table, the document counter and the sync queue as
//      they were.
//   2. A price list, customer, sale or note of another establishment is treated exactly like a
//      missing row; packagings are shared by every establishment.
//   3. `price` reads a fixed number of statements whatever the number of lines: the customer
//      with his list, its tiers for the lines' products, the products and, when a line has one,
//      the packagings; each only with the columns pricing and the order's cart lines use.
//   4. The lines of one sale line on notes that are not cancelled never sum above the quantity
//      sold: the service checks it and the database rule refuses it, which `createDeliveryNote`
//      turns into "Quantité livrée supérieure à la quantité vendue.".

#include "features/wholesale/domain/wholesale_pricing.h"
#include "features/wholesale/domain/wholesale_values.h"

#include "features/sales/data/sales_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class WholesaleService final
{
public:
    // The database is borrowed and must outlive the service; the other members are its own.
    explicit WholesaleService(AppDatabase& database, SystemClock clock = {});

    // ---- Pricing ----

    // The customer's live list (active or not) and its live tiers; (none, {}) without a list.
    // A customer without a row is a state error.
    CustomerPriceList priceListOf(const QString& customerId);
    // One priced line per input, in order. Refuses (ValidationException) "Article inconnu.",
    // "Conditionnement invalide.", "Quantité invalide pour « {a} »." (below one thousandth, past
    // Bounds::maxQuantity, or a total past 64 bits) and "Prix invalide pour « {a} »." (a typed
    // price below 0 or past Bounds::maxAmount); the first failing line stops the call. A typed
    // price is the line's price, of source PriceSource::typed.
    std::vector<PricedWholesaleLine> price(const QString& customerId, const std::vector<WholesaleLineInput>& lines);

    // ---- Orders ----

    // "wholesale.create" (and "sales.create", checked by the sale engine). Refuses "La commande
    // est vide.", a customer of another shop "Client introuvable.", a product of another shop
    // "Article inconnu.", the pricing's refusals and the sale engine's. Prices the lines again,
    // sells them with the note "Vente en gros[ — grille <list>][ — <notes>]" and logs
    // "wholesale_order", all in one transaction.
    CheckoutResult createOrder(const AppSession& session, const WholesaleOrderDraft& draft);
    // A live packaging with this barcode whose product is of the shop (with that packaging),
    // else the shop's first live product whose barcode or SKU is the code; none for a blank code.
    std::optional<std::pair<Product, std::optional<ProductPackaging>>> findByBarcode(const QString& establishmentId,
                                                                                   const QString& code);
    // The shop's latest sale whose number ends with the text, taken literally; none when blank.
    std::optional<Sale> findSale(const QString& establishmentId, const QString& text);

    // ---- Price lists ----

    // "wholesale.create" for a new list, else "wholesale.update". Refuses "Le nom de la grille
    // est obligatoire.", "Remise invalide (0 à 100 %)." and "La grille « {a} » existe déjà." (a
    // live list of the shop with that name in any case).
    PriceList savePriceList(const AppSession& session, qint64 discountBp, const std::optional<QString>& listId,
                            const QString& name, const QString& notes);
    // "wholesale.update".
    void setPriceListActive(const AppSession& session, const QString& listId, bool active);
    // "wholesale.update". Replaces every tier of the list. Refuses, before any write, "Prix ou
    // quantité invalide." and "Deux paliers identiques pour un même article.". Audit
    // "price_list_updated".
    void setTiers(const AppSession& session, const QString& listId, const std::vector<TierInput>& tiers);
    // "wholesale.update". Attaches the customer to the list (moving him from his previous one),
    // or detaches him when none.
    void assignCustomer(const AppSession& session, const QString& customerId, const std::optional<QString>& listId);
    // The shop's live lists by name; re-runs when lists, tiers, products or customers change.
    WatchedQuery* watchPriceLists(const QString& establishmentId, QObject* parent);
    // The views of the query's rows, the tiers read in one statement.
    std::vector<PriceListView> priceListViewsOf(const WatchedQuery& query);

    // ---- Packagings ----

    // "wholesale.create" for a new packaging, else "wholesale.update". Refuses "Nommez le
    // conditionnement (carton, palette…).", "Un conditionnement contient plus d'une unité." and
    // "Le code-barres {a} est déjà utilisé."; a default packaging clears the product's others.
    ProductPackaging savePackaging(const AppSession& session, const PackagingInput& input);
    // "wholesale.delete". Stamps the packaging deleted.
    void removePackaging(const AppSession& session, const QString& packagingId);
    // Every live packaging, smallest unit count first; re-runs when packagings change.
    WatchedQuery* watchPackagings(QObject* parent);
    static std::vector<ProductPackaging> packagingsOf(const WatchedQuery& query);
    static QString inPacks(qint64 quantity, const std::optional<ProductPackaging>& packaging)
    {
        return WholesalePricing::inPacks(quantity, packaging);
    }

    // ---- Delivery notes ----

    // The shop's wholesale sales (or sales with a note) that still have goods to deliver, with
    // their customer, newest first; a fixed number of statements whatever the number of sales.
    std::vector<std::pair<Sale, Customer>> salesToDeliver(const QString& establishmentId);
    // The sale's live goods lines with what their notes that are not cancelled already hold.
    std::vector<DeliverableItem> deliverableItems(const QString& saleId);
    QHash<QString, qint64> deliveredBySaleItem(const QString& saleId);
    // "wholesale.validate". Refuses "Date de livraison invalide.", "Indiquez les quantités à
    // livrer.", "Vente inconnue.", a delivery day before the sale's "« Livraison le » ne peut pas
    // précéder « Date de la vente ».", "Cette vente est annulée.", "Un bon de livraison exige un
    // client.", "Ligne de vente inconnue.", "« {a} » : {b} restant(s) à livrer." and the
    // database rule. Writes the note "BL-…", its lines and the audit "delivery_note_created".
    DeliveryNote createDeliveryNote(const AppSession& session, const DeliveryNoteDraft& draft);
    DeliveryNoteView noteDetail(const QString& noteId);
    // "wholesale.validate". prepared → delivered; "Ce bon de livraison est clôturé." otherwise.
    void markDelivered(const AppSession& session, const QString& noteId, const QString& receivedBy);
    // "wholesale.cancel". prepared → cancelled; "Le motif est obligatoire.", "Seul un bon non
    // livré peut être annulé.".
    void cancelNote(const AppSession& session, const QString& noteId, const QString& reason);
    // The shop's notes (of one status when given) matching the search literally in their
    // reference, customer name or sale number; latest delivery day first, at most 300.
    WatchedQuery* watchNotes(const QString& establishmentId, const QString& search,
                             const std::optional<QString>& status, QObject* parent);
    static std::vector<DeliveryNoteRow> noteRowsOf(const WatchedQuery& query);
    std::optional<Customer> customer(const QString& customerId);

private:
    template <typename Action>
    auto guard(Action&& action) -> decltype(action());
    // `list` (as read by pricing) with its live tiers for `productIds`; (none, {}) without a list
    // or without products.
    CustomerPriceList pricesFor(std::optional<PriceList> list, const QStringList& productIds);
    // `productIds`: the lines' products, each once.
    std::vector<PricedWholesaleLine> priceWith(const CustomerPriceList& prices, const std::vector<WholesaleLineInput>& lines,
                                               const QStringList& productIds);
    PriceList ownList(const AppSession& session, const QString& listId);
    // No tier's product belongs to another establishment (such a product is a missing row).
    void ownProducts(const AppSession& session, const std::vector<TierInput>& tiers);
    DeliveryNote ownPreparedNote(const AppSession& session, const QString& noteId, const QString& closedMessage);
    QHash<QString, ProductPackaging> preferredPackagings(const QStringList& productIds);

    AppDatabase& m_database;
    WholesalePricing m_pricing;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
    DocumentNumbering m_numbering;
    SalesService m_sales;
};
