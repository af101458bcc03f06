#pragma once

// The work-order page's flows that ask something before running a service operation: the
// cancellation (its reason), the delivery (the payments of what is left to pay, or what the
// deposits leave to hand back, then the sale shown with its change) and a deposit (method, amount and reference). Each runs its operation
// under runGuarded from its last dialog, still open (a refusal shows over it and keeps what was
// typed), and does nothing more once `place` has gone.

#include "features/workshop/domain/workshop_models.h"

#include "shared/widgets/standard_dialog.h"

#include <vector>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A line without stock issued is confirmed and cancelled without reason; an issued part asks for
// the reason and comes back to stock.
void cancelItemFlow(AppContext& context, QWidget* place, const WorkOrderItem& item);
void cancelOrderFlow(AppContext& context, QWidget* place, const WorkOrderDetail& detail);
void deliverFlow(AppContext& context, QWidget* place, const WorkOrderDetail& detail);
void addWorkOrderDepositFlow(AppContext& context, QWidget* place, const WorkOrderDetail& detail);

// Shown at delivery in place of the payment dialog when the held deposits exceed the total: it
// says what is to be handed back; its confirm delivers (a refusal keeps it open).
class HandBackDialog final : public StandardDialog
{
    Q_OBJECT

public:
    HandBackDialog(AppContext& context, const WorkOrderDetail& detail, QWidget* parent = nullptr);

    QLabel* amountLabel() const { return m_amount; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QLabel* m_amount;
    QPushButton* m_confirm;
};

// The deposit dialog: method, amount and reference; "Encaisser" records the deposit and closes,
// a refusal keeps it open with what was typed.
class WorkOrderDepositDialog final : public StandardDialog
{
    Q_OBJECT

public:
    WorkOrderDepositDialog(AppContext& context, const WorkOrderDetail& detail, std::vector<PaymentMethod> methods,
                           QWidget* parent = nullptr);

    QComboBox* methodChoice() const { return m_method; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* referenceField() const { return m_reference; }
    QPushButton* collectButton() const { return m_collect; }

    bool collect();

private:
    AppContext& m_context;
    QString m_orderId;
    std::vector<PaymentMethod> m_methods;
    QComboBox* m_method;
    QLineEdit* m_amount;
    QLineEdit* m_reference;
    QPushButton* m_collect;
};
