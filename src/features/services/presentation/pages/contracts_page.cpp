/*
 * Shows an establishment's periodic contracts as card lines, with one contract unfolded below
 * them, and offers creating, suspending, resuming, ending and invoicing according to the session's
 * permissions. A watched query feeds the model, and each model reset runs rebuild, which recounts
 * the due contracts and refreshes the unfolded one. Status changes and invoicing go through
 * ServicesService and do not edit the list themselves. The page can be destroyed while a dialog or
 * guarded call is running, so code that follows one tests a QPointer.
 */
#include "features/services/presentation/pages/contracts_page.h"

#include "features/services/data/services_service.h"
#include "features/services/presentation/widgets/contract_details.h"
#include "features/services/presentation/widgets/contract_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label comes back in French and lineOf translates it. A status outside the three is shown as
// it stands, in the grey of an ended contract.
std::pair<QString, QColor> contractLook(const QString& status)
{
    if (status == ContractStatus::active)
        return { QStringLiteral("Actif"), QColor(0xFF3CB80F) };
    if (status == ContractStatus::suspended)
        return { QStringLiteral("Suspendu"), QColor(0xFFFF8A00) };
    if (status == ContractStatus::ended)
        return { QStringLiteral("Terminé"), QColor(0xFF9E9E9E) };
    return { status, QColor(0xFF9E9E9E) };
}

// The summary line, French fragments shown as they stand in both languages.
QString summaryOf(const ContractView& view, const AppSession* session)
{
    const ServiceContract& contract = view.contract;
    // The stored period is text, and parse throws std::invalid_argument on a name it does not
    // know.
    QStringList parts { view.customer.fullName, ContractPeriods::label(ContractPeriods::parse(contract.period)),
                        formatMoney(session, view.amount()) + QStringLiteral(" par échéance") };
    if (contract.status == ContractStatus::active)
        parts << QStringLiteral("prochaine le ") + CalendarDay::display(contract.nextInvoiceDay);
    if (contract.endDay)
        parts << QStringLiteral("fin le ") + CalendarDay::display(*contract.endDay);
    return parts.join(QStringLiteral(" · "));
}

bool isDue(const ServiceContract& contract, const QString& today)
{
    // Both bounds are inclusive. With a next day of 2024-05-01 the contract is due from that day
    // on, and still due if its end day is that same day, but not if it is 2024-04-30.
    return contract.status == ContractStatus::active && contract.nextInvoiceDay <= today
           && (!contract.endDay || contract.nextInvoiceDay <= *contract.endDay);
}

} // namespace

int dueCount(const std::vector<ContractView>& views, const QString& today)
{
    return static_cast<int>(std::count_if(views.begin(), views.end(), [&](const ContractView& v) { return isDue(v.contract, today); }));
}

