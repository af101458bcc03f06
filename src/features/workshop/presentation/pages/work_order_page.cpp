/*
 * Shows one workshop order as a header, a bar of actions and two columns, all drawn from the
 * detail held by a feed. The constructor draws once and then again on each change signal of the
 * feed; nothing is patched in place, so rebuild() throws the old widgets away and the build
 * functions make new ones. While building, they record the shown texts and buttons in members,
 * which a rebuild empties first. Clicks do not touch the display: they read the feed's current
 * detail and start a service call, a dialog or a flow, and the page follows when the feed signals
 * a change.
 */
#include "features/workshop/presentation/pages/work_order_page.h"

#include "features/messaging/send_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/export/work_order_pdf.h"
#include "features/workshop/presentation/widgets/item_dialog.h"
#include "features/workshop/presentation/widgets/tappable_row.h"
#include "features/workshop/presentation/widgets/work_order_tasks_card.h"
#include "features/workshop/presentation/widgets/work_order_dialog.h"
#include "features/workshop/presentation/widgets/work_order_flows.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/attachments/attachment_service.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/attachments_panel.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor alertColor = QColor::fromRgba(0xFFF2231F);

// Moments are converted to the machine's local time before formatting, so the same instant can
// show another hour, or another day, in another time zone.
QString when(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Gives back two things: the frame, owned by `parent` until a layout moves it elsewhere, and
// through `layout` the vertical layout already installed on it. Callers pass the address of a null
// pointer and use it only after the call.
QFrame* card(QWidget* parent, QVBoxLayout** layout)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("role", "card");
    frame->setFrameShape(QFrame::StyledPanel);
    *layout = new QVBoxLayout(frame);
    return frame;
}

// Every text label of `root` wraps, so that a long name or sentence adds lines, not width.
void wrapTexts(QWidget* root)
{
    // The search is recursive but sees only the labels that exist now, so this has to run after
    // the subtree is filled. Labels with a pixmap are icons and are left alone, as are labels
    // still without text.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->pixmap().isNull() && !label->text().isEmpty())
            label->setWordWrap(true);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

// A status that matches none of the three known ones is shown raw and untranslated, so a new
// status stays visible on the card until it gets a label here.
QString depositStatusLabel(const QString& status)
{
    if (status == DepositStatus::held)
        return ::tr(QStringLiteral("À imputer"));
    if (status == DepositStatus::applied)
        return ::tr(QStringLiteral("Imputé"));
    if (status == DepositStatus::refunded)
        return ::tr(QStringLiteral("Remboursé"));
    return status;
}

} // namespace

WorkOrderPage::WorkOrderPage(AppContext& context, const QString& orderId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_orderId(orderId)
{
    setObjectName(QStringLiteral("workOrderPage"));
    m_layout = new QVBoxLayout(this);
    // The feed gets the page as its parent. The signal is connected before the first draw, and
    // that draw is made by hand because the page needs content even if the feed has nothing new to
    // signal.
    m_feed = workOrderDetailProvider(context, orderId, this);
    connect(m_feed, &WorkOrderDetailFeed::changed, this, &WorkOrderPage::rebuild);
    rebuild();
}

std::optional<WorkOrderDetail> WorkOrderPage::detail() const
{
    return m_feed->detail();
}

// The state label exists only in the error and not-found displays, so an empty result means that
// the order itself is shown. titleText() is the reverse: it has text only when the header was
// built.
QString WorkOrderPage::stateText() const
{
    return m_state ? m_state->text() : QString();
}

QString WorkOrderPage::titleText() const
{
    return m_title ? m_title->text() : QString();
}

// Icon buttons carry their label as tooltip and the others as text, hence the two comparisons. The
// first match in display order wins. The pointer is good only until the next rebuild, which
// deletes the button.
QAbstractButton* WorkOrderPage::action(const QString& textOrTooltip) const
{
    for (QAbstractButton* button : m_actions)
        if (button->text() == textOrTooltip || button->toolTip() == textOrTooltip)
            return button;
    return nullptr;
}

void WorkOrderPage::rebuild()
{
    // The old body stays in the layout until the event loop deletes it. Hiding it first keeps it
    // from taking room beside the new body in the meantime.
    if (m_content) {
        // The clicked button may be inside: it goes once its signal returned.
        m_content->hide();
        m_content->deleteLater();
    }
    // The members below point into the old body or repeat its texts. They are reset before
    // anything is built, since the lists are appended to: without this, texts would pile up at
    // each change and button pointers would outlive their buttons.
    m_state = nullptr;
    m_title = nullptr;
    m_actions.clear();
    m_infoTexts.clear();
    m_lineTexts.clear();
    m_itemsFooter.clear();
    m_removeButtons.clear();
    m_lineRows.clear();
    m_taskTexts.clear();
    m_depositTexts.clear();
    // An error takes over the page only when there is no detail. If the feed holds both an error
    // and a detail, the last branch runs and the order stays on screen.
    if (!m_feed->errorText().isEmpty() && !m_feed->detail()) {
        m_state = new QLabel(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_feed->errorText() } }), this);
        m_state->setAlignment(Qt::AlignCenter);
        m_content = m_state;
    } else if (!m_feed->detail()) {
        auto* empty = new EmptyState(AppIconKind::search, ::tr(QStringLiteral("Ordre de travail introuvable.")), nullptr, this);
        m_state = empty->messageLabel();
        m_content = empty;
    } else {
        m_content = buildBody(*m_feed->detail());
    }
    m_layout->addWidget(m_content);
}

