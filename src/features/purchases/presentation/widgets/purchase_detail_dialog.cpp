/*
 * Shows one purchase in a dialog and starts the operations its state and the user's rights allow:
 * receipt, return, payment, refund and cancellation. Body and buttons are both built from the
 * detail last read by refresh(), or the body from the failure text when that read throws. Receipt,
 * return and payment open a second dialog that checks the typed text, stores the result, then runs
 * a callback calling the service while it is still open. Once something is recorded, refresh()
 * reads the purchase again, so no figure is adjusted by hand on screen.
 */
#include "features/purchases/presentation/widgets/purchase_detail_dialog.h"

#include "features/purchases/application/purchase_hooks.h"
#include "features/purchases/presentation/widgets/purchase_status_chip.h"

#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString joiner = QStringLiteral("  •  ");

// Converts to the machine's local time before formatting, with the locale of the application's
// language rather than the system's. The caller's format decides whether the hour appears, as for
// the purchase date, or only the day, as for the due date.
QString stamp(const QDateTime& at, const QString& format)
{
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), format);
}

// `label` is passed untranslated and translated here, unlike `value`, which is shown as given.
// Without a colour the style sheet sets only weight and size, so the figure keeps the colour it
// would have anyway.
QWidget* amountTile(const QString& label, const QString& value, const std::optional<QColor>& colour, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("amountTile"));
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 24, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(::tr(label), tile);
    caption->setObjectName(QStringLiteral("amountTileLabel"));
    caption->setProperty("role", "caption");
    auto* figure = new QLabel(value, tile);
    figure->setObjectName(QStringLiteral("amountTileValue"));
    figure->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;%1")
                              .arg(colour ? QStringLiteral(" color: %1;").arg(colour->name()) : QString()));
    layout->addWidget(caption);
    layout->addWidget(figure);
    return tile;
}

// The balance still due borrows the colour of the validated sale status, so a change to that
// status colour changes this dialog too.
QColor warningColour() { return AppTheme::saleStatuses().validated; }

} // namespace

