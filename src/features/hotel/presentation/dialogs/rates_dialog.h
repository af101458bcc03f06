#pragma once

// "Tarifs de l'hôtel": the tourist tax per adult and night, saved with its own button, and the
// seasons of the establishment (active or not, by first day) with a switch and an edit button
// each and "Saison" for a new one. The seasons follow the database while the dialog is open.
// Without "settings.update" the tax is read-only; without "hotel.update" the seasons are.

#include "core/database/generated/hotel_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QStringList>

#include <vector>

class ActiveSwitch;
class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WatchedQuery;

// A season's line: "<name> — <type>" ("tous types" without one), "Du {a} au {b} inclus" and
// "{a} / nuit" with the price; translated.
struct SeasonLineTexts {
    QString title;
    QString days;
    QString price;

    bool operator==(const SeasonLineTexts&) const = default;
};
SeasonLineTexts seasonLineTexts(const HotelSeason& season, const QString& formattedPrice);

class RatesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // Enter in the tax field saves the tax; elsewhere it presses the dialog's main button.
    QPushButton* mainButton() const override;
    RatesDialog(AppContext& context, QWidget* parent);

    QLineEdit* taxField() const { return m_tax; }
    QPushButton* saveTaxButton() const { return m_saveTax; }
    // Null without "hotel.update".
    QPushButton* newSeasonButton() const { return m_newSeason; }
    const std::vector<HotelSeason>& seasons() const { return m_seasons; }
    // The lines' texts as shown, title, days and price joined by " | ", or the empty text.
    QStringList lineTexts() const;
    // Null without "hotel.update" or for an unknown season.
    ActiveSwitch* switchOf(const QString& seasonId) const;
    QToolButton* editButtonOf(const QString& seasonId) const;

    void saveTax();
    // Opens the season dialog on `season` (absent: a new season).
    void editSeason(const std::optional<HotelSeason>& season);

private:
    void redraw();

    AppContext& m_context;
    QLineEdit* m_tax = nullptr;
    QPushButton* m_saveTax = nullptr;
    QPushButton* m_newSeason = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_lines = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<HotelSeason> m_seasons;
};
