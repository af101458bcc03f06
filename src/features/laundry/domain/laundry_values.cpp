/*
 * Holds the rules by which the laundry service and screens read deposit states, piece tags and
 * list tabs. The functions work on plain status and day texts and keep no state; the filter alone
 * remembers a tab and a search text, and signals when either changes.
 */
#include "features/laundry/domain/laundry_values.h"

#include <algorithm>

bool LaundryStatus::isOpen(const QString& status)
{
    return status == received || status == inProgress || status == ready;
}

bool LaundryStatus::isLate(const QString& status, const QString& promisedDay, const QString& today)
{
    // Text order equals calendar order because days are zero-padded "YYYY-MM-DD"; a deposit
    // promised today is not yet late.
    return isOpen(status) && promisedDay < today;
}

const QStringList& LaundryStep::all()
{
    static const QStringList steps { LaundryStatus::received, washing, ironing, LaundryStatus::ready };
    return steps;
}

QString laundryTagCode(const QString& reference, qint64 number)
{
    return reference + QLatin1Char('-') + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString laundryPieceNumber(const QString& tagCode)
{
    // Index -1 counts from the end, so dashes inside the reference do no harm:
    // "PR-2026-P01-000001-07" gives "07".
    return tagCode.section(QLatin1Char('-'), -1);
}

qint64 LaundryOrderView::readyCount() const
{
    return std::count_if(items.begin(), items.end(), [](const LaundryItem& item) {
        return item.status == LaundryStatus::ready || item.status == LaundryStatus::delivered;
    });
}

QString laundryTabLabel(LaundryTab tab)
{
    switch (tab) {
    case LaundryTab::open:
        return QStringLiteral("À traiter");
    case LaundryTab::ready:
        return QStringLiteral("Prêts");
    case LaundryTab::delivered:
        return QStringLiteral("Rendus");
    case LaundryTab::cancelled:
        return QStringLiteral("Annulés");
    }
    return {};
}

QStringList laundryTabStatuses(LaundryTab tab)
{
    switch (tab) {
    case LaundryTab::open:
        return { LaundryStatus::received, LaundryStatus::inProgress };
    case LaundryTab::ready:
        return { LaundryStatus::ready };
    case LaundryTab::delivered:
        return { LaundryStatus::delivered };
    case LaundryTab::cancelled:
        return { LaundryStatus::cancelled };
    }
    return {};
}

std::optional<QStringList> LaundryFilter::statuses() const
{
    // Spaces alone keep the tab's statuses; nullopt means every status, unlike an empty list.
    if (!m_search.trimmed().isEmpty())
        return std::nullopt;
    return laundryTabStatuses(m_tab);
}

void LaundryFilter::setTab(LaundryTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit changed();
}

void LaundryFilter::setSearch(const QString& text)
{
    if (text == m_search)
        return;
    // Stored before the signal, so directly connected slots read the new text.
    m_search = text;
    emit changed();
}
