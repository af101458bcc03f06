#include "features/scale/scale_service.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <chrono>

ScaleService::ScaleService(AppDatabase& database)
    : m_database(database)
{
}

QString ScaleService::_key(const QString& computerId)
{
    return QStringLiteral("scale:") + computerId;
}

ScaleSettings ScaleService::load(const QString& computerId)
{
    const std::optional<nlohmann::ordered_json> stored = AppSettings(m_database).readJson(_key(computerId));
    if (!stored)
        return {};
    return ScaleSettings::fromJson(*stored).value_or(ScaleSettings {});
}

void ScaleService::save(const QString& computerId, const ScaleSettings& settings)
{
    AppSettings(m_database).write(_key(computerId), QString::fromStdString(settings.toJson().dump()));
}

ScaleReading ScaleService::weigh(const ScaleSettings& settings)
{
    if (!settings.enabled)
        throw BusinessException(tr(QStringLiteral("Aucune balance n'est raccordée à ce poste (Paramètres → Balance).")));
    const ScaleReading reading = readScaleSync(settings);
    if (reading.weight <= 0)
        throw BusinessException(tr(QStringLiteral("Poids nul : posez l'article sur la balance.")));
    return reading;
}

bool ScaleService::soldByTheKilogram(const Product& product)
{
    if (!product.unitId)
        return false;
    const std::optional<Unit> unit = m_database.units().findById(*product.unitId);
    return unit && unit->symbol.trimmed().compare(QStringLiteral("kg"), Qt::CaseInsensitive) == 0;
}

ScaleReading readScaleSync(const ScaleSettings& settings)
{
    const std::unique_ptr<SerialConnection> port = openSerial(settings.serial);
    // The connection closes when it goes out of scope, after a result as after a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    QString buffer;
    bool sawUnstable = false;
    while (true) {
        if (std::chrono::steady_clock::now() >= deadline) {
            port->close();
            if (sawUnstable)
                throw BusinessException(tr(QStringLiteral("Poids instable : attendez que la balance soit immobile.")));
            throw BusinessException(tr(QStringLiteral("La balance ne répond pas sur {a} : vérifiez le câble, le port et la vitesse."),
                                       { { QStringLiteral("a"), settings.serial.port } }));
        }
        if (settings.mode == ScaleMode::request)
            port->write(settings.commandBytes());
        const QByteArray bytes = port->read();
        if (bytes.isEmpty())
            continue;
        buffer += QString::fromLatin1(bytes);
        if (const std::optional<ScaleReading> reading = parseScaleFrame(buffer)) {
            if (reading->stable) {
                port->close();
                return *reading;
            }
            sawUnstable = true;
        }
        if (buffer.size() > 200)
            buffer = buffer.right(200);
    }
}
