/*
 * Converts ScaleSettings to a JSON object and back, and gives the mode's texts and the bytes of
 * the command. toJson() and fromJson() must agree on keys and names. A missing key keeps its
 * default, while a value of the wrong type refuses the whole object, upon which ScaleService::load
 * returns the defaults.
 */
#include "features/scale/scale_settings.h"

using json = nlohmann::ordered_json;

QString scaleModeLabel(ScaleMode mode)
{
    return mode == ScaleMode::request ? QStringLiteral("Sur demande (commande)") : QStringLiteral("Envoi continu");
}

// Stored in the JSON: if "request" changed here alone, fromJson() would read saved request-mode
// settings as continuous.
QString scaleModeName(ScaleMode mode)
{
    return mode == ScaleMode::request ? QStringLiteral("request") : QStringLiteral("continuous");
}

json ScaleSettings::toJson() const
{
    json object = json::object();
    object["enabled"] = enabled;
    object["port"] = serial.port.toStdString();
    object["baud"] = serial.baud;
    object["dataBits"] = serial.dataBits;
    object["parity"] = serialParityName(serial.parity).toStdString();
    object["stopBits"] = serial.stopBits;
    object["mode"] = scaleModeName(mode).toStdString();
    object["command"] = command.toStdString();
    object["autoWeigh"] = autoWeigh;
    return object;
}

std::optional<ScaleSettings> ScaleSettings::fromJson(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    ScaleSettings settings;
    // Cleared by the first misfit and tested at the end: {"baud": "9600"}, a string, refuses the
    // object however good the rest.
    bool wellFormed = true;
    const auto flag = [&](const char* key, bool& field) {
        if (const auto found = value.find(key); found != value.end()) {
            wellFormed = wellFormed && found->is_boolean();
            if (found->is_boolean())
                field = found->get<bool>();
        }
    };
    const auto number = [&](const char* key, int& field) {
        if (const auto found = value.find(key); found != value.end()) {
            // The type is tested first, so get() is not reached for a string. The bounds fit in an
            // int, which keeps the cast below exact.
            const bool fits = found->is_number_integer() && found->get<qint64>() >= -1'000'000'000
                && found->get<qint64>() <= 1'000'000'000;
            wellFormed = wellFormed && fits;
            if (fits)
                field = static_cast<int>(found->get<qint64>());
        }
    };
    const auto text = [&](const char* key) -> std::optional<QString> {
        const auto found = value.find(key);
        if (found == value.end())
            return std::nullopt;
        wellFormed = wellFormed && found->is_string();
        return found->is_string() ? std::optional<QString>(QString::fromStdString(found->get<std::string>())) : std::nullopt;
    };
    flag("enabled", settings.enabled);
    if (const std::optional<QString> port = text("port"))
        settings.serial.port = *port;
    number("baud", settings.serial.baud);
    number("dataBits", settings.serial.dataBits);
    // An unknown name is read as no parity and does not refuse the object; a value that is not a
    // string does.
    if (const std::optional<QString> parity = text("parity"))
        settings.serial.parity = *parity == u"odd" ? SerialParity::odd : *parity == u"even" ? SerialParity::even : SerialParity::none;
    number("stopBits", settings.serial.stopBits);
    if (const std::optional<QString> mode = text("mode"))
        settings.mode = *mode == u"request" ? ScaleMode::request : ScaleMode::continuous;
    if (const std::optional<QString> command = text("command"))
        settings.command = *command;
    flag("autoWeigh", settings.autoWeigh);
    if (!wellFormed)
        return std::nullopt;
    return settings;
}

// The marker becomes the single byte 0x05. Other commands go out as they stand, with no line end
// added: "W" is one byte, "W\r\n" three.
QByteArray ScaleSettings::commandBytes() const
{
    if (command == u"<ENQ>")
        return QByteArray(1, '\x05');
    return command.toLatin1();
}
