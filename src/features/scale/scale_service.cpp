#include "features/scale/scale_service.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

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

namespace {

constexpr qint64 weighingMs = 3000;
// The longest single read: a request-mode scale is asked again after it.
constexpr qint64 chunkMs = 400;

class SerialScaleLine final : public ScaleLine
{
public:
    explicit SerialScaleLine(std::unique_ptr<SerialConnection> port)
        : m_port(std::move(port))
    {
    }
    QByteArray read(qint64 waitMs) override { return m_port->read(static_cast<int>(waitMs)); }
    void write(const QByteArray& bytes) override { m_port->write(bytes); }
    void close() override { m_port->close(); }

private:
    std::unique_ptr<SerialConnection> m_port;
};

} // namespace

ScaleReading readScaleSync(const ScaleSettings& settings)
{
    // The connection closes when it goes out of scope, after a result as after a failure.
    SerialScaleLine line(openSerial(settings.serial));
    return readScaleFrom(settings, line);
}

ScaleReading readScaleFrom(const ScaleSettings& settings, ScaleLine& port)
{
    // Durations on the program's clock: a test's scale and this reading share one time.
    const SystemClock clock;
    const qint64 deadline = clock.steadyMSecs() + weighingMs;
    // A scale that sent something and then nothing for this long has stopped answering: its
    // cable was pulled, or it stopped in the middle of a frame.
    constexpr qint64 stalled = 1000;
    QString buffer;
    // The port may open in the middle of a frame: what comes before the first end is dropped.
    bool aligned = false;
    std::optional<qint64> lastBytes;
    bool sawUnstable = false;
    // At the deadline, what the port already holds is taken once, without waiting: a worker that
    // was kept waiting by a busy computer still takes the frame that came in time.
    bool lastRead = false;
    while (true) {
        const qint64 now = clock.steadyMSecs();
        if (now >= deadline && lastRead) {
            port.close();
            if (lastBytes && now - *lastBytes >= stalled)
                throw BusinessException(tr(QStringLiteral("La balance ne répond plus sur {a}."),
                                           { { QStringLiteral("a"), settings.serial.port } }));
            if (sawUnstable)
                throw BusinessException(tr(QStringLiteral("Poids instable : attendez que la balance soit immobile.")));
            throw BusinessException(tr(QStringLiteral("La balance ne répond pas sur {a} : vérifiez le câble, le port et la vitesse."),
                                       { { QStringLiteral("a"), settings.serial.port } }));
        }
        lastRead = now >= deadline;
        if (settings.mode == ScaleMode::request && !lastRead)
            port.write(settings.commandBytes());
        // No read waits past the deadline: the three seconds are three seconds.
        const QByteArray bytes = port.read(lastRead ? 0 : std::min(chunkMs, deadline - now));
        if (bytes.isEmpty())
            continue;
        // A frame read on that last pass came before the deadline: it says nothing of a silence.
        if (!lastRead)
            lastBytes = clock.steadyMSecs();
        buffer += QString::fromLatin1(bytes);
        if (!aligned) {
            const qsizetype firstEnd = buffer.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x03]")));
            if (firstEnd < 0) {
                buffer.clear();
                continue;
            }
            buffer.remove(0, firstEnd + 1);
            aligned = true;
        }
        if (const std::optional<ScaleReading> reading = parseScaleFrame(buffer)) {
            if (reading->stable) {
                port.close();
                return *reading;
            }
            sawUnstable = true;
        }
        if (buffer.size() > 200)
            buffer = buffer.right(200);
    }
}
