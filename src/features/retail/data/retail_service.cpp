/*
 * Keeps two things for an establishment: carts put aside at the till and an ordered list of
 * favourite products. A cart is a held_tickets row whose lines are JSON text in `payload`, written
 * by lineToJson() and read by lineFromJson(), so both must agree on keys and types. A ticket
 * leaves the held status once, through close(), which resume() and discard() share. Favourites are
 * a JSON array of product ids in one setting, read through decodeIds(). hold(), close() and
 * toggleFavorite() check the "retail.create" right before anything else.
 */
#include "features/retail/data/retail_service.h"

#include "core/database/app_settings.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/ids.h"

#include <algorithm>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// The SQL in hold() and watchHeld() spells this status out as a literal; all three must stay the
// same.
const QString held = QStringLiteral("held");
const QString entity = QStringLiteral("held_ticket");

// A missing sku is written as null, which lineFromJson() reads back as no sku. A key renamed here
// would make tickets already stored unreadable, or silently fall back to a default.
json lineToJson(const CartLine& line)
{
    json object = json::object();
    object["productId"] = line.productId.toStdString();
    object["name"] = line.name.toStdString();
    object["sku"] = line.sku ? json(line.sku->toStdString()) : json(nullptr);
    object["quantity"] = line.quantity;
    object["unitPrice"] = line.unitPrice;
    object["discount"] = line.discount;
    object["taxRateBp"] = line.taxRateBp;
    object["isStockable"] = line.isStockable;
    object["unitCost"] = line.unitCost;
    return object;
}

// Being noreturn, it ends the helpers' checks: the code after a call may use the value found
// without testing it again.
[[noreturn]] void badLine(const char* key)
{
    throw std::runtime_error(std::string("Ligne de ticket illisible : ") + key);
}

QString requiredText(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        badLine(key);
    return QString::fromStdString(found->get<std::string>());
}

// is_number_integer() refuses 2.0 as well as text, so a fractional amount raises an error instead
// of being cut to an integer.
qint64 requiredInteger(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        badLine(key);
    return found->get<qint64>();
}

// Absent and null both mean 0, but a value of the wrong type is still an error.
qint64 optionalInteger(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return 0;
    if (!found->is_number_integer())
        badLine(key);
    return found->get<qint64>();
}

} // namespace

RetailService::RetailService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
{
}

// Refuses an empty cart before opening the transaction, then counts, names and inserts the ticket
// inside it, so that the count behind the default name and the insert belong together.
HeldTicket RetailService::hold(const AppSession& session, const std::optional<QString>& customerId,
                               qint64 globalDiscount, const QString& label, const std::vector<CartLine>& lines,
                               qint64 total)
{
    session.require(QStringLiteral("retail.create"));
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Le panier est vide.")));
    return m_database.transaction([&] {
        const QDateTime now = m_clock.now();
        const qint64 count = m_database.connection()
                                 .selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM held_tickets WHERE "
                                                             "establishment_id = ? AND status = 'held'"),
                                              { session.establishment.id })
                                 .toLongLong();
        QString name = label.trimmed();
        // The number is a position among the tickets held now, not an identifier: with two tickets
        // held, the next is "Ticket 3" followed by the time. Tickets are found by id.
        if (name.isEmpty())
            name = QStringLiteral("Ticket %1 — %2").arg(count + 1).arg(now.time().toString(QStringLiteral("HH:mm")));
        json payload = json::array();
        for (const CartLine& line : lines)
            payload.push_back(lineToJson(line));
        HeldTicketsCompanion values = HeldTicketsCompanion::insert(newId(), session.establishment.id, session.user.id,
                                                                   name, QString::fromStdString(payload.dump()));
        values.createdAt = now;
        values.updatedAt = now;
        values.customerId = customerId;
        values.globalDiscount = globalDiscount;
        // Counts lines, not units: one line with a quantity of 5 counts as 1.
        values.itemCount = static_cast<qint64>(lines.size());
        // The caller's figure is stored as given; it is not computed again from the lines.
        values.totalAmount = total;
        return m_writes.insert(m_database.heldTickets(), values, session.deviceId, entity);
    });
}

