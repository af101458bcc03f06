#pragma once

// The till scale of one computer: whether it is on, its serial line, how it is asked for a
// weight, and whether the till weighs products sold by the kilogram when they are added.

#include "core/devices/serial_port.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

enum class ScaleMode { continuous, request };

// "Envoi continu", "Sur demande (commande)": shown untranslated.
QString scaleModeLabel(ScaleMode mode);
QString scaleModeName(ScaleMode mode);

struct ScaleSettings {
    bool enabled = false;
    SerialSettings serial;
    ScaleMode mode = ScaleMode::continuous;
    QString command = QStringLiteral("W");  // "<ENQ>" is the byte 5; any other text its Latin-1 bytes
    bool autoWeigh = true;

    // The nine keys in this order: enabled, port, baud, dataBits, parity, stopBits, mode,
    // command, autoWeigh.
    nlohmann::ordered_json toJson() const;
    // Absent keys take their default; an unknown parity reads as none, an unknown mode as
    // continuous. Absent when a key has the wrong JSON type or `json` is not an object.
    static std::optional<ScaleSettings> fromJson(const nlohmann::ordered_json& json);
    // What request mode sends before each read.
    QByteArray commandBytes() const;

    bool operator==(const ScaleSettings&) const = default;
};
