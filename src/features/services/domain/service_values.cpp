/*
 * Holds the rules behind quotes and periodic contracts: which quote states may follow one another,
 * when a quote has lapsed, what a line or a period amounts to, and on which days a contract falls
 * due. A contract's amount goes through serviceCart to the sale calculator, which does the
 * pricing. The schedule rests on a start day and an index: dueDay goes from index to day, and
 * indexOf goes back by calling it.
 */
#include "features/services/domain/service_values.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"

#include <QDate>

#include <algorithm>
#include <stdexcept>

QString QuoteStatus::label(const QString& status)
{
    if (status == draft)
        return QStringLiteral("Brouillon");
    if (status == sent)
        return QStringLiteral("Envoyé");
    if (status == accepted)
        return QStringLiteral("Accepté");
    if (status == refused)
        return QStringLiteral("Refusé");
    if (status == invoiced)
        return QStringLiteral("Facturé");
    if (status == cancelled)
        return QStringLiteral("Annulé");
    return status;
}

bool QuoteStatus::canMove(const QString& from, const QString& to)
{
    if (from == draft)
        return to == sent || to == accepted || to == refused || to == cancelled;
    if (from == sent)
        return to == accepted || to == refused || to == cancelled || to == draft;
    if (from == accepted)
        return to == cancelled;
    if (from == refused)
        return to == draft || to == cancelled;
    return false;
}

std::vector<CartLine> serviceCart(const std::vector<ServiceLineRecord>& records)
{
    std::vector<CartLine> lines;
    lines.reserve(records.size());
    for (const ServiceLineRecord& record : records)
        lines.push_back({ .productId = record.productId, .name = record.description, .quantity = record.quantity,
                          .unitPrice = record.unitPrice, .discount = record.discount, .taxRateBp = record.taxRateBp,
                          .isStockable = false });
    return lines;
}

bool quoteExpired(const ServiceQuote& quote, const QString& today)
{
    // Day texts written YYYY-MM-DD sort like dates. With validUntil 2024-05-10 the quote lapses on
    // 2024-05-11; a quote in another state never does.
    return (quote.status == QuoteStatus::draft || quote.status == QuoteStatus::sent) && quote.validUntil < today;
}

QString quoteFiguresRefusal(qint64 linesTotal, qint64 globalDiscount)
{
    // A negative lines total counts as 0, so a discount of 0 always passes. A discount equal to
    // the total passes too: 5000 on 5000 leaves 0, while 5001 is refused.
    if (globalDiscount > std::max<qint64>(0, linesTotal))
        return tr(QStringLiteral("La remise globale dépasse le total des lignes."));
    return {};
}

bool QuoteView::isExpired(const QString& today) const { return quoteExpired(quote, today); }

qint64 QuoteView::lineAmount(std::size_t i) const
{
    // quoteDocument loops over the items, not the priced lines, so an index past the totals gives
    // 0 here instead of reading beyond the vector.
    if (i >= totals.lines.size())
        return 0;
    const PricedLine& priced = totals.lines[i];
    return priced.gross - priced.line.discount;
}

void QuoteFilter::setStatus(const std::optional<QString>& status)
{
    if (status == m_status)
        return;
    // Stored before the signal, so a slot that reads status() sees the new value.
    m_status = status;
    emit changed();
}

void QuoteFilter::setSearch(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit changed();
}

QString ContractPeriods::name(ContractPeriod period)
{
    switch (period) {
    case ContractPeriod::monthly:
        return QStringLiteral("monthly");
    case ContractPeriod::quarterly:
        return QStringLiteral("quarterly");
    case ContractPeriod::yearly:
        return QStringLiteral("yearly");
    }
    return {};
}

QString ContractPeriods::label(ContractPeriod period)
{
    switch (period) {
    case ContractPeriod::monthly:
        return QStringLiteral("Mensuelle");
    case ContractPeriod::quarterly:
        return QStringLiteral("Trimestrielle");
    case ContractPeriod::yearly:
        return QStringLiteral("Annuelle");
    }
    return {};
}

int ContractPeriods::months(ContractPeriod period)
{
    switch (period) {
    case ContractPeriod::monthly:
        return 1;
    case ContractPeriod::quarterly:
        return 3;
    case ContractPeriod::yearly:
        return 12;
    }
    // Reached only by a value outside the enumeration; 1 rather than 0 keeps indexOf from dividing
    // by zero.
    return 1;
}

ContractPeriod ContractPeriods::parse(const QString& text)
{
    // Compares with name() itself, so storing and parsing can't drift apart; a new period must be
    // added to this list as well. The match is case-sensitive.
    for (ContractPeriod period : { ContractPeriod::monthly, ContractPeriod::quarterly, ContractPeriod::yearly })
        if (name(period) == text)
            return period;
    throw std::invalid_argument("unknown contract period: " + text.toStdString());
}

QString ContractPeriods::dueDay(const QString& startDay, ContractPeriod period, int index)
{
    const QDate start = QDate::fromString(startDay, Qt::ISODate);
    // Months are counted from 0 so that / and % split off the years. From 2023-11-30, quarterly,
    // index 1: m = 10 + 3 = 13, giving year 2024 and month 2, and the day is cut from 30 to 29.
    const int m = (start.month() - 1) + index * months(period);
    const int year = start.year() + m / 12;
    const int month = m % 12 + 1;
    const int day = std::min(start.day(), QDate(year, month, 1).daysInMonth());
    return CalendarDay::of(QDate(year, month, day));
}

int ContractPeriods::indexOf(const QString& startDay, ContractPeriod period, const QString& day)
{
    // A first guess from the months between the two days, then the exact step.
    const QDate start = QDate::fromString(startDay, Qt::ISODate);
    const QDate target = QDate::fromString(day, Qt::ISODate);
    const int monthsBetween = (target.year() - start.year()) * 12 + target.month() - start.month();
    // From 2024-01-31, monthly, to 2024-03-01: 2 months give the guess 1, due 2024-02-29, which is
    // too early, so the last loop steps to 2, due 2024-03-31. A day before the start is clamped to
    // index 0.
    int index = std::max(0, monthsBetween / months(period) - 1);
    while (index > 0 && dueDay(startDay, period, index - 1) >= day)
        --index;
    while (dueDay(startDay, period, index) < day)
        ++index;
    return index;
}

qint64 ContractView::amount() const
{
    std::vector<ServiceLineRecord> records;
    // The record's discount is left at its default 0, so a contract line is priced in full.
    for (const ServiceContractItem& item : items)
        records.push_back({ .description = item.description, .productId = item.productId, .quantity = item.quantity,
                            .taxRateBp = item.taxRateBp, .unitPrice = item.unitPrice });
    return saleCalculator.compute(serviceCart(records)).total;
}