// The parts are created with the page as parent, but adding them to these layouts makes them
// children of the body. Deleting the body in rebuild() therefore removes the whole display at
// once.
QWidget* WorkOrderPage::buildBody(const WorkOrderDetail& detail)
{
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildHeader(detail));
    layout->addWidget(buildActions(detail));
    auto* columns = new QHBoxLayout;
    // The stretch of 1 gives the lines card the width left over by the right column, which is
    // fixed at 400 pixels.
    columns->addWidget(buildItems(detail), 1);
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(400);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(buildInfo(detail));
    auto* tasks = new WorkOrderTasksCard(m_context, detail, this);
    m_taskTexts = tasks->texts();
    sideLayout->addWidget(tasks);
    // buildDeposits() gives null when there is nothing to show and nothing to add, so the result
    // is tested before it goes into the layout.
    if (QWidget* deposits = buildDeposits(detail))
        sideLayout->addWidget(deposits);
    sideLayout->addWidget(buildPhotos(detail));
    sideLayout->addStretch(1);
    // The right column scrolls down only: its texts wrap within its width instead of pushing it
    // sideways at 1366 × 768.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wrapTexts(side);
    scroll->setWidget(side);
    columns->addWidget(scroll);
    layout->addLayout(columns, 1);
    return body;
}

QWidget* WorkOrderPage::buildHeader(const WorkOrderDetail& detail)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* back = new QToolButton(header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(appIcon(AppIconKind::chevronLeft, AppTheme::light().primary()));
    back->setToolTip(::tr(QStringLiteral("Retour à l'atelier")));
    connect(back, &QToolButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/workshop")); });
    row->addWidget(back);
    // An order without an asset is titled by its reference alone; otherwise the asset's display
    // name follows after a dash.
    QString title = detail.order.reference;
    if (detail.asset)
        title += QStringLiteral(" — ") + assetDisplay(*detail.asset);
    m_title = heading(title, header);
    m_title->setObjectName(QStringLiteral("orderTitle"));
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    row->addWidget(workOrderChip(detail.order.status, header));
    // The sale's own chip appears beside the order's only when the invoice was cancelled, as the
    // order status does not tell this. The sale is tested too because it is dereferenced on the
    // next line.
    if (detail.invoiceCancelled() && detail.sale)
        row->addWidget(saleStatusChip(detail.sale->status, header));
    return header;
}

// Which actions exist, in what order and whether they are enabled is decided by workOrderActions()
// from the order and the session; this method only turns each control into a button. To add or
// hide an action, change that function, and handle a new action in trigger().
QWidget* WorkOrderPage::buildActions(const WorkOrderDetail& detail)
{
    auto* bar = new QWidget(this);
    auto* flow = new FlowLayout(bar, 8, Qt::AlignRight);
    const AppSession& session = m_context.requireSession();
    for (const ActionControl& control : workOrderActions(detail, session)) {
        // A control with an argument has a label containing the {a} placeholder, which is filled
        // after the translation is found, so the lookup key stays the same whatever the argument.
        const QString label = control.argument.isEmpty()
            ? ::tr(control.label)
            : ::tr(control.label, { { QStringLiteral("a"), control.argument } });
        QAbstractButton* button = nullptr;
        // These two actions are icons without text, so the label moves to the tooltip; action()
        // relies on that to find them.
        if (control.action == WorkOrderAction::editReception || control.action == WorkOrderAction::cancel) {
            auto* icon = new QToolButton(bar);
            const bool cancel = control.action == WorkOrderAction::cancel;
            icon->setIcon(appIcon(cancel ? AppIconKind::close : AppIconKind::document,
                                  cancel ? alertColor : AppTheme::light().primary()));
            icon->setToolTip(label);
            button = icon;
        } else {
            auto* push = new QPushButton(label, bar);
            // The filled look marks the four actions that move the order forward: start, complete,
            // deliver and invoice again.
            const bool filled = control.action == WorkOrderAction::start || control.action == WorkOrderAction::complete
                || control.action == WorkOrderAction::deliver || control.action == WorkOrderAction::reinvoice;
            if (filled)
                push->setProperty("variant", "filled");
            if (control.action == WorkOrderAction::repairOrderPdf || control.action == WorkOrderAction::quotePdf)
                push->setIcon(appIcon(AppIconKind::pdfFile, AppTheme::light().primary()));
            button = push;
        }
        button->setEnabled(control.enabled);
        // The handler keeps only the action, not the detail, which belongs to the caller and may
        // be gone by the time of the click. It asks the feed again, so the action works on the
        // order as it is then, and does nothing if the feed has no detail.
        const WorkOrderAction action = control.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            if (const std::optional<WorkOrderDetail> current = m_feed->detail())
                trigger(action, *current);
        });
        flow->addWidget(button);
        m_actions << button;
    }
    return bar;
}

