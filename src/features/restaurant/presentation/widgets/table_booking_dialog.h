#pragma once

// One table booking, new or edited: the customer's name and phone, the day and time, the
// covers (1 to 30), the duration (1 h to 4 h), the table (or "À attribuer à l'arrivée") and
// remarks. "Enregistrer" creates or updates it (RestaurantService) and closes on success; a
// refusal leaves the dialog open with what was typed. The dialog checks nothing itself.

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QDate>

#include <optional>

class AppContext;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TableBookingDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TableBookingDialog(AppContext& context, const QDate& day, const std::optional<RestaurantReservation>& booking,
                       QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QDateEdit* dayField() const { return m_day; }
    QTimeEdit* timeField() const { return m_time; }
    QComboBox* coversChoice() const { return m_covers; }
    QComboBox* durationChoice() const { return m_duration; }
    QComboBox* tableChoice() const { return m_table; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<RestaurantReservation>& saved() const { return m_saved; }

private:
    bool save();

    AppContext& m_context;
    std::optional<RestaurantReservation> m_booking;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QDateEdit* m_day = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_covers = nullptr;
    QComboBox* m_duration = nullptr;
    QComboBox* m_table = nullptr;
    QLineEdit* m_notes = nullptr;
    QPushButton* m_save = nullptr;
    std::optional<RestaurantReservation> m_saved;
};