ContractsPage::ContractsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("contractsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // May be null, hence the tests below. The buttons are decided once, here: without the
    // permission they are never created, so later code must test m_badge and m_newButton before
    // use.
    const AppSession* session = m_context.currentSession();
    const AppTheme theme = AppTheme::light();
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("services.validate"))) {
        // The leading :: picks the application's translation function; inside a QObject class
        // plain tr would be QObject::tr.
        m_invoiceButton = new QPushButton(::tr(QStringLiteral("Facturer les échéances")));
        m_invoiceButton->setObjectName(QStringLiteral("invoiceDueButton"));
        m_invoiceButton->setIcon(appIcon(AppIconKind::receipt, theme.primary()));
        // A child of the button, so it moves, hides and dies with it. It sits in no layout, so it
        // is placed by hand here and resized in rebuild.
        m_badge = new QLabel(m_invoiceButton);
        m_badge->setObjectName(QStringLiteral("dueBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-size: 10px; padding: 0 4px;")
                                   .arg(theme.error().name()));
        m_badge->move(6, 0);
        connect(m_invoiceButton, &QPushButton::clicked, this, &ContractsPage::invoiceDue);
        actions << m_invoiceButton;
    }
    if (session && session->can(QStringLiteral("services.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau contrat")));
        m_newButton->setObjectName(QStringLiteral("newContractButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, theme.onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, [this] {
            QPointer<ContractsPage> self(this);
            ContractDialog dialog(m_context, this);
            dialog.exec();
            // The keyboard is back on the button that makes the next contract.
            if (self && m_newButton)
                m_newButton->setFocus(Qt::OtherFocusReason);
        });
        actions << m_newButton;
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // A view over the watched contracts: the lines are painted, none is a widget of its own.
    m_list = new ListTable(AppIconKind::autorenew, QStringLiteral("Aucun contrat : abonnements, entretiens, gardiennage…"), body);
    m_list->setObjectName(QStringLiteral("contractsList"));
    // The callback reads m_model when it is called, not now: the model is created further down.
    m_list->showCardLines([this](int row) { return lineOf(m_model->lineAt(row)); });
    connect(m_list, &ListTable::activated, this, &ContractsPage::toggle);
    connect(m_list, &ListTable::menuRequested, this, &ContractsPage::popMenu);
    m_details = new ContractDetails(body);
    connect(m_details, &ContractDetails::collapseRequested, m_details, &ContractDetails::clear);
    // The lines at the top, as tall as they are (a long book scrolls), the expanded contract
    // under them, the free space last.
    column->addWidget(m_list);
    column->addWidget(m_details);
    column->addStretch(1);
    m_scaffold = new PageScaffold(QStringLiteral("Contrats"), QStringLiteral("Facturation périodique : tous les contrats sont à jour."),
                                  actions, body, this);
    layout->addWidget(m_scaffold);
    // An exception from the service, the session or the first rebuild must not stop the page from
    // being built: the frame is already laid out, and the list shows the error.
    try {
        ServicesService& services = m_context.service<ServicesService>();
        m_query = services.watchContracts(m_context.requireSession().establishment.id, this);
        // The callback outlives this constructor. Its captured services refers to the service
        // object itself, not to a local, so that object must live as long as the model calls it.
        m_model = new WatchedTableModel<ContractView>(
            *m_query, { { ::tr(QStringLiteral("Contrats")), [](const ContractView& view) { return view.contract.reference; } } },
            [&services](const WatchedQuery& query) { return services.contractsOf(query); }, m_query);
        m_list->setModel(m_model);
        connect(m_model, &QAbstractItemModel::modelReset, this, &ContractsPage::rebuild);
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
        });
        // modelReset reports only later changes, so the subtitle and badge need this first call.
        rebuild();
    } catch (...) {
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
    }
}

QString ContractsPage::subtitle() const { return m_scaffold->subtitleLabel()->text(); }

bool ContractsPage::showsEmptyState() const { return m_list->showsEmptyState(); }

const std::vector<ContractView>& ContractsPage::views() const { return linesOf(m_model); }

void ContractsPage::rebuild()
{
    const QString today = CalendarDay::of(SystemClock().now());
    const int due = dueCount(views(), today);
    m_scaffold->subtitleLabel()->setText(due > 0 ? ::tr(QStringLiteral("{a} contrat(s) à facturer."), { { QStringLiteral("a"), QString::number(due) } })
                                                 : ::tr(QStringLiteral("Facturation périodique : tous les contrats sont à jour.")));
    if (m_badge) {
        m_badge->setText(QString::number(due));
        m_badge->adjustSize();
        m_badge->setVisible(due > 0);
    }
    // The expanded contract follows its new facts, or folds once it is gone.
    const QString expanded = m_details->contractId();
    if (expanded.isEmpty())
        return;
    // Found by id, as rows may have shifted since the contract was unfolded.
    const ContractView* view = lineWhere(m_model, [&expanded](const ContractView& line) { return line.contract.id == expanded; });
    if (view)
        m_details->showContract(*view, m_context.currentSession());
    else
        m_details->clear();
}

