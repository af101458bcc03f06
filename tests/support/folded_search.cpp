/*
 * One shared table of searches that ignore case and accents, run against any search function. The
 * caller first stores the names, then passes its search, and the results are compared case by
 * case.
 */
#include "support/folded_search.h"

#include <gtest/gtest.h>

#include <algorithm>

QStringList foldedSearchNames()
{
    // The cases refer to these names by position, so a new one belongs at the end.
    return { QStringLiteral("Élodie savon"), QStringLiteral("ÉLODIE gel"), QStringLiteral("Ça va thé"),
             QStringLiteral("Œuf dur"), QStringLiteral("État des lieux") };
}

std::vector<FoldedSearchCase> foldedSearchCases()
{
    const QStringList names = foldedSearchNames();
    const QStringList elodie { names[0], names[1] };
    // "É" finds the names holding any form of e, except "Œuf dur": œ matches only itself in either
    // case, which is also why "oeuf" finds nothing.
    return {
        { QStringLiteral("Élodie"), elodie },
        { QStringLiteral("élodie"), elodie },
        { QStringLiteral("ELODIE"), elodie },
        { QStringLiteral("elodie"), elodie },
        { QStringLiteral("ca"), { names[2] } },
        { QStringLiteral("Ça"), { names[2] } },
        { QStringLiteral("œuf"), { names[3] } },
        { QStringLiteral("Œuf"), { names[3] } },
        { QStringLiteral("etat"), { names[4] } },
        { QStringLiteral("  THÉ "), { names[2] } },
        // One character (whether "%" and "_" typed are wildcards is each search's own rule).
        { QStringLiteral("É"), { names[0], names[1], names[2], names[4] } },
        { QStringLiteral("œ"), { names[3] } },
        { QStringLiteral("oeuf"), {} },
        { QStringLiteral("zzz"), {} },
    };
}

void expectFoldedSearches(const std::function<QStringList(const QString& typed)>& search)
{
    const QStringList names = foldedSearchNames();
    for (const FoldedSearchCase& c : foldedSearchCases()) {
        SCOPED_TRACE(c.typed.toStdString());
        QStringList found;
        // Other rows the caller's data may hold are ignored.
        for (const QString& name : search(c.typed))
            if (names.contains(name))
                found << name;
        QStringList expected = c.found;
        // Order does not count, but a name returned twice still fails.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);
    }
}
