/*
 * Derives the amounts, labels and station filtering of the restaurant from rows already loaded,
 * without touching the database. The line predicates come first: the order's billable list and
 * both its sums go through them, so a change to one shifts all of these together. Nothing is
 * cached, so results follow the fields as they stand at the call.
 */
#include "features/restaurant/domain/restaurant_models.h"

#include "core/utils/money.h"

#include <stdexcept>

namespace RestaurantOrderItemX {

bool isCancelled(const RestaurantOrderItem& item) { return item.preparationStatus == PreparationStatus::cancelled; }

bool isBillable(const RestaurantOrderItem& item)
{
    return !isCancelled(item) && !item.saleId && !item.hotelChargeId;
}

// Not the opposite of isBillable: a cancelled line with neither sale nor hotel charge is neither,
// so it counts in no order total.
bool isSettled(const RestaurantOrderItem& item) { return item.saleId || item.hotelChargeId; }

// Quantity is in thousandths, hence the division: 1500 at 333 gives 499500, then 500.
qint64 amount(const RestaurantOrderItem& item) { return divRoundHalfUp(item.quantity * item.unitPrice, 1000); }

} // namespace RestaurantOrderItemX

QString OrderDetail::label() const
{
    return table ? QStringLiteral("Table ") + table->tableNumber : QStringLiteral("À emporter");
}

std::vector<RestaurantOrderItem> OrderDetail::billable() const
{
    std::vector<RestaurantOrderItem> lines;
    for (const RestaurantOrderItem& item : items)
        if (RestaurantOrderItemX::isBillable(item))
            lines.push_back(item);
    return lines;
}

// Each line is rounded before summing, so the total equals the sum of the line amounts.
qint64 OrderDetail::dueAmount() const
{
    qint64 sum = 0;
    for (const RestaurantOrderItem& item : items)
        if (RestaurantOrderItemX::isBillable(item))
            sum += RestaurantOrderItemX::amount(item);
    return sum;
}

qint64 OrderDetail::billedAmount() const
{
    qint64 sum = 0;
    for (const RestaurantOrderItem& item : items)
        if (RestaurantOrderItemX::isSettled(item))
            sum += RestaurantOrderItemX::amount(item);
    return sum;
}

QString kitchenStationLabel(KitchenStation station)
{
    switch (station) {
    case KitchenStation::kitchen:
        return QStringLiteral("Cuisine");
    case KitchenStation::bar:
        return QStringLiteral("Bar");
    case KitchenStation::all:
        break;
    }
    return QStringLiteral("Tout");
}

bool stationKeeps(KitchenStation station, const std::optional<QString>& categoryId, const QSet<QString>& barCategories)
{
    // A line without a category is never at the bar, so the kitchen takes it; every line belongs
    // to exactly one of the two stations.
    const bool atBar = categoryId && barCategories.contains(*categoryId);
    switch (station) {
    case KitchenStation::kitchen:
        return !atBar;
    case KitchenStation::bar:
        return atBar;
    case KitchenStation::all:
        break;
    }
    return true;
}

QString KitchenTicketView::label() const
{
    if (table)
        return QStringLiteral("Table ") + table->tableNumber;
    // Counting from the end keeps only the part after the last dash, whatever precedes it.
    return QStringLiteral("À emporter n° ") + order.orderNumber.section(QLatin1Char('-'), -1);
}

std::vector<qint64> equalShares(qint64 total, int shares)
{
    if (shares < 1)
        throw std::invalid_argument("n");
    const qint64 quotient = total / shares;
    // For a total of zero or more, the rest is below the share count: 1000 in 3 leaves 1, giving
    // 334, 333, 333.
    const qint64 rest = total - quotient * shares;
    std::vector<qint64> amounts;
    amounts.reserve(std::size_t(shares));
    for (int i = 0; i < shares; ++i)
        amounts.push_back(quotient + (i < rest ? 1 : 0));
    return amounts;
}

QString elapsedLabel(const QDateTime& since, const QDateTime& now)
{
    // A `since` later than `now` gives a negative count and reads as "à l'instant".
    const qint64 minutes = since.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("à l'instant");
    const qint64 hours = minutes / 60;
    if (hours < 1)
        return QString::number(minutes) + QStringLiteral(" min");
    // Hours never roll into days: 1500 minutes shows "25 h 00".
    return QString::number(hours) + QStringLiteral(" h ") + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

qint64 RecipeIngredient::cost() const { return divRoundHalfUp(quantity * product.purchasePrice, 1000); }

// Sums ingredient costs already rounded one by one; no ingredients gives 0.
qint64 RecipeDetail::cost() const
{
    qint64 sum = 0;
    for (const RecipeIngredient& ingredient : ingredients)
        sum += ingredient.cost();
    return sum;
}
