#pragma once

// The retail counter's own records: carts parked as held tickets, and the till's favourite
// products of each establishment.
//
// Held tickets: a cart is stored in one `held_tickets` row (lines as a JSON array, customer,
// global discount, line count, total) in status "held"; it leaves the list once, to "resumed" or
// "discarded", and never changes again. Rows are synchronised like any business row.
//
// Favourites: the "pos_favorites" setting of the establishment on this computer, a JSON array
// of product ids in the order they were added, at most `maxFavorites`. A local setting: nothing
// is queued for synchronisation.
//
// hold, resume, discard and toggleFavorite require "retail.create" before anything else; the
// reads check nothing. Every value reaches SQL as a bound parameter.

#include "features/sales/domain/sale_values.h"

#include "core/database/app_database.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class RetailService final
{
public:
    static constexpr int maxFavorites = 36;
    static inline const QString favoritesKey = QStringLiteral("pos_favorites");

    // The database is borrowed and must outlive the service.
    explicit RetailService(AppDatabase& database, SystemClock clock = {});

    // Stores the cart as a held ticket and returns the row. Refuses an empty cart
    // (ValidationException "Le panier est vide."). A blank label becomes
    // "Ticket <held count + 1> — HH:mm". The lines are stored as given, without components.
    HeldTicket hold(const AppSession& session, const std::optional<QString>& customerId, qint64 globalDiscount,
                    const QString& label, const std::vector<CartLine>& lines, qint64 total);

    // The lines of a ticket's payload; throws std::runtime_error on a payload that is not an
    // array of objects, or a line missing a required key or with a wrong type.
    static std::vector<CartLine> linesOf(const HeldTicket& ticket);
    static CartLine lineFromJson(const nlohmann::ordered_json& object);

    // The establishment's held tickets, oldest first, re-run after every change of the table.
    WatchedQuery* watchHeld(const QString& establishmentId, QObject* parent);
    static std::vector<HeldTicket> heldOf(const WatchedQuery& query);

    // Closes a held ticket; BusinessException "Ce ticket a déjà été repris." when it is no
    // longer held. Discarding is audited ("held_ticket_discarded"), resuming is not.
    HeldTicket resume(const AppSession& session, const QString& ticketId);
    HeldTicket discard(const AppSession& session, const QString& ticketId);

    std::vector<QString> favoriteIds(const QString& establishmentId);
    // True when the product became a favourite, false when it was removed. A 37th favourite is
    // refused ("Au plus {a} favoris : retirez-en un d'abord."). Read and write are not one
    // transaction: the setting is this computer's own.
    bool toggleFavorite(const AppSession& session, const QString& productId);
    // The favourites setting of the establishment, re-run after every write to app_settings.
    WatchedQuery* watchFavorites(const QString& establishmentId, QObject* parent);
    // The active, undeleted products of the watched setting, in stored order.
    std::vector<Product> favoritesOf(const WatchedQuery& query, const QString& establishmentId);

    // Any value that is not a JSON array of strings reads as no favourites.
    static std::vector<QString> decodeIds(const std::optional<QString>& text);

private:
    HeldTicket close(const AppSession& session, const QString& ticketId, const QString& status);
    void saveFavorites(const AppSession& session, const std::vector<QString>& ids);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
};
