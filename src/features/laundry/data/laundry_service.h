#pragma once

// The deposits of a laundry and dry-cleaning shop: each deposit is sold at drop-off through the
// sale engine (paid in full, in part or not at all, the rest staying as the sale's balance due),
// each garment is one piece with its own printed tag, the pieces go through the work steps and
// the deposit is handed back against its balance, or cancelled with its sale.
//
// Contract
//   1. Every writing operation checks its permission first, then runs one transaction (joining
//      the caller's as a savepoint) and writes through TrackedWrites; a refusal anywhere, the
//      sale engine's included, leaves every table, the document counters and the
//      synchronisation queue as they were.
//   2. A deposit, a piece or a customer of another establishment than the session's is refused
//      exactly like a missing one ("Dépôt introuvable.", "Article introuvable.", "Client
//      introuvable."): a tag scanned in one shop never hands back, or cashes into this till,
//      another shop's deposit. Reads by id follow the same rule.
//   3. Tag codes are unique over the whole table, although references are counted per
//      establishment: a shop whose next reference already tags a piece (another shop on this
//      computer drew it) draws the following number instead. A single shop's series is
//      unchanged.
//   4. The deposit's status is recomputed from its pieces after every step (syncOrderStatus);
//      "ready_at" holds the time it last became ready and is cleared when it stops being ready.
//
// Audit actions, on the entity "laundry_order": "laundry_received", "laundry_ready",
// "laundry_delivered". No statement text is built from input: every value is bound.

#include "features/laundry/domain/laundry_values.h"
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

// The most pieces one deposit may hold.
inline constexpr qint64 maxLaundryPieces = 200;
// The most deposits one list shows.
inline constexpr int maxLaundryListed = 300;

class LaundryService final
{
public:
    // The database is borrowed and must outlive the service; the sale engine is its own.
    explicit LaundryService(AppDatabase& database, SystemClock clock = {});

    // Permission "laundry.create" (the engine checks "sales.create"). Refuses, before anything is
    // written (ValidationException): no line or a line below 1 piece "Ajoutez au moins un
    // article."; a promised day that is no calendar day "Date de retrait invalide."; one before
    // today "La date de retrait est passée."; a delivery with a blank address "Indiquez
    // l'adresse de livraison."; more than 200 pieces "200 articles au plus par dépôt.". Then, in
    // one transaction: "Client introuvable."; a product missing or of another shop "Article
    // inconnu."; a negative price "Prix invalide."; the engine's refusals unchanged (credit
    // limit, cash without an open session...). Writes the number "PR-<year>-<computer>-NNNNNN",
    // the sale (lines merged by product and price, note "Dépôt pressing <reference>"), the
    // deposit, one piece per garment tagged "<reference>-NN" and the audit "laundry_received".
    LaundryOrder createOrder(const AppSession& session, const LaundryDraft& draft);
    // The refusals of createOrder that come before anything is read or written (the lines, the
    // promised day, the address, the number of pieces), for the form to give them before the
    // payment is asked.
    void checkDraft(const LaundryDraft& draft) const;

    // The products the drop-off form offers: the establishment's active, not deleted services,
    // by name.
    std::vector<Product> catalog(const QString& establishmentId);

    // The piece of the establishment whose tag is `code` trimmed and in upper case, or nothing.
    std::optional<LaundryItem> findTag(const QString& establishmentId, const QString& code);

    // The deposit list of the establishment: with a trimmed `search`, the deposits (of every
    // status) whose reference, customer name, phone or one of whose tags contains it, folded by
    // the search fold ("%" and "_" typed act as wildcards), read through the trigram indexes of
    // references, customers and tags when the text allows; without, those of `statuses` (every status when none). By promised day then
    // deposit time, 300 at most. Re-runs when deposits, pieces, customers or sales change.
    WatchedQuery* watchOrders(const QString& establishmentId, const QString& search,
                              const std::optional<QStringList>& statuses, QObject* parent);
    // The views of the list's rows, their pieces read in one query.
    std::vector<LaundryOrderView> ordersOf(const WatchedQuery& query);

    // One deposit of the establishment, followed like the list; empty while no such deposit.
    WatchedQuery* watchOrdersById(const QString& establishmentId, const QString& orderId, QObject* parent);
    std::optional<LaundryOrderView> orderOf(const WatchedQuery& query);
    // The deposit read once (the first value of its watched query).
    std::optional<LaundryOrderView> orderView(const QString& establishmentId, const QString& orderId);

    // Permission "laundry.update". Moves one piece to a step (any step after any other, the same
    // one again included). Refuses "Étape inconnue." (ValidationException) for anything but
    // received, washing, ironing or ready, and "Ce dépôt est clôturé." (BusinessException)
    // for a delivered or cancelled deposit.
    void setItemStatus(const AppSession& session, const QString& itemId, const QString& step);
    // Permission "laundry.update". Every piece of an open deposit becomes ready; "Ce dépôt est
    // clôturé." otherwise.
    void setAllItems(const AppSession& session, const QString& orderId);

    // Permission "laundry.validate". Hands a ready deposit back: the payments (possibly none) go
    // to the sale through the engine's paySale; a rest of 1 or more is refused "Reste à payer
    // avant le retrait : {a}." unless `onAccount` leaves it due, the payment of the same call
    // undone with it. Every piece becomes "delivered"; `deliveredTo` is stored trimmed (blank as
    // none). Refuses "Le dépôt n'est pas prêt : tous les articles doivent être prêts." for any
    // other status. Audit "laundry_delivered" with "paid" and "credit".
    void deliver(const AppSession& session, const QString& orderId, bool onAccount, const QString& deliveredTo,
                 const std::vector<PaymentInput>& payments);

    // Permission "laundry.cancel". Cancels an open deposit and its sale (the engine refunds what
    // was paid and checks "sales.cancel"); the pieces keep their steps. Refuses "Le motif est
    // obligatoire." (ValidationException) and "Ce dépôt est clôturé.".
    void cancel(const AppSession& session, const QString& orderId, const QString& reason);

private:
    std::vector<LaundryItem> items(const QString& orderId);
    // The session establishment's deposit, "Dépôt introuvable." otherwise.
    LaundryOrder order(const AppSession& session, const QString& orderId);
    void syncOrderStatus(const AppSession& session, const LaundryOrder& order);
    // The next deposit reference whose first tag is free over every establishment.
    QString freeReference(const AppSession& session, const QDateTime& now);
    QString viewSql(const QString& where) const;
    // What the list reads for a search text already folded: the deposits "f" (every deposit, or
    // those the search indexes propose) and the condition each must meet, with their values.
    struct SearchClause {
        QString from;
        SqlParams fromParams;
        QString condition;
        SqlParams params;
    };
    // Above this many rows proposed by the indexes, the deposits are walked in list order.
    static constexpr int laundrySearchProposalLimit = 5000;
    SearchClause searchClause(const QString& establishmentId, const QString& folded) const;
    std::vector<LaundryOrderView> views(const SqlRows& rows);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    SalesService m_sales;
};