// Drops the outcome of runGuarded(), so it suits actions with nothing left to do afterwards.
// issueQuote needs the outcome and calls runGuarded() directly.
void WorkOrderPage::run(const std::function<void()>& operation, const QString& success)
{
    runGuarded(this, operation, success);
}

// `detail` is the copy held by the click handler, so it stays valid while a dialog runs its own
// event loop, even if the feed changes and the page is rebuilt behind it.
void WorkOrderPage::trigger(WorkOrderAction action, const WorkOrderDetail& detail)
{
    WorkshopService& service = m_context.service<WorkshopService>();
    const QString id = detail.order.id;
    // Guards the one case below that goes on using the page after a guarded call: the pointer
    // turns null if the page is deleted in the meantime.
    QPointer<WorkOrderPage> self(this);
    switch (action) {
    case WorkOrderAction::editReception: {
        WorkOrderDialog dialog(m_context, detail, this);
        dialog.exec();
        break;
    }
    case WorkOrderAction::repairOrderPdf:
        exportWorkOrderPdf(this, m_context, id, false);
        break;
    case WorkOrderAction::quotePdf:
        exportWorkOrderPdf(this, m_context, id, true);
        break;
    case WorkOrderAction::issueQuote:
        // The PDF is exported only if the quote was issued and the page still exists. The order of
        // the two tests matters, since the second must be made after the call has returned. The
        // export reads the order again by its id, so it does not depend on the older `detail`.
        if (runGuarded(this, [&] { service.issueQuote(m_context.requireSession(), id); }) && self)
            exportWorkOrderPdf(this, m_context, id, true);
        break;
    case WorkOrderAction::start:
        run([&] { service.start(m_context.requireSession(), id); },
            ::tr(QStringLiteral("Travaux démarrés : les pièces sont sorties du stock.")));
        break;
    case WorkOrderAction::complete:
        run([&] { service.complete(m_context.requireSession(), id); },
            ::tr(QStringLiteral("Travaux terminés : le véhicule est prêt.")));
        break;
    case WorkOrderAction::notifyCustomer:
        showSendMessage(m_context, this, MessageKind::orderReady, detail.customer.phone, readyMessage(detail));
        break;
    case WorkOrderAction::reopen:
        run([&] { service.reopen(m_context.requireSession(), id); }, {});
        break;
    // Delivering and invoicing again share one flow, which receives the whole detail and not the
    // action that was clicked.
    case WorkOrderAction::deliver:
    case WorkOrderAction::reinvoice:
        deliverFlow(m_context, this, detail);
        break;
    case WorkOrderAction::openInvoice:
        // Without a sale there is no invoice to open, and the click does nothing.
        if (detail.sale) {
            SaleDetailDialog dialog(m_context, detail.sale->id, 0, false, this);
            dialog.exec();
        }
        break;
    case WorkOrderAction::cancel:
        cancelOrderFlow(m_context, this, detail);
        break;
    }
}

