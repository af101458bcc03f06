#pragma once

// A published version of the program, as the account server announces it in answer to
// "app/latest", and the rule that tells whether a version is newer than the running one.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct AppRelease {
    QString version;                // trimmed; empty when the answer had none
    QString url;                    // address of the installer, trimmed; empty when none
    std::optional<QString> sha256;  // hexadecimal SHA-256 of the installer, lower case; none when absent
    QString notes;                  // shown as the server wrote them; empty when none

    // Reads "version", "url", "sha256" and "notes"; an absent key or a null reads as empty (or
    // no digest). Throws UpdateException "Réponse de mise à jour illisible : « {a} » n'est pas un
    // texte." ({a} the key) for a key that holds anything else than a text.
    static AppRelease fromJson(const nlohmann::ordered_json& json);

    bool operator==(const AppRelease&) const = default;
};

// `version` against `installed` (the running program's version by default): 1 when newer, -1
// when older, 0 when the same. Each version is cut at its first "+", split at every ".", and each
// piece read as the number its digits write once every other character is dropped (0 when none
// is left); the first three pieces are compared in order, a missing one counting as 0, the rest
// ignored. So "v1.2" is 1.2.0, "1.2.0-beta3" is 1.2.3 and "1.0.0+7" is 1.0.0.
int compareVersions(const QString& version);
int compareVersions(const QString& version, const QString& installed);
