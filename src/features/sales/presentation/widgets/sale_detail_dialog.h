#pragma once

// One sale as a receipt on screen (organisation, number, status, date, customer, lines, totals,
// payments, change, balance due, notes) with the actions on it, each offered by the session's
// rights and the sale's status:
//   - "Encaisser" ("sales.create", a sale "validated" or "partially_paid" with a balance due): a
//     later payment of the balance or part of it through SalesService::paySale;
//   - "Annuler la vente" ("sales.cancel", a sale neither "cancelled" nor "refunded"): asks for the
//     reason and cancels through SalesService::cancel;
//   - "WhatsApp": the invoice message to the customer;
//   - "Ticket", "Facture A4", "E-mail" ("sales.print"): handed to the action hook, and offered
//     only when one is set;
//   - the sale actions of other areas in the till hooks (the customer return "Retour client"),
//     each offered by its right, its module and its condition on the sale, after "E-mail".
// After a payment, a cancellation or an action that reports a change, the sale is read again and
// shown as it now is; the dialog stays open. A sale that cannot be read shows the failure's
// text with "Fermer" alone.

#include "features/sales/data/sales_service.h"

#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QScrollArea;
struct SaleAction;
class QWidget;

// What the action hook is asked to do with the sale on view.
enum class SaleDetailAction {
    receipt,       // print the till receipt ("Ticket")
    invoice,       // make the A4 invoice ("Facture A4")
    email,         // e-mail the invoice ("E-mail")
    afterCheckout, // the automatic printing after a checkout, once per dialog opened with printOnOpen
};

class SaleDetailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // Runs `action` for the sale `detail` shown in `dialog`, with the change handed back at
    // checkout; returns true when the sale changed (a return recorded) and must be read again.
    // Reports its own failures.
    using ActionHook = std::function<bool(SaleDetailAction action, const SaleDetail& detail, qint64 change,
                                          QWidget* dialog)>;

    // `change` is the change given back at checkout (0 when unknown); with `printOnOpen` the hook
    // gets SaleDetailAction::afterCheckout once, right after the dialog is first shown.
    SaleDetailDialog(AppContext& context, QString saleId, qint64 change, bool printOnOpen, QWidget* parent);

    // Replaces this dialog's hook (at first the sale documents' own actions); the actions on view
    // follow at once.
    void setActionHook(ActionHook hook);

    // Reads the sale again and rebuilds the body and the actions.
    void reload();

    // Inside the till: no button takes the keyboard, so that the scanner keeps typing into the
    // till's search and a click is never cancelled by the search taking the focus back between
    // the press and the release.
    void leaveKeyboardAlone();

    const QString& saleId() const { return m_saleId; }
    // The sale as last read; absent when the read failed.
    const std::optional<SaleDetail>& detail() const { return m_detail; }

signals:
    // An action's button was pressed and its action (with the dialogs it opened) is over.
    void actionFinished();

private:
    // The one read of the sale; every reload goes through it.
    SaleDetail readDetail();
    void showDetail();
    void showFailure(const QString& text);
    void buildActions();
    void runHook(SaleDetailAction action);
    void runSaleAction(const SaleAction& action);
    void autoPrint();
    void payLater();
    void cancelSale();
    void sendMessage();

    AppContext& m_context;
    QString m_saleId;
    qint64 m_change;
    ActionHook m_hook;
    std::optional<SaleDetail> m_detail;
    QString m_failure;
    bool m_printed = false;
    bool m_keyboardFree = false;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_actions = nullptr;
};