// The keys are the names of the message's placeholders and must stay as they are, untranslated. An
// order without an asset is called "commande" in the text.
std::map<QString, std::optional<QString>> WorkOrderPage::readyMessage(const WorkOrderDetail& detail)
{
    return { { QStringLiteral("client"), detail.customer.fullName },
             { QStringLiteral("numero"), detail.order.reference },
             { QStringLiteral("detail"), detail.asset ? assetDisplay(*detail.asset) : QStringLiteral("commande") },
             { QStringLiteral("reste_txt"), QString() } };
}

// Fills the card from top to bottom: customer, asset, dates and quote as icon rows, then a divider
// and the free texts. A fact the order does not have gives no row, so the number of entries in
// m_infoTexts varies from one order to another.
QWidget* WorkOrderPage::buildInfo(const WorkOrderDetail& detail)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(this, &layout);
    frame->setObjectName(QStringLiteral("receptionCard"));
    const WorkOrder& order = detail.order;
    const QLocale locale(I18n::localeName());
    // Adds one row and records its text. `red` colours both the icon and the text, while `bold`
    // affects only the text. The style is put together first and set once, because setStyleSheet()
    // replaces the previous one.
    const auto addRow = [&](AppIconKind icon, const QString& text, bool red = false, bool bold = false) {
        auto* row = new QHBoxLayout;
        auto* mark = new QLabel(frame);
        const QColor color = red ? alertColor : AppTheme::light().secondaryText();
        mark->setPixmap(appIcon(icon, color).pixmap(16, 16));
        auto* label = new QLabel(text, frame);
        label->setWordWrap(true);
        QString style = red ? QStringLiteral("color: %1;").arg(alertColor.name()) : QString();
        if (bold)
            style += QStringLiteral("font-weight: bold;");
        label->setStyleSheet(style);
        row->addWidget(mark);
        row->addWidget(label, 1);
        layout->addLayout(row);
        m_infoTexts << text;
    };
    QString who = detail.customer.fullName;
    if (detail.customer.phone && !detail.customer.phone->isEmpty())
        who += QStringLiteral(" — ") + *detail.customer.phone;
    addRow(AppIconKind::person, who, false, true);
    if (detail.asset) {
        QString text = assetDisplay(*detail.asset);
        if (detail.asset->year)
            text += QStringLiteral(" · ") + QString::number(*detail.asset->year);
        addRow(detail.asset->kind == AssetKind::vehicle ? AppIconKind::car : AppIconKind::robotArm, text);
    }
    // The test is for presence, not for a value above zero, so a recorded mileage of 0 still gets
    // its row. The number is grouped according to the language of the application, not that of the
    // system.
    if (order.mileage)
        addRow(AppIconKind::dashboard, ::tr(QStringLiteral("{a} km à la réception"),
                                            { { QStringLiteral("a"), locale.toString(*order.mileage) } }));
    // The fixed beginnings of the dated rows are shown as written in both languages; what
    // follows them goes through tr.
    QString received = QStringLiteral("Reçu le ") + when(order.receivedAt);
    if (detail.user)
        received += ::tr(QStringLiteral(" par {a}"), { { QStringLiteral("a"), detail.user->fullName } });
    addRow(AppIconKind::inbox, received);
    if (order.expectedEndDate) {
        // The view is built only to reuse its lateness rule, so that this page does not carry a
        // second one. Today's date comes from the service rather than from the system clock here.
        WorkOrderView view { .order = order, .customer = detail.customer };
        const bool late = view.isLate(m_context.service<WorkshopService>().today());
        QString text = QStringLiteral("Prévu pour le ") + CalendarDay::display(*order.expectedEndDate);
        if (late)
            text += ::tr(QStringLiteral(" — en retard"));
        addRow(late ? AppIconKind::eventBusy : AppIconKind::calendar, text, late);
    }
    // The two endings are independent: a quote can show its validity date, its acceptance, both or
    // neither after its number.
    if (order.quoteNumber) {
        QString text = QStringLiteral("Devis ") + *order.quoteNumber;
        if (order.quoteValidUntil)
            text += ::tr(QStringLiteral(", valable jusqu'au {a}"),
                         { { QStringLiteral("a"), CalendarDay::display(*order.quoteValidUntil) } });
        if (order.approvedAt)
            text += ::tr(QStringLiteral(" — accepté"));
        addRow(AppIconKind::quote, text);
    }
    if (order.startDate)
        addRow(AppIconKind::wrench, QStringLiteral("Travaux commencés le ") + when(*order.startDate));
    if (order.completedAt)
        addRow(AppIconKind::checkCircle, QStringLiteral("Terminé le ") + when(*order.completedAt));
    if (order.deliveredAt)
        addRow(AppIconKind::truck, QStringLiteral("Livré le ") + when(*order.deliveredAt));
    if (order.cancelReason)
        addRow(AppIconKind::close, QStringLiteral("Annulé : ") + *order.cancelReason, true);
    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    // Only the text is recorded in m_infoTexts; the caption is translated and shown but left out
    // of the list.
    const auto addText = [&](const QString& caption, const QString& text) {
        layout->addWidget(heading(::tr(caption), frame));
        auto* label = new QLabel(text, frame);
        label->setWordWrap(true);
        layout->addWidget(label);
        m_infoTexts << text;
    };
    // The customer's request is shown in every case, while the diagnosis and the notes appear only
    // when they have content.
    addText(QStringLiteral("Demande du client"), order.description);
    if (order.diagnosis && !order.diagnosis->isEmpty())
        addText(QStringLiteral("Diagnostic"), *order.diagnosis);
    if (order.notes && !order.notes->isEmpty())
        addText(QStringLiteral("Remarques"), *order.notes);
    return frame;
}

