// The pull half of a run, and the account join that starts a new computer from it.
//
// Pages of at most 500 changes after "sync.cursor" are read from the account server and applied
// by SyncApplier, one transaction per page (a page larger than asked in slices of 1,000): the
// page's rows and the cursor that covers them are committed together, a change that cannot be
// written becoming a conflict, so the cursor always moves on past what was received. A run reads
// at most 200 pages and stops when the server announces more without moving its cursor.

#include "core/synchronization/sync_service.h"

#include "core/synchronization/json_integer.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/sync_api_exception.h"
#include "core/synchronization/sync_applier.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/platform/host_platform.h"
#include "core/utils/ids.h"

#include <iterator>

namespace {

std::optional<qint64> integerOf(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return jsonInteger(*it);
}

} // namespace

bool SyncService::_pullAll(SyncResult& result, int pageLimit)
{
    const SyncConfig settings = config();
    const std::unique_ptr<SyncApi> client = m_clientFactory(settings.serverUrl);
    qint64 cursor = settings.cursor;
    for (int page = 0; page < pageLimit; ++page) {
        const nlohmann::ordered_json answer =
            client->get(QStringLiteral("sync/pull"),
                        { { QStringLiteral("since"), QString::number(cursor) },
                          { QStringLiteral("limit"), QString::number(batchSize) } },
                        settings.token);

        std::vector<RemoteChange> changes;
        std::vector<nlohmann::ordered_json> unreadable;
        if (const auto list = answer.find("changes"); list != answer.end() && list->is_array()) {
            changes.reserve(list->size());
            for (const nlohmann::ordered_json& change : *list) {
                try {
                    changes.push_back(RemoteChange::fromJson(change));
                } catch (const ValidationException&) {
                    unreadable.push_back(change);
                }
            }
        }

        const qint64 answered = integerOf(answer, "cursor").value_or(cursor);
        // A page larger than asked is written in slices, the cursor with the last one: a slice
        // written again after an interruption changes nothing (versions decide).
        const size_t slices = std::max<size_t>(1, (changes.size() + maxApplySlice - 1) / maxApplySlice);
        for (size_t slice = 0; slice < slices; ++slice) {
            const auto first = changes.begin() + qsizetype(std::min(changes.size(), slice * maxApplySlice));
            const auto last = changes.begin() + qsizetype(std::min(changes.size(), (slice + 1) * maxApplySlice));
            std::vector<RemoteChange> part(std::make_move_iterator(first), std::make_move_iterator(last));
            const bool isLast = slice + 1 == slices;
            ApplyReport report;
            m_database.transaction([&] {
                report = m_applier->apply(part, /*force=*/false, isLast ? unreadable : std::vector<nlohmann::ordered_json> {});
                if (isLast && answered > cursor)
                    _set(SyncSettingKeys::cursor, QString::number(answered));
            });
            result.received += report.inserted + report.updated;
            result.errors << report.errors;
            result.conflicts += int(report.errors.size());
        }

        const auto more = answer.find("has_more");
        if (more == answer.end() || !more->is_boolean() || !more->get<bool>()) {
            // A breach settled here (a session closed at this till) closes its conflict here too.
            m_database.transaction([&] { m_applier->rules().finishPull(m_clock.now()); });
            return true;
        }
        if (answered <= cursor) {
            // More announced from where it already was: asking again would bring the same page.
            result.errors << tr(QStringLiteral("Réception arrêtée : le serveur renvoie toujours les mêmes modifications. "
                                               "Elle reprendra à la prochaine synchronisation."));
            return false;
        }
        cursor = answered;
    }
    result.errors << tr(QStringLiteral("Réception arrêtée après {a} pages : la suite arrivera à la prochaine synchronisation."),
                        { { QStringLiteral("a"), QString::number(pageLimit) } });
    return false;
}

void SyncService::joinAccount(const QString& name, const QString& email, const QString& password,
                              const QString& address)
{
    const bool hasOrganization =
        m_database.connection().selectValue(QStringLiteral("SELECT count(*) FROM organizations")).toLongLong() > 0;
    if (hasOrganization && _currentDevice())
        throw BusinessException(tr(QStringLiteral("OStrel est déjà configuré sur ce poste.")));
    const QString deviceName = name.trimmed();
    if (deviceName.isEmpty())
        throw ValidationException(tr(QStringLiteral("Donnez un nom à ce poste (ex. Caisse 2).")));
    // Every input is checked before anything is stored.
    const QString url = normalizeUrl(address);
    requireCredentials(email, password);

    const RunClaim running(m_running);

    // A join that fails after registering registers again under the same id.
    QString deviceId = _get(SyncSettingKeys::joinDeviceId).value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = newId();
        _set(SyncSettingKeys::joinDeviceId, deviceId);
    }

    const nlohmann::ordered_json answer =
        _register(deviceId, deviceName, email, password, url, /*join=*/true, std::nullopt);

    SyncResult received;
    try {
        // Everything, however many pages: the new computer starts from the whole account.
        _pullAll(received, maxJoinPages);
    } catch (const SyncApiException& failure) {
        throw BusinessException(failure.message());
    }

    const QVariant establishmentId =
        m_database.connection().selectValue(QStringLiteral("SELECT id FROM establishments ORDER BY rowid LIMIT 1"));
    if (!establishmentId.isValid())
        throw BusinessException(tr(QStringLiteral("Les données de l'entreprise n'ont pas pu être reçues. Réessayez.")));

    QString shortCode = QStringLiteral("P02");
    if (const auto it = answer.find("short_code"); it != answer.end() && it->is_string() && !it->empty())
        shortCode = QString::fromStdString(it->get<std::string>());

    const QDateTime now = m_clock.now();
    m_database.transaction([&] {
        // One computer row is the current one.
        m_database.customStatement(QStringLiteral("UPDATE devices SET is_current = 0 WHERE id <> ? AND is_current = 1"),
                                   { deviceId });
        m_database.customStatement(
            QStringLiteral("INSERT INTO devices (id, device_name, platform, short_code, establishment_id, is_active, "
                           "is_current, last_sync_at) VALUES (?, ?, ?, ?, ?, 1, 1, ?) "
                           "ON CONFLICT (id) DO UPDATE SET device_name = excluded.device_name, "
                           "platform = excluded.platform, short_code = excluded.short_code, "
                           "establishment_id = excluded.establishment_id, is_active = 1, is_current = 1, "
                           "last_sync_at = excluded.last_sync_at"),
            { deviceId, deviceName, hostPlatformName(), shortCode, establishmentId.toString(), now });
        _set(SyncSettingKeys::joinDeviceId, std::nullopt);
        _set(SyncSettingKeys::lastAt, DateTimeCodec::toIsoText(now));
    });
}
