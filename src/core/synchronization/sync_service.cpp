/*
 * Links this computer to an online account, unlinks it, and takes a synchronisation from its claim
 * to its recorded outcome. The link lives in settings rows, read anew by config() at each use, so
 * a change made by one operation is seen by the next. connect cleans the address and goes through
 * _register, which stores the token that syncNow requires. syncNow holds the running flag while it
 * pushes, pulls and applies the copies left waiting, then records the success; a failure in those
 * three steps goes to one lambda that records it and throws.
 */
#include "core/synchronization/sync_service.h"

#include "core/synchronization/server_address.h"
#include "core/synchronization/sync_api_exception.h"
#include "core/synchronization/sync_applier.h"

#include "core/constants/app_info.h"
#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/platform/host_platform.h"

#include <QUrl>

namespace {

// A missing key, a null, a number or a value that is no object all give nullopt, so callers can
// read a server answer or a stored text without a type error being thrown.
std::optional<QString> jsonTextOf(const nlohmann::ordered_json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

SyncService::RunClaim::RunClaim(std::atomic<bool>& flag)
    : m_flag(flag)
{
    bool idle = false;
    // Test and set are one atomic step, so of two threads arriving together only one passes.
    // Throwing from the constructor means the destructor does not run, so a refused claim leaves
    // the other run's flag set.
    if (!m_flag.compare_exchange_strong(idle, true))
        throw BusinessException(tr(QStringLiteral("Une synchronisation est déjà en cours.")));
}

SyncService::SyncService(AppDatabase& database, SyncApiFactory clientFactory, SystemClock clock)
    : m_database(database)
    , m_clientFactory(std::move(clientFactory))
    , m_clock(clock)
    , m_applier(std::make_unique<SyncApplier>(database, clock))
{
}

// Defined here because the header only declares SyncApplier, and unique_ptr needs the complete
// type to delete it.
SyncService::~SyncService() = default;

std::optional<QString> SyncService::_get(const QString& key) const
{
    return AppSettings(m_database).read(key);
}

void SyncService::_set(const QString& key, const std::optional<QString>& value)
{
    AppSettings settings(m_database);
    // An empty string is still written as a row; only nullopt removes it.
    if (value)
        settings.write(key, *value);
    else
        settings.remove(key);
}

SyncConfig SyncService::config() const
{
    SyncConfig config;
    nlohmann::ordered_json account = nlohmann::ordered_json::object();
    if (const std::optional<QString> text = _get(SyncSettingKeys::account)) {
        // With exceptions turned off, malformed text gives a discarded value; the account then
        // stays an empty object, and email and company are left without a value.
        nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
        if (!decoded.is_discarded() && decoded.is_object())
            account = std::move(decoded);
    }
    config.email = jsonTextOf(account, "email");
    config.company = jsonTextOf(account, "company");

    const std::optional<QString> serverUrl = _get(SyncSettingKeys::serverUrl);
    config.serverUrl = serverUrl && !serverUrl->isEmpty() ? *serverUrl : defaultAccountServerAddress();
    config.token = _get(SyncSettingKeys::token);
    if (const std::optional<QString> cursor = _get(SyncSettingKeys::cursor)) {
        bool ok = false;
        const qint64 value = cursor->trimmed().toLongLong(&ok);
        // Text that is no integer counts as 0, so the next pull asks for changes since 0; "42"
        // gives 42.
        config.cursor = ok ? value : 0;
    }
    if (const std::optional<QString> lastAt = _get(SyncSettingKeys::lastAt)) {
        const QDateTime at = QDateTime::fromString(*lastAt, Qt::ISODateWithMs);
        // An unreadable date leaves lastAt empty, as if no run had been recorded.
        if (at.isValid())
            config.lastAt = at.toLocalTime();
    }
    config.lastError = _get(SyncSettingKeys::lastError);
    return config;
}

int SyncService::pendingCount() const
{
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT count(*) FROM sync_queue WHERE status IN ('pending', 'failed', 'processing')"))
        .toInt();
}

SyncResult SyncService::syncNow()
{
    // Claimed before the settings are read and held until the function is left, by return or by
    // exception, so the closing writes are covered too.
    const RunClaim running(m_running);

    if (!config().connected())
        throw BusinessException(tr(QStringLiteral("Ce poste n'est pas connecté à un compte OStrel.")));

    SyncResult result;
    // Whatever ends the run, its reason is kept in French for the screen and the shell.
    const auto fail = [&](const QString& message, bool revoked, bool unreachable = false) {
        // The account's copies still waiting for their linked rows are applied as they can be.
        try {
            // An exception here is swallowed so that it cannot replace the failure being reported.
            // What this adds to the result is lost, since the lambda ends by throwing.
            applyAwaitingLinks(result);
        } catch (const std::exception&) {
        }
        try {
            // The message, the unreachable mark and the token's removal are committed together or
            // not at all.
            m_database.transaction([&] {
                _set(SyncSettingKeys::lastError, message);
                _set(SyncSettingKeys::unreachable, unreachable ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
                if (revoked)
                    _set(SyncSettingKeys::token, std::nullopt);
            });
        } catch (const std::exception&) {
            // The database itself refuses: the failure still reaches the caller below.
        }
        // Thrown while a handler of syncNow is running, so the handlers beside it do not catch it
        // again and the failure is recorded once.
        throw BusinessException(message);
    };
    try {
        _pushAll(result);
        // The returned false is not looked at: a pull that stopped early still ends the run
        // normally, and its reason reaches "sync.last_error" through the result's errors.
        _pullAll(result);
        // Comes after the pull because the waiting copies name rows that the pull may have just
        // brought.
        applyAwaitingLinks(result);
    } catch (const SyncApiException& failure) {
        // Status code 0 is what marks the server as unreachable; the other handlers leave the
        // default false, which removes an earlier mark.
        fail(failure.message(), failure.code() == QLatin1String("device_revoked"), failure.statusCode() == 0);
    } catch (const DatabaseError&) {
        fail(tr(QStringLiteral("Synchronisation interrompue : la base de données de ce poste a refusé l'écriture. "
                               "Réessayez ; si cela se répète, faites une sauvegarde et contactez l'assistance.")),
             false);
    } catch (const BusinessException& failure) {
        fail(failure.message(), false);
    } catch (const std::exception&) {
        fail(tr(QStringLiteral("Synchronisation interrompue par une erreur inattendue. Réessayez.")), false);
    }

    // Read once, so the setting and the computer's row carry the same moment.
    const QDateTime now = m_clock.now();
    m_database.transaction([&] {
        _set(SyncSettingKeys::lastAt, DateTimeCodec::toIsoText(now));
        _set(SyncSettingKeys::unreachable, std::nullopt);
        _set(SyncSettingKeys::lastError,
                   result.errors.isEmpty() ? std::nullopt : std::optional<QString>(result.errors.front()));
        m_database.customStatement(QStringLiteral("UPDATE devices SET last_sync_at = ? WHERE is_current = 1"), { now });
    });
    return result;
}

std::optional<CurrentDevice> SyncService::_currentDevice() const
{
    // Should several rows be marked current, the one with the lowest rowid is taken, so the choice
    // does not vary between calls.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT id, device_name, short_code FROM devices WHERE is_current = 1 ORDER BY rowid LIMIT 1"));
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    return CurrentDevice { row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("device_name")).toString(),
                           row.value(QStringLiteral("short_code")).toString() };
}

void SyncService::connect(const QString& email, const QString& password, const QString& address)
{
    const std::optional<CurrentDevice> device = _currentDevice();
    if (!device)
        throw BusinessException(tr(QStringLiteral("Poste local introuvable : terminez la configuration de OStrel.")));
    // Cleaned before the request, so a refused address sends and stores nothing.
    const QString url = normalizeUrl(address);
    const nlohmann::ordered_json answer =
        _register(device->id, device->name, email, password, url, /*join=*/false,
                       device->shortCode.isEmpty() ? std::nullopt : std::optional<QString>(device->shortCode));
    const std::optional<QString> shortCode = jsonTextOf(answer, "short_code");
    // A missing, empty or unchanged code leaves the row alone.
    if (shortCode && !shortCode->isEmpty() && *shortCode != device->shortCode)
        m_database.customStatement(QStringLiteral("UPDATE devices SET short_code = ? WHERE id = ?"),
                                   { *shortCode, device->id });
}

void SyncService::disconnect()
{
    const SyncConfig settings = config();
    if (settings.connected()) {
        // The request comes before the token's removal because it needs that token as its
        // authorization. Only a SyncApiException is ignored.
        try {
            m_clientFactory(settings.serverUrl)->post(QStringLiteral("devices/unregister"),
                                                      nlohmann::ordered_json::object(), settings.token);
        } catch (const SyncApiException&) {
            // Unreachable or refused: this computer is unlinked all the same.
        }
    }
    _set(SyncSettingKeys::token, std::nullopt);
}

QString SyncService::normalizeUrl(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        throw ValidationException(tr(QStringLiteral("Indiquez l'adresse du serveur OStrel.")));
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("https://"));
    // Removes the whole run of slashes, so "host//" ends as "host" behind its scheme. A scheme
    // typed alone shrinks to "https:", which has no host and is refused below.
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw ValidationException(tr(QStringLiteral("Adresse du serveur invalide.")));
    // The password and the token must never travel in clear.
    if (!isEncryptedOrLoopback(url))
        throw ValidationException(
            tr(QStringLiteral("Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://.")));
    return text;
}

void SyncService::requireCredentials(const QString& email, const QString& password)
{
    // The e-mail is judged trimmed, the password as typed: one made of spaces is accepted, since
    // spaces may belong to it.
    if (email.trimmed().isEmpty() || password.isEmpty())
        throw ValidationException(tr(QStringLiteral("Saisissez l'e-mail et le mot de passe de votre compte OStrel.")));
}

nlohmann::ordered_json SyncService::_register(const QString& deviceId, const QString& deviceName,
                                                   const QString& email, const QString& password,
                                                   const QString& address, bool join,
                                                   const std::optional<QString>& shortCode)
{
    requireCredentials(email, password);
    const QString trimmedEmail = email.trimmed();

    nlohmann::ordered_json body = {
        { "email", trimmedEmail.toStdString() },
        { "password", password.toStdString() },
        { "device_id", deviceId.toStdString() },
        { "device_name", deviceName.toStdString() },
        { "platform", hostPlatformName().toStdString() },
        { "app_version", AppInfo::version().toStdString() },
    };
    // Without a code the key is left out of the body rather than sent as null; joinAccount
    // registers this way.
    if (shortCode)
        body["short_code"] = shortCode->toStdString();
    if (join)
        body["join"] = true;

    nlohmann::ordered_json answer;
    try {
        answer = m_clientFactory(address)->post(QStringLiteral("devices/register"), body);
    } catch (const SyncApiException& refusal) {
        // The server's refusal changes type here, so callers of _register handle a
        // BusinessException and need not know the request layer.
        throw BusinessException(refusal.message());
    }

    _set(SyncSettingKeys::serverUrl, address);
    const std::optional<QString> token = jsonTextOf(answer, "token");
    if (!token)
        throw std::runtime_error("the account server answered the registration without a token");

    nlohmann::ordered_json account = nlohmann::ordered_json::object();
    // contains() is false when the answer is no object, so the [] after it is reached only for a
    // key that exists.
    const nlohmann::ordered_json answered =
        answer.contains("account") && answer["account"].is_object() ? answer["account"] : nlohmann::ordered_json::object();
    // The typed e-mail, trimmed, stands in when the answer names none. The company has no such
    // substitute: it is stored as null, which config() reads back as no value.
    account["email"] = jsonTextOf(answered, "email").value_or(trimmedEmail).toStdString();
    if (const std::optional<QString> company = jsonTextOf(answered, "company"))
        account["company"] = company->toStdString();
    else
        account["company"] = nullptr;

    // One transaction, so a new token is not stored beside the previous account, and the old error
    // disappears with them.
    m_database.transaction([&] {
        _set(SyncSettingKeys::token, *token);
        _set(SyncSettingKeys::account, QString::fromStdString(account.dump()));
        _set(SyncSettingKeys::lastError, std::nullopt);
    });
    // Returned whole because connect and joinAccount still read "short_code" from it.
    return answer;
}
