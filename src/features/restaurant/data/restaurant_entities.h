#pragma once

// The synchronisation entity names of the restaurant's rows and small helpers shared by the
// parts of RestaurantService.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace RestaurantEntity {
inline const QString table = QStringLiteral("restaurant_table");
inline const QString order = QStringLiteral("restaurant_order");
inline const QString orderItem = QStringLiteral("restaurant_order_item");
inline const QString kitchenTicket = QStringLiteral("restaurant_kitchen_ticket");
inline const QString hotelCharge = QStringLiteral("hotel_charge");
} // namespace RestaurantEntity

namespace TableStatus {
inline const QString active = QStringLiteral("active");
inline const QString inactive = QStringLiteral("inactive");
} // namespace TableStatus

// An optional text as an audit value: the text, or null.
inline nlohmann::ordered_json jsonText(const std::optional<QString>& text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}
