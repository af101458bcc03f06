#pragma once

// The form of one dining table: "Numéro ou nom *", "Places" and "Zone", as texts. "Enregistrer"
// hands them to the save action: refused, the form stays open with what was typed and the
// refusal over it; done (or without an action), it closes with them. A new table proposes
// "T<n + 1>", 4 places and the last table's zone; an existing one starts from its own values (its
// own empty zone when it has none).

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

struct TableFormValues {
    QString number;
    QString places;
    QString zone;
};

class TableForm final : public StandardDialog
{
    Q_OBJECT

public:
    // `table` absent: a new table, after `tables` (every table of the establishment, in order).
    TableForm(const std::optional<RestaurantTable>& table, const std::vector<RestaurantTable>& tables, QWidget* parent,
              std::function<void(const TableFormValues&)> save = {});

    // The places typed: a whole number from 1 to maxPlaces, else ValidationException "« Places » :
    // saisissez un nombre de 1 à 999." (letters, a scanned code, a sign, too many digits).
    static int placesOf(const QString& text);
    static constexpr int maxPlaces = 999;

    const std::optional<TableFormValues>& result() const { return m_result; }
    QLineEdit* numberField() const { return m_number; }
    QLineEdit* placesField() const { return m_places; }
    QLineEdit* zoneField() const { return m_zone; }
    QPushButton* saveButton() const { return m_save; }

private:
    QLineEdit* m_number = nullptr;
    QLineEdit* m_places = nullptr;
    QLineEdit* m_zone = nullptr;
    QPushButton* m_save = nullptr;
    std::function<void(const TableFormValues&)> m_saveAction;
    std::optional<TableFormValues> m_result;
};
