#pragma once

// The comparison of the organisation's shops over a period: for each shop its number of sales,
// turnover, average basket, money collected, expenses, collected minus expenses and stock
// value, with a total row. The figures are read once per period, on a worker thread, and do not
// follow later changes while the dialog is open.
//
// The period opens on the first day of the current month at 00:00 up to now; every reading
// counts up to the end of the period's last day. A period of whole days may be chosen from
// 1 January 2020 to today.
//
// States: loading --figures read--> table; loading --refused or failed--> failure text.
// The period button is disabled while loading; from the table or the failure a new period
// loads again.

#include "features/establishments/shop_stats.h"

#include "core/security/app_session.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <vector>

class AppContext;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class ShopComparisonDialog final : public QDialog
{
    Q_OBJECT

public:
    // `context` is borrowed and must outlive the dialog; it reads the session when opened.
    // Destroying the dialog waits for a reading still running.
    explicit ShopComparisonDialog(AppContext& context, QWidget* parent = nullptr);

    const QDateTime& periodStart() const { return m_start; }
    QDate periodLastDay() const { return m_end.date(); }

    // From `first` at 00:00 through the end of `last`; reloads.
    void setPeriod(const QDate& first, const QDate& last);
    // Opens the period picker; a chosen period replaces this one and reloads.
    void choosePeriod();

    bool isLoading() const { return m_loading; }
    QTableWidget* table() const { return m_table; }
    // The failure shown in place of the table, or the empty text.
    QString failureText() const;
    QPushButton* periodButton() const { return m_periodButton; }

signals:
    // A reading ended, with the table or the failure on view.
    void loaded();

private:
    void load();
    // Ends a reading with the stacked page `page` on view.
    void endLoading(int page);
    void fillTable(const std::vector<ShopStats>& stats);

    AppContext& m_context;
    AppSession m_session;
    QDateTime m_start;
    QDateTime m_end;

    QPushButton* m_periodButton;
    QStackedWidget* m_content;
    QLabel* m_failure;
    QTableWidget* m_table;
    bool m_loading = false;
};
