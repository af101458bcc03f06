#include "core/utils/ids.h"

#include "core/utils/clock.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <cstring>

#ifndef Q_OS_WIN
#include <pthread.h>
#endif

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

// Random bytes from the crypto library's generator, drawn into a reserve of the calling thread a
// block at a time (a call costs far more than the bytes it makes); each byte is handed out once
// and wiped. A forked child starts with an empty reserve, so it never repeats its parent's bytes.
// Should the generator ever fail, the platform's secure source gives the bytes directly.
struct RandomReserve {
    std::array<unsigned char, 1000> bytes {};
    std::size_t next = bytes.size();
};

thread_local RandomReserve reserve;

void randomBytes(unsigned char* out, std::size_t count)
{
#ifndef Q_OS_WIN
    static const int forkHandler = pthread_atfork(nullptr, nullptr, [] { reserve.next = reserve.bytes.size(); });
    Q_UNUSED(forkHandler);
#endif
    if (reserve.bytes.size() - reserve.next < count) {
        if (RAND_bytes(reserve.bytes.data(), static_cast<int>(reserve.bytes.size())) != 1) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = static_cast<unsigned char>(QRandomGenerator::system()->generate());
            return;
        }
        reserve.next = 0;
    }
    unsigned char* from = reserve.bytes.data() + reserve.next;
    std::memcpy(out, from, count);
    std::memset(from, 0, count);
    reserve.next += count;
}

thread_local IdSource* currentSource = nullptr;

} // namespace

IdSource* setIdSource(IdSource* source)
{
    IdSource* previous = currentSource;
    currentSource = source;
    return previous;
}

QString newId()
{
    if (currentSource)
        return currentSource->next();
    return freshId();
}

QString freshId()
{
    const auto millis = static_cast<std::uint64_t>(SystemClock().nowMSecsSinceEpoch());

    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<unsigned char>(millis >> (8 * (5 - i)));

    randomBytes(bytes.data() + 6, 10);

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

bool isDerivedId(const QString& id)
{
    // xxxxxxxx-xxxx-Vxxx-…: the version digit of a name-based id is 5.
    return id.size() == 36 && id.at(14) == u'5';
}
