/*
 * Finds, makes and stores the database key, and converts it to and from the form a person types.
 * loadOrCreate tries read first, and goes on to generate and write only when there is no key file
 * and the database is absent or plain. read and form parse the same file through keyFileLines: its
 * first line gives the key, a later one the key's form. The object keeps no key in memory, so each
 * call sees the file as it stands.
 */
#include "core/database/database_key_store.h"

#include "core/database/encrypted_file.h"
#include "core/platform/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <openssl/rand.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

const QString protectedPrefix = QStringLiteral("dpapi:");
const QString plainPrefix = QStringLiteral("plain:");
const QString rawFormRecord = QStringLiteral("form:raw");

QString unreadable()
{
    return QStringLiteral("Fichier de clé illisible.");
}

// Plain ranges rather than QChar::isDigit, which also accepts the digits of other scripts.
bool isLowerHex(QChar character)
{
    return (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        || (character >= QLatin1Char('a') && character <= QLatin1Char('f'));
}

// Goes through UTF-16 so that accented folder names survive on Windows, where a narrow string
// would be read in the system's code page.
std::filesystem::path fileSystemPath(const QString& path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

// The key file's lines, each without its surrounding white space; empty when it is missing or
// cannot be read. Sets `decodedAsText` to whether the bytes were UTF-8.
QStringList keyFileLines(const QString& path, bool* decodedAsText = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString content = utf8.decode(file.readAll());
    if (decodedAsText)
        *decodedAsText = !utf8.hasError();
    // Trimming the whole first drops the final newline, which would otherwise add an empty line;
    // trimming each line then removes the carriage return of Windows line endings.
    QStringList lines = content.trimmed().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

} // namespace

KeyFileFormatError::KeyFileFormatError(const QString& path)
    : KeyFileFormatError(path, unreadable())
{
}

KeyFileFormatError::KeyFileFormatError(const QString& path, const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message), m_path(path)
{
}

DatabaseKeyStore::DatabaseKeyStore(AppDirectories directories)
    : m_directories(std::move(directories))
{
}

std::optional<QString> DatabaseKeyStore::loadOrCreate() const
{
    if (std::optional<QString> stored = read())
        return stored;
    const QString database = m_directories.databaseFile();
    // A database that is not plain needs the key it was made with; a new key could not open it, so
    // none is made.
    if (QFileInfo::exists(database) && !isPlaintext(database))
        return std::nullopt;
    const QString key = generate();
    // Stored before it is returned: if write throws, the caller gets no key, and nothing can be
    // encrypted under one that was not saved.
    write(key, KeyForm::raw);
    return key;
}

KeyForm DatabaseKeyStore::form() const
{
    const QStringList lines = keyFileLines(m_directories.keyFile());
    // The first line is skipped because it holds the key. A file of one line, or an empty list
    // from a failed read, gives the passphrase form.
    return lines.size() > 1 && lines.mid(1).contains(rawFormRecord) ? KeyForm::raw : KeyForm::passphrase;
}

// The form comes from the key file, not from `key`, so a new key must be written before this is
// called for it.
QString DatabaseKeyStore::keyTextFor(const QString& key) const
{
    return keyText(key, form());
}

std::optional<QString> DatabaseKeyStore::read() const
{
    const QString path = m_directories.keyFile();
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    // keyFileLines gives the same empty list for a file it cannot open, which would end below as a
    // format error; this test reports it as a file error instead.
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseFileError(unreadable(), path);
    file.close();

    // Must start false: keyFileLines leaves it untouched when the file does not open.
    bool decodedAsText = false;
    // The key is the first line; the lines after it are records (see form()).
    const QString content = keyFileLines(path, &decodedAsText).value(0);
    if (!decodedAsText)
        throw KeyFileFormatError(path);

    // An empty key would open the database as a plain one: it is no key.
    const auto refuseEmpty = [&path] {
        return KeyFileFormatError(
            path, QStringLiteral("Le fichier de clé « %1 » ne contient aucune clé après « plain: » ou « dpapi: ».")
                      .arg(QDir::toNativeSeparators(path)));
    };
    if (content.startsWith(plainPrefix)) {
        // Taken as it stands: only emptiness is refused, not a length other than 64 or other
        // characters.
        const QString key = content.mid(plainPrefix.size());
        if (key.isEmpty())
            throw refuseEmpty();
        return key;
    }
    if (!content.startsWith(protectedPrefix))
        throw KeyFileFormatError(path);

    // Strict decoding: by default Qt skips characters outside the Base64 alphabet, and damaged
    // text would reach unprotect as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(content.mid(protectedPrefix.size()).toLatin1(),
                                                        QByteArray::Base64Encoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw KeyFileFormatError(path);
    const QByteArray keyBytes = DataProtection::unprotect(*decoded);
    QStringDecoder keyDecoder(QStringDecoder::Utf8);
    const QString key = keyDecoder.decode(keyBytes);
    if (keyDecoder.hasError())
        throw KeyFileFormatError(path);
    if (key.isEmpty())
        throw refuseEmpty();
    return key;
}

void DatabaseKeyStore::write(const QString& key, KeyForm form) const
{
    const QString path = m_directories.keyFile();
    // In the target's own folder, so that the rename stays within one directory and can replace
    // the key file in one step.
    const QString temporary = path + QStringLiteral(".tmp");
    const QString failure = QStringLiteral("Impossible d'écrire le fichier de clé « %1 ».");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DatabaseFileError(failure.arg(QDir::toNativeSeparators(path)), path);

    QByteArray content = protectedPrefix.toLatin1() + DataProtection::protect(key.toUtf8()).toBase64();
    if (form == KeyForm::raw)
        content += '\n' + rawFormRecord.toLatin1();
    if (!DataProtection::writeOwnerOnlyFile(temporary, content)) {
        QFile::remove(temporary);
        throw DatabaseFileError(failure.arg(QDir::toNativeSeparators(path)), path);
    }
    std::error_code error;
    // Replaces an existing key file, which QFile::rename refuses to do. The error code overload
    // does not throw for a failed rename, so the temporary file can be removed first.
    std::filesystem::rename(fileSystemPath(temporary), fileSystemPath(path), error);
    if (error) {
        QFile::remove(temporary);
        throw DatabaseFileError(failure.arg(QDir::toNativeSeparators(path)), path);
    }
}

QString DatabaseKeyStore::generate()
{
    unsigned char bytes[32];
    // RAND_bytes returns 1 only on success; with any other result the buffer must not become a
    // key. The 32 bytes give 64 characters, in the lower case that parseRecovery also produces.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("Source aléatoire sûre indisponible pour créer la clé de la base.");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

std::optional<QString> DatabaseKeyStore::parseRecovery(const QString& typed)
{
    QString key;
    key.reserve(64);
    for (const QChar character : typed) {
        if (character.isSpace() || character == QLatin1Char('-'))
            continue;
        key.append(character.toLower());
    }
    // Tested once separators are gone, so the 79 characters of a full recovery key are back to 64.
    // "AB12-cd34" becomes "ab12cd34", 8 characters, and gives nothing.
    if (key.size() != 64 || !std::all_of(key.cbegin(), key.cend(), isLowerHex))
        return std::nullopt;
    return key;
}

QString DatabaseKeyStore::formatRecovery(const QString& key)
{
    const QString upper = key.toUpper();
    QStringList groups;
    for (qsizetype start = 0; start < upper.size(); start += 4)
        groups.append(upper.mid(start, 4));
    return groups.join(QLatin1Char('-'));
}
