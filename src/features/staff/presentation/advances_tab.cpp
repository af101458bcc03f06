#include "features/staff/presentation/advances_tab.h"

#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/pay_dialogs.h"

#include "features/sales/data/sales_service.h"

#include "features/staff/presentation/staff_tab_parts.h"

#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

AdvancesTab::AdvancesTab(AppContext& context, WatchedQuery* employees, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_employees(employees)
{
    setObjectName(QStringLiteral("advancesTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 12, 0, 0);
    m_layout->setSpacing(12);
    const AppSession& session = m_context.requireSession();
    if (session.can(QStringLiteral("staff.create"))) {
        m_giveButton = new QPushButton(::tr(QStringLiteral("Donner une avance")), this);
        m_giveButton->setObjectName(QStringLiteral("giveAdvanceButton"));
        m_giveButton->setProperty("variant", "filled");
        connect(m_giveButton, &QPushButton::clicked, this, &AdvancesTab::give);
        auto* line = new QHBoxLayout;
        line->addWidget(m_giveButton);
        line->addStretch(1);
        m_layout->addLayout(line);
    }
    m_advances = m_context.service<StaffService>().watchAdvances(session.establishment.id, this);
    connect(m_advances, &WatchedQuery::resultsChanged, this, &AdvancesTab::rebuild);
    connect(m_employees, &WatchedQuery::resultsChanged, this, &AdvancesTab::rebuild);
    rebuild();
}

void AdvancesTab::rebuild()
{
    const RebuiltContent content(m_content, m_layout, this, QStringLiteral("advancesContent"));
    QVBoxLayout* layout = content.layout();

    std::map<QString, QString> names;
    for (const Employee& employee : StaffService::employeesOf(*m_employees))
        names.emplace(employee.id, employee.fullName);
    if (m_giveButton)
        m_giveButton->setEnabled(!names.empty());
    const std::vector<SalaryAdvance> advances = StaffService::advancesOf(*m_advances);
    if (advances.empty()) {
        layout->addWidget(new EmptyState(AppIconKind::payments, QStringLiteral("Aucune avance."), nullptr, m_content));
        return;
    }
    const AppSession& session = m_context.requireSession();
    const QLocale locale(I18n::localeName());
    QVBoxLayout* list = nullptr;
    QFrame* card = listCard(m_content, list);
    bool first = true;
    for (const SalaryAdvance& advance : advances) {
        if (!first) {
            list->addWidget(listDivider(card));
        }
        first = false;
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("advanceRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        const auto name = names.find(advance.employeeId);
        auto* title = new QLabel(name == names.end() ? ::tr(QStringLiteral("Employé")) : name->second, line);
        title->setObjectName(QStringLiteral("advanceName"));
        texts->addWidget(title);
        auto* when = new QLabel(locale.toString(advance.advanceDate.toLocalTime(), QLocale::ShortFormat), line);
        when->setProperty("role", "secondary");
        texts->addWidget(when);
        row->addLayout(texts, 1);
        auto* chip = advance.payslipId ? new StatusChip(QStringLiteral("Retenue"), AppTheme::success(), line)
                                       : new StatusChip(QStringLiteral("À retenir"), QColor(0xF5, 0x7C, 0x00), line);
        chip->setObjectName(QStringLiteral("advanceChip"));
        row->addWidget(chip);
        auto* amount = new QLabel(formatMoney(&session, advance.amount), line);
        QFont bold = amount->font();
        bold.setBold(true);
        amount->setFont(bold);
        row->addWidget(amount);
        list->addWidget(line);
    }
    layout->addWidget(card);
    layout->addStretch(1);
}

void AdvancesTab::give()
{
    const QPointer<AdvancesTab> guard(this);
    const AppSession& session = m_context.requireSession();
    const std::vector<Employee> active = activeEmployees(*m_employees);
    const std::vector<PaymentMethod> methods = m_context.service<SalesService>().paymentMethods(session.establishment.id);
    AdvanceDialog dialog(active, methods, currentCurrency(&session), this);
    if (dialog.exec() != QDialog::Accepted || !guard || !dialog.request())
        return;
    const AdvanceRequest request = *dialog.request();
    runGuarded(this, [&] {
        m_context.service<StaffService>().giveAdvance(m_context.requireSession(), request.employee.id, request.amount,
                                                      request.paymentMethodId, request.notes);
    }, ::tr(QStringLiteral("Avance enregistrée (dépense « Salaires et avances »).")));
}