// The purchase is read before the dialog is shown. refresh() must come last, because rebuildBody()
// puts its content into m_scroll. A failed read does not leave the constructor as an exception:
// the dialog opens with the message as its body.
PurchaseDetailDialog::PurchaseDetailDialog(AppContext& context, const QString& purchaseId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Achat")), parent)
    , m_context(context)
    , m_purchaseId(purchaseId)
{
    setObjectName(QStringLiteral("purchaseDetailDialog"));
    setFixedWidth(760);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMinimumHeight(240);
    body()->addWidget(m_scroll);
    refresh();
}

// The pointers hold only until the next refresh(), which deletes these buttons and creates others.
// Ask again after each operation instead of keeping them.
QList<QPushButton*> PurchaseDetailDialog::actionButtons() const
{
    return m_buttons;
}

// Null means the action is not offered at present: actions are left out rather than disabled.
// After a receipt of everything, for example, a button found before may no longer be there.
QPushButton* PurchaseDetailDialog::actionButton(const QString& objectName) const
{
    for (QPushButton* button : m_buttons)
        if (button->objectName() == objectName)
            return button;
    return nullptr;
}

// Empty after a read that succeeded, as refresh() clears it first. It holds failures of reading
// the purchase only, not those of an operation started from the buttons.
QString PurchaseDetailDialog::failureMessage() const
{
    return m_failure;
}

// Runs when the dialog opens and after each recorded operation. Whatever the read throws becomes
// text, so callers need no handler of their own, and both rebuilds run in either case.
void PurchaseDetailDialog::refresh()
{
    m_failure.clear();
    try {
        m_detail = m_context.service<PurchaseService>().detail(m_context.requireSession(), m_purchaseId);
    } catch (...) {
        // Dropping the previous detail keeps old figures and their buttons off the screen after a
        // failed read. It also makes both rebuilds skip their own requireSession(), so a read that
        // failed for want of a session is not followed by a second throw.
        m_detail.reset();
        m_failure = failureText(std::current_exception());
    }
    rebuildBody();
    rebuildButtons();
}

void PurchaseDetailDialog::rebuildBody()
{
    // A fresh content widget each time: the scroll area deletes the previous one with everything in it.
    m_content = new QWidget;
    auto* layout = new QVBoxLayout(m_content);
    // The scroll area takes ownership of the widget here. The layout is put on it first, as
    // QScrollArea expects; the labels and table added below then size it through that layout.
    m_scroll->setWidget(m_content);
    // After a failed read the message is the whole body. Everything below may dereference m_detail
    // because of this return.
    if (!m_detail) {
        auto* failure = new QLabel(m_failure, m_content);
        failure->setObjectName(QStringLiteral("purchaseFailure"));
        failure->setWordWrap(true);
        layout->addWidget(failure);
        return;
    }
    const AppSession* session = &m_context.requireSession();
    const Purchase& purchase = m_detail->purchase;

    auto* header = new QHBoxLayout;
    auto* number = new QLabel(purchase.purchaseNumber, m_content);
    number->setObjectName(QStringLiteral("purchaseNumber"));
    number->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
    header->addWidget(number);
    header->addWidget(purchaseStatusChip(purchase.status, m_content));
    header->addStretch(1);
    auto* date = new QLabel(stamp(purchase.purchaseDate, QStringLiteral("dd/MM/yyyy HH:mm")), m_content);
    date->setObjectName(QStringLiteral("purchaseDate"));
    header->addWidget(date);
    layout->addLayout(header);

    // The parts are gathered first and joined at the end, so a missing invoice reference or due
    // date leaves no stray separator.
    QStringList second { m_detail->supplier.name };
    if (purchase.supplierInvoiceRef)
        second << ::tr(QStringLiteral("Facture ")) + *purchase.supplierInvoiceRef;
    if (purchase.dueDate)
        second << ::tr(QStringLiteral("Échéance ")) + stamp(*purchase.dueDate, QStringLiteral("dd/MM/yyyy"));
    auto* supplierLine = new QLabel(second.join(joiner), m_content);
    supplierLine->setObjectName(QStringLiteral("purchaseSupplierLine"));
    supplierLine->setProperty("role", "secondary");
    layout->addWidget(supplierLine);

    // The order of the headings is repeated by `cells` below, and the column numbers 0 and 2 are
    // tested by position. A column added or moved here must be changed in all of these places.
    const QStringList headings { ::tr(QStringLiteral("Produit")), ::tr(QStringLiteral("Commandé")),
                                 ::tr(QStringLiteral("Reçu")), ::tr(QStringLiteral("Retourné")),
                                 ::tr(QStringLiteral("Coût unit.")), ::tr(QStringLiteral("Total")) };
    auto* table = new QTableWidget(static_cast<int>(m_detail->items.size()), headings.size(), m_content);
    table->setObjectName(QStringLiteral("purchaseLines"));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Starts at 1 because the product name in column 0 stays left-aligned, in the heading as in
    // the cells.
    for (int c = 1; c < headings.size(); ++c)
        table->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const AppTheme::SaleStatusColours colours = AppTheme::saleStatuses();
    for (int r = 0; r < static_cast<int>(m_detail->items.size()); ++r) {
        const PurchaseItem& item = m_detail->items[static_cast<std::size_t>(r)];
        // One text per heading, in the same order. A line with nothing returned shows a dash
        // instead of a zero, so that actual returns stand out.
        const QStringList cells { item.productNameSnapshot, Qty::format(item.quantityOrdered),
                                  Qty::format(item.quantityReceived),
                                  item.quantityReturned == 0 ? QStringLiteral("—") : Qty::format(item.quantityReturned),
                                  formatMoney(session, item.unitCost), formatMoney(session, item.lineTotal) };
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c > 0)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Column 2 is the received quantity. It takes the paid colour only when it equals the
            // ordered quantity exactly: 5 of 5 does, while 3 of 5 or 0 of 5 takes the other
            // colour.
            if (c == 2)
                cell->setForeground(item.quantityReceived == item.quantityOrdered ? colours.paid
                                                                                  : QColor::fromRgba(0xFFFF8F00));
            table->setItem(r, c, cell);
        }
    }
    // Fixes the height to that of all the lines, so that the page scrolls as a whole instead of
    // the table inside it. With three lines it is the heading's height plus 4 plus three default
    // row heights; a purchase without lines still gets the room of one. The hidden vertical header
    // still supplies the row height.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + 4
                          + table->verticalHeader()->defaultSectionSize() * std::max<int>(1, table->rowCount()));
    layout->addWidget(table);

    auto* divider = new QFrame(m_content);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::light().outlineVariant().name()));
    layout->addWidget(divider);

    auto* tiles = new QHBoxLayout;
    tiles->addWidget(amountTile(QStringLiteral("Commandé"), formatMoney(session, purchase.totalAmount), {}, m_content));
    tiles->addWidget(amountTile(QStringLiteral("Reçu"), formatMoney(session, purchase.receivedAmount), {}, m_content));
    if (purchase.returnedAmount > 0)
        tiles->addWidget(amountTile(QStringLiteral("Retourné"), formatMoney(session, purchase.returnedAmount), {}, m_content));
    tiles->addWidget(amountTile(QStringLiteral("Payé"), formatMoney(session, purchase.paidAmount), {}, m_content));
    // The sign picks the label and the figure is always shown positive. A balance of -500 reads
    // \"Avance\" 500, 0 reads \"Reste dû\" 0 without colour, and 1 or more reads \"Reste dû\" in
    // the warning colour. Amounts are whole numbers, so `>= 1` means anything above zero.
    const qint64 balance = balanceDue(purchase);
    tiles->addWidget(amountTile(balance < 0 ? QStringLiteral("Avance") : QStringLiteral("Reste dû"),
                                formatMoney(session, balance < 0 ? -balance : balance),
                                balance >= 1 ? std::optional(warningColour()) : std::nullopt, m_content));
    tiles->addStretch(1);
    layout->addLayout(tiles);

    if (!m_detail->payments.empty()) {
        auto* heading = new QLabel(::tr(QStringLiteral("Paiements")), m_content);
        heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
        layout->addWidget(heading);
        for (const auto& [payment, method] : m_detail->payments) {
            // \"in\" is money coming back from the supplier. Such a line gets the refund wording
            // and a plus sign; any other direction is shown as an ordinary payment, without a
            // sign.
            const bool in = payment.direction == QStringLiteral("in");
            QString text = stamp(payment.paymentDate, QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" — ");
            if (in)
                text += ::tr(QStringLiteral("Remboursement reçu, "));
            text += method.name;
            if (payment.transactionReference)
                text += QStringLiteral(" (") + *payment.transactionReference + QStringLiteral(")");
            text += QStringLiteral(" : ") + (in ? QStringLiteral("+ ") : QString()) + formatMoney(session, payment.amount);
            auto* line = new QLabel(text, m_content);
            line->setObjectName(QStringLiteral("purchasePaymentLine"));
            layout->addWidget(line);
        }
    }
    if (purchase.notes) {
        auto* notes = new QLabel(*purchase.notes, m_content);
        notes->setObjectName(QStringLiteral("purchaseNotes"));
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("font-size: 12px;"));
        layout->addWidget(notes);
    }
    // Takes up the spare height when the content is shorter than the scroll area, which would
    // otherwise be spread between the rows above.
    layout->addStretch(1);
}

