/*
 * Shows the deposits that match a shared filter and opens dialogs to create, inspect or announce
 * them. Control runs in a loop: the tabs and the search field write to LaundryFilter, its changed
 * signal calls watch(), and watch() replaces the watched query and the model behind the list.
 * Later database changes arrive as model resets, which lead to rebuild() and the choice between
 * the empty page and the list. The dialogs return nothing to the list directly; it learns of their
 * changes through the query. After a dialog, focus goes back to the search field for the next
 * scan.
 */
#include "features/laundry/presentation/pages/laundry_page.h"

#include "features/laundry/data/laundry_service.h"
#include "features/laundry/export/laundry_documents.h"
#include "features/laundry/presentation/widgets/laundry_chip.h"
#include "features/laundry/presentation/widgets/laundry_order_detail_dialog.h"
#include "features/laundry/presentation/widgets/laundry_order_dialog.h"
#include "features/messaging/send_dialog.h"
#include "features/printing/data/receipt_printer_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Translates between a tab and its position in the segmented control, in both directions. The
// labels are built from this same list, so reordering it moves label and meaning together.
const QList<LaundryTab> tabOrder { LaundryTab::open, LaundryTab::ready, LaundryTab::delivered, LaundryTab::cancelled };

// The same orange (#FF5722) marks an unpaid rest in the summary of the detail dialog.
const QColor restColor(0xFF, 0x57, 0x22);
const QColor whatsAppGreen(0x2E, 0x7D, 0x32);

// Only " (en retard)" is translated; the other words stand as they are.
QString subtitleOf(const LaundryOrderView& view, bool late)
{
    const LaundryOrder& order = view.order;
    // A deposit of three pieces with two ready reads "3 pièce(s), 2 prête(s) · retrait <day> ·
    // <phone>", with the late mark directly after the day.
    QStringList parts { QString::number(view.items.size()) + QStringLiteral(" pièce(s), ") + QString::number(view.readyCount())
                        + QStringLiteral(" prête(s)") };
    parts << QStringLiteral("retrait ") + CalendarDay::display(order.promisedDay)
                 + (late ? ::tr(QStringLiteral(" (en retard)")) : QString());
    // Both an absent and an empty phone are left out, so the text does not end in a bare
    // separator.
    if (view.customer.phone && !view.customer.phone->isEmpty())
        parts << *view.customer.phone;
    return parts.join(QStringLiteral(" · "));
}

// The balance still owed on a deposit that is not cancelled; 0 when none is shown.
qint64 shownRest(const LaundryOrderView& view)
{
    // A due of 1500 on a ready deposit gives 1500; the same due on a cancelled one, a negative due
    // or a deposit without a sale gives 0. Callers use the result as a condition, so 0 also means
    // that no balance chip is added.
    const qint64 due = view.balanceDue();
    return view.sale && due > 0 && view.order.status != LaundryStatus::cancelled ? due : 0;
}

} // namespace

