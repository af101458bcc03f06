/*
 * Small building blocks for tabs that redraw themselves from data: a body replaced as a whole, a
 * model that knows just its row count, a header arrow button and a filter on active employees.
 */
#include "features/staff/presentation/staff_tab_parts.h"

#include "features/staff/data/staff_service.h"

#include "core/i18n/translation.h"

#include <QToolButton>
#include <QVBoxLayout>

RebuiltContent::RebuiltContent(QWidget*& slot, QVBoxLayout* host, QWidget* owner, const QString& objectName)
{
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    // `slot` is a reference to the caller's pointer, so this assignment is what lets the next
    // rebuild find this body and retire it.
    m_widget = slot = new QWidget(owner);
    m_widget->setObjectName(objectName);
    m_layout = new QVBoxLayout(m_widget);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    host->addWidget(m_widget, 1);
}

RebuiltContent::~RebuiltContent()
{
    m_widget->show();
}

void TabRows::reset(int count)
{
    // The count changes between the begin and end calls, so an attached view drops its old indexes
    // before it asks for the new count.
    beginResetModel();
    m_count = count;
    endResetModel();
}

int TabRows::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_count;
}

QVariant TabRows::data(const QModelIndex&, int) const
{
    return {};
}

QToolButton* arrowButton(AppIconKind icon, const QString& objectName, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(appIcon(icon, parent->palette().text().color()));
    if (!tooltip.isEmpty())
        button->setToolTip(::tr(tooltip));
    return button;
}

std::vector<Employee> activeEmployees(const WatchedQuery& employees)
{
    std::vector<Employee> active;
    for (const Employee& employee : StaffService::employeesOf(employees))
        if (employee.isActive)
            active.push_back(employee);
    return active;
}
