#pragma once

// One sale as a receipt on screen (organisation, number, status, date, customer, lines, totals,
// payments, change, balance due, notes) with the actions on it, each offered by the session's
// rights and the sale's status:
//   - "Encaisser" ("sales.create", a sale "validated" or "partially_paid" with a balance due): a
//     later payment of the balance or part of it through SalesService::paySale;
//   - "Annuler la vente" ("sales.cancel", a sale neither "cancelled" nor "refunded"): asks for the
//     reason and cancels through SalesService::cancel;
//   - "WhatsApp": the invoice message to the customer;
//   - "Ticket", "Facture A4", "E-mail" ("sales.print") and "Retour client" ("retail.validate",
//     the "retail" module on, a sale "validated", "partially_paid" or "paid"): handed to the
//     action hook, and offered only when one is set.
// After a payment, a cancellation or a hook that reports a change, the sale is read again and
// shown as it now is; the dialog stays open. A sale that cannot be read shows the failure's
// text with "Fermer" alone.

#include "features/sales/data/sales_service.h"

#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QScrollArea;
class QWidget;

// What the action hook is asked to do with the sale on view.
enum class SaleDetailAction {
    receipt,       // print the till receipt ("Ticket")
    invoice,       // make the A4 invoice ("Facture A4")
    email,         // e-mail the invoice ("E-mail")
    saleReturn,    // record a customer return ("Retour client")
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

    // The hook of every dialog built from now on, until replaced; empty at first, which gives the
    // sale documents' own actions.
    static void setDefaultActionHook(ActionHook hook);

    // Opens the customer return of a sale (the returns screens, which build on the sales area,
    // give it through the composition root); true when a return was recorded.
    using ReturnOpener = std::function<bool(AppContext& context, const QString& saleId, QWidget* parent)>;
    static void setReturnOpener(ReturnOpener opener);
    // Runs the opener (an empty `saleId` lets the user find the sale); false without one.
    static bool openReturn(AppContext& context, const QString& saleId, QWidget* parent);

    // `change` is the change given back at checkout (0 when unknown); with `printOnOpen` the hook
    // gets SaleDetailAction::afterCheckout once, right after the dialog is first shown.
    SaleDetailDialog(AppContext& context, QString saleId, qint64 change, bool printOnOpen, QWidget* parent);

    // Replaces this dialog's hook; the actions on view follow at once.
    void setActionHook(ActionHook hook);

    // Reads the sale again and rebuilds the body and the actions.
    void reload();

    const QString& saleId() const { return m_saleId; }
    // The sale as last read; absent when the read failed.
    const std::optional<SaleDetail>& detail() const { return m_detail; }

private:
    // The one read of the sale; every reload goes through it.
    SaleDetail readDetail();
    void showDetail();
    void showFailure(const QString& text);
    void buildActions();
    void runHook(SaleDetailAction action);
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
    QScrollArea* m_scroll = nullptr;
    QWidget* m_actions = nullptr;
};
