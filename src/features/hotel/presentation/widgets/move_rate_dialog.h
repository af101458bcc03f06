#pragma once

// "Chambre {a} — tarif": how the nights after a room move are priced. Three exclusive choices:
// keep the current rate ("Surclassement offert"), the new room's price (seasons included), or a
// negotiated rate typed in "Tarif par nuit" (shown only while that choice is on). For a guest in
// house a closing note says that the nights already spent stay billed in the current room.
// "Changer de chambre" takes the choice (entry()) and runs the submit action its caller gave; a
// refusal keeps the dialog open with what was typed.

#include "features/hotel/domain/hotel_models.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct MoveRateEntry {
    MoveRateChoice choice = MoveRateChoice::keep;
    QString rateText;
};

struct MoveRateTexts {
    QString roomNumber;
    QString currentRate;  // formatted
    QString roomPrice;    // formatted
    QString currencySymbol;
    bool inHouse = false;
};

class MoveRateDialog final : public StandardDialog
{
    Q_OBJECT

public:
    explicit MoveRateDialog(const MoveRateTexts& texts, QWidget* parent = nullptr);

    // The choice at the last press of "Changer de chambre"; nothing before.
    const std::optional<MoveRateEntry>& entry() const { return m_entry; }

    QRadioButton* keepChoice() const { return m_keep; }
    QRadioButton* roomChoice() const { return m_room; }
    QRadioButton* rateChoice() const { return m_rate; }
    QLineEdit* rateField() const { return m_rateField; }
    // Null for a guest not yet arrived.
    QLabel* inHouseNote() const { return m_note; }
    QPushButton* moveButton() const { return m_move; }

private:
    std::optional<MoveRateEntry> m_entry;
    QRadioButton* m_keep;
    QRadioButton* m_room;
    QRadioButton* m_rate;
    QWidget* m_rateBox;
    QLineEdit* m_rateField;
    QLabel* m_note = nullptr;
    QPushButton* m_move;
};
