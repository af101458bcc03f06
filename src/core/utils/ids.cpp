#include "core/utils/ids.h"

#include "core/utils/clock.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <openssl/rand.h>

#include <array>
#include <cstdint>

namespace {

// Changing this prefix changes the id of every reference row on every computer, which would orphan
// every row that points at them: it is fixed for the life of the system.
constexpr char kStableIdPrefix[] = "https://ids.ostrel.app/";

// The RFC 4122 URL namespace 6ba7b811-9dad-11d1-80b4-00c04fd430c8, as its 16 bytes in order.
constexpr std::array<unsigned char, 16> kUrlNamespace = {
    0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
    0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8,
};

QString uuidText(const std::array<unsigned char, 16>& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(QLatin1Char('-'));
        text.append(QLatin1Char(kHex[bytes[i] >> 4]));
        text.append(QLatin1Char(kHex[bytes[i] & 0x0F]));
    }
    return text;
}

void setVersionAndVariant(std::array<unsigned char, 16>& bytes, unsigned char version)
{
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | (version << 4));
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
}

} // namespace

QString newId()
{
    const auto millis = static_cast<std::uint64_t>(SystemClock().nowMSecsSinceEpoch());

    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<unsigned char>(millis >> (8 * (5 - i)));

    // The library's generator is seeded from the system and cheap per call; the system source
    // itself is asked only if it ever fails.
    if (RAND_bytes(bytes.data() + 6, 10) != 1) {
        std::array<quint32, 4> random{};
        QRandomGenerator::system()->fillRange(random.data(), static_cast<qsizetype>(random.size()));
        for (int i = 0; i < 10; ++i)
            bytes[6 + i] = static_cast<unsigned char>(random[i / 4] >> (8 * (i % 4)));
    }

    setVersionAndVariant(bytes, 7);
    return uuidText(bytes);
}

QString stableId(const QString& kind, const QString& code)
{
    const QByteArray name = QByteArray(kStableIdPrefix) + kind.toUtf8() + '/' + code.toUtf8();

    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(QByteArrayView(reinterpret_cast<const char*>(kUrlNamespace.data()),
                                static_cast<qsizetype>(kUrlNamespace.size())));
    sha1.addData(name);
    const QByteArray digest = sha1.result();

    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(digest[i]);

    setVersionAndVariant(bytes, 5);
    return uuidText(bytes);
}
