/*
 * Words a run's counts as one French line, leaving out conflicts and failures when zero.
 */
#include "core/synchronization/sync_result.h"

namespace {

QString counted(int count, const char* word)
{
    // French keeps the singular below two: 0 gives "0 envoyée", 2 gives "2 envoyées".
    return QString::number(count) + QString::fromUtf8(word) + (count >= 2 ? QStringLiteral("s") : QString());
}

} // namespace

QString SyncResult::summary() const
{
    QStringList parts { counted(sent, " envoyée"), counted(received, " reçue") };
    if (conflicts > 0)
        parts << counted(conflicts, " conflit");
    if (failed > 0)
        parts << QString::number(failed) + QStringLiteral(" en échec");
    return parts.join(QStringLiteral(" · "));
}
