/*
 * Puts a modal dialog between a button of the work-order page and the service call it leads to.
 * The call runs under runGuarded and, except after the plain confirmation of a line without issued
 * stock, from inside the open dialog, which closes when the call answers true. The cancellations
 * and the delivery hold `place` in a QPointer, because a modal dialog runs its own event loop in
 * which the page can be destroyed. Delivery and deposit start by reading the payment methods and
 * stop if that read fails.
 */
#include "features/workshop/presentation/widgets/work_order_flows.h"

#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// An empty optional means the read failed, while an empty vector means it succeeded and found no
// method. The callers treat the two differently: deliverFlow stops on the first alone,
// addWorkOrderDepositFlow on both.
std::optional<std::vector<PaymentMethod>> activeMethods(AppContext& context, QWidget* place)
{
    return runGuarded(place, [&] {
        return context.service<SalesService>().paymentMethods(context.requireSession().establishment.id);
    });
}

} // namespace

void cancelItemFlow(AppContext& context, QWidget* place, const WorkOrderItem& item)
{
    // `place` itself would dangle if the page were destroyed while a dialog is open; this pointer
    // turns null instead.
    QPointer<QWidget> screen(place);
    // `where` is the widget the refusal is shown over: the page after a plain confirmation, the
    // open prompt otherwise. `screen` is tested first, so once the page has gone nothing is
    // cancelled and `where` is not used. The captures by reference hold because both dialogs
    // finish before this function returns.
    const auto cancel = [&](QWidget* where, const QString& reason) {
        return screen
            && runGuarded(where, [&] { context.service<WorkshopService>().cancelItem(context.requireSession(), item.id, reason); });
    };
    // With 0 issued there is no stock to bring back, so a yes or no is enough and the reason is
    // sent as a null string. With 2 issued the test fails and the prompt below asks for the
    // reason.
    if (item.issuedQuantity <= 0) {
        if (confirm(place, ::tr(QStringLiteral("Retirer « {a} »"), { { QStringLiteral("a"), item.description } }),
                    ::tr(QStringLiteral("La ligne sera annulée.")), ::tr(QStringLiteral("Retirer"))))
            cancel(place, QString());
        return;
    }
    // The reason is saved from the prompt itself, so that a refusal keeps it open with the text.
    promptText(place, ::tr(QStringLiteral("Annuler « {a} »"), { { QStringLiteral("a"), item.description } }),
               QStringLiteral("Motif (la pièce revient en stock)"), { .ok = QStringLiteral("Annuler la ligne"), .destroys = true, .submit = cancel });
}

void cancelOrderFlow(AppContext& context, QWidget* place, const WorkOrderDetail& detail)
{
    QPointer<QWidget> screen(place);
    // Copied before the prompt opens, so the cancellation does not read `detail` while the
    // prompt's event loop runs.
    const QString id = detail.order.id;
    // Run from the prompt: a refused reason (an empty one) keeps it open with the text.
    const auto cancel = [&](QWidget* prompt, const QString& reason) {
        return screen
            && runGuarded(prompt, [&] { context.service<WorkshopService>().cancelOrder(context.requireSession(), id, reason); });
    };
    const std::optional<QString> reason
        = promptText(place, ::tr(QStringLiteral("Annuler l'ordre {a}"), { { QStringLiteral("a"), detail.order.reference } }),
                     cancelReasonLabel(detail), { .ok = QStringLiteral("Annuler l'ordre"), .destroys = true, .submit = cancel });
    // The prompt may end by being dismissed, which gives no reason, or the page may have gone
    // meanwhile; the notice needs both the reason and a live page to show over.
    if (reason && screen)
        showNotice(place, ::tr(QStringLiteral("Ordre de travail annulé.")));
}

void deliverFlow(AppContext& context, QWidget* place, const WorkOrderDetail& detail)
{
    QPointer<QWidget> screen(place);
    // Read before either dialog is chosen, so a failure here ends the flow with nothing delivered,
    // even when there would be nothing to collect.
    const std::optional<std::vector<PaymentMethod>> methods = activeMethods(context, place);
    if (!methods)
        return;
    // Delivered from the open dialog: a refusal shows over it and keeps the amounts typed.
    std::optional<CheckoutResult> result;
    // Shared by both dialogs. It leaves the sale and its settlement in `result`, which is declared
    // outside so that it outlives the dialog. Each attempt overwrites it: a refusal empties it and
    // answers false, which keeps the dialog open, and a later success fills it again.
    const auto deliver = [&](QWidget* where, const std::vector<PaymentInput>& payments) {
        result = runGuarded(
            where, [&] { return context.service<WorkshopService>().deliver(context.requireSession(), detail.order.id, payments); });
        return result.has_value();
    };
    // If handedBackAtDelivery() gives 20, the delivery is sent with an empty payment list and the
    // dialog merely announces the 20. If it gives 0, the payment dialog opens on dueAtDelivery().
    if (detail.handedBackAtDelivery() > 0) {
        // Nothing is left to collect: the counter is told what to hand back instead.
        HandBackDialog handBack(context, detail, place);
        handBack.setSubmit([&] { return deliver(&handBack, {}); });
        if (handBack.exec() != QDialog::Accepted || !result || !screen)
            return;
    } else {
        PaymentDialog payment(context, detail.dueAtDelivery(), *methods, true, ::tr(QStringLiteral("Livrer et facturer")), place);
        payment.setOperation(deliver);
        if (payment.exec() != QDialog::Accepted || !result || !screen)
            return;
    }
    // Reached after a successful delivery with the page still alive, which makes `place->window()`
    // valid. The sale dialog is a child of the window rather than of the page, so it does not
    // depend on the page staying in place.
    SaleDetailDialog sale(context, result->sale.id, result->settlement.change, true, place->window());
    sale.exec();
}

