#pragma once

// The one write path of whole rows, as the rules see it: a rule that writes a row itself (a
// take-back's movement, a received line that follows the account's product, the account's copy
// of a push it settled) writes it here, never with its own statement, so the rules after it see
// the row as any row written. The applier implements it; a rule reaches it through the page
// (PulledPage::rows) and through the push's takeAccountCopy hook, never by building an applier.

#include "core/database/sql_value.h"

#include <QString>

struct PulledPage;
struct RemoteChange;
class SyncRule;

class RowWriter
{
public:
    // In the page `page`: `values` (stored forms; a column not given takes its default) become
    // the whole row `entityId` of the entity's table, a new row or in place of the one here, and
    // the row hooks of the rules after `writer` then see it as a row written. Returns false,
    // writing nothing, when the whole row would take away what the table keeps (a table whose
    // removals keep something up to date, another row here holding one of its unique keys).
    virtual bool writeRow(PulledPage& page, const SyncRule& writer, const QString& entityType, const QString& entityId,
                          ColumnValues values) = 0;
    // The same for the account's copy of a push `writer` settled, outside any page, in the push's
    // transaction: also false, writing nothing, when the copy names a row not here.
    virtual bool writeCopy(const SyncRule& writer, const RemoteChange& copy, ColumnValues values) = 0;

protected:
    ~RowWriter() = default;
};
