#pragma once

// Contains-searches read through a trigram index. Such an index is an FTS5 table of the trigram
// tokenizer, case sensitive, whose columns hold the searched texts folded by fold() and ended by
// two padding characters (char(1, 1)), kept by triggers on the searched table and keyed by its
// rowid; beside it, its vocabulary "<index>_terms" (fts5vocab, type 'instance').
//
// A folded text with a run of three characters that are not wildcards is matched by GLOB in the
// index's columns. A text of one or two characters without wildcard is read in the vocabulary:
// the padding makes every character of an indexed text begin a trigram, so the rows that hold the
// text are those with a term that begins with it, a range of the sorted terms. Any other text
// cannot be looked up. The rows proposed may be more than a search keeps (a pattern's wildcards
// are widened): a statement tests each row it reads with its own condition.

#include "core/database/sql_value.h"

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseConnection;

struct TrigramLookup {
    // A SELECT of the proposed rowids, one column named "hit"; a rowid may come more than once
    // (UNION ALL, so that a count up to a cap stops there instead of gathering every row first).
    QString sql;
    SqlParams params;
};

// The look-up of `folded` (trimmed and folded; "%" and "_" are wildcards) in `index` over its
// `columns`, or nothing when the text cannot be looked up there.
std::optional<TrigramLookup> trigramLookup(const QString& index, const QStringList& columns, const QString& folded);

// How many rows `lookup` proposes, counted up to `cap`.
int trigramProposals(DatabaseConnection& connection, const TrigramLookup& lookup, int cap);
