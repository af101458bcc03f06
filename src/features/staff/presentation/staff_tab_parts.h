#pragma once

// The pieces the staff tabs are built from: the body rebuilt whole from the watched rows, the
// card of a list with its dividers, and the arrow buttons of a day or month header.

#include "shared/widgets/app_icons.h"

#include "core/database/generated/staff_tables.h"

#include <QString>

#include <vector>

class QFrame;
class QToolButton;
class QVBoxLayout;
class QWidget;
class WatchedQuery;

// Replaces the tab's body in `slot` by a new empty one placed in `host`; the old one is hidden
// and deleted later (the click that caused the rebuild may still be running in it). The new body
// is shown when this object ends, once its children are made: children made after a show would
// stay hidden.
class RebuiltContent final
{
public:
    RebuiltContent(QWidget*& slot, QVBoxLayout* host, QWidget* owner, const QString& objectName);
    ~RebuiltContent();
    RebuiltContent(const RebuiltContent&) = delete;
    RebuiltContent& operator=(const RebuiltContent&) = delete;

    QWidget* widget() const { return m_widget; }
    QVBoxLayout* layout() const { return m_layout; }

private:
    QWidget* m_widget;
    QVBoxLayout* m_layout;
};

// A card holding a list; `list` receives its layout.
QFrame* listCard(QWidget* parent, QVBoxLayout*& list);
// The thin line between two lines of a list.
QFrame* listDivider(QWidget* parent);
// A header's arrow button; the tooltip is French, translated here (none when empty).
QToolButton* arrowButton(AppIconKind icon, const QString& objectName, const QString& tooltip, QWidget* parent);

// The active employees of the watched list, in its order.
std::vector<Employee> activeEmployees(const WatchedQuery& employees);
