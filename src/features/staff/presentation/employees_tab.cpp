#include "features/staff/presentation/employees_tab.h"

#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/employee_dialog.h"

#include "features/staff/presentation/staff_tab_parts.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A line that runs `open` when clicked.
class EmployeeLine final : public QWidget
{
public:
    EmployeeLine(std::function<void()> open, QWidget* parent)
        : QWidget(parent)
        , m_open(std::move(open))
    {
        if (m_open)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_open && event->button() == Qt::LeftButton)
            m_open();
    }

private:
    std::function<void()> m_open;
};

// 1250 bp reads "12.5".
QString percentWithOneDecimal(qint64 rateBp)
{
    return QString::number(double(rateBp) / 100.0, 'f', 1);
}

} // namespace

EmployeesTab::EmployeesTab(AppContext& context, WatchedQuery* employees, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_employees(employees)
{
    setObjectName(QStringLiteral("employeesTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 12, 0, 0);
    connect(m_employees, &WatchedQuery::resultsChanged, this, &EmployeesTab::rebuild);
    rebuild();
}

void EmployeesTab::rebuild()
{
    const RebuiltContent content(m_content, m_layout, this, QStringLiteral("employeesContent"));
    QVBoxLayout* layout = content.layout();

    const std::vector<Employee> employees = StaffService::employeesOf(*m_employees);
    if (employees.empty()) {
        layout->addWidget(new EmptyState(AppIconKind::badge,
                                         QStringLiteral("Aucun employé. Ajoutez votre équipe avec « Nouvel employé »."), nullptr,
                                         m_content));
        return;
    }
    const AppSession& session = m_context.requireSession();
    const bool canUpdate = session.can(QStringLiteral("staff.update"));
    QVBoxLayout* list = nullptr;
    QFrame* card = listCard(m_content, list);
    bool first = true;
    for (const Employee& employee : employees) {
        if (!first) {
            list->addWidget(listDivider(card));
        }
        first = false;
        std::function<void()> open;
        if (canUpdate)
            open = [this, employee] { showEmployeeDialog(m_context, this, employee); };
        auto* line = new EmployeeLine(open, card);
        line->setObjectName(QStringLiteral("employeeRow"));
        line->setProperty("employeeId", employee.id);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto* avatar = new QLabel(employee.fullName.left(1).toUpper(), line);
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: rgba(232, 113, 10, 0.14); border-radius: 18px; font-weight: bold;"));
        row->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(employee.fullName, line);
        name->setObjectName(QStringLiteral("employeeName"));
        QFont font = name->font();
        font.setStrikeOut(!employee.isActive);
        name->setFont(font);
        if (!employee.isActive)
            name->setProperty("role", "secondary");
        texts->addWidget(name);
        QStringList parts;
        if (employee.position && !employee.position->isEmpty())
            parts << *employee.position;
        parts << QStringLiteral("salaire ") + formatMoney(&session, employee.baseSalary);
        if (employee.commissionRateBp > 0)
            parts << QStringLiteral("commission ") + percentWithOneDecimal(employee.commissionRateBp) + QStringLiteral(" %");
        if (employee.phone && !employee.phone->isEmpty())
            parts << *employee.phone;
        auto* details = new QLabel(parts.join(QStringLiteral(" · ")), line);
        details->setObjectName(QStringLiteral("employeeDetails"));
        details->setProperty("role", "secondary");
        texts->addWidget(details);
        row->addLayout(texts, 1);
        if (canUpdate) {
            auto* toggle = new QPushButton(employee.isActive ? ::tr(QStringLiteral("Désactiver")) : ::tr(QStringLiteral("Réactiver")),
                                           line);
            toggle->setObjectName(QStringLiteral("activeButton"));
            toggle->setProperty("variant", "text");
            const QString id = employee.id;
            const bool active = employee.isActive;
            connect(toggle, &QPushButton::clicked, this, [this, id, active] {
                runGuarded(this, [&] { m_context.service<StaffService>().setActive(m_context.requireSession(), id, !active); });
            });
            row->addWidget(toggle);
        }
        list->addWidget(line);
    }
    layout->addWidget(card);
    layout->addStretch(1);
}
