#pragma once

// "Changer de chambre": the rooms a guest can move to, one entry each (number, type, housekeeping
// label and price, assembled from their pieces and shown as written), or "Aucune chambre libre sur
// la période." when there is none. Choosing an entry (a click, or Enter on it) closes the list
// with that room.

#include "core/database/generated/hotel_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <functional>
#include <optional>
#include <vector>

class QListWidget;

class RoomChoiceDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `priceOf` writes a room's price per night.
    RoomChoiceDialog(std::vector<HotelRoom> rooms, const std::function<QString(qint64)>& priceOf, QWidget* parent = nullptr);

    // The text of a room's entry.
    static QString entryText(const HotelRoom& room, const QString& price);

    const std::optional<HotelRoom>& chosen() const { return m_chosen; }
    // Null when no room is offered.
    QListWidget* roomList() const { return m_list; }
    void choose(int row);

private:
    std::vector<HotelRoom> m_rooms;
    std::optional<HotelRoom> m_chosen;
    QListWidget* m_list = nullptr;
};