CardLine ContractsPage::lineOf(const ContractView& view) const
{
    const AppSession* session = m_context.currentSession();
    const ServiceContract& contract = view.contract;
    CardLine line;
    line.title = contract.reference + QStringLiteral(" — ") + contract.title;
    line.details = summaryOf(view, session);
    const auto [label, color] = contractLook(contract.status);
    line.chips.push_back({ ::tr(label), color });
    // popMenu reads this flag too, so it alone decides whether a menu opens: an ended contract is
    // final, and the others need services.update.
    line.menu = contract.status != ContractStatus::ended && session && session->can(QStringLiteral("services.update"));
    line.tappable = true;
    return line;
}

void ContractsPage::toggle(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const ContractView& view = m_model->lineAt(row);
    // Activating the unfolded contract folds it; activating another replaces it, since one panel
    // serves all rows.
    if (m_details->contractId() == view.contract.id)
        m_details->clear();
    else
        m_details->showContract(view, m_context.currentSession());
}

void ContractsPage::popMenu(int row, const QPoint& at)
{
    // m_model is tested first because setup may have failed before creating it. Past this line the
    // contract is not ended, which is why the choice below needs only two branches.
    if (!m_model || row < 0 || row >= m_model->rowCount() || !lineOf(m_model->lineAt(row)).menu)
        return;
    const ServiceContract& contract = m_model->lineAt(row).contract;
    // Copied, because the model may reset while the menu is open and leave the contract reference
    // dangling.
    const QString id = contract.id;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("contractMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Builds the slot for one target status. Id and status are held by value, since the queued
    // call runs after this method has returned; Qt drops that call if the page is destroyed first.
    const auto later = [this, id](const QString& status) {
        // After the menu has closed, so the confirmation is the only modal loop.
        return [this, id, status] { QMetaObject::invokeMethod(this, [this, id, status] { changeStatus(id, status); }, Qt::QueuedConnection); };
    };
    if (contract.status == ContractStatus::active)
        connect(menu->addAction(::tr(QStringLiteral("Suspendre"))), &QAction::triggered, this, later(ContractStatus::suspended));
    else
        connect(menu->addAction(::tr(QStringLiteral("Reprendre (sans rattrapage)"))), &QAction::triggered, this, later(ContractStatus::active));
    connect(menu->addAction(::tr(QStringLiteral("Terminer"))), &QAction::triggered, this, later(ContractStatus::ended));
    menu->popup(at);
}

// Unfolds a contract by id and gives back the panel's texts. An id that is not in the list gives
// an empty result and leaves the panel as it was.
QStringList ContractsPage::expand(const QString& contractId)
{
    const ContractView* view = lineWhere(m_model, [&contractId](const ContractView& line) { return line.contract.id == contractId; });
    if (!view)
        return {};
    m_details->showContract(*view, m_context.currentSession());
    return m_details->texts();
}

void ContractsPage::changeStatus(const QString& contractId, const QString& status)
{
    QPointer<ContractsPage> self(this);
    // Only ending asks first, because it is final; suspending and resuming go straight through.
    if (status == ContractStatus::ended
        && !confirm(this, QStringLiteral("Terminer le contrat"), QStringLiteral("Plus aucune échéance ne sera facturée."),
                    QStringLiteral("Terminer")))
        return;
    // The page may have been destroyed while the confirmation was open, so this comes before the
    // page is used again.
    if (!self)
        return;
    runGuarded(this, [&] { m_context.service<ServicesService>().setContractStatus(m_context.requireSession(), contractId, status); });
}

void ContractsPage::invoiceDue()
{
    QPointer<ContractsPage> self(this);
    const std::optional<std::vector<ContractBilling>> outcomes =
        runGuarded(this, [&] { return m_context.service<ServicesService>().invoiceDue(m_context.requireSession()); });
    // An empty result means the run itself failed, which runGuarded has already shown. A refusal
    // for a single contract is an entry with its error set, so it still reaches showBillingResult.
    if (outcomes && self)
        showBillingResult(m_context, this, *outcomes);
}
