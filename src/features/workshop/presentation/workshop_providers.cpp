/*
 * Turns watched queries into objects a screen can read and listen to. Each feed reads once when
 * built and again on resultsChanged, then emits changed() whether the read worked or not, so a
 * listener has to look at both the values and the error text. The provider functions take the
 * establishment from the session at the time of the call, so a feed stays on that establishment
 * for its whole life.
 */
#include "features/workshop/presentation/workshop_providers.h"

#include "features/workshop/data/workshop_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/status_chip.h"

WorkOrdersFeed::WorkOrdersFeed(WorkshopService& service, WatchedQuery* query, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_query(query)
{
    // The provider creates the query without a parent; the feed adopts it here so that both are
    // destroyed together.
    m_query->setParent(this);
    connect(m_query, &WatchedQuery::resultsChanged, this, &WorkOrdersFeed::read);
    connect(m_query, &WatchedQuery::failed, this, [this] {
        m_error = m_query->errorText();
        emit changed();
    });
    // This first read emits changed() before a caller can have connected, so a new feed's values
    // must be read directly once.
    read();
}

// The list is assigned after ordersOf has returned, so an exception leaves the previous one in
// place. The catch also matters because Qt does not support exceptions leaving a slot. The signal
// is emitted outside the try, which keeps a listener's exception from being recorded as a read
// failure.
void WorkOrdersFeed::read()
{
    try {
        m_orders = m_service.ordersOf(*m_query);
        m_error.clear();
    } catch (...) {
        m_error = failureText(std::current_exception());
    }
    emit changed();
}

WorkOrderDetailFeed::WorkOrderDetailFeed(WorkshopService& service, QString establishmentId, QString orderId, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_establishmentId(std::move(establishmentId))
    , m_orderId(std::move(orderId))
{
    // The query serves purely as a signal that something changed; read() fetches the detail by id.
    // It must be given `m_orderId`, as the parameter has been moved from.
    WatchedQuery* query = m_service.watchDetail(m_orderId, this);
    connect(query, &WatchedQuery::resultsChanged, this, &WorkOrderDetailFeed::read);
    read();
}

void WorkOrderDetailFeed::read()
{
    try {
        // An empty detail with an empty error text means no such order was found; with an error
        // text, it means no read has yet succeeded or the last good one found nothing.
        m_detail = m_service.detail(m_establishmentId, m_orderId);
        m_error.clear();
    } catch (...) {
        m_error = failureText(std::current_exception());
    }
    emit changed();
}

WorkshopTasksFeed::WorkshopTasksFeed(WorkshopService& service, WatchedQuery* query, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_query(query)
{
    m_query->setParent(this);
    connect(m_query, &WatchedQuery::resultsChanged, this, &WorkshopTasksFeed::read);
    // A failed re-run replaces the error text and leaves the tasks as they were; the next
    // successful read clears it.
    connect(m_query, &WatchedQuery::failed, this, [this] {
        m_error = m_query->errorText();
        emit changed();
    });
    read();
}

void WorkshopTasksFeed::read()
{
    try {
        m_tasks = m_service.tasksOf(*m_query);
        m_error.clear();
    } catch (...) {
        m_error = failureText(std::current_exception());
    }
    emit changed();
}

WorkOrdersFeed* workOrdersProvider(AppContext& context, const QString& search, const QString& filter, QObject* parent)
{
    WorkshopService& service = context.service<WorkshopService>();
    const QString establishment = context.requireSession().establishment.id;
    return new WorkOrdersFeed(service,
                              service.watchOrders(establishment, WorkOrderStatus::statusesOfFilter(filter), search, nullptr),
                              parent);
}

WorkOrdersFeed* workshopBoardProvider(AppContext& context, QObject* parent)
{
    return workOrdersProvider(context, QString(), QStringLiteral("active"), parent);
}

WorkOrderDetailFeed* workOrderDetailProvider(AppContext& context, const QString& orderId, QObject* parent)
{
    return new WorkOrderDetailFeed(context.service<WorkshopService>(), context.requireSession().establishment.id, orderId,
                                   parent);
}

// Hands out the query itself, with no feed around it, so it takes `parent` directly.
WatchedQuery* workshopAssetsProvider(AppContext& context, const QString& search, QObject* parent)
{
    return context.service<WorkshopService>().watchAssets(context.requireSession().establishment.id, search, parent);
}

WorkshopTasksFeed* workshopTasksProvider(AppContext& context, const std::optional<QString>& userId, QObject* parent)
{
    WorkshopService& service = context.service<WorkshopService>();
    return new WorkshopTasksFeed(service, service.watchTasks(context.requireSession().establishment.id, userId, nullptr),
                                 parent);
}

StatusChip* workOrderChip(const QString& status, QWidget* parent)
{
    // The look holds the colour as one packed value; fromRgba keeps its alpha, which QColor's
    // plain QRgb constructor would ignore.
    const StatusLook look = workOrderLook(status);
    return new StatusChip(look.label, QColor::fromRgba(look.color), parent);
}

StatusChip* taskChip(const QString& status, QWidget* parent)
{
    const StatusLook look = taskLook(status);
    return new StatusChip(look.label, QColor::fromRgba(look.color), parent);
}
