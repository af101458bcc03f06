/*
 * Reads and writes an establishment's promotions and looks up the product data needed to price and
 * name them. A write checks the session's right, then opens a transaction in which the row is
 * confirmed to belong to the establishment, changed, and recorded in the audit log. Deletion is a
 * timestamp on the row, so the reads here filter on it. The till uses the active list and the
 * product context, while the management screen uses the watched list and the product names.
 */
#include "features/supermarket/data/supermarket_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QStringList>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

// Shared by the tracked writes and the audit entries, so both name the entity alike.
const QString promotionEntity = QStringLiteral("promotion");

bool isChoice(const std::vector<PromotionChoice>& choices, const QString& code)
{
    return std::any_of(choices.begin(), choices.end(),
                       [&](const PromotionChoice& choice) { return code == QLatin1String(choice.code); });
}

// It always throws, so a validation stops at its first failing rule and the lines after a call may
// rely on that rule. The message is the French source text, translated here.
void refuse(const char* message)
{
    throw ValidationException(tr(QString::fromUtf8(message)));
}

// A QSet has no defined order, so the days are sorted as numbers to give the same set the same
// text: {5, 1, 3} becomes "1,3,5".
QString joinedDays(const QSet<int>& days)
{
    std::vector<int> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList pieces;
    for (int day : sorted)
        pieces << QString::number(day);
    return pieces.join(QLatin1Char(','));
}

} // namespace

SupermarketService::SupermarketService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
{
}

std::vector<Promotion> SupermarketService::activePromotions(const QString& establishmentId)
{
    // "After now": at or after the next millisecond, the finest step a stored time has.
    const SqlCondition later = dateTimeAtOrAfter(QStringLiteral("ends_at"), m_clock.now().addMSecs(1));
    SqlParams params { establishmentId };
    // The establishment is bound first and the end date after it, in the order their markers
    // appear in the SQL below.
    params += later.params;
    // Promotions still to start are kept because the till loads this list once and goes on pricing
    // with it.
    return m_database.promotions().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND is_active = 1 AND (ends_at IS NULL OR (%1))")
            .arg(later.sql),
        params, QStringLiteral("julianday(starts_at), rowid"));
}

QHash<QString, ProductPromoContext> SupermarketService::promoContext(const std::vector<QString>& productIds)
{
    QHash<QString, ProductPromoContext> context;
    QStringList distinct;
    QSet<QString> seen;
    // Repeats are dropped and the first-seen order is kept. The number of markers and the number
    // of bound values both come from this reduced list, so they agree.
    for (const QString& id : productIds)
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct << id;
        }
    if (distinct.isEmpty())
        return context;
    SqlParams params;
    for (const QString& id : distinct)
        params << id;
    // The left join keeps a product without a category in the result; its aisle then reads as
    // null.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT p.id AS id, p.category_id AS category_id, c.aisle_id AS aisle_id FROM products p "
                       "LEFT JOIN categories c ON c.id = p.category_id WHERE p.id IN (%1)")
            .arg(boundMarkers(distinct.size())),
        params);
    // A null column becomes an absent value rather than an empty text, so "no category" cannot be
    // confused with an id.
    const auto text = [](const QVariant& value) {
        return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    };
    for (const SqlRow& row : rows)
        context.insert(row.value(QStringLiteral("id")).toString(),
                       ProductPromoContext { .aisleId = text(row.value(QStringLiteral("aisle_id"))),
                                             .categoryId = text(row.value(QStringLiteral("category_id"))) });
    return context;
}