// Lists the parts, then the labour, then the sums. Cancelled lines stay listed, struck out and
// with a dash for amount, but count in neither sum.
QWidget* WorkOrderPage::buildItems(const WorkOrderDetail& detail)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(this, &layout);
    frame->setObjectName(QStringLiteral("itemsCard"));
    // The session may be absent here, unlike in buildActions(), which requires one. Without a
    // session, without the permission or once the order is no longer open, the card is read-only:
    // no add buttons, no tappable lines, no remove buttons.
    const AppSession* session = m_context.currentSession();
    const bool editable = session && session->can(QStringLiteral("workshop.create"))
        && WorkOrderStatus::isOpen(detail.order.status);
    // The priced lines follow the active lines in order.
    QHash<QString, qint64> amounts;
    // Totals are matched to lines by position among the active lines, then looked up by id. With
    // lines A, B cancelled and C, the active ones are A and C, so the totals at 0 and 1 go to A
    // and C; indexing with the full list would give C's total to B. The loop stops at the shorter
    // list, and a line without an entry reads as 0.
    const std::vector<WorkOrderItem> active = detail.activeItems();
    for (std::size_t i = 0; i < active.size() && i < detail.totals.lines.size(); ++i)
        amounts.insert(active[i].id, detail.totals.lines[i].total);
    // Both sums are filled by the section lambda through its reference capture, so the footer must
    // be built after the two section calls.
    qint64 partsSum = 0;
    qint64 labourSum = 0;
    const auto section = [&](const QString& title, bool labour) {
        auto* header = new QHBoxLayout;
        header->addWidget(heading(::tr(title), frame), 1);
        if (editable) {
            auto* add = new QPushButton(labour ? ::tr(QStringLiteral("Main-d'œuvre")) : ::tr(QStringLiteral("Pièce")), frame);
            add->setObjectName(labour ? QStringLiteral("addLabourButton") : QStringLiteral("addPartButton"));
            add->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
            connect(add, &QPushButton::clicked, this, [this, labour] {
                if (const std::optional<WorkOrderDetail> current = m_feed->detail()) {
                    ItemDialog dialog(m_context, current->order, std::nullopt, labour, this);
                    dialog.exec();
                }
            });
            header->addWidget(add);
        }
        layout->addLayout(header);
        int shown = 0;
        for (const WorkOrderItem& item : detail.items) {
            // Stockable lines belong to the parts section (`labour` false) and the others to the
            // labour section (`labour` true), so equal flags mean the line is for the other
            // section. Each line thus appears exactly once.
            if (item.isStockable == labour)
                continue;
            ++shown;
            const bool live = isActive(item);
            // The pieces are joined later with a dot: unit price and quantity first, then the
            // discount if above zero, then the cancellation with its reason if there is one.
            QStringList pieces { formatMoney(session, item.unitPrice) + QStringLiteral(" × ") + Qty::format(item.quantity) };
            if (item.discount > 0)
                pieces << ::tr(QStringLiteral("remise {a}"), { { QStringLiteral("a"), formatMoney(session, item.discount) } });
            if (!live)
                pieces << (item.cancelReason && !item.cancelReason->isEmpty()
                               ? ::tr(QStringLiteral("annulée : {a}"), { { QStringLiteral("a"), *item.cancelReason } })
                               : ::tr(QStringLiteral("annulée")));
            const qint64 amount = amounts.value(item.id);
            if (live)
                (labour ? labourSum : partsSum) += amount;
            // An active line of an editable card opens its dialog when tapped (never in labour mode).
            QWidget* holder = frame;
            if (editable && live) {
                // The line is copied because the handler runs long after this loop, when `detail`
                // and its items may no longer exist.
                const WorkOrderItem line = item;
                auto* tappable = new TappableRow([this, line] { editItem(line); }, frame);
                tappable->setObjectName(QStringLiteral("itemLine"));
                m_lineRows << tappable;
                holder = tappable;
            }
            auto* row = new QHBoxLayout;
            auto* texts = new QVBoxLayout;
            auto* name = new QLabel(item.description, frame);
            if (!live) {
                QFont font = name->font();
                font.setStrikeOut(true);
                name->setFont(font);
                name->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
            }
            texts->addWidget(name);
            texts->addWidget(new QLabel(pieces.join(QStringLiteral("  ·  ")), frame));
            row->addLayout(texts, 1);
            QString chip;
            if (live && item.isStockable) {
                // Any issued quantity above zero counts as out of stock, even if it is less than
                // the quantity of the line. Labour lines and cancelled lines get no chip.
                chip = item.issuedQuantity > 0 ? ::tr(QStringLiteral("Sortie du stock")) : ::tr(QStringLiteral("Prévue"));
                row->addWidget(new StatusChip(chip, item.issuedQuantity > 0 ? QColor::fromRgba(0xFF3CB80F)
                                                                            : QColor::fromRgba(0xFF607D8B), frame));
            }
            const QString shownAmount = live ? formatMoney(session, amount) : QStringLiteral("—");
            row->addWidget(new QLabel(shownAmount, frame));
            // A line already tied to a sale item cannot be removed from here, though it can still
            // be tapped to open its dialog.
            if (editable && live && !item.saleItemId) {
                auto* remove = new QToolButton(frame);
                remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
                remove->setToolTip(::tr(QStringLiteral("Retirer")));
                const WorkOrderItem line = item;
                connect(remove, &QToolButton::clicked, this, [this, line] { cancelItemFlow(m_context, this, line); });
                row->addWidget(remove);
                m_removeButtons << remove;
            }
            if (holder == frame) {
                layout->addLayout(row);
            } else {
                // A layout set directly on a widget has margins of its own, while a nested one has
                // none. Clearing them keeps tappable lines aligned with plain ones. Setting the
                // layout also moves the labels, created as children of the frame, into the
                // tappable row.
                row->setContentsMargins(0, 0, 0, 0);
                holder->setLayout(row);
                layout->addWidget(holder);
            }
            m_lineTexts << item.description + QStringLiteral(" — ") + pieces.join(QStringLiteral("  ·  "))
                    + (chip.isEmpty() ? QString() : QStringLiteral(" — ") + chip) + QStringLiteral(" — ") + shownAmount;
        }
        if (shown == 0)
            layout->addWidget(new QLabel(::tr(QStringLiteral("Aucune ligne.")), frame));
    };
    section(QStringLiteral("Pièces"), false);
    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    section(QStringLiteral("Main-d'œuvre et prestations"), true);
    layout->addStretch(1);
    // Once a sale exists, its amount is the total shown, so the card agrees with the invoice. The
    // parts, labour and tax figures still come from the order's own lines.
    const qint64 total = detail.sale ? detail.sale->totalAmount : detail.totals.total;
    // The positions matter: entries 0 to 2 go into the flowing sums and entry 3 is the emphasised
    // total. A sum added in between means changing the loop and the index below.
    m_itemsFooter = QStringList {
        ::tr(QStringLiteral("Pièces : {a}"), { { QStringLiteral("a"), formatMoney(session, partsSum) } }),
        ::tr(QStringLiteral("Main-d'œuvre : {a}"), { { QStringLiteral("a"), formatMoney(session, labourSum) } }),
        ::tr(QStringLiteral("dont taxes : {a}"), { { QStringLiteral("a"), formatMoney(session, detail.totals.tax) } }),
        QStringLiteral("TOTAL  ") + formatMoney(session, total),
    };
    // The sums flow onto a second line rather than widen the card when their amounts are long.
    auto* footer = new QHBoxLayout;
    // The sums have their own holder so that the wrapping pass at the end can recognise and skip
    // them by their parent: here whole labels move to the next line instead of breaking inside.
    auto* sums = new QWidget(frame);
    auto* sumsFlow = new FlowLayout(sums, 12, Qt::AlignLeft);
    sumsFlow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        sumsFlow->addWidget(new QLabel(m_itemsFooter[i], sums));
    footer->addWidget(sums, 1);
    auto* totalLabel = new QLabel(m_itemsFooter[3], frame);
    totalLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #ff8a00;"));
    footer->addWidget(totalLabel, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(footer);
    // A long line's description and figures wrap within the card.
    for (QLabel* label : frame->findChildren<QLabel*>())
        if (label->parentWidget() != sums && label != totalLabel && label->pixmap().isNull() && !label->text().isEmpty())
            label->setWordWrap(true);
    return frame;
}

