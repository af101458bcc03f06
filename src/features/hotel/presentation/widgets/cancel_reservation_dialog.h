#pragma once

// The question before a cancellation or a no-show: the reason ("Client non présenté" prepared for
// a no-show), and, only when deposits are held, whether they are paid back or kept. It checks
// nothing: the main button takes what was entered (entry()) and runs the submit action its caller
// gave, where the service refuses a blank reason while the dialog stays open with what was typed.
// The prepared reason is stored data, French whatever the interface language.

#include "shared/widgets/standard_dialog.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

struct CancellationEntry {
    QString reason;
    bool keepDeposits = false;
};

class CancelReservationDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `heldText`: the held deposits formatted, shown with the choice; empty when none are held.
    CancelReservationDialog(bool noShow, const QString& heldText, QWidget* parent = nullptr);

    // What was entered at the last press of the main button; nothing before.
    const std::optional<CancellationEntry>& entry() const { return m_entry; }

    QLineEdit* reasonField() const { return m_reason; }
    // Null when no deposit is held.
    QRadioButton* refundChoice() const { return m_refund; }
    QRadioButton* keepChoice() const { return m_keep; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    std::optional<CancellationEntry> m_entry;
    QLineEdit* m_reason;
    QRadioButton* m_refund = nullptr;
    QRadioButton* m_keep = nullptr;
    QPushButton* m_confirm;
};
