/*
 * Turns the JSON payloads stored with a conflict into the sentences shown for it. conflictWords
 * looks in this computer's payload for an error sentence, then for the kept-row key, and last
 * compares the two payloads; the first test that fits decides the kind. conflictSummary calls it
 * and adds the time. Nothing is kept between calls, so the same conflict and flag give the same
 * kind and advice for a given language.
 */
#include "features/sync/presentation/conflict_words.h"

#include "features/sync/presentation/sync_texts.h"

#include "core/i18n/translation.h"
#include "core/synchronization/rules/pulled_rules.h"

#include <nlohmann/json.hpp>

namespace {

// Callers can use find and contains without checking first, because whatever is not a JSON object
// comes back as an empty one.
nlohmann::ordered_json decoded(const QString& text)
{
    // The false turns exceptions off: broken text yields a discarded value, which the is_object
    // test below replaces with {}.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    return json.is_object() ? json : nlohmann::ordered_json::object();
}

// The row's values without the keys its writer added ("_error", "_holder_id" …).
nlohmann::ordered_json rowPart(nlohmann::ordered_json json)
{
    // erase hands back the iterator to the next key, so the loop steps forward itself only when
    // the key was kept.
    for (auto it = json.begin(); it != json.end();) {
        if (!it.key().empty() && it.key().front() == '_')
            it = json.erase(it);
        else
            ++it;
    }
    return json;
}

} // namespace

ConflictWords conflictWords(const SyncConflict& conflict, bool seenKeepsAlike)
{
    const nlohmann::ordered_json local = decoded(conflict.localPayload);
    ConflictWords words;
    const auto error = local.find("_error");
    // Without a non-empty error string the kind stays changedTwice, its default, and the reason
    // stays empty.
    if (error == local.end() || !error->is_string() || error->get<std::string>().empty()) {
        words.advice = ::tr(QStringLiteral("La version de l'autre poste est appliquée ; comparez pour garder, champ par champ, celle "
                                           "de ce poste."));
        return words;
    }
    words.reason = QString::fromStdString(error->get<std::string>()).trimmed();
    // Tested before the payloads are compared: a kept pair whose two payloads also match would
    // otherwise be taken for a notice.
    if (local.contains(keptRowKey)) {
        words.kind = ConflictWords::Kind::keptPair;
        words.advice = ::tr(QStringLiteral("Les deux fiches restent sur chaque poste : ce conflit se règle de lui-même une fois "
                                           "l'une d'elles clôturée."));
    } else if (rowPart(local) == rowPart(decoded(conflict.remotePayload))) {
        // Both sides hold the same values once the underscore keys are gone:
        // {"name":"A","_error":"x"} against {"name":"A"} ends here.
        words.kind = ConflictWords::Kind::notice;
        words.advice = ::tr(QStringLiteral("Rien n'est à choisir : une fois cela fait, « Vu » retire ce message."));
    } else {
        words.kind = ConflictWords::Kind::refusedHere;
        // The flag changes only this wording, not the kind: "Vu" is mentioned only when the caller
        // says it is offered.
        words.advice = seenKeepsAlike
                           ? ::tr(QStringLiteral("Ce changement venu d'un autre poste n'a pas été enregistré ici : comparez pour "
                                                 "choisir la version à garder, ou « Vu » pour le laisser de côté."))
                           : ::tr(QStringLiteral("Ce changement venu d'un autre poste n'a pas été enregistré ici : comparez pour "
                                                 "choisir la version à garder, qui sera envoyée à chaque poste."));
    }
    return words;
}

QString conflictSummary(const SyncConflict& conflict, bool seenKeepsAlike)
{
    const ConflictWords words = conflictWords(conflict, seenKeepsAlike);
    // words.advice is left aside for this kind, since the sentence here already carries it along
    // with the time.
    if (words.kind == ConflictWords::Kind::changedTwice)
        return ::tr(QStringLiteral("Modifié en même temps sur deux postes ({a}). La version de l'autre poste est appliquée ; "
                                   "comparez pour garder, champ par champ, celle de ce poste."),
                    { { QStringLiteral("a"), syncStamp(conflict.createdAt) } });
    return syncStamp(conflict.createdAt) + QStringLiteral(" · ") + words.reason + u' ' + words.advice;
}
