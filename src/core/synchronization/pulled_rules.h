#pragma once

// The rules that services enforce when they write a row and that no index of the schema holds,
// checked again on every row a pull writes: a computer writes what it knows, and two computers
// apart can each write a row that the other's rule would have refused.
//   products        one live product per reference (sku) and per barcode in a shop;
//   cash_sessions   one open session per cashier and register.
// (A table's open order, a lot number and a medicine's pharmacy record are unique keys of the
// schema itself, refused by the engine and read in apply_refusal.h.)
// A pulled row that would break one is not written: it becomes a conflict naming the local row
// that holds the place (the holder), which the synchronisation screen settles on that row, the
// rows that needed the refused one then following the holder.

#include "core/database/sql_value.h"
#include "core/errors/failures.h"

#include <QString>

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
// pulled values) breaks one of the rules; nothing for a table without rules. `changed`: for an
// update, the columns it changed (an update that changes none of a rule's keys is not looked at).
void checkPulledRules(AppDatabase& database, const Table& table, const QString& rowId, const ColumnValues& written,
                      const ColumnValues* changed = nullptr);
