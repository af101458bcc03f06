/*
 * Shows the salary advances as painted cards and records new ones. Two watched queries feed it:
 * the advances, created here with the tab as parent, and the employees, handed in by the caller
 * and not owned. read joins the two into lines that carry the employee's name, and lineOf turns a
 * line into a card when the list asks for it. give writes through StaffService and does not touch
 * the list itself, which follows the watched advances.
 */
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
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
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
    // Without the permission the button is never created and m_giveButton stays null, which is why
    // each later use tests it first.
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
    // Must come before the model, which is built on *m_advances.
    m_advances = m_context.service<StaffService>().watchAdvances(session.establishment.id, this);
    // A view over the watched advances: the lines are painted, none is a widget of its own.
    m_list = new ListTable(AppIconKind::payments, QStringLiteral("Aucune avance."), this);
    m_list->setObjectName(QStringLiteral("advancesList"));
    // The callback looks up m_model when it is called, not now: the model is created just below
    // and given to the list only after that.
    m_list->showCardLines([this](int row) { return lineOf(m_model->lineAt(row)); }, { .titleChips = false });
    m_model = new WatchedTableModel<Line>(
        *m_advances, { { ::tr(QStringLiteral("Avances")), [](const Line& line) { return line.employeeName; } } },
        [this](const WatchedQuery& advances) { return read(advances); }, this);
    m_list->setModel(m_model);
    m_layout->addWidget(m_list);
    m_layout->addStretch(1);
    // A renamed or removed employee changes the names shown.
    connect(m_employees, &WatchedQuery::resultsChanged, this, [this] {
        // The names are copied into the lines by read, and the advances query does not report a
        // change of employee, so the lines have to be read again here.
        m_model->reread();
        if (m_giveButton)
            m_giveButton->setEnabled(!StaffService::employeesOf(*m_employees).empty());
    });
    // The connection above covers only later changes; this sets the button's state for the
    // employees already loaded.
    if (m_giveButton)
        m_giveButton->setEnabled(!StaffService::employeesOf(*m_employees).empty());
}

std::vector<AdvancesTab::Line> AdvancesTab::read(const WatchedQuery& advances) const
{
    // Indexing the names once avoids searching all employees again for each advance.
    std::map<QString, QString> names;
    for (const Employee& employee : StaffService::employeesOf(*m_employees))
        names.emplace(employee.id, employee.fullName);
    std::vector<Line> lines;
    for (SalaryAdvance& advance : StaffService::advancesOf(advances)) {
        const auto name = names.find(advance.employeeId);
        // The name is taken before the advance is moved into the line. An employee not found gives
        // an empty name, which lineOf replaces with "Employé".
        QString shown = name == names.end() ? QString() : name->second;
        lines.push_back({ std::move(advance), std::move(shown) });
    }
    return lines;
}

CardLine AdvancesTab::lineOf(const Line& shown) const
{
    const SalaryAdvance& advance = shown.advance;
    CardLine line;
    line.title = shown.employeeName.isEmpty() ? ::tr(QStringLiteral("Employé")) : shown.employeeName;
    line.details = QLocale(I18n::localeName()).toString(advance.advanceDate.toLocalTime(), QLocale::ShortFormat);
    // An advance counts as withheld once it carries the id of a payslip; until then it is shown as
    // still to be withheld.
    if (advance.payslipId)
        line.chips.push_back({ ::tr(QStringLiteral("Retenue")), AppTheme::success() });
    else
        line.chips.push_back({ ::tr(QStringLiteral("À retenir")), QColor(0xF5, 0x7C, 0x00) });
    line.amount = formatMoney(m_context.currentSession(), advance.amount);
    line.amountWeight = QFont::Bold;
    return line;
}

void AdvancesTab::give()
{
    // exec() runs its own event loop, during which the tab may be destroyed; the guard is tested
    // before `this` is used again for the notice.
    const QPointer<AdvancesTab> guard(this);
    const AppSession& session = m_context.requireSession();
    const std::vector<Employee> active = activeEmployees(*m_employees);
    const std::vector<PaymentMethod> methods = m_context.service<SalesService>().paymentMethods(session.establishment.id);
    AdvanceDialog dialog(active, methods, currentCurrency(&session), this);
    // The dialog is given the write itself, so after exec() only the notice is left to do. The
    // session is asked for again at that moment instead of reusing the one read before the dialog
    // opened.
    dialog.setRecord([this](const AdvanceRequest& request) {
        m_context.service<StaffService>().giveAdvance(m_context.requireSession(), request.employee.id, request.amount,
                                                      request.paymentMethodId, request.notes);
    });
    if (dialog.exec() != QDialog::Accepted || !guard || !dialog.request())
        return;
    showNotice(this, ::tr(QStringLiteral("Avance enregistrée (dépense « Salaires et avances »).")));
}
