/*
 * Both reads and both writes first go through follow(), which compares one text key of the session
 * with the key last seen and empties both tables when they differ.
 */
#include "features/reports/data/report_cache.h"

#include "core/security/app_session.h"

#include <QStringList>

#include <algorithm>

namespace {

QString keyOf(const AppSession& session)
{
    QStringList rights(session.permissions.cbegin(), session.permissions.cend());
    // Sorted so that the same rights in another order give the same key: "b" then "a" still ends
    // in "a,b".
    std::sort(rights.begin(), rights.end());
    return session.user.id + u'|' + session.establishment.id + u'|' + rights.join(u',');
}

} // namespace

void ReportCache::follow(const AppSession& session)
{
    const QString key = keyOf(session);
    if (key == m_sessionKey)
        return;
    m_sessionKey = key;
    m_activity.clear();
    m_stock.clear();
}

std::optional<PeriodReport> ReportCache::activity(const AppSession& session, const ReportPeriod& period)
{
    // Must run before the lookup, or a new session could be handed the previous one's figures.
    follow(session);
    const auto found = m_activity.constFind(period);
    return found == m_activity.constEnd() ? std::nullopt : std::optional<PeriodReport>(*found);
}

std::optional<StockReport> ReportCache::stock(const AppSession& session, const ReportPeriod& period)
{
    follow(session);
    const auto found = m_stock.constFind(period);
    return found == m_stock.constEnd() ? std::nullopt : std::optional<StockReport>(*found);
}

void ReportCache::keepActivity(const AppSession& session, const PeriodReport& report)
{
    follow(session);
    // A second report for the same period replaces the first.
    m_activity.insert(report.period, report);
}

void ReportCache::keepStock(const AppSession& session, const StockReport& report)
{
    follow(session);
    m_stock.insert(report.period, report);
}
