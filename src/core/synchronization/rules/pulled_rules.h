#pragma once

// The rules that services enforce when they write a row and that no index of the schema holds,
// checked again on every row a pull writes: a computer writes what it knows, and two computers
// apart can each write a row that the other's rule would have refused.
//   cash_sessions   one open session per cashier and register on one computer (each computer
//                   holds its own drawer).
// (A table's open order, a lot number, a medicine's pharmacy record and a product's reference and
// barcode are merged by open_order_merge.h and key_merges.h; two bookings of one table, room or
// salon slot are both kept, with a notice, by booking_clashes.h.)
// A rule may refuse the pulled row: it then becomes a conflict naming the local row that holds the
// place (the holder), which the synchronisation screen settles on that row, the rows that needed
// the refused one then following the holder.
// A second open session is written all the same, since both hold money taken at a till, and
// becomes a conflict that the person settles by closing one of the two sessions at the till, on
// any computer: once the sessions no longer meet, the conflict closes itself on every computer
// (settleEndedBreaches), so that all of them keep the same rows.

#include "core/database/sql_value.h"
#include "core/errors/failures.h"

#include <QDateTime>
#include <QString>

#include <optional>

class AppDatabase;
class Table;

// A pulled row refused by a rule: the French reason, and the local row it meets.
class PulledRuleBreach final : public BusinessException
{
public:
    PulledRuleBreach(const QString& message, QString holderId)
        : BusinessException(message)
        , m_holderId(std::move(holderId))
    {
    }
    const QString& holderId() const noexcept { return m_holderId; }

private:
    QString m_holderId;
};

// Throws PulledRuleBreach when the row `rowId` just written into `table` with `written` (the
// pulled values) breaks a rule that refuses the row; returns the breach of a rule that keeps it,
// to be recorded as a conflict beside the written row; nothing for a table without rules.
// `changed`: for an update, the columns it changed (an update that changes none of a rule's keys
// is not looked at).
std::optional<PulledRuleBreach> checkPulledRules(AppDatabase& database, const Table& table, const QString& rowId,
                                                 const ColumnValues& written, const ColumnValues* changed = nullptr);

// The key of a conflict's local version that marks the breach of a rule that kept its row.
inline constexpr char keptRowKey[] = "_row_kept";

// Closes, as settled, the open conflicts of kept rows whose breach no longer holds (one of the
// two sessions was closed, here or on another computer). Returns how many it closed.
int settleEndedBreaches(AppDatabase& database, const QDateTime& now);
