#pragma once

// One purchase in full (header, lines, amounts, payments, notes) and the place where goods are
// received and returned, the supplier paid or its refund recorded, and an order cancelled.
// Each action opens its own small dialog, runs the service operation under runGuarded and, on
// success, reads the purchase again; a refusal leaves the purchase on view as it was.
//
// Buttons appear only when their action can apply (status, amounts, the session's rights);
// a cancelled purchase, or one that failed to load, offers "Fermer" alone.

#include "features/purchases/data/purchase_service.h"
#include "features/purchases/domain/purchase_values.h"

#include "shared/widgets/standard_dialog.h"

#include <functional>
#include <optional>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class PurchaseDetailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // The receipt with lot numbers comes from the purchase hooks (purchase_hooks.h).
    PurchaseDetailDialog(AppContext& context, const QString& purchaseId, QWidget* parent = nullptr);

    const std::optional<PurchaseDetail>& detail() const { return m_detail; }
    // The action buttons on view, in their order, "Fermer" last.
    QList<QPushButton*> actionButtons() const;
    QPushButton* actionButton(const QString& objectName) const;
    // The failure shown in place of the purchase, or "".
    QString failureMessage() const;

    void refresh();

    void startReceipt();
    void startReturn();
    void startPayment(bool isRefund);
    void startCancellation();
    void startLotReceipt();

private:
    void rebuildBody();
    void rebuildButtons();
    QPushButton* addAction(const QString& text, const QString& objectName, const char* variant);

    AppContext& m_context;
    QString m_purchaseId;
    std::optional<PurchaseDetail> m_detail;
    QString m_failure;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QList<QPushButton*> m_buttons;
};

// The dialog of quantities per line shared by receipt and return: one row per line with an open
// quantity above 0, prefilled with it; an optional reason field.
class PurchaseQuantitiesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    PurchaseQuantitiesDialog(const QString& title, const std::vector<PurchaseItem>& items,
                             const std::function<qint64(const PurchaseItem&)>& openQuantity,
                             const std::optional<QString>& reasonLabel, QWidget* parent = nullptr);

    QList<QLineEdit*> quantityFields() const;
    QLineEdit* reasonField() const { return m_reason; }
    // After "Valider": the rows above 0 (possibly none).
    const PurchaseQuantities& quantities() const { return m_result; }
    QString reason() const;

    // What "Valider" records with the quantities read (when any is above 0); its refusal is shown
    // over the dialog, which stays open with what was typed.
    void setRecord(std::function<void()> record) { m_record = std::move(record); }
    // "Valider": closes with the quantities once recorded, or stays open when a field does not
    // read or the record is refused.
    void validate();

private:
    std::vector<std::pair<QString, QLineEdit*>> m_rows;
    QLineEdit* m_reason = nullptr;
    PurchaseQuantities m_result;
    std::function<void()> m_record;
};

// The payment (or refund) dialog: what is owed, the amount, the method and a reference.
class PurchasePaymentDialog final : public StandardDialog
{
    Q_OBJECT

public:
    PurchasePaymentDialog(const AppSession& session, const PurchaseDetail& detail,
                          const std::vector<PaymentMethod>& methods, bool isRefund, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QComboBox* methodField() const { return m_method; }
    QLineEdit* referenceField() const { return m_reference; }
    QPushButton* confirmButton() const { return m_confirm; }
    QLabel* errorLabel() const { return m_error; }

    qint64 amount() const { return m_value; }
    QString methodId() const;
    QString reference() const;

    // What the confirm button records with the amount read; its refusal is shown over the dialog,
    // which stays open with what was typed.
    void setRecord(std::function<void()> record) { m_record = std::move(record); }
    // The confirm button: closes when the amount reads and is recorded, else stays open with the
    // sentence that says why.
    void confirm();

    // For a refund what the supplier holds; for a payment the balance due, or the payable
    // remainder when nothing is due.
    static qint64 suggestedAmount(const Purchase& purchase, bool isRefund);
    // The first method coded "transfer", else the first one; -1 without methods.
    static int defaultMethodIndex(const std::vector<PaymentMethod>& methods);

private:
    const AppSession& m_session;
    QLineEdit* m_amount;
    QComboBox* m_method;
    QLineEdit* m_reference;
    QPushButton* m_confirm;
    QLabel* m_error;
    qint64 m_value = 0;
    std::function<void()> m_record;
};
