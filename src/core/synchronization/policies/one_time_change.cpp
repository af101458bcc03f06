/*
 * Keeps the list of declared one-time changes and, while a OneTimeChange lives, answers this
 * thread's requests for ids from that change's own numbered sequence.
 */
#include "core/synchronization/policies/one_time_change.h"

namespace {

std::vector<const OneTimeChangeKind*>& declaredKinds()
{
    // Built on first use, so that kinds constructed at namespace scope in other files find it
    // ready, whatever order those files are initialised in.
    static std::vector<const OneTimeChangeKind*> kinds;
    return kinds;
}

} // namespace

OneTimeChangeKind::OneTimeChangeKind(const char* changeName, const char* changeSubject, const char* changeWrites)
    : name(changeName)
    , subject(changeSubject)
    , writes(changeWrites)
{
    declaredKinds().push_back(this);
}

const std::vector<const OneTimeChangeKind*>& oneTimeChanges() { return declaredKinds(); }

OneTimeChange::OneTimeChange(const OneTimeChangeKind& kind, const QString& subjectId)
    : m_kind(kind)
    , m_subject(subjectId)
    , m_outer(setIdSource(this))
{
}

// Puts the outer source back, so nested changes must end in reverse order, as scoped objects do.
OneTimeChange::~OneTimeChange() { setIdSource(m_outer); }

QString OneTimeChange::idOf(const OneTimeChangeKind& kind, const QString& subjectId, int index)
{
    return stableId(QStringLiteral("once/") + QString::fromLatin1(kind.name), subjectId + u'/' + QString::number(index));
}

// Counts after use: the first id comes from subject/0, the next from subject/1.
QString OneTimeChange::next() { return idOf(m_kind, m_subject, m_count++); }