std::vector<CartLine> RetailService::linesOf(const HeldTicket& ticket)
{
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // is not an array, so it ends in the same error as valid JSON of the wrong shape.
    const json payload = json::parse(ticket.payload.toStdString(), nullptr, false);
    if (!payload.is_array())
        throw std::runtime_error("Contenu de ticket illisible.");
    std::vector<CartLine> lines;
    lines.reserve(payload.size());
    // One bad line fails the whole ticket, so the till never receives a cart with lines missing.
    for (const json& element : payload) {
        if (!element.is_object())
            throw std::runtime_error("Contenu de ticket illisible.");
        lines.push_back(lineFromJson(element));
    }
    return lines;
}

// Product id, name, quantity and unit price are mandatory; the other fields have defaults, so a
// line stored without them still loads.
CartLine RetailService::lineFromJson(const json& object)
{
    CartLine line;
    line.productId = requiredText(object, "productId");
    line.name = requiredText(object, "name");
    if (const auto sku = object.find("sku"); sku != object.end() && !sku->is_null()) {
        if (!sku->is_string())
            badLine("sku");
        line.sku = QString::fromStdString(sku->get<std::string>());
    }
    line.quantity = requiredInteger(object, "quantity");
    line.unitPrice = requiredInteger(object, "unitPrice");
    line.discount = optionalInteger(object, "discount");
    line.taxRateBp = optionalInteger(object, "taxRateBp");
    // Set before the lookup: a line whose flag is absent or null counts as stockable.
    line.isStockable = true;
    if (const auto stockable = object.find("isStockable"); stockable != object.end() && !stockable->is_null()) {
        if (!stockable->is_boolean())
            badLine("isStockable");
        line.isStockable = stockable->get<bool>();
    }
    line.unitCost = optionalInteger(object, "unitCost");
    return line;
}

// rowid settles the order of tickets created at the same instant. Once a ticket is closed it no
// longer matches the status filter and drops out of the list.
WatchedQuery* RetailService::watchHeld(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM held_tickets WHERE establishment_id = ? AND status = 'held' "
                                           "ORDER BY created_at, rowid"),
                            { establishmentId }, parent);
}

// Expects a query from watchHeld(), whose SELECT * supplies the columns that fromRow() reads.
std::vector<HeldTicket> RetailService::heldOf(const WatchedQuery& query)
{
    std::vector<HeldTicket> tickets;
    tickets.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        tickets.push_back(HeldTicket::fromRow(row));
    return tickets;
}

HeldTicket RetailService::resume(const AppSession& session, const QString& ticketId)
{
    return close(session, ticketId, QStringLiteral("resumed"));
}

HeldTicket RetailService::discard(const AppSession& session, const QString& ticketId)
{
    return close(session, ticketId, QStringLiteral("discarded"));
}

namespace {

// A held ticket taken up once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind heldTicketTakeUp { "held_ticket_take_up", "held ticket", "the ticket's status (its cart goes back to the till)" };

} // namespace

// The status is read and changed in one transaction, so the check applies to the row being
// updated. A second attempt fails with the same message whether the first one resumed or discarded
// the ticket.
HeldTicket RetailService::close(const AppSession& session, const QString& ticketId, const QString& status)
{
    session.require(QStringLiteral("retail.create"));
    return m_database.transaction([&] {
        const std::optional<HeldTicket> ticket = m_database.heldTickets().findById(ticketId);
        if (!ticket)
            throw BusinessException(tr(QStringLiteral("Ticket introuvable.")));
        if (ticket->status != held)
            throw BusinessException(tr(QStringLiteral("Ce ticket a déjà été repris.")));
        // Keyed by the ticket alone, not by the new status, so resuming and discarding the same
        // ticket count as the same change.
        const OneTimeChange once(heldTicketTakeUp, ticketId);
        HeldTicketsCompanion changes;
        changes.status = status;
        const HeldTicket updated = m_writes.update(m_database.heldTickets(), ticketId, changes, session.deviceId, entity);
        // Only a discard is logged here, since its cart does not go back to the till. The label
        // and total come from the row read before the update.
        if (status == u"discarded") {
            json values = json::object();
            values["label"] = ticket->label.toStdString();
            values["total"] = ticket->totalAmount;
            m_audit.log(session, QStringLiteral("held_ticket_discarded"), entity,
                        { .entityId = ticketId, .newValues = values });
        }
        return updated;
    });
}

