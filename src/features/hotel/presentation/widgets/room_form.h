#pragma once

// The form of one room: "Numéro *", "Type *" (with the types already in use as a hint and as
// completions), "Personnes" beside "Étage", and "Prix de la nuit *" in major units with the
// currency's symbol after it. "Enregistrer" takes the texts as typed (result()) and runs the
// submit action the caller gave, which reads the figures and saves: a refusal keeps the form open
// with what was typed, success closes it. A new room proposes the first existing type (else
// "Standard") and 2 persons; an existing one starts from its own values.

#include "core/database/generated/hotel_tables.h"
#include "core/database/table.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

struct AppSession;

struct RoomFormValues {
    QString number;
    QString type;
    QString capacity;
    QString floor;
    QString price;

    bool operator==(const RoomFormValues&) const = default;
};

// The distinct types of `rooms`, in text order.
QStringList existingRoomTypes(const std::vector<HotelRoom>& rooms);
// The hint under the type: "Existants : {a}" with those types joined by ", ", or
// "Standard, Double, Suite…" without any; translated.
QString roomTypesHint(const std::vector<HotelRoom>& rooms);
// The starting values of `room`, or of a new room among `rooms`; the price with exactly the
// currency's decimals and a point (1250 in a two-decimal currency reads 12.50).
// `session` gives the currency.
RoomFormValues roomFormStart(const std::optional<HotelRoom>& room, const std::vector<HotelRoom>& rooms,
                             const AppSession* session);

class RoomForm final : public StandardDialog
{
    Q_OBJECT

public:
    // `room` absent: a new room. `rooms`: the listed rooms, for the types.
    RoomForm(const std::optional<HotelRoom>& room, const std::vector<HotelRoom>& rooms, const AppSession* session,
             QWidget* parent);

    // The texts as typed at the last press of "Enregistrer".
    const std::optional<RoomFormValues>& result() const { return m_result; }
    // The number, type and floor take at most what their columns of `rooms` hold, on one line.
    void limitToColumns(const Table& rooms);
    QLineEdit* numberField() const { return m_number; }
    QLineEdit* typeField() const { return m_type; }
    QLabel* typeHint() const { return m_hint; }
    QLineEdit* capacityField() const { return m_capacity; }
    QLineEdit* floorField() const { return m_floor; }
    QLineEdit* priceField() const { return m_price; }
    QPushButton* saveButton() const { return m_save; }

private:
    QLineEdit* m_number = nullptr;
    QLineEdit* m_type = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_capacity = nullptr;
    QLineEdit* m_floor = nullptr;
    QLineEdit* m_price = nullptr;
    QPushButton* m_save = nullptr;
    std::optional<RoomFormValues> m_result;
};
