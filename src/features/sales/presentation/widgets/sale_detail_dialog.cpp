/*
 * Shows one recorded sale as a scrolled receipt, with buttons below for the actions that the
 * sale's status, the session's permissions, the enabled modules and the installed hook allow. The
 * read goes through reload(), which fills either the detail or a failure text, redraws the
 * scrolled area from it and then rebuilds the buttons. Each button runs its action through a hook,
 * a till action or a small form, and a change to the sale leads back to reload(), so receipt and
 * buttons follow the same read. Actions can open nested dialogs, so the handlers hold a guarded
 * pointer to this dialog and test it before going on.
 */
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "features/sales/application/till_hooks.h"
#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/widgets/sale_print.h"

#include "features/messaging/send_dialog.h"

#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the buttons do unless a hook replaces them: the sale documents of this area.
SaleDetailDialog::ActionHook saleDocumentActions(AppContext& context)
{
    // The context is captured by reference, so it has to outlive the dialog that holds this hook.
    // Each case returns false, which tells runHook that the sale did not change and needs no new
    // read.
    return [&context](SaleDetailAction action, const SaleDetail& detail, qint64 change, QWidget* dialog) {
        switch (action) {
        case SaleDetailAction::receipt:
            runSaleDocumentAction(dialog, context, detail.sale.id, SaleDocumentAction::receipt, change);
            return false;
        case SaleDetailAction::invoice:
            runSaleDocumentAction(dialog, context, detail.sale.id, SaleDocumentAction::invoice, change);
            return false;
        case SaleDetailAction::email:
            runSaleDocumentAction(dialog, context, detail.sale.id, SaleDocumentAction::email, change);
            return false;
        case SaleDetailAction::afterCheckout:
            // Unlike the three cases above, this one is started by a timer rather than a click,
            // and the guard keeps an exception from printing inside this call.
            runGuarded(dialog, [&] { afterCheckoutPrint(dialog, context, detail.sale.id, change); });
            return false;
        }
        return false;
    };
}

QFrame* divider()
{
    // Created without a parent: the layout it is added to hands it to the receipt's content
    // widget, which then deletes it.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().outlineVariant().name()));
    return line;
}

// A pixel size of 0 keeps the label's own font size, so callers pass a size only for headings and
// small print. The text can be selected with the mouse, for instance to copy an invoice number.
QLabel* text(const QString& value, int pixelSize = 0, bool bold = false)
{
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// A label at the left and an amount at the right; the amount label is named for the tests.
QHBoxLayout* amountRow(const QString& label, const QString& amount, const QString& objectName, int pixelSize = 0,
                       bool bold = false)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The stretch of 1 gives the caption the spare width, which pushes the amount to the right
    // edge.
    row->addWidget(text(label, pixelSize, bold), 1);
    QLabel* value = text(amount, pixelSize, bold);
    // text() turns wrapping on; an amount must stay on one line, so the caption is the part that
    // wraps when the row is short of room.
    value->setWordWrap(false);
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    return row;
}

// Exact, case-sensitive comparison; a status outside the list gives false.
bool isOneOf(const QString& status, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        if (status == QLatin1String(code))
            return true;
    }
    return false;
}

