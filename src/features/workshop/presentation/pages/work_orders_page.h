#pragma once

// The work-order list: the establishment's orders newest reception first in a table, narrowed
// by a status filter chip and a search over reference, request, customer, phone and asset. Each
// change of filter or text replaces the watched list, so a list asked earlier never replaces a
// newer one. A row opens its order; "Réception" (with "workshop.create") receives a new one.

#include <QList>
#include <QStringList>
#include <QWidget>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class WorkOrdersFeed;

class WorkOrdersPage final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkOrdersPage(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QList<QPushButton*> filterChips() const { return m_chips; }
    QPushButton* receptionButton() const { return m_reception; }
    QTableWidget* table() const { return m_table; }
    const QString& filter() const { return m_filter; }
    // The table's rows as shown, cells joined by " | ", or the empty or failure text alone.
    QStringList rowTexts() const;

    void chooseFilter(const QString& key);

private:
    void query();
    void redraw();

    AppContext& m_context;
    QString m_filter = QStringLiteral("all");
    WorkOrdersFeed* m_feed = nullptr;
    QLineEdit* m_search;
    QList<QPushButton*> m_chips;
    QPushButton* m_reception = nullptr;
    QStackedWidget* m_stack;
    QLabel* m_message;
    QTableWidget* m_table;
    QStringList m_ids;
};