// Adds the button to m_buttons as well as to the dialog. That list is what rebuildButtons()
// deletes, so an action added with addButton() alone would stay and appear twice after the next
// refresh().
QPushButton* PurchaseDetailDialog::addAction(const QString& text, const QString& objectName, const char* variant)
{
    QPushButton* button = addButton(text, variant, objectName);
    m_buttons << button;
    return button;
}

// Offers only what the purchase just read and the session's rights allow. The helpers tested here,
// such as returnable() and refundable(), also give the limits or amounts of the dialogs opened by
// the buttons, so the two agree.
void PurchaseDetailDialog::rebuildButtons()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();

    // An unread or cancelled purchase skips every operation and keeps only the closing button.
    if (m_detail && m_detail->purchase.status != PurchaseStatus::cancelled) {
        const AppSession& session = m_context.requireSession();
        const Purchase& purchase = m_detail->purchase;
        bool anyReturnable = false;
        // One line with something left to return is enough to offer the return; the dialog then
        // leaves out the lines that have nothing.
        for (const PurchaseItem& item : m_detail->items)
            anyReturnable = anyReturnable || returnable(item) > 0;

        // An order can be cancelled from here only while its status is still `ordered` and nothing
        // is paid on it. A single payment, even partial, removes the button.
        if (purchase.status == PurchaseStatus::ordered && purchase.paidAmount == 0
            && session.can(QStringLiteral("purchases.cancel"))) {
            QPushButton* cancel = addAction(::tr(QStringLiteral("Annuler la commande")), QStringLiteral("cancelOrderButton"), "text");
            cancel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
            connect(cancel, &QPushButton::clicked, this, &PurchaseDetailDialog::startCancellation);
        }
        // One right covers returns, refunds and payments; receiving goods depends on a separate
        // one, read below.
        const bool canUpdate = session.can(QStringLiteral("purchases.update"));
        if (anyReturnable && canUpdate)
            connect(addAction(::tr(QStringLiteral("Retour")), QStringLiteral("returnButton"), ""), &QPushButton::clicked,
                    this, &PurchaseDetailDialog::startReturn);
        // Refund and payment share startPayment(), told apart by its flag. Each button depends on
        // its own amount, so both, one or neither may appear.
        if (refundable(purchase) > 0 && canUpdate)
            connect(addAction(::tr(QStringLiteral("Remboursement reçu")), QStringLiteral("refundButton"), ""),
                    &QPushButton::clicked, this, [this] { startPayment(true); });
        if (payableRemainder(purchase) > 0 && canUpdate)
            connect(addAction(::tr(QStringLiteral("Payer")), QStringLiteral("payButton"), ""), &QPushButton::clicked, this,
                    [this] { startPayment(false); });
        const bool canValidate = session.can(QStringLiteral("purchases.validate"));
        if (canReceive(purchase) && canValidate)
            connect(addAction(::tr(QStringLiteral("Réceptionner")), QStringLiteral("receiveButton"), "filled"),
                    &QPushButton::clicked, this, &PurchaseDetailDialog::startReceipt);
        // The receipt with lots needs all that the plain receipt needs, plus the right to create
        // in the pharmacy module, that module enabled and an opener registered in PurchaseHooks.
        // When the set of enabled modules is absent, the button is left out. It comes beside the
        // plain receipt, not instead of it.
        const std::optional<QSet<QString>>& modules = m_context.enabledModules().codes();
        if (canReceive(purchase) && canValidate && session.can(QStringLiteral("pharmacy.create")) && modules
            && modules->contains(QStringLiteral("pharmacy")) && m_context.service<PurchaseHooks>().lotReceiptOpener())
            connect(addAction(::tr(QStringLiteral("Réceptionner avec lots")), QStringLiteral("lotReceiveButton"), ""),
                    &QPushButton::clicked, this, &PurchaseDetailDialog::startLotReceipt);
    }
    // Outside the condition, so the dialog can be closed from its own button even when the
    // purchase could not be read.
    connect(addAction(::tr(QStringLiteral("Fermer")), QStringLiteral("closeButton"), "text"), &QPushButton::clicked, this,
            &QDialog::accept);
}