// Builds the widgets first and calls watch() last, because watch() uses the clear button, the
// tabs, the list and the stack without testing them for null.
LaundryPage::LaundryPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_filter(context.service<LaundryFilter>())
{
    setObjectName(QStringLiteral("laundryPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The session may be null here. The button is then not created and m_newButton stays null, as
    // it does without the right.
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("laundry.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau dépôt")));
        m_newButton->setObjectName(QStringLiteral("newDepositButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, &LaundryPage::newDeposit);
        actions << m_newButton;
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    // The tab labels are shown as they stand, untranslated.
    QStringList labels;
    for (LaundryTab tab : tabOrder)
        labels << laundryTabLabel(tab);
    m_tabs = new SegmentedControl(labels, static_cast<int>(tabOrder.indexOf(m_filter.tab())), body);
    // The control reports only a position. The filter stores the tab, and its changed signal,
    // connected at the end of the constructor, does the reloading.
    connect(m_tabs, &SegmentedControl::selectedChanged, this, [this](int index) { m_filter.setTab(tabOrder.at(index)); });
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("laundrySearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Référence, client, téléphone ou étiquette scannée…")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    m_clear = new QToolButton(body);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
    m_clear->setToolTip(::tr(QStringLiteral("Effacer")));
    // textEdited fires for typing only, not when code changes the field, so each programmatic
    // change has to tell the filter itself.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_filter.setSearch(text); });
    // A scanner that ends its code with Enter arrives here. The typed characters have already
    // filtered the list through textEdited; Enter adds the exact tag lookup.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { openTag(m_search->text()); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        // clear() does not emit textEdited, so the filter is emptied explicitly. This also drops a
        // search kept from an earlier visit, when the field is already blank but the filter is
        // not.
        m_filter.setSearch(QString());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_tabs);
    row->addWidget(m_search, 1);
    row->addWidget(m_clear);
    bodyLayout->addLayout(row);

    // Four pages share this stack: progress, failure, empty and list. watch() and rebuild() choose
    // the current one, and showsEmptyState() and failureText() read the state back from that
    // choice.
    m_stack = new QStackedWidget(body);
    auto* loading = new QProgressBar(m_stack);
    // A range of 0 to 0 makes QProgressBar a busy indicator without a percentage.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::washingMachine, QStringLiteral("Aucun dépôt."), nullptr, m_stack);
    // A view over the watched deposits: the lines are painted, none is a widget of its own.
    m_list = new ListTable(AppIconKind::washingMachine, QStringLiteral("Aucun dépôt."), m_stack);
    m_list->setObjectName(QStringLiteral("laundryList"));
    // The callback reads m_model when a line is needed rather than capturing a model, so it keeps
    // working after watch() has replaced it. The day is also taken anew at each call, so a line
    // can turn late while the page stays open.
    m_list->showCardLines([this](int row) { return lineOf(m_model->lineAt(row), CalendarDay::of(SystemClock().now())); },
                          { .titleChips = false });
    // m_model is null between two queries and after a failed start, hence the test before the row
    // is used.
    connect(m_list, &ListTable::activated, this, [this](int row) {
        if (m_model && row >= 0 && row < m_model->rowCount())
            openOrder(m_model->lineAt(row).order.id);
    });
    connect(m_list, &ListTable::controlClicked, this, &LaundryPage::sendReady);
    m_stack->addWidget(loading);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    bodyLayout->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Pressing"),
                                       QStringLiteral("Dépôts, étiquettes, suivi du traitement et retrait."), actions, body,
                                       this));
    // Connected only now, when all the widgets that watch() touches exist; the direct call below
    // does the first load.
    connect(&m_filter, &LaundryFilter::changed, this, &LaundryPage::watch);
    watch();
}

// Starts over with a new query for the current filter. It runs once at construction and again at
// each filter change, so whatever it creates must first be taken down here.
void LaundryPage::watch()
{
    // Visibility follows the filter, not the field: a search kept from an earlier visit can still
    // be cleared although the field starts blank.
    m_clear->setVisible(!m_filter.search().isEmpty());
    const int tabIndex = static_cast<int>(tabOrder.indexOf(m_filter.tab()));
    // When the change came from the tabs themselves the positions already agree and the control is
    // left alone; only a change made elsewhere moves it.
    if (m_tabs->selected() != tabIndex)
        m_tabs->setSelected(tabIndex);
    // The order matters: the model reads from the query, so the list lets go of the model and
    // m_model becomes null before the query is deleted. Otherwise a repaint or a click could reach
    // a model whose source is gone.
    m_list->setModel(nullptr);
    m_model = nullptr;
    delete m_query;
    m_query = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        LaundryService& laundry = m_context.service<LaundryService>();
        m_query = laundry.watchOrders(session.establishment.id, m_filter.search(), m_filter.statuses(), this);
        // The model has a single column, whose text is the reference; the visible line comes from
        // lineOf(). The loader keeps a reference to the service, which therefore has to outlive
        // the model.
        m_model = new WatchedTableModel<LaundryOrderView>(
            *m_query, { { ::tr(QStringLiteral("Dépôts")), [](const LaundryOrderView& view) { return view.order.reference; } } },
            [&laundry](const WatchedQuery& query) { return laundry.ordersOf(query); }, m_query);
        m_list->setModel(m_model);
        // A reset can take the list from empty to filled or back, so the page of the stack is
        // chosen again each time.
        connect(m_model, &QAbstractItemModel::modelReset, this, &LaundryPage::rebuild);
        // An error reported by the running query replaces the list with its text. The query stays
        // in place, and a later model reset brings the list back through rebuild().
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), ::failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        // Leaves before rebuild(), which would put the empty page over the error just shown.
        return;
    }
    // Chooses a page from the lines the model holds right now, without waiting for the first
    // reset.
    rebuild();
}

