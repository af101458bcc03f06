/*
 * Builds the staff screen as four tabs that share one watched employee query. The session must be
 * open, since its establishment decides which employees are watched. The query is created first
 * because the tabs receive its pointer in their constructors. The finished tabs and the optional
 * header button are then handed to a page scaffold that fills the whole page.
 */
#include "features/staff/presentation/staff_page.h"

#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/advances_tab.h"
#include "features/staff/presentation/attendance_tab.h"
#include "features/staff/presentation/employee_dialog.h"
#include "features/staff/presentation/employees_tab.h"
#include "features/staff/presentation/payroll_tab.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/page_scaffold.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QScrollArea* scrolled(QWidget* tab)
{
    // The scroll area takes ownership of the tab through setWidget, so the tab is destroyed with
    // it. Without the resizable flag the tab would keep its own size instead of following the
    // width of the page.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(tab);
    return area;
}

} // namespace

StaffPage::StaffPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("staffPage"));
    const AppSession& session = m_context.requireSession();
    m_employees = m_context.service<StaffService>().watchEmployees(session.establishment.id, this);

    QList<QWidget*> actions;
    // Without the right the button is not created at all, and the scaffold receives an empty
    // action list.
    if (session.can(QStringLiteral("staff.create"))) {
        auto* create = new QPushButton(::tr(QStringLiteral("Nouvel employé")));
        create->setObjectName(QStringLiteral("newEmployeeButton"));
        create->setProperty("variant", "filled");
        connect(create, &QPushButton::clicked, this, [this] { showEmployeeDialog(m_context, this); });
        actions << create;
    }
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("staffTabs"));
    m_tabs->addTab(scrolled(new EmployeesTab(m_context, m_employees)), ::tr(QStringLiteral("Employés")));
    m_tabs->addTab(scrolled(new AttendanceTab(m_context, m_employees)), ::tr(QStringLiteral("Pointage")));
    m_tabs->addTab(scrolled(new AdvancesTab(m_context, m_employees)), ::tr(QStringLiteral("Avances")));
    m_tabs->addTab(scrolled(new PayrollTab(m_context, m_employees)), ::tr(QStringLiteral("Paie")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Personnel"),
                                       QStringLiteral("Employés, pointage, avances sur salaire et paie mensuelle."), actions,
                                       m_tabs, this));
}