// The amount and method of a later payment, typed over the balance due; nothing when abandoned.
std::optional<PaymentInput> askLaterPayment(AppContext& context, QWidget* parent, const Sale& sale)
{
    const AppSession& session = context.requireSession();
    // Read before the form is built, so an exception here reaches payLater's guard with no form on
    // screen. The combo box is filled in this same order, which lets the chosen index be used
    // directly on this vector.
    const std::vector<PaymentMethod> methods =
        context.service<SalesService>().paymentMethods(session.establishment.id);

    StandardDialog dialog(::tr(QStringLiteral("Encaisser le reste dû")), parent);
    dialog.setObjectName(QStringLiteral("laterPaymentDialog"));
    dialog.body()->addWidget(text(::tr(QStringLiteral("Reste dû")) + QStringLiteral(" : ") + formatMoney(&session, sale.balanceDue)));
    auto* method = new QComboBox(&dialog);
    method->setObjectName(QStringLiteral("laterPaymentMethod"));
    method->setAccessibleName(::tr(QStringLiteral("Moyen de paiement")));
    for (const PaymentMethod& row : methods)
        method->addItem(row.name, row.id);
    dialog.body()->addWidget(text(::tr(QStringLiteral("Moyen de paiement"))));
    dialog.body()->addWidget(method);
    // Starts with the whole balance, so paying it in full only takes a confirmation; a part
    // payment is typed over it.
    auto* amount = new QLineEdit(moneyInput(&session, sale.balanceDue), &dialog);
    amount->setObjectName(QStringLiteral("laterPaymentAmount"));
    dialog.body()->addWidget(text(::tr(QStringLiteral("Montant"))));
    dialog.body()->addWidget(amount);
    auto* error = new QLabel(&dialog);
    error->setObjectName(QStringLiteral("laterPaymentError"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    error->hide();
    dialog.body()->addWidget(error);
    QObject::connect(dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton")),
                     &QPushButton::clicked, &dialog, &QDialog::reject);
    QPushButton* confirm = dialog.addButton(::tr(QStringLiteral("Encaisser")), "filled", QStringLiteral("confirmButton"));
    // With no payment method there is nothing to attach the amount to, so the form can only be
    // cancelled.
    confirm->setEnabled(!methods.empty());
    confirm->setDefault(true);

    // Filled by the click handler below, which captures it by reference; that holds because exec()
    // returns before this function's locals go away.
    std::optional<PaymentInput> input;
    QObject::connect(confirm, &QPushButton::clicked, &dialog, [&] {
        const std::optional<qint64> value = parseMoney(&session, amount->text());
        const int index = method->currentIndex();
        // Refuses text that does not read as an amount, 0 and negative amounts, and a combo box
        // without a selection (index -1). The form stays open with what was typed.
        if (!value || *value < 1 || index < 0) {
            error->setText(::tr(QStringLiteral("Montant invalide.")));
            error->show();
            return;
        }
        const PaymentMethod& chosen = methods.at(std::size_t(index));
        // affectsCash is copied from the chosen method, so the payment carries it along without a
        // second lookup.
        input = PaymentInput { .paymentMethodId = chosen.id, .amount = *value, .affectsCash = chosen.affectsCash };
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return input;
}

// The receipt's scrolled area: it asks for the whole receipt, up to a screenful, but gives way
// down to a few lines where the room is short (the detail inside the till at 1366 × 768), so that
// the lines scroll and the buttons stay below them instead of being drawn over them.
class ReceiptScroll final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Bounds in pixels for the height the area asks for; the lower one is also its minimum height.
    static constexpr int shortest = 160;
    static constexpr int tallest = 520;

    void fit(int contentHeight)
    {
        // Content of 100 asks for 160, 300 asks for 304, and 900 asks for 520 and scrolls the
        // rest. The minimum height set next is 160 in all three cases, which is what lets a short
        // window squeeze the area.
        m_wanted = std::clamp(contentHeight + 4, shortest, tallest);
        setMinimumHeight(std::min(m_wanted, shortest));
        // The layout keeps using the earlier size hint until it is told that the hint changed.
        updateGeometry();
    }

    QSize sizeHint() const override { return { QScrollArea::sizeHint().width(), m_wanted }; }

private:
    int m_wanted = shortest;
};

// The cancellation's reason, asked and run from the same form: a refusal (a blank reason, a sale
// that can no longer be cancelled) is shown over the form, which stays open with the reason
// typed. The field takes at most what the sale's notes keep of a reason and says when a pasted
// text was cut. True once cancelled.
bool askCancellation(AppContext& context, QWidget* parent, const QString& saleId)
{
    // The form lives on the stack and runs its own event loop, so the lambdas below can capture
    // the locals by reference.
    StandardDialog dialog(::tr(QStringLiteral("Annuler la vente")), parent);
    dialog.setObjectName(QStringLiteral("cancelSaleDialog"));
    auto* caption = new QLabel(::tr(QStringLiteral("Motif d'annulation *")), &dialog);
    caption->setProperty("role", "fieldLabel");
    auto* reason = new QLineEdit(&dialog);
    reason->setObjectName(QStringLiteral("cancelReasonField"));
    keepOnOneLine(reason);
    reason->setMaxLength(int(SalesService::cancelReasonLength()));
    caption->setBuddy(reason);
    dialog.body()->setSpacing(6);
    dialog.body()->addWidget(caption);
    dialog.body()->addWidget(reason);
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* accept = dialog.addButton(::tr(QStringLiteral("Annuler la vente")), "filled", QStringLiteral("okButton"));
    // QDialog lets an auto-default button answer Enter, and the first one added here is the one
    // that abandons the form; neither button takes that role.
    cancel->setAutoDefault(false);
    accept->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &StandardDialog::submit);
    // The cancellation itself runs here, while the form is open. The guard's result tells the form
    // whether it may close, so an accepted form means that the sale was cancelled.
    dialog.setSubmit([&] {
        return runGuarded(&dialog, [&] { context.service<SalesService>().cancel(context.requireSession(), saleId, reason->text()); });
    });
    reason->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

// Break opportunities in runs of more than `run` characters without a space, so that a long
// unbroken text (a pasted code, a held key) wraps inside its label instead of running past it.
QString wrappable(const QString& value, int run = 32)
{
    // Inserts zero-width spaces, which show nothing but allow a line break. With `run` at 32, a
    // 70-character code gets one before its 33rd and one before its 65th character, 72 in all,
    // which is what reserve() allows for.
    QString shown;
    shown.reserve(value.size() + value.size() / run);
    int unbroken = 0;
    for (const QChar character : value) {
        unbroken = character.isSpace() ? 0 : unbroken + 1;
        if (unbroken > run) {
            shown += QChar(0x200B);
            // The current character already belongs to the new stretch, so counting restarts at 1
            // and not at 0.
            unbroken = 1;
        }
        shown += character;
    }
    return shown;
}

} // namespace

// Builds the fixed frame once: the scrolled area, the button grid and the close button. What
// changes with the sale is put into that frame by reload().
SaleDetailDialog::SaleDetailDialog(AppContext& context, QString saleId, qint64 change, bool printOnOpen, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Détail de la vente")), parent)
    , m_context(context)
    , m_saleId(std::move(saleId))
    , m_change(change)
    , m_hook(saleDocumentActions(context))
{
    setObjectName(QStringLiteral("saleDetailDialog"));
    // Has to be a ReceiptScroll, since showDetail() casts this member back to that type to fit its
    // height.
    m_scroll = new ReceiptScroll(this);
    m_scroll->setObjectName(QStringLiteral("saleDetailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is 460 wide, which leaves 20 pixels beside it for the vertical scroll bar; the
    // horizontal one is switched off.
    m_scroll->setFixedWidth(480);
    body()->addWidget(m_scroll, 1);
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("saleDetailActions"));
    auto* grid = new QGridLayout(m_actions);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    body()->addWidget(m_actions);
    connect(addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton")), &QPushButton::clicked, this,
            &QDialog::accept);
    // Comes after the scrolled area and the button grid exist, because it fills both.
    reload();
    if (printOnOpen)
        QTimer::singleShot(0, this, &SaleDetailDialog::autoPrint);
}

// Takes the buttons out of the focus order, so that clicking one leaves the keyboard focus where
// it was.
void SaleDetailDialog::leaveKeyboardAlone()
{
    // Remembered because buildActions() creates new buttons at each reload; the loop below reaches
    // only those that exist now.
    m_keyboardFree = true;
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setFocusPolicy(Qt::NoFocus);
}

void SaleDetailDialog::setActionHook(ActionHook hook)
{
    m_hook = std::move(hook);
    // Rebuilt at once because the hook decides which buttons exist: an empty one removes the
    // receipt, invoice and e-mail buttons.
    buildActions();
}

SaleDetail SaleDetailDialog::readDetail()
{
    return m_context.service<SalesService>().detail(m_context.requireSession(), m_saleId);
}

void SaleDetailDialog::reload()
{
    // Exactly one outcome is kept. On failure the earlier detail is dropped too, so no button can
    // act on a sale that could not be read again.
    try {
        m_detail = readDetail();
        m_failure.clear();
    } catch (...) {
        m_detail.reset();
        m_failure = failureText(std::current_exception());
    }
    if (m_detail)
        showDetail();
    else
        showFailure(m_failure);
    // Last, as the buttons depend on the detail just read or dropped.
    buildActions();
}

void SaleDetailDialog::showFailure(const QString& message)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    QLabel* label = text(message);
    label->setObjectName(QStringLiteral("saleDetailFailure"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    // QScrollArea deletes the content it held before, so the old receipt goes away here.
    m_scroll->setWidget(content);
}

void SaleDetailDialog::showDetail()
{
    // Needs m_detail to be set, which reload() checks before calling. The references taken here
    // stay valid because nothing below reads the sale again.
    const AppSession& session = m_context.requireSession();
    const SaleDetail& detail = *m_detail;
    const Sale& sale = detail.sale;
    const auto money = [&session](qint64 amount) { return formatMoney(&session, amount); };
    const QColor grey = AppTheme::light().secondaryText();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("saleDetailBody"));
    content->setFixedWidth(460);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QLabel* organization = text(session.organization.name, 18, true);
    organization->setAlignment(Qt::AlignCenter);
    layout->addWidget(organization);
    // The address is optional, and one made only of spaces is treated as missing rather than
    // leaving an empty line.
    if (session.establishment.address && !session.establishment.address->trimmed().isEmpty()) {
        QLabel* address = text(*session.establishment.address);
        address->setAlignment(Qt::AlignCenter);
        layout->addWidget(address);
    }
    layout->addWidget(divider());

    auto* heading = new QHBoxLayout;
    QLabel* number = text(sale.invoiceNumber, 0, true);
    number->setObjectName(QStringLiteral("saleNumber"));
    heading->addWidget(number, 1);
    StatusChip* chip = saleStatusChip(sale.status);
    chip->setObjectName(QStringLiteral("saleStatusChip"));
    heading->addWidget(chip);
    layout->addLayout(heading);
    // The sale's date is turned into the computer's local time before it is written out.
    QLabel* date = text(QLocale(I18n::localeName()).toString(sale.saleDate.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
    date->setObjectName(QStringLiteral("saleDate"));
    layout->addWidget(date);
    if (detail.customer) {
        QLabel* customer = text(::tr(QStringLiteral("Client : {a}"), { { QStringLiteral("a"), detail.customer->fullName } }));
        customer->setObjectName(QStringLiteral("saleCustomer"));
        layout->addWidget(customer);
    }
    layout->addWidget(divider());

    for (const SaleItem& item : detail.items) {
        auto* row = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->setSpacing(0);
        left->addWidget(text(item.productNameSnapshot));
        QString quantity = Qty::format(item.quantity) + QStringLiteral(" × ") + money(item.unitPrice);
        // The discount is mentioned only from 1 upwards, so a line without one shows just quantity
        // and unit price.
        if (item.discountAmount >= 1)
            quantity += QStringLiteral("  (") + ::tr(QStringLiteral("remise {a}"), { { QStringLiteral("a"), money(item.discountAmount) } })
                        + QStringLiteral(")");
        QLabel* second = text(quantity, 12);
        second->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
        left->addWidget(second);
        row->addLayout(left, 1);
        QLabel* total = text(money(item.lineTotal));
        total->setWordWrap(false);
        total->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(total);
        layout->addLayout(row);
    }
    layout->addWidget(divider());

    layout->addLayout(amountRow(::tr(QStringLiteral("Sous-total")), money(sale.subtotal), QStringLiteral("subtotalAmount")));
    if (sale.discountAmount > 0)
        layout->addLayout(amountRow(::tr(QStringLiteral("Remises")), QStringLiteral("− ") + money(sale.discountAmount),
                                    QStringLiteral("discountAmount")));
    layout->addLayout(amountRow(::tr(QStringLiteral("dont taxes")), money(sale.taxAmount), QStringLiteral("taxAmount")));
    layout->addLayout(amountRow(::tr(QStringLiteral("TOTAL")), money(sale.totalAmount), QStringLiteral("totalAmount"), 17, true));
    layout->addSpacing(8);

    // Walked by index because handedBack() takes the payment's position, and the same number ends
    // the object names: paymentAmount0, paymentAmount1 and so on.
    for (std::size_t i = 0; i < detail.payments.size(); ++i) {
        const auto& [payment, method] = detail.payments[i];
        // Money going out is a refund: it gets its own caption and a minus sign in front of the
        // stored amount.
        const bool out = payment.direction == QStringLiteral("out");
        const QString label = ::tr(out ? QStringLiteral("Remboursement") : QStringLiteral("Payé")) + QStringLiteral(" — ") + method.name;
        layout->addLayout(amountRow(label, (out ? QStringLiteral("− ") : QString()) + money(payment.amount),
                                    QStringLiteral("paymentAmount%1").arg(i)));
        // A deposit beyond the bill: what was handed back stands beside it.
        if (const qint64 back = detail.handedBack(i); back > 0)
            layout->addLayout(amountRow(::tr(QStringLiteral("Rendu — {a}"), { { QStringLiteral("a"), method.name } }),
                                        QStringLiteral("− ") + money(back), QStringLiteral("handedBackAmount%1").arg(i)));
    }
    // The change comes from whoever opened the dialog, not from the sale read, so it stays on the
    // receipt through each reload.
    if (m_change > 0)
        layout->addLayout(amountRow(::tr(QStringLiteral("Monnaie rendue")), money(m_change), QStringLiteral("changeAmount")));
    if (sale.balanceDue > 0)
        layout->addLayout(amountRow(::tr(QStringLiteral("Reste dû")), money(sale.balanceDue), QStringLiteral("balanceDueAmount"), 16, true));
    // Paid above its total (a debt paid in full at two tills): money owed to the customer.
    if (detail.toGiveBack > 0)
        layout->addLayout(amountRow(::tr(QStringLiteral("À rendre au client")), money(detail.toGiveBack),
                                    QStringLiteral("toGiveBackAmount"), 16, true));
    if (sale.notes && !sale.notes->isEmpty()) {
        layout->addWidget(divider());
        // Notes are free text and may hold a long run without spaces, which word wrapping alone
        // could not break within the fixed width.
        QLabel* notes = text(wrappable(*sale.notes), 12);
        notes->setObjectName(QStringLiteral("saleNotes"));
        layout->addWidget(notes);
    }
    // Takes up the spare height when the area is taller than the receipt, so the rows stay
    // together at the top.
    layout->addStretch(1);
    m_scroll->setWidget(content);
    // Measured only once all rows are in, since the height asked for follows from the finished
    // content.
    static_cast<ReceiptScroll*>(m_scroll)->fit(content->sizeHint().height());
}

void SaleDetailDialog::buildActions()
{
    auto* layout = static_cast<QGridLayout*>(m_actions->layout());
    // The button being clicked may be among them: each goes once its signal returned.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately: the item at once, the button later. Detaching the button straight away means
        // that a search by object name under this dialog finds only the new one.
        if (QWidget* button = item->widget()) {
            button->hide();
            button->setParent(nullptr);
            button->deleteLater();
        }
        delete item;
    }
    // After a failed read there is no sale to act on, so the whole row disappears, leaving the
    // failure text and the close button.
    if (!m_detail) {
        m_actions->hide();
        return;
    }
    m_actions->show();
    const AppSession& session = m_context.requireSession();
    const QString& status = m_detail->sale.status;
    const auto add = [&](const QString& label, const QString& name, auto&& onClick) {
        auto* button = new QPushButton(label, m_actions);
        button->setObjectName(name);
        // Repeats what leaveKeyboardAlone() did, for buttons created after it was called.
        if (m_keyboardFree)
            button->setFocusPolicy(Qt::NoFocus);
        // Three to a row, left to right.
        const int index = layout->count();
        layout->addWidget(button, index / 3, index % 3);
        connect(button, &QPushButton::clicked, this, [this, run = std::function<void()>(onClick)] {
            // The action may open dialogs and this one may be destroyed meanwhile; the signal is
            // emitted only if it still exists.
            const QPointer<SaleDetailDialog> self(this);
            run();
            if (self)
                emit actionFinished();
        });
        return button;
    };

    // Three conditions together: the permission, a status that still accepts payments, and
    // something left to pay. A validated sale with a balance of 0 gets no such button.
    if (session.can(QStringLiteral("sales.create")) && isOneOf(status, { "validated", "partially_paid" })
        && m_detail->sale.balanceDue > 0)
        add(::tr(QStringLiteral("Encaisser")), QStringLiteral("paySaleButton"), [this] { payLater(); })
            ->setProperty("variant", "filled");
    if (m_hook) {
        add(::tr(QStringLiteral("Ticket")), QStringLiteral("receiptButton"), [this] { runHook(SaleDetailAction::receipt); });
        add(::tr(QStringLiteral("Facture A4")), QStringLiteral("invoiceButton"), [this] { runHook(SaleDetailAction::invoice); });
    }
    add(::tr(QStringLiteral("WhatsApp")), QStringLiteral("whatsAppButton"), [this] { sendMessage(); });
    if (m_hook && session.can(QStringLiteral("sales.print")))
        add(::tr(QStringLiteral("E-mail")), QStringLiteral("emailButton"), [this] { runHook(SaleDetailAction::email); });
    // The set of module codes is optional. While it is absent, an action that names a module is
    // left out, whereas one with an empty module name is not affected.
    const std::optional<QSet<QString>>& modules = m_context.enabledModules().codes();
    for (const SaleAction& action : m_context.service<TillHooks>().saleActions()) {
        // Skips an action on the first condition that fails: permission missing, module not
        // enabled, its own test refusing this sale, or nothing to run. An empty permission, module
        // or test means no restriction of that kind.
        if ((!action.permission.isEmpty() && !session.can(action.permission))
            || (!action.module.isEmpty() && !(modules && modules->contains(action.module)))
            || (action.offered && !action.offered(*m_detail)) || !action.run)
            continue;
        // The action is captured by value, so the button does not depend on the list it was read
        // from.
        add(::tr(action.label), action.objectName, [this, action] { runSaleAction(action); });
    }
    // A sale already cancelled or refunded cannot be cancelled again from here; the other statuses
    // can, given the permission.
    if (session.can(QStringLiteral("sales.cancel")) && !isOneOf(status, { "cancelled", "refunded" })) {
        QPushButton* cancel = add(::tr(QStringLiteral("Annuler la vente")), QStringLiteral("cancelSaleButton"), [this] { cancelSale(); });
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::light().error().name()));
    }
}

void SaleDetailDialog::runHook(SaleDetailAction action)
{
    if (!m_hook || !m_detail)
        return;
    const QPointer<SaleDetailDialog> self(this);
    // A copy: the hook may open dialogs during which this one reloads.
    const SaleDetail detail = *m_detail;
    const ActionHook hook = m_hook;
    // True means that the hook changed the sale, and only then is it read again, provided the
    // dialog survived the call.
    const bool changed = hook(action, detail, m_change, this);
    if (self && changed)
        reload();
}

void SaleDetailDialog::runSaleAction(const SaleAction& action)
{
    if (!m_detail)
        return;
    const QPointer<SaleDetailDialog> self(this);
    // Copies: the action may open dialogs during which this one reloads.
    const SaleDetail detail = *m_detail;
    const SaleAction running = action;
    // Same agreement as for the hook: true asks for a new read, false leaves the receipt as it
    // stands.
    const bool changed = running.run(m_context, detail, this);
    if (self && changed)
        reload();
}

void SaleDetailDialog::autoPrint()
{
    // Printing needs a dialog on screen and a sale that was read. Returning before the flag is set
    // means that a failed read does not count as printed.
    if (m_printed || !isVisible() || !m_detail)
        return;
    // Set before the hook runs, because the hook may open dialogs that process events, and a
    // second call arriving then must not print again.
    m_printed = true;
    runHook(SaleDetailAction::afterCheckout);
}

void SaleDetailDialog::payLater()
{
    if (!m_detail)
        return;
    const QPointer<SaleDetailDialog> self(this);
    // Two levels of "nothing": the outer one is empty when the form failed, for instance because
    // the payment methods could not be read, and the inner one when the cashier abandoned it. Both
    // end here without a payment.
    const std::optional<std::optional<PaymentInput>> input =
        runGuarded(this, [&] { return askLaterPayment(m_context, this, m_detail->sale); });
    if (!self || !input || !*input)
        return;
    const PaymentInput payment = **input;
    runGuarded(this, [&] { m_context.service<SalesService>().paySale(m_context.requireSession(), m_saleId, { payment }); },
               ::tr(QStringLiteral("Paiement enregistré.")));
    // Reads the sale again whether the payment went through or was refused, so the balance and the
    // buttons reflect what is stored now.
    reload();
}

void SaleDetailDialog::cancelSale()
{
    const QPointer<SaleDetailDialog> self(this);
    // The form has already carried out the cancellation when this is true; what remains is to show
    // its effect.
    const bool cancelled = askCancellation(m_context, this, m_saleId);
    if (!self || !cancelled)
        return;
    reload();
    showNotice(this, ::tr(QStringLiteral("Vente annulée : stock et paiements compensés.")));
}

void SaleDetailDialog::sendMessage()
{
    if (!m_detail)
        return;
    const AppSession& session = m_context.requireSession();
    const Sale& sale = m_detail->sale;
    // The message speaks the customer's language: these texts stay French.
    const QString remainder = sale.balanceDue < 1
                                  ? QString()
                                  : QStringLiteral(" Reste à payer : ") + formatMoney(&session, sale.balanceDue) + QStringLiteral(".");
    // The keys are the names by which the message refers to these values. A sale without a
    // customer still passes "client", with an empty text.
    const MessageVariables variables {
        { QStringLiteral("client"), m_detail->customer ? m_detail->customer->fullName : QString() },
        { QStringLiteral("numero"), sale.invoiceNumber },
        { QStringLiteral("montant"), formatMoney(&session, sale.totalAmount) },
        { QStringLiteral("date"), sale.saleDate.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) },
        { QStringLiteral("reste_txt"), remainder },
    };
    // Absent both when the sale has no customer and when the customer has no phone; the send
    // dialog is opened in either case.
    const std::optional<QString> phone = m_detail->customer ? m_detail->customer->phone : std::nullopt;
    showSendMessage(m_context, this, MessageKind::invoice, phone, variables);
}
