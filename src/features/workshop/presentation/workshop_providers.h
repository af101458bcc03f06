#pragma once

// What the workshop screens follow: the order list and the board, one order's detail and the
// technicians' open tasks, each a watched read of the session's establishment that re-reads its
// values after every committed change of the tables it depends on and tells its screen; and the
// status chips every workshop screen shows.
//
// A feed belongs to its parent (the screen) and ends with it; a re-read that fails, or a watched
// statement whose re-run fails, keeps the last values and gives its failure text (`errorText`).

#include "features/workshop/domain/workshop_models.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class AppContext;
class StatusChip;
class WatchedQuery;
class WorkshopService;
class QWidget;


class WorkOrdersFeed final : public QObject
{
    Q_OBJECT

public:
    WorkOrdersFeed(WorkshopService& service, WatchedQuery* query, QObject* parent);
    const std::vector<WorkOrderView>& orders() const { return m_orders; }
    const QString& errorText() const { return m_error; }

signals:
    void changed();

private:
    void read();

    WorkshopService& m_service;
    WatchedQuery* m_query;
    std::vector<WorkOrderView> m_orders;
    QString m_error;
};

class WorkOrderDetailFeed final : public QObject
{
    Q_OBJECT

public:
    WorkOrderDetailFeed(WorkshopService& service, QString establishmentId, QString orderId, QObject* parent);
    // Nothing for an unknown order or another establishment's.
    const std::optional<WorkOrderDetail>& detail() const { return m_detail; }
    const QString& errorText() const { return m_error; }

signals:
    void changed();

private:
    void read();

    WorkshopService& m_service;
    QString m_establishmentId;
    QString m_orderId;
    std::optional<WorkOrderDetail> m_detail;
    QString m_error;
};

class WorkshopTasksFeed final : public QObject
{
    Q_OBJECT

public:
    WorkshopTasksFeed(WorkshopService& service, WatchedQuery* query, QObject* parent);
    const std::vector<TaskView>& tasks() const { return m_tasks; }
    const QString& errorText() const { return m_error; }

signals:
    void changed();

private:
    void read();

    WorkshopService& m_service;
    WatchedQuery* m_query;
    std::vector<TaskView> m_tasks;
    QString m_error;
};

// The list of the session's establishment for `search` (as typed) and a filter key ("active",
// "all" or one status).
WorkOrdersFeed* workOrdersProvider(AppContext& context, const QString& search, const QString& filter, QObject* parent);
// The board: the four open statuses, no search.
WorkOrdersFeed* workshopBoardProvider(AppContext& context, QObject* parent);
WorkOrderDetailFeed* workOrderDetailProvider(AppContext& context, const QString& orderId, QObject* parent);
// The open tasks of the establishment's open orders, of `userId` only when given.
WorkshopTasksFeed* workshopTasksProvider(AppContext& context, const std::optional<QString>& userId, QObject* parent);

// The asset list of the session's establishment for `search` (as typed), read by
// WorkshopService::assetsOf after every change it follows.
WatchedQuery* workshopAssetsProvider(AppContext& context, const QString& search, QObject* parent);

StatusChip* workOrderChip(const QString& status, QWidget* parent = nullptr);
StatusChip* taskChip(const QString& status, QWidget* parent = nullptr);
