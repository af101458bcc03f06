/*
 * Holds a list screen in one vertical layout: the bar at index 0, then the added rows, counted by
 * m_rows, then the list. The list is made only when list() is first called, directly or through
 * fitListToLines().
 */
#include "shared/widgets/list_panel.h"

#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ListPanel::ListPanel(AppIconKind emptyIcon, const QString& emptyMessage, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_bar(new QHBoxLayout)
    , m_emptyIcon(emptyIcon)
    , m_emptyMessage(emptyMessage)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(m_bar);
}

ListTable* ListPanel::list()
{
    if (!m_list) {
        m_list = new ListTable(m_emptyIcon, m_emptyMessage, this);
        m_layout->insertWidget(1 + m_rows, m_list, 1);
    }
    return m_list;
}

SearchField* ListPanel::addSearch(const QString& placeholder, const QString& objectName)
{
    m_search = new SearchField(placeholder, this);
    m_search->setObjectName(objectName);
    m_bar->insertWidget(0, m_search, 1);
    return m_search;
}

void ListPanel::addFilter(QWidget* filter, int stretch)
{
    m_bar->addWidget(filter, stretch);
}

void ListPanel::addRow(QWidget* row)
{
    // Counting from the bar puts a new row after the earlier ones and above the list, even when
    // the list already exists: the third row goes in at index 3.
    m_layout->insertWidget(1 + m_rows++, row);
}

void ListPanel::addRow(QLayout* row)
{
    m_layout->insertLayout(1 + m_rows++, row);
}

void ListPanel::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
    m_bar->setSpacing(spacing);
}

void ListPanel::fitListToLines()
{
    // Without a stretch the list keeps to its own height, and the stretch added below takes the
    // rest.
    m_layout->setStretchFactor(list(), 0);
    m_layout->addStretch(1);
}
