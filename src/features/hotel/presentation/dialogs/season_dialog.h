#pragma once

// One season of the hotel's prices, new or edited: its name, the room type it applies to (or
// every type), its first and last days (both included, chosen on the two calendars of the
// period picker) and its price per night. "Enregistrer" saves through the hotel service and
// closes; a refusal leaves the dialog open with what was typed, the message shown over it.

#include "core/database/generated/hotel_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QDate>

#include <optional>

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;

class SeasonDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `season` absent: a new season, from today to today + 30 days, of every type.
    SeasonDialog(AppContext& context, const std::optional<HotelSeason>& season, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeField() const { return m_type; }
    QPushButton* daysButton() const { return m_days; }
    QLineEdit* priceField() const { return m_price; }
    QPushButton* saveButton() const { return m_save; }
    const QDate& firstDay() const { return m_first; }
    const QDate& lastDay() const { return m_last; }
    // The type saved: the season's own until another entry is chosen; none for every type.
    const std::optional<QString>& roomType() const { return m_roomType; }
    // The season saved, once "Enregistrer" succeeded.
    const std::optional<HotelSeason>& saved() const { return m_saved; }

    // Sets the days as the picker would.
    void setDays(const QDate& first, const QDate& last);
    // Opens the period picker on the current days.
    void pickDays();

private:
    bool save();

    AppContext& m_context;
    std::optional<HotelSeason> m_season;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_days = nullptr;
    QLineEdit* m_price = nullptr;
    QPushButton* m_save = nullptr;
    QDate m_first;
    QDate m_last;
    std::optional<QString> m_roomType;
    std::optional<HotelSeason> m_saved;
};
