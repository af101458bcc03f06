#pragma once

// How many guests sit at a table being opened: a count from 2 (1 for a table of one seat),
// lowered down to 1 and raised freely, then "Ouvrir la table". The table's next booking, when it
// has one today, is said above the count. "Ouvrir la table" first asks the questions `questions`
// gives for the count (a party larger than the table's seats); one declined keeps the dialog open
// with its count.

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

class CoversDialog final : public StandardDialog
{
    Q_OBJECT

public:
    using Questions = std::function<QStringList(int covers)>;

    CoversDialog(const RestaurantTable& table, QWidget* parent,
                 const std::optional<RestaurantReservation>& nextBooking = std::nullopt, Questions questions = {});

    int covers() const { return _covers; }
    const std::optional<int>& result() const { return m_result; }
    QPushButton* fewerButton() const { return m_fewer; }
    QPushButton* moreButton() const { return m_more; }
    QPushButton* openButton() const { return m_open; }
    QLabel* countLabel() const { return m_count; }
    // "Réservée à …", or null when the table has no booking coming.
    QLabel* bookingLine() const { return m_booking; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCovers(int covers);

    RestaurantTable m_table;
    Questions m_questions;
    int _covers;
    QLabel* m_booking = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_fewer = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_open = nullptr;
    std::optional<int> m_result;
};