// The order of the tests decides which message a draft with several mistakes gets. It reads the
// draft alone and never the database, so rules that depend on stored rows belong to
// savePromotion().
void SupermarketService::_validate(const PromotionDraft& draft)
{
    if (draft.name.trimmed().isEmpty())
        refuse("Donnez un nom à la promotion.");
    if (!isChoice(promotionKinds(), draft.kind))
        refuse("Type de promotion inconnu.");
    if (!isChoice(promotionTargets(), draft.targetType))
        refuse("Cible inconnue.");
    if (draft.targetType != u"all" && (!draft.targetId || draft.targetId->isEmpty()))
        refuse("Choisissez le produit, la famille ou le rayon concerné.");
    // The value counts hundredths of a percent: 1250 is 12.5 % and 10000, the highest accepted, is
    // 100 %.
    if (draft.kind == u"percent" && (!draft.percentBp || *draft.percentBp < 1 || *draft.percentBp > 10000))
        refuse("Pourcentage invalide (0 à 100 %).");
    if (draft.kind == u"price") {
        if (draft.targetType != u"product")
            refuse("Un prix promotionnel porte sur un seul produit.");
        // A price of zero is accepted; an absent or negative one is refused.
        if (!draft.price || *draft.price < 0)
            refuse("Prix promotionnel invalide.");
    }
    if (draft.kind == u"multibuy") {
        // Missing quantities read as 0 and so fail the test below. Buying 3 and paying 2 passes,
        // while 3 for 3 is refused because nothing would be free.
        const qint64 buy = draft.buyQuantity.value_or(0);
        const qint64 pay = draft.payQuantity.value_or(0);
        if (pay <= 0 || pay >= buy)
            refuse("Lot invalide : par exemple 3 achetés, 2 payés.");
    }
    // An absent end means the promotion has no limit. An end equal to the start is refused as well
    // as an earlier one.
    if (draft.endsAt && !(draft.startsAt < *draft.endsAt))
        refuse("La fin doit suivre le début.");
    for (int day : draft.daysOfWeek)
        if (day < 1 || day > 7)
            refuse("Jour de la semaine invalide.");
}

Promotion SupermarketService::savePromotion(const AppSession& session, const PromotionDraft& draft,
                                            const std::optional<QString>& promotionId)
{
    session.require(promotionId ? QStringLiteral("supermarket.update") : QStringLiteral("supermarket.create"));
    // Must come before the price comparison below, which dereferences the draft's price without
    // testing it.
    _validate(draft);
    // A promotional price is a lower price: at or above the product's own one it would sell dearer
    // under the name of a promotion.
    if (draft.kind == u"price") {
        const std::optional<Product> product = m_database.products().findById(draft.targetId.value_or(QString()));
        // Equality is refused too: for a sale price of 500, a promotional price of 500 fails and
        // 499 passes.
        if (product && *draft.price >= product->salePrice)
            refuse("Le prix promotionnel doit être inférieur au prix de vente.");
    }
    const bool all = draft.targetType == u"all";
    // An id left in a draft that targets everything is dropped here, so the stored target type and
    // id cannot contradict each other.
    const std::optional<QString> targetId = all ? std::nullopt : draft.targetId;
    PromotionsCompanion values;
    values.name = draft.name.trimmed();
    values.kind = draft.kind;
    values.targetType = draft.targetType;
    values.targetId = targetId;
    // Values belonging to another kind are not passed on: a "percent" draft that still carries a
    // price and quantities saves the percentage alone.
    values.percentBp = draft.kind == u"percent" ? draft.percentBp : std::nullopt;
    values.price = draft.kind == u"price" ? draft.price : std::nullopt;
    values.buyQuantity = draft.kind == u"multibuy" ? draft.buyQuantity : std::nullopt;
    values.payQuantity = draft.kind == u"multibuy" ? draft.payQuantity : std::nullopt;
    values.startsAt = draft.startsAt;
    values.endsAt = draft.endsAt;
    values.daysOfWeek = joinedDays(draft.daysOfWeek);
    // The row and its audit entry share one transaction, so a failure in either leaves neither
    // behind.
    return m_database.transaction([&] {
        Promotion saved;
        if (promotionId) {
            // Called for its exception; the returned row is not needed. It stops an edit of a
            // deleted promotion or one of another establishment before anything is written.
            ownPromotion(session, *promotionId);
            saved = m_writes.update(m_database.promotions(), *promotionId, values, session.deviceId, promotionEntity);
        } else {
            // insert() takes the fields a new row cannot do without, under a fresh id and the
            // session's establishment. The optional fields are copied from `values`, so a new
            // optional field has to be added to this list as well as above.
            PromotionsCompanion inserted = PromotionsCompanion::insert(newId(), session.establishment.id,
                                                                       values.name.value(), draft.kind,
                                                                       draft.targetType, draft.startsAt);
            inserted.targetId = values.targetId;
            inserted.percentBp = values.percentBp;
            inserted.price = values.price;
            inserted.buyQuantity = values.buyQuantity;
            inserted.payQuantity = values.payQuantity;
            inserted.endsAt = values.endsAt;
            inserted.daysOfWeek = values.daysOfWeek;
            saved = m_writes.insert(m_database.promotions(), inserted, session.deviceId, promotionEntity);
        }
        // The entry is built from the saved row rather than the draft, so it records what was
        // stored, such as the trimmed name.
        json audit = json::object();
        audit["name"] = saved.name.toStdString();
        audit["kind"] = saved.kind.toStdString();
        // Type and id are joined by a colon, as in "product:<id>"; a promotion on everything gives
        // "all:".
        audit["target"] = (saved.targetType + QLatin1Char(':') + saved.targetId.value_or(QString())).toStdString();
        audit["starts"] = DateTimeCodec::toIsoText(saved.startsAt).toStdString();
        audit["ends"] = saved.endsAt ? json(DateTimeCodec::toIsoText(*saved.endsAt).toStdString()) : json(nullptr);
        m_audit.log(session, promotionId ? QStringLiteral("promotion_updated") : QStringLiteral("promotion_created"),
                    promotionEntity, { .entityId = saved.id, .newValues = audit });
        return saved;
    });
}

