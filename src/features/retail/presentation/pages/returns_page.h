#pragma once

// The customer returns of the signed-in establishment over a chosen period (today, the last 30
// days including today, or all: at most the 300 newest), with a new return for a user who may
// record one. The list follows the database by itself; the page writes nothing.

#include "features/retail/data/return_service.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class AppContext;
class ListTable;
class QLabel;
class SegmentedControl;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

class ReturnsPage final : public QWidget
{
    Q_OBJECT

public:
    ReturnsPage(AppContext& context, QWidget* parent = nullptr);

    // Local midnight of the day (days − 1) before `today`; none for 0 (no limit).
    static std::optional<QDateTime> sinceOf(int days, const QDate& today);

    int days() const { return m_days; }

private:
    void watchList();
    void showHeading();
    void openDetail(int row);

    AppContext& m_context;
    int m_days = 30;
    SegmentedControl* m_period = nullptr;
    QLabel* m_heading = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_returns = nullptr;
    WatchedTableModel<ReturnView>* m_model = nullptr;
};
