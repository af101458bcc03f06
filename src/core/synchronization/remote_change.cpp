/*
 * Turns one element of a pull answer into a RemoteChange, strict on the two texts that identify
 * the row and lenient on the payload. requiredText must run first: it also refuses an element that
 * is not an object, which versionOf and the payload lookup rely on.
 */
#include "core/synchronization/remote_change.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/synchronization/json_integer.h"

namespace {

// An absent key, a value that is not a text and an element that is not an object all end in the
// same exception; an empty text is accepted.
QString requiredText(const nlohmann::ordered_json& change, const char* key)
{
    if (change.is_object()) {
        const auto it = change.find(key);
        if (it != change.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    throw ValidationException(
        tr("Changement illisible reçu du serveur : le champ « {a} » manque.", { { QStringLiteral("a"), QString::fromLatin1(key) } }));
}

qint64 versionOf(const nlohmann::ordered_json& change)
{
    const auto it = change.find("version");
    if (it == change.end())
        return 0;
    if (it->is_number()) {
        // A version past 64 bits is no version: the change cannot be read.
        if (const std::optional<qint64> version = jsonInteger(*it))
            return *version;
        throw ValidationException(tr(QStringLiteral("Modification illisible.")));
    }
    // A version sent as text does not throw: " 12 " gives 12, while "12a" fails the conversion and
    // gives 0.
    if (it->is_string()) {
        bool ok = false;
        const qint64 version = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? version : 0;
    }
    return 0;
}

} // namespace

RemoteChange RemoteChange::fromJson(const nlohmann::ordered_json& change)
{
    RemoteChange result;
    result.entityType = requiredText(change, "entity_type");
    result.entityId = requiredText(change, "entity_id");
    result.version = versionOf(change);
    // A null or an array is passed over, and the payload keeps its default empty object.
    if (const auto it = change.find("payload"); it != change.end() && it->is_object())
        result.payload = *it;
    return result;
}
