#include "core/database/trigram_search.h"

#include "core/database/database_connection.h"

#include <algorithm>

namespace {

bool isWildcard(QChar c) { return c == u'%' || c == u'_'; }

// Characters that GLOB reads otherwise than as themselves: a run of literals stops at them.
bool isGlobSpecial(QChar c) { return c == u'*' || c == u'?' || c == u'[' || c == u']'; }

bool hasTrigramRun(const QString& folded)
{
    int run = 0;
    for (const QChar c : folded) {
        run = (isWildcard(c) || isGlobSpecial(c)) ? 0 : run + 1;
        if (run >= 3)
            return true;
    }
    return false;
}

// The GLOB pattern matching what the LIKE pattern "%<folded>%" matches, GLOB being case
// sensitive as the index is (both sides folded, LIKE's own folding of ASCII letters adds nothing).
QString containsGlob(const QString& folded)
{
    QString glob = QStringLiteral("*");
    for (const QChar c : folded) {
        if (c == u'%')
            glob += u'*';
        else if (c == u'_')
            glob += u'?';
        else if (isGlobSpecial(c))
            glob += u'[' + QString(c) + u']';
        else
            glob += c;
    }
    return glob + u'*';
}

} // namespace

std::optional<TrigramLookup> trigramLookup(const QString& index, const QStringList& columns, const QString& folded)
{
    const qsizetype characters = folded.toUcs4().size();
    const bool wildcards = std::any_of(folded.begin(), folded.end(), isWildcard);
    if (characters >= 1 && characters <= 2 && !wildcards) {
        // Every term that begins with the text: from the text itself to the text followed by the
        // last code point (a term is at most three characters).
        return TrigramLookup { QStringLiteral("SELECT DISTINCT doc AS hit FROM %1_terms WHERE term >= ? AND term <= ?").arg(index),
                               { folded, folded + QString::fromUcs4(U"\U0010FFFF\U0010FFFF") } };
    }
    if (!hasTrigramRun(folded))
        return std::nullopt;
    TrigramLookup lookup;
    const QString glob = containsGlob(folded);
    for (const QString& column : columns) {
        if (!lookup.sql.isEmpty())
            lookup.sql += QStringLiteral(" UNION ALL ");
        lookup.sql += QStringLiteral("SELECT rowid AS hit FROM %1 WHERE %2 GLOB ?").arg(index, column);
        lookup.params << glob;
    }
    return lookup;
}

int trigramProposals(DatabaseConnection& connection, const TrigramLookup& lookup, int cap)
{
    SqlParams params = lookup.params;
    params << cap;
    return connection.selectValue(QStringLiteral("SELECT count(*) FROM (") + lookup.sql + QStringLiteral(" LIMIT ?)"), params)
        .toInt();
}
