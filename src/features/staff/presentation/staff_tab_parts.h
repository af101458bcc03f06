#pragma once

// The pieces the staff tabs are built from: a part rebuilt whole from the watched rows, the
// lines of a view painted from a tab's own rows, and the arrow buttons of a day or month header.

#include "shared/widgets/app_icons.h"

#include "core/database/generated/staff_tables.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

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

// The lines of a view whose delegate paints each from the tab's own rows (a month's pays, a
// day's attendance): only their count is the model's; reset() tells the view they changed.
class TabRows final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(int count);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int m_count = 0;
};

// A header's arrow button; the tooltip is French, translated here (none when empty).
QToolButton* arrowButton(AppIconKind icon, const QString& objectName, const QString& tooltip, QWidget* parent);

// The active employees of the watched list, in its order.
std::vector<Employee> activeEmployees(const WatchedQuery& employees);
