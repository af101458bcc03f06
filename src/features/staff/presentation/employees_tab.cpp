/*
 * Lists the establishment's employees and lets a user with the "staff.update" right edit them or
 * switch them between active and inactive. The model reads its rows from the watched query, and
 * the list has each one drawn through lineOf(). Activating a line opens the employee form, and its
 * link goes to switchActive(). Both write through StaffService and leave the display to the
 * watched query.
 */
#include "features/staff/presentation/employees_tab.h"

#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/employee_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QVBoxLayout>

namespace {

// 1250 bp reads "12.5".
QString percentWithOneDecimal(qint64 rateBp)
{
    // Rounded for reading only: 33 bp shows as "0.3" here, while the form shows 0.33.
    return QString::number(double(rateBp) / 100.0, 'f', 1);
}

const QColor avatarOrange(232, 113, 10);

} // namespace

EmployeesTab::EmployeesTab(AppContext& context, WatchedQuery* employees, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_list(new ListTable(AppIconKind::badge, QStringLiteral("Aucun employé. Ajoutez votre équipe avec « Nouvel employé »."), this))
{
    setObjectName(QStringLiteral("employeesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    // A view over the watched employees: the lines are painted, none is a widget of its own.
    m_list->setObjectName(QStringLiteral("employeesList"));
    // The callback reads m_model, which is created in the next statement. This works because the
    // list has no rows to ask for until setModel() below.
    m_list->showCardLines([this](int row) { return lineOf(m_model->lineAt(row)); }, { .titleChips = false });
    m_model = new WatchedTableModel<Employee>(
        *employees, { { ::tr(QStringLiteral("Employés")), [](const Employee& employee) { return employee.fullName; } } },
        &StaffService::employeesOf, this);
    m_list->setModel(m_model);
    connect(m_list, &ListTable::activated, this, [this](int row) {
        // The right is tested again at the click, because the line on screen may have been painted
        // under other rights.
        if (row < 0 || row >= m_model->rowCount() || !m_context.requireSession().can(QStringLiteral("staff.update")))
            return;
        // The employee is copied into the optional argument, so the form keeps its own data if the
        // watched list changes while it is open.
        showEmployeeDialog(m_context, this, m_model->lineAt(row));
    });
    connect(m_list, &ListTable::linkClicked, this, &EmployeesTab::switchActive);
    layout->addWidget(m_list);
    layout->addStretch(1);
}

// Works without a session too, in which case the line has no link and cannot be tapped. Inactive
// employees remain listed, with a grey "Inactif" chip and no orange avatar.
CardLine EmployeesTab::lineOf(const Employee& employee) const
{
    const AppSession* session = m_context.currentSession();
    const bool canUpdate = session && session->can(QStringLiteral("staff.update"));
    CardLine line;
    line.avatar = CardLine::Avatar::initial;
    line.avatarInitial = employee.fullName.left(1).toUpper();
    line.avatarActive = employee.isActive;
    if (employee.isActive)
        line.avatarColor = avatarOrange;
    line.title = employee.fullName;
    if (!employee.isActive)
        line.chips.push_back({ ::tr(QStringLiteral("Inactif")), QColor(0x9E, 0x9E, 0x9E) });
    QStringList parts;
    if (employee.position && !employee.position->isEmpty())
        parts << *employee.position;
    // The salary is shown even when it is 0; position, commission and phone appear only when there
    // is something to show.
    parts << QStringLiteral("salaire ") + formatMoney(session, employee.baseSalary);
    if (employee.commissionRateBp > 0)
        parts << QStringLiteral("commission ") + percentWithOneDecimal(employee.commissionRateBp) + QStringLiteral(" %");
    if (employee.phone && !employee.phone->isEmpty())
        parts << *employee.phone;
    line.details = parts.join(QStringLiteral(" · "));
    // The link names what a click will do, not the current state: an active employee reads
    // "Désactiver".
    if (canUpdate)
        line.link = employee.isActive ? ::tr(QStringLiteral("Désactiver")) : ::tr(QStringLiteral("Réactiver"));
    line.tappable = canUpdate;
    return line;
}

void EmployeesTab::switchActive(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Both values are read before the service is called, since the change can refresh the model
    // and move the rows. The new state is the opposite of the one in the model at the click.
    const QString id = m_model->lineAt(row).id;
    const bool active = m_model->lineAt(row).isActive;
    runGuarded(this, [&] { m_context.service<StaffService>().setActive(m_context.requireSession(), id, !active); });
}