void LaundryPage::rebuild()
{
    m_stack->setCurrentWidget(views().empty() ? m_empty : m_list);
}

const std::vector<LaundryOrderView>& LaundryPage::views() const { return linesOf(m_model); }

// Describes one line for the list to paint. The day comes in as an argument, so lateness is judged
// against the caller's day.
CardLine LaundryPage::lineOf(const LaundryOrderView& view, const QString& today) const
{
    const LaundryOrder& order = view.order;
    const bool late = LaundryStatus::isLate(order.status, order.promisedDay, today);
    const LaundryLook look = laundryStatusLook(order.status);
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = order.deliveryMode == DeliveryMode::delivery ? AppIconKind::truck : AppIconKind::washingMachine;
    line.avatarColor = look.color;
    line.title = order.reference + QStringLiteral(" — ") + view.customer.fullName;
    line.details = subtitleOf(view, late);
    if (late)
        line.detailsColor = AppTheme::light().error();
    // The rest chip is added before the status chip and only for a non-zero rest, so a settled
    // deposit carries its status alone.
    if (const qint64 rest = shownRest(view))
        line.chips.push_back({ ::tr(QStringLiteral("Reste {a}"), { { QStringLiteral("a"), formatMoney(m_context.currentSession(), rest) } }),
                               restColor });
    // The look holds the French label; it is translated here because a painted chip does not pass
    // through StatusChip.
    line.chips.push_back({ ::tr(look.label), look.color });
    line.amount = formatMoney(m_context.currentSession(), order.totalAmount);
    line.amountWeight = QFont::Bold;
    // Only a ready deposit gets the send control. sendReady() tests the same status again, so the
    // two conditions must change together.
    if (order.status == LaundryStatus::ready) {
        line.controlSize = QSize(28, 28);
        // Insetting the 28 by 28 box by 4 on each side leaves a 20 by 20 icon.
        line.paintControl = [](QPainter& painter, const QRect& box) {
            paintAppIcon(painter, QRectF(box).adjusted(4, 4, -4, -4), AppIconKind::send, whatsAppGreen);
        };
        line.controlToolTip = ::tr(QStringLiteral("Prévenir le client (WhatsApp / SMS)"));
    }
    line.tappable = true;
    return line;
}

// Rebuilds as text what lineOf() paints, using the same helpers for the subtitle, lateness and
// rest. The status label is not included. A change to the title or amounts in lineOf() has to be
// repeated here.
QStringList LaundryPage::rowTexts() const
{
    QStringList texts;
    const QString today = CalendarDay::of(SystemClock().now());
    const AppSession* session = m_context.currentSession();
    for (const LaundryOrderView& view : views()) {
        const bool late = LaundryStatus::isLate(view.order.status, view.order.promisedDay, today);
        QStringList shown { view.order.reference + QStringLiteral(" — ") + view.customer.fullName, subtitleOf(view, late) };
        if (const qint64 rest = shownRest(view))
            shown << ::tr(QStringLiteral("Reste {a}"), { { QStringLiteral("a"), formatMoney(session, rest) } });
        shown << formatMoney(session, view.order.totalAmount);
        texts << shown.join(QStringLiteral(" | "));
    }
    return texts;
}

// Uses the same isLate() test as lineOf(), with one day for all the rows, so a midnight passing
// during the loop cannot split the result.
QList<bool> LaundryPage::lateRows() const
{
    QList<bool> late;
    const QString today = CalendarDay::of(SystemClock().now());
    for (const LaundryOrderView& view : views())
        late << LaundryStatus::isLate(view.order.status, view.order.promisedDay, today);
    return late;
}