void SupermarketService::deletePromotion(const AppSession& session, const QString& promotionId)
{
    session.require(QStringLiteral("supermarket.delete"));
    m_database.transaction([&] {
        // A promotion already deleted is no longer found here, so a second deletion throws instead
        // of replacing the first timestamp.
        ownPromotion(session, promotionId);
        PromotionsCompanion changes;
        changes.deletedAt = std::optional<QDateTime>(m_clock.now());
        changes.isActive = false;
        m_writes.update(m_database.promotions(), promotionId, changes, session.deviceId, promotionEntity);
        m_audit.log(session, QStringLiteral("promotion_deleted"), promotionEntity, { .entityId = promotionId });
    });
}

void SupermarketService::setPromotionActive(const AppSession& session, const QString& promotionId, bool active)
{
    session.require(QStringLiteral("supermarket.update"));
    m_database.transaction([&] {
        ownPromotion(session, promotionId);
        PromotionsCompanion changes;
        // Just the flag is set, even when it already has that value; the audit entry is written in
        // that case too.
        changes.isActive = active;
        m_writes.update(m_database.promotions(), promotionId, changes, session.deviceId, promotionEntity);
        m_audit.log(session, active ? QStringLiteral("promotion_enabled") : QStringLiteral("promotion_disabled"),
                    promotionEntity, { .entityId = promotionId });
    });
}

WatchedQuery* SupermarketService::watchPromotions(const QString& establishmentId, QObject* parent)
{
    // Switched-off and ended promotions stay in this list, unlike in activePromotions(), so that
    // they can still be managed. The rowid settles the order of promotions that start at the same
    // instant.
    return m_database.watch(QStringLiteral("SELECT * FROM promotions WHERE establishment_id = ? AND deleted_at IS NULL "
                                           "ORDER BY julianday(starts_at) DESC, rowid DESC"),
                            { establishmentId }, parent);
}

// Converts the rows the query holds at the moment of the call; the returned copies do not follow
// later changes.
std::vector<Promotion> SupermarketService::promotionsOf(const WatchedQuery& query)
{
    std::vector<Promotion> promotions;
    promotions.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        promotions.push_back(Promotion::fromRow(row));
    return promotions;
}

std::vector<std::pair<QString, QString>> SupermarketService::activeProductNames(const QString& establishmentId,
                                                                                const std::optional<QSet<QString>>& ids)
{
    std::vector<std::pair<QString, QString>> names;
    // An absent set and an empty one differ: absent means all active products, empty means none
    // and returns without a query.
    if (ids && ids->isEmpty())
        return names;
    QString sql = QStringLiteral("SELECT id, name FROM products WHERE establishment_id = ? AND deleted_at IS NULL "
                                 "AND is_active = 1");
    SqlParams params { establishmentId };
    if (ids) {
        // This condition is appended after the establishment's, so the ids must be bound after it
        // too.
        sql += QStringLiteral(" AND id IN (%1)").arg(boundMarkers(ids->size()));
        for (const QString& id : *ids)
            params << id;
    }
    sql += QStringLiteral(" ORDER BY name, rowid");
    const SqlRows rows = m_database.customSelect(sql, params);
    names.reserve(rows.size());
    for (const SqlRow& row : rows)
        names.emplace_back(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString());
    return names;
}

// Callers run this inside their transaction, just before the write it protects. A deleted
// promotion, an unknown id and another establishment's promotion all give the same message, so the
// refusal does not reveal which case it was.
Promotion SupermarketService::ownPromotion(const AppSession& session, const QString& promotionId)
{
    const std::optional<Promotion> found = m_database.promotions().selectOne(
        QStringLiteral("id = ? AND establishment_id = ? AND deleted_at IS NULL"), { promotionId, session.establishment.id });
    if (!found)
        throw BusinessException(tr(QStringLiteral("Promotion introuvable.")));
    return *found;
}