// Combines the line as it was when drawn with the order as the feed has it now. The add buttons
// open the same dialog with no line and with the flag of their section.
void WorkOrderPage::editItem(const WorkOrderItem& item)
{
    if (const std::optional<WorkOrderDetail> current = m_feed->detail()) {
        ItemDialog dialog(m_context, current->order, item, false, this);
        dialog.exec();
    }
}

QWidget* WorkOrderPage::buildDeposits(const WorkOrderDetail& detail)
{
    const AppSession& session = m_context.requireSession();
    const bool mayAdd = session.can(QStringLiteral("workshop.create")) && WorkOrderStatus::isOpen(detail.order.status);
    // With no deposit and no right to add one, the card is left out entirely. Deposits already
    // taken remain listed after the order is closed, just without the add button.
    if (detail.deposits.empty() && !mayAdd)
        return nullptr;
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(this, &layout);
    frame->setObjectName(QStringLiteral("depositsCard"));
    auto* header = new QHBoxLayout;
    header->addWidget(heading(::tr(QStringLiteral("Acomptes")), frame), 1);
    if (mayAdd) {
        auto* add = new QPushButton(::tr(QStringLiteral("Acompte")), frame);
        add->setObjectName(QStringLiteral("addDepositButton"));
        add->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
        connect(add, &QPushButton::clicked, this, [this] {
            if (const std::optional<WorkOrderDetail> current = m_feed->detail())
                addWorkOrderDepositFlow(m_context, this, *current);
        });
        header->addWidget(add);
    }
    layout->addLayout(header);
    if (detail.deposits.empty())
        layout->addWidget(new QLabel(::tr(QStringLiteral("Aucun acompte. Il sera déduit de la facture à la livraison.")), frame));
    // Deposits are listed whatever their status, and the status text tells them apart. The date is
    // that of the payment, in local time and without the hour.
    for (const DepositView& view : detail.deposits) {
        const QString amount = formatMoney(&session, view.deposit.amount);
        const QString below = view.method.name + QStringLiteral(" · ") + view.payment.paymentDate.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
        const QString status = depositStatusLabel(view.deposit.status);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(heading(amount, frame));
        texts->addWidget(new QLabel(below, frame));
        row->addLayout(texts, 1);
        row->addWidget(new QLabel(status, frame));
        layout->addLayout(row);
        m_depositTexts << amount + QStringLiteral(" · ") + below + QStringLiteral(" · ") + status;
    }
    return frame;
}

QWidget* WorkOrderPage::buildPhotos(const WorkOrderDetail& detail)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(this, &layout);
    // The panel asks for the session each time through this pointer instead of keeping the one of
    // today, so a change of session is seen. The lambda holds the context and not the page, and
    // the context must outlive the panel.
    AppContext* context = &m_context;
    layout->addWidget(new AttachmentsPanel(
        { .entityType = QStringLiteral("work_order"),
          .entityId = detail.order.id,
          .permission = QStringLiteral("workshop.create"),
          .title = ::tr(QStringLiteral("Photos du véhicule")),
          .addLabel = ::tr(QStringLiteral("Photo")),
          .emptyText = ::tr(QStringLiteral("Aucune photo (état à la réception, dégâts…).")),
          .thumbnailSize = 84 },
        m_context.service<AttachmentService>(), [context] { return context->currentSession(); }, frame));
    return frame;
}