void LaundryPage::sendReady(int row)
{
    // Checks row and status again at the click, since the watched list may have changed after the
    // line was painted.
    if (!m_model || row < 0 || row >= m_model->rowCount() || m_model->lineAt(row).order.status != LaundryStatus::ready)
        return;
    const LaundryOrderView& view = m_model->lineAt(row);
    const AppSession* session = m_context.currentSession();
    const qint64 due = view.balanceDue();
    // The sentence starts with a space so that it can follow other text, and is empty when nothing
    // is due: 1500 due gives " Reste à payer : …", 0 gives nothing. The cancelled case handled by
    // shownRest() cannot occur here, as the status is ready.
    const QString rest = due >= 1 ? ::tr(QStringLiteral(" Reste à payer : {a}."), { { QStringLiteral("a"), formatMoney(session, due) } })
                                  : QString();
    const MessageVariables values { { QStringLiteral("client"), view.customer.fullName },
                                    { QStringLiteral("numero"), view.order.reference },
                                    { QStringLiteral("detail"), QStringLiteral("linge") },
                                    { QStringLiteral("reste_txt"), rest } };
    showSendMessage(m_context, this, MessageKind::orderReady, view.customer.phone, values);
}

bool LaundryPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

QString LaundryPage::failureText() const { return m_stack->currentWidget() == m_failure ? m_failure->text() : QString(); }

// Looks for the tag within the session's establishment and opens the deposit that its piece
// belongs to. Text that matches no tag opens nothing and remains an ordinary search.
void LaundryPage::openTag(const QString& text)
{
    std::optional<LaundryItem> piece;
    try {
        piece = m_context.service<LaundryService>().findTag(m_context.requireSession().establishment.id, text);
    } catch (...) {
        // A failed lookup is silent: the list stays as the filter left it.
        return;
    }
    if (piece)
        openOrder(piece->orderId);
}

void LaundryPage::openOrder(const QString& orderId)
{
    // exec() runs its own event loop, in which this page may be closed, so the guarded pointer is
    // tested before any member is used.
    const QPointer<LaundryPage> self(this);
    {
        // The inner block destroys the dialog before focus is handed back to the search field.
        LaundryOrderDetailDialog dialog(m_context, orderId, this);
        dialog.exec();
    }
    if (self)
        backToScan();
}

// Does nothing while the page is hidden, so a dialog that closes after the user has moved on does
// not pull the focus here.
void LaundryPage::backToScan()
{
    // The counter scans tags into the search: after any dialog the keyboard is back there, the
    // last code selected so that the next scan replaces it.
    if (!isVisible())
        return;
    m_search->setFocus(Qt::OtherFocusReason);
    m_search->selectAll();
}

// Takes a deposit, prints its tags when the labels printer is set to do so, then opens its detail.
// A deposit not taken goes straight back to scanning; otherwise openOrder() does that once its
// dialog closes.
void LaundryPage::newDeposit()
{
    QPointer<LaundryPage> self(this);
    const std::optional<LaundryOrder> created = LaundryOrderDialog::take(m_context, this);
    if (!self)
        return;
    if (!created) {
        backToScan();
        return;
    }
    try {
        const AppSession& session = m_context.requireSession();
        const PrinterConfig labels = m_context.service<ReceiptPrinterService>().current(session, PrinterRole::labels);
        // Automatic printing needs one of these two connections as well as autoPrint; any other
        // connection prints nothing here, and the detail dialog still offers the labels.
        const bool printer = labels.connection == PrinterConnection::windows || labels.connection == PrinterConnection::network;
        if (printer && labels.autoPrint) {
            // The dialog returns the order alone, while the labels need the customer and the
            // pieces, so the full view is loaded by id.
            const std::optional<LaundryOrderView> view =
                m_context.service<LaundryService>().orderView(session.establishment.id, created->id);
            if (view && self)
                printLaundryLabels(this, m_context, *view);
        }
    } catch (...) {
        // A printer setting that cannot be read prints nothing; the tags stay in the detail.
    }
    // Reached whether the tags were printed, skipped or failed: the deposit already exists, and
    // printing must not keep its detail from opening.
    if (self)
        openOrder(created->id);
}