// Proposes for each line what remains to be received. The service call runs inside the quantities
// dialog, so a refusal leaves that dialog open with the typed figures.
void PurchaseDetailDialog::startReceipt()
{
    if (!m_detail)
        return;
    QPointer<PurchaseDetailDialog> alive(this);
    PurchaseQuantities quantities;
    {
        PurchaseQuantitiesDialog dialog(::tr(QStringLiteral("Réception des marchandises")), m_detail->items,
                                        remainingToReceive, std::nullopt, this);
        // Called by validate() once the quantities are stored, which is why it can read them back
        // from the dialog. It captures by reference and must not outlive this block.
        dialog.setRecord([&] {
            m_context.service<PurchaseService>().receive(m_context.requireSession(), m_purchaseId, dialog.quantities());
        });
        // exec() runs an event loop of its own, during which this dialog may be destroyed. `alive`
        // is therefore tested before any member is used again.
        if (dialog.exec() != QDialog::Accepted || !alive)
            return;
        // Copied out because the dialog is destroyed at the end of the block, before the notice
        // appears.
        quantities = dialog.quantities();
    }
    // Validating with every quantity at zero accepts the dialog without calling the service.
    // Nothing was recorded then, so there is neither a notice nor a new read.
    if (quantities.empty())
        return;
    showNotice(this, ::tr(QStringLiteral("Réception enregistrée : stock mis à jour.")));
    refresh();
}

