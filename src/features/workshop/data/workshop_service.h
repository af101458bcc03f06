#pragma once

// The workshop: customers' vehicles and equipment, work orders from reception to delivery or
// cancellation, their part and labour lines, deposits and technicians' tasks, and the reads
// every workshop screen and the work-order document are built from.
//
// Contract
//   - Every writing operation checks its permission first (AppSession::require), then runs one
//     transaction (joining the caller's as a savepoint); every row goes through TrackedWrites
//     and the audit entry (entity "workshop_asset" for assets, "work_order" with the order's id
//     for everything else) is its last write. A refusal anywhere leaves every table, the
//     document counters and the synchronisation queue as they were.
//   - Reads by id are scoped to the session's establishment: an order, line or task of another
//     establishment is refused as an unknown one ("Ordre de travail introuvable.", "Ligne
//     introuvable.", "Tâche introuvable."), a payment method as "Moyen de paiement invalide.",
//     and `detail` gives nothing for another establishment's order.
//   - Stock leaves only through the order's own movements: "workshop_out" when works start, when
//     a part is added to an order in progress or completed, and at delivery for what is left;
//     "workshop_return" when an issued line or the whole order is cancelled. Both carry
//     reference type "work_order", the order's id and the line's id in their note; lot-tracked
//     parts leave and come back through the lot ledger. The delivery sale moves no stock.
//   - Parts issued, deposits applied and the one sale at delivery agree to the unit: the sale's
//     lines are the active lines in creation order, its total is the order's total, its
//     prepayments are the held deposits oldest first, and a deposit's surplus is paid back in
//     the same transaction.
//   - One open order ("open", "quoted", "in_progress", "completed") per asset: checked at
//     reception and when a reception change moves the order to another asset.
//   - Status refusals given to requireStatus are thrown untranslated and translated when shown.

