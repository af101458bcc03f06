/*
 * Shows one contract at a time in a panel whose header stays and whose body is rebuilt for each
 * contract. showContract() throws the old body away, fills a new one and makes the panel visible;
 * clear() removes the body and hides the panel again. The arrow only emits collapseRequested, so
 * folding is up to the owner, through clear().
 */
#include "features/services/presentation/widgets/contract_details.h"

#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Limits the rows only: with 30 invoices the heading says 30 and 12 rows follow. The first ones
// are taken, so the view must list its invoices latest first.
constexpr std::size_t shownPeriods = 12;

} // namespace

ContractDetails::ContractDetails(QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_collapse(new QToolButton(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("contractDetails"));
    setProperty("role", "card");
    // Maximum makes the size hint the upper limit, so the panel does not stretch into spare
    // height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_collapse->setObjectName(QStringLiteral("collapseContract"));
    m_collapse->setArrowType(Qt::DownArrow);
    m_collapse->setAutoRaise(true);
    connect(m_collapse, &QToolButton::clicked, this, &ContractDetails::collapseRequested);
    auto* head = new QHBoxLayout;
    head->addWidget(m_collapse, 0, Qt::AlignTop);
    head->addWidget(m_title, 1);
    m_layout->addLayout(head);
    hide();
}

// Can be called with nothing shown, since deleting a null body does nothing. The id is emptied as
// well, because contractId() tells whether a contract is expanded.
void ContractDetails::clear()
{
    delete m_body;
    m_body = nullptr;
    m_contractId.clear();
    hide();
}

void ContractDetails::showContract(const ContractView& view, const AppSession* session)
{
    // Deleting the body takes its labels and layouts with it and leaves the header alone, so
    // showing another contract, or the same one with new data, needs no clear() first.
    delete m_body;
    m_contractId = view.contract.id;
    m_title->setText(view.contract.reference + QStringLiteral(" — ") + view.contract.title);
    m_body = new QWidget(this);
    auto* lines = new QVBoxLayout(m_body);
    lines->setContentsMargins(28, 0, 0, 0);
    for (const ServiceContractItem& item : view.items)
        lines->addWidget(new QLabel(QStringLiteral("• ") + item.description + QStringLiteral(" — ") + formatMoney(session, item.unitPrice), m_body));
    auto* heading = new QLabel(::tr(QStringLiteral("Factures ({a})"), { { QStringLiteral("a"), QString::number(view.invoices.size()) } }), m_body);
    heading->setFont(m_title->font());
    lines->addWidget(heading);
    if (view.invoices.empty())
        lines->addWidget(new QLabel(::tr(QStringLiteral("Aucune facture émise.")), m_body));
    for (std::size_t i = 0; i < view.invoices.size() && i < shownPeriods; ++i) {
        const auto& [invoice, sale] = view.invoices[i];
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(CalendarDay::display(invoice.periodStart) + QStringLiteral(" → ") + CalendarDay::display(invoice.periodEnd)
                                      + QStringLiteral(" · ") + sale.invoiceNumber,
                                  m_body),
                       1);
        row->addWidget(new QLabel(formatMoney(session, sale.totalAmount), m_body));
        row->addWidget(saleStatusChip(sale.status, m_body));
        lines->addLayout(row);
    }
    m_layout->addWidget(m_body);
    show();
}

// Searches the body alone, so the title is not included. The labels come in the order they were
// created, which matches the screen only as long as showContract() creates them from top to
// bottom.
QStringList ContractDetails::texts() const
{
    QStringList shown;
    if (!m_body)
        return shown;
    for (const QLabel* label : m_body->findChildren<QLabel*>())
        shown << label->text();
    return shown;
}