// Follows the same path as the receipt, with returnable() as each line's limit and a label that
// makes the reason field appear. The reason goes to returnItems() as typed.
void PurchaseDetailDialog::startReturn()
{
    if (!m_detail)
        return;
    QPointer<PurchaseDetailDialog> alive(this);
    PurchaseQuantities quantities;
    QString reason;
    {
        PurchaseQuantitiesDialog dialog(::tr(QStringLiteral("Retour fournisseur")), m_detail->items, returnable,
                                        ::tr(QStringLiteral("Motif du retour *")), this);
        dialog.setRecord([&] {
            m_context.service<PurchaseService>().returnItems(m_context.requireSession(), m_purchaseId, dialog.quantities(),
                                                             dialog.reason());
        });
        if (dialog.exec() != QDialog::Accepted || !alive)
            return;
        quantities = dialog.quantities();
        reason = dialog.reason();
    }
    if (quantities.empty())
        return;
    showNotice(this, ::tr(QStringLiteral("Retour enregistré : stock et dette mis à jour.")));
    refresh();
}

// The payment methods are read before the dialog is built, and a failed read stops here. An empty
// list is not a failure: the dialog opens and explains why nothing can be recorded.
void PurchaseDetailDialog::startPayment(bool isRefund)
{
    if (!m_detail)
        return;
    QPointer<PurchaseDetailDialog> alive(this);
    const AppSession& session = m_context.requireSession();
    const std::optional<std::vector<PaymentMethod>> methods = runGuarded(
        this, [&] { return m_context.service<PurchaseService>().activePaymentMethods(session.establishment.id); });
    if (!methods || !alive)
        return;
    {
        PurchasePaymentDialog dialog(session, *m_detail, *methods, isRefund, this);
        // The flag that chose the dialog's texts also chooses the service call, so both must come
        // from the same `isRefund`. Amount, method and reference are read when the user confirms,
        // not when the callback is set.
        dialog.setRecord([&] {
            PurchaseService& service = m_context.service<PurchaseService>();
            if (isRefund)
                service.refund(m_context.requireSession(), m_purchaseId, dialog.amount(), dialog.methodId(),
                               dialog.reference());
            else
                service.pay(m_context.requireSession(), m_purchaseId, dialog.amount(), dialog.methodId(), dialog.reference());
        });
        if (dialog.exec() != QDialog::Accepted || !alive)
            return;
    }
    showNotice(this, isRefund ? ::tr(QStringLiteral("Remboursement enregistré.")) : ::tr(QStringLiteral("Paiement enregistré.")));
    refresh();
}

// Unlike the other operations, the service is called after the prompt has closed. If it refuses,
// the reason must be typed again, and the view is not read again.
void PurchaseDetailDialog::startCancellation()
{
    QPointer<PurchaseDetailDialog> alive(this);
    const std::optional<QString> reason =
        promptText(this, QStringLiteral("Annuler la commande"), QStringLiteral("Motif d'annulation *"),
                   { .ok = QStringLiteral("Valider"), .destroys = true });
    if (!reason || !alive)
        return;
    const bool done = runGuarded(
        this, [&] { m_context.service<PurchaseService>().cancel(m_context.requireSession(), m_purchaseId, *reason); },
        ::tr(QStringLiteral("Commande annulée.")));
    if (done && alive)
        refresh();
}

// The opener does the recording itself and returns whether it did. Only then is the purchase read
// again; no notice is added here.
void PurchaseDetailDialog::startLotReceipt()
{
    // A copy: the opener may run dialogs of its own.
    const PurchaseHooks::LotReceiptOpener opener = m_context.service<PurchaseHooks>().lotReceiptOpener();
    if (!m_detail || !opener)
        return;
    QPointer<PurchaseDetailDialog> alive(this);
    const bool recorded = opener(m_context, this, *m_detail);
    if (recorded && alive)
        refresh();
}