#include "features/workshop/domain/workshop_models.h"

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/held_money.h"
#include "features/sales/data/sales_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class WorkshopService final
{
public:
    // The database is borrowed and must outlive the service; the collaborators are its own.
    explicit WorkshopService(AppDatabase& database, SystemClock clock = {});

    // Today's calendar day, "YYYY-MM-DD", from the clock.
    QString today() const;

    // ---- Assets ----

    // The establishment's customers that are not deleted, active or not, by full name.
    std::vector<Customer> customers(const QString& establishmentId);
    // The customer's active, not deleted assets in the establishment, by label.
    std::vector<WorkshopAsset> assets(const QString& establishmentId, const QString& customerId);

    // "workshop.create". Checks, in this order (ValidationException): a blank label "La marque et
    // le modèle (ou la désignation) sont obligatoires."; a kind outside the table "Type
    // invalide."; a year below 1900 or past next year "Année invalide."; then in the
    // transaction an owner that is not a live customer of the establishment "Choisissez le
    // client."; an identifier held by another active asset of the establishment "« {a} » est
    // déjà enregistré ({b})." ({a} the identifier in capitals, {b} that asset's label).
    WorkshopAsset createAsset(const AppSession& session, const AssetDraft& draft);
    // "workshop.update". The same checks, the asset itself left out of the identifier rule;
    // every field of the draft is written, an absent one empties its column. An asset of
    // another establishment: "Véhicule ou équipement introuvable.".
    WorkshopAsset updateAsset(const AppSession& session, const QString& assetId, const AssetDraft& draft);
    // "workshop.update". Deactivation is refused while an order of the asset is open, quoted,
    // in progress or completed: BusinessException "Ordre de travail en cours : {a}.".
    void setAssetActive(const AppSession& session, const QString& assetId, bool active);

    // ---- Work-order lifecycle ----

    // "workshop.create". The draft's checks (ValidationException, in this order): "Décrivez le
    // problème signalé ou les travaux demandés.", "Date promise invalide.", a promised day before
    // the intake "« Prévu pour le » ne peut pas précéder « Date de réception ».", "Kilométrage
    // invalide.", "Choisissez le client.", "Ce véhicule ou équipement n'appartient pas au
    // client."; then BusinessException "Ce véhicule a déjà un ordre de travail ouvert : {a}.".
    // Numbers the order "OT-…" and receives it now, "open".
    WorkOrder createOrder(const AppSession& session, const WorkOrderDraft& draft);
    // "workshop.create". An open order only ("Cet ordre de travail est clôturé."); the draft's
    // checks; a move to another asset checks that asset's open orders as the reception does.
    WorkOrder updateOrder(const AppSession& session, const QString& orderId, const WorkOrderDraft& draft);
    // "workshop.create". "open" or "quoted" ("Le devis se fait avant le début des travaux."),
    // with an active line ("Ajoutez les pièces et la main-d'œuvre au devis."). The first issue
    // numbers the quote "DEV-…"; every issue dates it now and makes it valid for 15 days.
    WorkOrder issueQuote(const AppSession& session, const QString& orderId);
    // "workshop.validate". "open" or "quoted" ("Les travaux ont déjà commencé."): every active
    // part leaves stock for what was not issued yet (a short part refuses the whole start);
    // starting a quoted order is the quote's approval.
    WorkOrder start(const AppSession& session, const QString& orderId);
    // "workshop.validate". "in_progress" ("Les travaux ne sont pas en cours.") with no task to
    // do or in progress ("Tâches non terminées : {a}.").
    WorkOrder complete(const AppSession& session, const QString& orderId);
    // "workshop.validate". "completed" ("Seul un ordre terminé peut être repris.") goes back
    // to "in_progress"; the completion time is cleared.
    WorkOrder reopen(const AppSession& session, const QString& orderId);

    // ---- Lines ----

    // The establishment's active, not deleted products, by name.
    std::vector<Product> products(const QString& establishmentId);
    // "workshop.create". A quantity of 0 or less "La quantité doit être positive."; an order
    // that is not open "Cet ordre de travail est clôturé."; a product that is not the
    // establishment's "Choisissez la pièce ou la prestation."; a negative price or discount
    // "Prix ou remise invalide."; a discount above the truncated line amount "La remise
    // dépasse le montant de la ligne.". The price defaults to the product's promotion price,
    // else its sale price. A part added in progress or completed leaves stock at once.
    WorkOrderItem addItem(const AppSession& session, const QString& orderId, const QString& productId,
                          qint64 quantity, std::optional<qint64> unitPrice, qint64 discount = 0);
    // "workshop.create". A cancelled line "Cette ligne est annulée."; the quantity of an
    // issued part "Cette pièce est sortie du stock : annulez la ligne puis ajoutez la bonne
    // quantité."; bad values "Quantité, prix ou remise invalide."; the discount rule as above.
    WorkOrderItem updateItem(const AppSession& session, const QString& itemId, qint64 quantity,
                             std::optional<qint64> unitPrice, qint64 discount);
    // "workshop.create". An issued part needs a reason ("Pièce sortie du stock : indiquez le
    // motif (pièce non montée, erreur…).") and comes back to stock; a cancelled line is left
    // as it is, without error or audit entry.
    void cancelItem(const AppSession& session, const QString& itemId, const QString& reason);

    // ---- Deposits, delivery, cancellation ----

    // "workshop.create". An amount of 0 or less "Montant invalide."; an order that is not
    // open "Cet ordre de travail est clôturé."; cash without an open session "Ouvrez une
    // session de caisse avant d'encaisser des espèces.".
    WorkOrderDeposit addDeposit(const AppSession& session, const QString& orderId, qint64 amount,
                                const QString& paymentMethodId, const QString& reference);
    // "workshop.validate" and "sales.create". A delivered order whose sale stands (or is missing)
    // "Cet ordre de travail est déjà facturé."; another status than "completed" "Terminez les
    // travaux avant la livraison."; no active line "Aucune pièce ni main-d'œuvre à facturer.";
    // then the checkout's and the refunds' refusals. Issues what is left, sells the active
    // lines with the held deposits as prepayments, pays back each deposit's surplus ("Trop-perçu
    // acompte <reference>") and marks the order "delivered".
    CheckoutResult deliver(const AppSession& session, const QString& orderId, const std::vector<PaymentInput>& payments);
    // "workshop.cancel". A blank reason "Le motif est obligatoire." before anything is read; a
    // delivered order whose sale stands, or whose sale row is missing here, "Ordre livré et
    // facturé : annulez d'abord la facture depuis les ventes."; a cancelled order "Cet ordre
    // de travail est déjà annulé.". Issued parts come back, held deposits are paid back
    // ("Remboursement acompte <reference>"), open tasks are cancelled.
    void cancelOrder(const AppSession& session, const QString& orderId, const QString& reason);

    // ---- Tasks ----

    // "workshop.create". A blank description "Décrivez la tâche."; an order that is not open
    // "Cet ordre de travail est clôturé."; a completed one "Travaux terminés : reprenez-les
    // pour ajouter une tâche.".
    WorkOrderTask addTask(const AppSession& session, const QString& orderId, const std::optional<QString>& userId,
                          const QString& description);
    // "workshop.view", and "workshop.create" for a colleague's task or a cancellation. An
    // unknown status "Statut invalide."; an order that is not in progress "Les travaux de
    // <reference> ne sont pas en cours."; a cancelled task "Cette tâche est annulée.". Leaving
    // "in_progress" adds the whole minutes of the period (at most a day).
    WorkOrderTask setTaskStatus(const AppSession& session, const QString& taskId, const QString& status);
    // "workshop.view", and "workshop.create" unless the task is the user's own. Minutes outside
    // 0 to 60000 "Temps passé invalide."; an order that is not open "Cet ordre de travail est
    // clôturé.". Replaces the total.
    WorkOrderTask setTaskTime(const AppSession& session, const QString& taskId, qint64 minutes);
    // "workshop.create". No user unassigns; an order that is not open "Cet ordre de travail est
    // clôturé.".
    void assignTask(const AppSession& session, const QString& taskId, const std::optional<QString>& userId);
    // The establishment's active, not deleted users, by full name.
    std::vector<User> technicians(const QString& establishmentId);
    // The open tasks ("todo", "in_progress") of the establishment's open orders, of `userId`
    // only when given, by the order's reception then the task's position.
    WatchedQuery* watchTasks(const QString& establishmentId, const std::optional<QString>& userId, QObject* parent);
    std::vector<TaskView> tasksOf(const WatchedQuery& query) const;

    // ---- Views ----

    // The establishment's 500 latest received orders with one of `statuses` (none: every
    // status) matching `search` on reference, request, customer name and phone, asset label
    // and identifier. Re-runs after changes to orders, tasks, customers, assets, sales, users.
    WatchedQuery* watchOrders(const QString& establishmentId, const std::optional<QStringList>& statuses,
                              const QString& search, QObject* parent);
    // The views of the query's rows, tasks and sales read in two statements.
    std::vector<WorkOrderView> ordersOf(const WatchedQuery& query);
    // Everything about one order of the establishment; nothing for an unknown id or another
    // establishment's order.
    std::optional<WorkOrderDetail> detail(const QString& establishmentId, const QString& orderId);
    // Re-runs after changes to the order, its lines, tasks, deposits, customer, asset or sale;
    // read the new value with `detail`.
    WatchedQuery* watchDetail(const QString& orderId, QObject* parent);
    // The order's deposits with their payments and methods, by creation.
    std::vector<DepositView> deposits(const QString& orderId);

    // The establishment's 500 first assets that are not deleted, matching `search` on label,
    // identifier, serial number and owner's name (not the phone): active ones first, then the
    // latest visit first (never visited last), then by label. Re-runs after changes to assets,
    // orders and customers; read its entries with `assetsOf`.
    WatchedQuery* watchAssets(const QString& establishmentId, const QString& search, QObject* parent);
    // The entries of the query's rows with their assets and owners, read in one statement.
    std::vector<AssetEntry> assetsOf(const WatchedQuery& query);
    // Every order naming the asset, whatever its establishment, status or deletion, latest
    // received first; read once.
    std::vector<WorkOrderView> assetHistory(const QString& assetId);

private:
    // Assets
    void validateAsset(const AssetDraft& draft) const;
    void checkCustomer(const AppSession& session, const std::optional<QString>& customerId);
    void uniqueIdentifier(const AppSession& session, const std::optional<QString>& identifier,
                          const std::optional<QString>& exceptId = std::nullopt);

    // Orders
    WorkOrder order(const AppSession& session, const QString& orderId);
    static void requireStatus(const WorkOrder& order, const QStringList& allowed, const QString& message);
    std::vector<WorkOrderItem> activeItems(const QString& orderId);
    // `receivedAt`: the order's intake, before which nothing can be promised.
    void validateDraft(const AppSession& session, const WorkOrderDraft& draft, const QDateTime& receivedAt);
    void refuseSecondOpenOrder(const QString& assetId, const std::optional<QString>& exceptOrderId);
    WorkOrderItem issue(const AppSession& session, const WorkOrder& order, const WorkOrderItem& item);
    void restock(const AppSession& session, const WorkOrder& order, const WorkOrderItem& item, const QString& reason);
    WorkOrderItem item(const AppSession& session, const QString& itemId);
    void refreshTotal(const AppSession& session, const QString& orderId);

    // Money
    std::vector<DepositView> heldDeposits(const QString& orderId);
    // The order's sale still stands, or is missing here (it may exist on another computer).
    bool invoiced(const WorkOrder& order);

    // Views: the orders joined to their customer and asset, without filter, order or limit;
    // and the views of such rows, their tasks and sales read in two statements.
    QString ordersQuery() const;
    std::vector<WorkOrderView> views(const SqlRows& rows);

    // Tasks
    WorkOrderTask task(const AppSession& session, const QString& taskId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    InventoryService m_inventory;
    CashService m_cash;
    HeldMoney m_held;
    SalesService m_sales;
};
