#include "features/services/presentation/pages/contracts_page.h"

#include "features/services/data/services_service.h"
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
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int shownPeriods = 12;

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
    const AppSession* session = m_context.currentSession();
    const AppTheme theme = AppTheme::light();
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("services.validate"))) {
        m_invoiceButton = new QPushButton(::tr(QStringLiteral("Facturer les échéances")));
        m_invoiceButton->setObjectName(QStringLiteral("invoiceDueButton"));
        m_invoiceButton->setIcon(appIcon(AppIconKind::receipt, theme.primary()));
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
            ContractDialog dialog(m_context, this);
            dialog.exec();
        });
        actions << m_newButton;
    }
    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_empty = new EmptyState(AppIconKind::autorenew, QStringLiteral("Aucun contrat : abonnements, entretiens, gardiennage…"), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    m_scaffold = new PageScaffold(QStringLiteral("Contrats"), QStringLiteral("Facturation périodique : tous les contrats sont à jour."),
                                  actions, m_stack, this);
    layout->addWidget(m_scaffold);
    try {
        m_query = m_context.service<ServicesService>().watchContracts(m_context.requireSession().establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &ContractsPage::rebuild);
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
        rebuild();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

QString ContractsPage::subtitle() const { return m_scaffold->subtitleLabel()->text(); }

bool ContractsPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

void ContractsPage::rebuild()
{
    m_views = m_context.service<ServicesService>().contractsOf(*m_query);
    const QString today = CalendarDay::of(SystemClock().now());
    const int due = dueCount(m_views, today);
    m_scaffold->subtitleLabel()->setText(due > 0 ? ::tr(QStringLiteral("{a} contrat(s) à facturer."), { { QStringLiteral("a"), QString::number(due) } })
                                                 : ::tr(QStringLiteral("Facturation périodique : tous les contrats sont à jour.")));
    if (m_badge) {
        m_badge->setText(QString::number(due));
        m_badge->adjustSize();
        m_badge->setVisible(due > 0);
    }
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_details.clear();
    for (const ContractView& view : m_views)
        m_listLayout->addWidget(cardOf(view, today));
    m_listLayout->addStretch(1);
    m_stack->setCurrentWidget(m_views.empty() ? m_empty : m_stack->widget(2));
}

QWidget* ContractsPage::cardOf(const ContractView& view, const QString& today)
{
    Q_UNUSED(today);
    const AppSession* session = m_context.currentSession();
    const ServiceContract& contract = view.contract;
    auto* card = new QFrame(m_list);
    card->setProperty("role", "card");
    auto* layout = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* toggle = new QToolButton(card);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setAutoRaise(true);
    head->addWidget(toggle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(contract.reference + QStringLiteral(" — ") + contract.title, card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* summary = new QLabel(summaryOf(view, session), card);
    summary->setObjectName(QStringLiteral("contractSummary"));
    texts->addWidget(summary);
    head->addLayout(texts, 1);
    const auto [label, color] = contractLook(contract.status);
    head->addWidget(new StatusChip(label, color, card));
    if (contract.status != ContractStatus::ended && session && session->can(QStringLiteral("services.update"))) {
        auto* menuButton = new QToolButton(card);
        menuButton->setObjectName(QStringLiteral("contractMenu"));
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(menuButton);
        const QString id = contract.id;
        if (contract.status == ContractStatus::active)
            menu->addAction(::tr(QStringLiteral("Suspendre")), this, [this, id] { changeStatus(id, ContractStatus::suspended); });
        else
            menu->addAction(::tr(QStringLiteral("Reprendre (sans rattrapage)")), this, [this, id] { changeStatus(id, ContractStatus::active); });
        menu->addAction(::tr(QStringLiteral("Terminer")), this, [this, id] { changeStatus(id, ContractStatus::ended); });
        menuButton->setMenu(menu);
        head->addWidget(menuButton);
    }
    layout->addLayout(head);

    auto* details = new QWidget(card);
    auto* lines = new QVBoxLayout(details);
    lines->setContentsMargins(28, 0, 0, 0);
    for (const ServiceContractItem& item : view.items)
        lines->addWidget(new QLabel(QStringLiteral("• ") + item.description + QStringLiteral(" — ") + formatMoney(session, item.unitPrice), details));
    auto* heading = new QLabel(::tr(QStringLiteral("Factures ({a})"), { { QStringLiteral("a"), QString::number(view.invoices.size()) } }), details);
    heading->setFont(bold);
    lines->addWidget(heading);
    if (view.invoices.empty())
        lines->addWidget(new QLabel(::tr(QStringLiteral("Aucune facture émise.")), details));
    for (std::size_t i = 0; i < view.invoices.size() && i < shownPeriods; ++i) {
        const auto& [invoice, sale] = view.invoices[i];
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(CalendarDay::display(invoice.periodStart) + QStringLiteral(" → ") + CalendarDay::display(invoice.periodEnd)
                                      + QStringLiteral(" · ") + sale.invoiceNumber,
                                  details),
                       1);
        row->addWidget(new QLabel(formatMoney(session, sale.totalAmount), details));
        row->addWidget(saleStatusChip(sale.status, details));
        lines->addLayout(row);
    }
    details->hide();
    layout->addWidget(details);
    m_details.insert(contract.id, details);
    connect(toggle, &QToolButton::clicked, details, [toggle, details] {
        details->setVisible(!details->isVisible());
        toggle->setArrowType(details->isVisible() ? Qt::DownArrow : Qt::RightArrow);
    });
    return card;
}

QStringList ContractsPage::expand(const QString& contractId)
{
    QStringList shown;
    QWidget* details = m_details.value(contractId);
    if (!details)
        return shown;
    details->show();
    for (const QLabel* label : details->findChildren<QLabel*>())
        shown << label->text();
    return shown;
}

void ContractsPage::changeStatus(const QString& contractId, const QString& status)
{
    QPointer<ContractsPage> self(this);
    if (status == ContractStatus::ended
        && !confirm(this, QStringLiteral("Terminer le contrat"), QStringLiteral("Plus aucune échéance ne sera facturée."),
                    QStringLiteral("Terminer")))
        return;
    if (!self)
        return;
    runGuarded(this, [&] { m_context.service<ServicesService>().setContractStatus(m_context.requireSession(), contractId, status); });
}

void ContractsPage::invoiceDue()
{
    QPointer<ContractsPage> self(this);
    const std::optional<std::vector<ContractBilling>> outcomes =
        runGuarded(this, [&] { return m_context.service<ServicesService>().invoiceDue(m_context.requireSession()); });
    if (outcomes && self)
        showBillingResult(m_context, this, *outcomes);
}