// Serves receipts and returns alike: `openQuantity` gives the most each line can take, and a
// reason label adds the reason field. Fields start at that maximum, so validating without typing
// takes everything still open.
PurchaseQuantitiesDialog::PurchaseQuantitiesDialog(const QString& title, const std::vector<PurchaseItem>& items,
                                                   const std::function<qint64(const PurchaseItem&)>& openQuantity,
                                                   const std::optional<QString>& reasonLabel, QWidget* parent)
    : StandardDialog(title, parent)
{
    setObjectName(QStringLiteral("purchaseQuantitiesDialog"));
    setFixedWidth(480);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const PurchaseItem& item : items) {
        const qint64 open = openQuantity(item);
        // Lines with nothing open get no row. The rows therefore do not match the positions in
        // `items`, and each field is stored with its item's id.
        if (open <= 0)
            continue;
        auto* label = new QLabel(::tr(QStringLiteral("{a}\nmax. {b}"), { { QStringLiteral("a"), item.productNameSnapshot },
                                                                          { QStringLiteral("b"), Qty::format(open) } }),
                                 this);
        auto* field = new QLineEdit(Qty::format(open), this);
        field->setObjectName(QStringLiteral("quantityField"));
        field->setFixedWidth(120);
        field->setAlignment(Qt::AlignRight);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        m_rows.emplace_back(item.id, field);
        ++row;
    }
    body()->addLayout(grid);
    // Without a label m_reason stays null, which reason() checks for.
    if (reasonLabel) {
        auto* label = new QLabel(*reasonLabel, this);
        label->setProperty("role", "fieldLabel");
        m_reason = new QLineEdit(this);
        m_reason->setObjectName(QStringLiteral("reasonField"));
        label->setBuddy(m_reason);
        body()->addWidget(label);
        body()->addWidget(m_reason);
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* ok = addButton(::tr(QStringLiteral("Valider")), "filled", QStringLiteral("validateButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &PurchaseQuantitiesDialog::validate);
}

// In the order shown, lines with nothing open left out: if the first of three items is fully
// received, index 0 is the second item.
QList<QLineEdit*> PurchaseQuantitiesDialog::quantityFields() const
{
    QList<QLineEdit*> fields;
    for (const auto& row : m_rows)
        fields << row.second;
    return fields;
}

// Empty for a dialog built without a reason as well as for a reason left blank. The text is not
// trimmed.
QString PurchaseQuantitiesDialog::reason() const
{
    return m_reason ? m_reason->text() : QString();
}

// Collects into a local list and stops at the first field that cannot be read, so m_result changes
// only when all of them pass.
void PurchaseQuantitiesDialog::validate()
{
    PurchaseQuantities result;
    for (const auto& [id, field] : m_rows) {
        // An emptied field counts as zero, which lets the user leave a line out by clearing it
        // instead of being refused.
        const QString text = field->text().trimmed().isEmpty() ? QStringLiteral("0") : field->text();
        // Said, not passed over: a negative or unreadable line would be dropped without a word.
        const std::optional<qint64> quantity = runGuarded(this, [&] { return requireTypedQuantity(text); });
        // Focus and selection go to the refused field, ready to be typed over. The other fields
        // keep their text.
        if (!quantity) {
            field->setFocus();
            field->selectAll();
            return;
        }
        // Zeros are read but not kept: fields holding 5, nothing and 0 give a single entry of 5.
        if (*quantity > 0)
            result.emplace_back(id, *quantity);
    }
    // Stored before m_record runs, because the callback reads the quantities from this dialog.
    m_result = std::move(result);
    // An empty result skips the callback but still accepts, and the caller recognises it by the
    // empty list. When the callback fails, the dialog stays open for another try.
    if (!m_result.empty() && m_record && !runGuarded(this, m_record))
        return;
    accept();
}

// A refund proposes the whole overpaid amount. A payment proposes what is due on the goods
// received, or, when nothing is, all that can still be paid on the order. With 300 due and 1000
// payable it gives 300; with 0 due, as before any receipt, it gives 1000.
qint64 PurchasePaymentDialog::suggestedAmount(const Purchase& purchase, bool isRefund)
{
    if (isRefund)
        return refundable(purchase);
    const qint64 due = balanceDue(purchase);
    return due >= 1 ? due : payableRemainder(purchase);
}

// Prefers the method with the code \"transfer\", wherever it stands, then the first one. An empty
// list gives -1, which QComboBox takes as no selection.
int PurchasePaymentDialog::defaultMethodIndex(const std::vector<PaymentMethod>& methods)
{
    for (std::size_t i = 0; i < methods.size(); ++i)
        if (methods[i].code == QStringLiteral("transfer"))
            return static_cast<int>(i);
    return methods.empty() ? -1 : 0;
}

// `isRefund` changes only the texts and the proposed amount; the caller's callback decides what is
// recorded. Widgets appear in the order they are added to the body, so each label is added just
// before its field.
PurchasePaymentDialog::PurchasePaymentDialog(const AppSession& session, const PurchaseDetail& detail,
                                             const std::vector<PaymentMethod>& methods, bool isRefund, QWidget* parent)
    : StandardDialog((isRefund ? ::tr(QStringLiteral("Remboursement reçu")) : ::tr(QStringLiteral("Paiement")))
                         + QStringLiteral(" — ") + detail.supplier.name,
                     parent)
    , m_session(session)
    , m_amount(new QLineEdit(this))
    , m_method(new QComboBox(this))
    , m_reference(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("purchasePaymentDialog"));
    setFixedWidth(400);
    const Purchase& purchase = detail.purchase;
    auto info = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("paymentInfo"));
        body()->addWidget(label);
    };
    if (isRefund) {
        info(::tr(QStringLiteral("Trop-perçu du fournisseur : {a}"),
                  { { QStringLiteral("a"), formatMoney(&session, refundable(purchase)) } }));
    } else {
        // A negative balance, an advance to the supplier, is shown here as 0: nothing is due on
        // the goods received. The maximum below may still be above zero.
        const qint64 due = balanceDue(purchase);
        info(::tr(QStringLiteral("Reste dû sur marchandises reçues : {a}"),
                  { { QStringLiteral("a"), formatMoney(&session, due >= 1 ? due : 0) } }));
        info(::tr(QStringLiteral("Maximum payable (commande) : {a}"),
                  { { QStringLiteral("a"), formatMoney(&session, payableRemainder(purchase)) } }));
    }

    auto fieldLabel = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setProperty("role", "fieldLabel");
        label->setBuddy(buddy);
        body()->addWidget(label);
    };
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setText(moneyInput(&session, suggestedAmount(purchase, isRefund)));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(session.currency().symbol, this));
    fieldLabel(::tr(QStringLiteral("Montant")), m_amount);
    body()->addLayout(amountRow);

    m_method->setObjectName(QStringLiteral("paymentMethod"));
    // Each entry carries the method's id as its data, which methodId() reads back. The entries
    // keep the order of `methods`, so the index computed from that list below also fits the combo
    // box.
    for (const PaymentMethod& method : methods)
        m_method->addItem(method.name, method.id);
    m_method->setCurrentIndex(defaultMethodIndex(methods));
    fieldLabel(::tr(QStringLiteral("Moyen de paiement")), m_method);
    body()->addWidget(m_method);

    m_reference->setObjectName(QStringLiteral("paymentReference"));
    fieldLabel(::tr(QStringLiteral("Référence (n° de transaction, chèque…)")), m_reference);
    body()->addWidget(m_reference);

    m_error->setObjectName(QStringLiteral("paymentError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_error->hide();
    body()->addWidget(m_error);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_confirm = addButton(isRefund ? ::tr(QStringLiteral("Enregistrer")) : ::tr(QStringLiteral("Payer")), "filled",
                          QStringLiteral("confirmButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &PurchasePaymentDialog::confirm);
    // Without an active method nothing could be recorded: say so rather than fail later.
    if (methods.empty()) {
        m_confirm->setEnabled(false);
        m_method->setEnabled(false);
        m_error->setText(::tr(QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres.")));
        m_error->show();
    }
}

// An empty string when no method is selected. confirm() returns before the callback in that case,
// so the callback always finds a selected one.
QString PurchasePaymentDialog::methodId() const
{
    return m_method->currentData().toString();
}

QString PurchasePaymentDialog::reference() const
{
    return m_reference->text();
}

// Refuses, stores, records, then accepts, in that order; any step that fails leaves the dialog
// open with what was typed.
void PurchasePaymentDialog::confirm()
{
    if (m_method->currentIndex() < 0)
        return;
    // A sign, letters or a scanned code are refused here, with what was typed kept.
    std::optional<qint64> value;
    try {
        value = requireTypedMoney(&m_session, m_amount->text());
    } catch (const ValidationException& refusal) {
        // A refused amount is explained inside the dialog, beside the field. Only
        // ValidationException is handled here; any other exception passes on to the caller.
        m_error->setText(refusal.message());
        m_error->show();
        m_amount->setFocus(Qt::OtherFocusReason);
        m_amount->selectAll();
        return;
    }
    // Removes the message of an earlier refused try, now that the amount reads correctly.
    m_error->hide();
    // Set before m_record runs, because the callback asks this dialog for the amount.
    m_value = *value;
    if (m_record && !runGuarded(this, m_record))
        return;
    accept();
}