// Builds the display and its two buttons but delivers nothing by itself: the confirm button runs
// whatever setSubmit() was given, so deliverFlow must set it before exec().
HandBackDialog::HandBackDialog(AppContext& context, const WorkOrderDetail& detail, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Livrer et facturer — {a}"), { { QStringLiteral("a"), detail.order.reference } }), parent)
{
    setObjectName(QStringLiteral("handBackDialog"));
    setMinimumWidth(420);
    const AppSession* session = context.currentSession();
    auto* covered = new QLabel(::tr(QStringLiteral("Les acomptes ({a}) couvrent le total de l'ordre ({b}) : rien à encaisser."),
                                    { { QStringLiteral("a"), formatMoney(session, detail.depositsHeld()) },
                                      { QStringLiteral("b"), formatMoney(session, detail.totals.total) } }),
                               this);
    covered->setWordWrap(true);
    m_amount = new QLabel(::tr(QStringLiteral("À rendre au client : {a}"),
                               { { QStringLiteral("a"), formatMoney(session, detail.handedBackAtDelivery()) } }),
                          this);
    m_amount->setObjectName(QStringLiteral("handBackAmount"));
    // Works on a copy of the label's font, enlarged by a quarter and set back below. Qt reports -1
    // for the size in the unit not in use, hence the tests above zero. 10 points become 12.5; 13
    // pixels become 16, as the integer division drops the remainder.
    QFont bold = m_amount->font();
    bold.setBold(true);
    // The theme may size fonts in pixels or in points.
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(bold.pointSizeF() * 1.25);
    else if (bold.pixelSize() > 0)
        bold.setPixelSize(bold.pixelSize() * 5 / 4);
    m_amount->setFont(bold);
    body()->addWidget(covered);
    body()->addWidget(m_amount);
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_confirm = addButton(::tr(QStringLiteral("Livrer et rendre")), "filled", QStringLiteral("confirmButton"));
    setMainButton(m_confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &StandardDialog::submit);
    m_confirm->setFocus();
}

// A deposit has to name a method, so an empty list ends the flow before the dialog opens. The
// result of exec() is not needed, since the dialog records the deposit itself.
void addWorkOrderDepositFlow(AppContext& context, QWidget* place, const WorkOrderDetail& detail)
{
    const std::optional<std::vector<PaymentMethod>> methods = activeMethods(context, place);
    if (!methods || methods->empty())
        return;
    WorkOrderDepositDialog dialog(context, detail, *methods, place);
    dialog.exec();
}

// Keeps the order's id and the methods, not `detail`, whose other values are used while building.
// The list is filled from `m_methods` because the parameter has been moved from by then.
WorkOrderDepositDialog::WorkOrderDepositDialog(AppContext& context, const WorkOrderDetail& detail,
                                               std::vector<PaymentMethod> methods, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Acompte — {a}"), { { QStringLiteral("a"), detail.order.reference } }), parent)
    , m_context(context)
    , m_orderId(detail.order.id)
    , m_methods(std::move(methods))
{
    setObjectName(QStringLiteral("workOrderDepositDialog"));
    setMinimumWidth(420);
    const AppSession* session = context.currentSession();
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("depositMethod"));
    // The id travels as the item's data; collect() reads it back, so the displayed name plays no
    // part in what is saved.
    for (const PaymentMethod& method : m_methods)
        m_method->addItem(method.name, method.id);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("depositAmount"));
    // The total is a hint inside an empty field, not a proposed amount: the clerk has to type the
    // figure.
    m_amount->setPlaceholderText(::tr(QStringLiteral("Montant de l'ordre : {a}"),
                                      { { QStringLiteral("a"), formatMoney(session, detail.totals.total) } }));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(currentCurrency(session).symbol, this));
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("depositReference"));
    body()->addWidget(new QLabel(::tr(QStringLiteral("Mode de paiement")), this));
    body()->addWidget(m_method);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Montant *")), this));
    body()->addLayout(amountRow);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Référence (transaction, reçu…)")), this));
    body()->addWidget(m_reference);
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_collect = addButton(::tr(QStringLiteral("Encaisser")), "filled", QStringLiteral("collectButton"));
    setMainButton(m_collect);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the base dialog's submit rather than straight to collect(), whose answer would
    // otherwise be lost and the dialog left open after a successful deposit.
    connect(m_collect, &QPushButton::clicked, this, &WorkOrderDepositDialog::submit);
    setSubmit([this] { return collect(); });
    m_amount->setFocus();
}

// Two guarded steps: the text is turned into an amount, then the deposit is recorded. A false from
// either keeps the dialog open with its fields untouched.
bool WorkOrderDepositDialog::collect()
{
    const AppSession* session = m_context.currentSession();
    const QString methodId = m_method->currentData().toString();
    // The typed amount refused with its reason (letters, a sign, a figure past its bound).
    const std::optional<qint64> amount = runGuarded(this, [&] { return requireTypedMoney(session, m_amount->text()); });
    // Tests that no amount came back, not that it is zero: a 0 returned by requireTypedMoney would
    // go on to addDeposit.
    if (!amount)
        return false;
    return runGuarded(
        this,
        [&] {
            m_context.service<WorkshopService>().addDeposit(m_context.requireSession(), m_orderId, *amount, methodId,
                                                            m_reference->text());
        },
        ::tr(QStringLiteral("Acompte de {a} encaissé."), { { QStringLiteral("a"), formatMoney(session, *amount) } }));
}