std::vector<QString> RetailService::favoriteIds(const QString& establishmentId)
{
    return decodeIds(AppSettings(m_database).read(favoritesKey, establishmentId));
}

// Lenient where linesOf() is strict: absent, empty or unreadable text gives an empty list. One
// element that is not text empties the whole result, so ["a", 3] gives nothing rather than "a".
std::vector<QString> RetailService::decodeIds(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const json value = json::parse(text->toStdString(), nullptr, false);
    if (!value.is_array())
        return {};
    std::vector<QString> ids;
    for (const json& element : value) {
        if (!element.is_string())
            return {};
        ids.push_back(QString::fromStdString(element.get<std::string>()));
    }
    return ids;
}

// Returns true when the product was added and false when it was removed. The whole list is read,
// changed and written back.
bool RetailService::toggleFavorite(const AppSession& session, const QString& productId)
{
    session.require(QStringLiteral("retail.create"));
    std::vector<QString> ids = favoriteIds(session.establishment.id);
    bool added = false;
    if (const auto found = std::find(ids.begin(), ids.end(), productId); found != ids.end()) {
        ids.erase(found);
    } else {
        // The limit is tested only when adding, so a full list can still be shortened. A new
        // favourite goes to the end, which is also its place in the display order.
        if (ids.size() >= static_cast<size_t>(maxFavorites))
            throw ValidationException(tr(QStringLiteral("Au plus {a} favoris : retirez-en un d'abord."),
                                         { { QStringLiteral("a"), QString::number(maxFavorites) } }));
        ids.push_back(productId);
        added = true;
    }
    saveFavorites(session, ids);
    return added;
}

void RetailService::saveFavorites(const AppSession& session, const std::vector<QString>& ids)
{
    json value = json::array();
    for (const QString& id : ids)
        value.push_back(id.toStdString());
    AppSettings(m_database).write(favoritesKey, QString::fromStdString(value.dump()), session.establishment.id);
}

WatchedQuery* RetailService::watchFavorites(const QString& establishmentId, QObject* parent)
{
    return AppSettings(m_database).watch(favoritesKey, establishmentId, parent);
}

// Turns the watched setting into products in two steps: one query fetches the usable ones, then a
// pass over the saved ids puts them in order.
std::vector<Product> RetailService::favoritesOf(const WatchedQuery& query, const QString& establishmentId)
{
    std::optional<QString> value;
    if (!query.rows().empty())
        value = query.rows().front().value(QStringLiteral("value")).toString();
    const std::vector<QString> ids = decodeIds(value);
    // Stopping here also means that json_each() below only receives text already decoded as an
    // array of strings.
    if (ids.empty())
        return {};
    // The setting's JSON text is bound as it is and unpacked by json_each(), so one parameter
    // serves any number of ids.
    const std::vector<Product> found = m_database.products().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND is_active = 1 AND id IN (SELECT value FROM "
                       "json_each(?))"),
        { establishmentId, value.value_or(QString()) });
    // The query promises no order, so the saved ids drive the loop. Ids without a usable product
    // are skipped: with A, B, C saved and B inactive, the result is A, C, while B stays in the
    // setting and shows again if it is reactivated.
    std::vector<Product> ordered;
    for (const QString& id : ids) {
        const auto product = std::find_if(found.begin(), found.end(), [&](const Product& p) { return p.id == id; });
        if (product != found.end())
            ordered.push_back(*product);
    }
    return ordered;
}
