#pragma once

// "Chambres": every room of the establishment (withdrawn ones included, by number) with its
// capacity, floor and price, and a switch that withdraws it from sale or puts it back; a row
// opens its form, "Ajouter une chambre" a new one. The list follows the database while the
// dialog is open, so a refused switch shows the stored status again.

#include "core/database/generated/hotel_tables.h"
#include "shared/widgets/switch_list_dialog.h"

#include <QStringList>

#include <optional>
#include <vector>

class AppContext;
class RoomForm;
class WatchedQuery;

struct AppSession;

// A room's line under its title: "{a} pers.{b} — {c} la nuit" with the capacity, " — étage {a}"
// when the room has a floor, and the price in the organisation's currency; translated.
QString roomLineDetails(const HotelRoom& room, const AppSession* session);

class RoomsDialog final : public SwitchListDialog
{
    Q_OBJECT

public:
    RoomsDialog(AppContext& context, QWidget* parent);

    const std::vector<HotelRoom>& rooms() const { return m_rooms; }
    // Each row's title and details joined by " | ", or the empty message.
    QStringList rowTexts() const { return lineTexts(); }
    QPushButton* addRoomButton() const { return addLineButton(); }

    // Opens the form of `room` (absent: a new room); "Enregistrer" saves from the open form, which
    // stays open with what was typed when the service refuses, the refusal shown over it.
    void edit(const std::optional<HotelRoom>& room);
    // What the switch of `roomId` asks: on sale ("clean") or withdrawn ("inactive").
    void setOnSale(const QString& roomId, bool onSale);

private:
    void openLine(std::optional<std::size_t> index) override;
    void switchLine(const QString& id, bool on) override { setOnSale(id, on); }
    void redraw();
    // Saves the texts `form` holds for `room`: true when saved, false when refused.
    bool save(RoomForm& form, const std::optional<HotelRoom>& room);

    AppContext& m_context;
    WatchedQuery* m_query = nullptr;
    std::vector<HotelRoom> m_rooms;
};
