#pragma once

// The database key and its storage.
//
// The key is 64 lower-case hexadecimal characters made from 32 secure random bytes. It is stored
// in the key file ("ostrel.key" in the data folder), its first line being one of:
//   "dpapi:" + Base64(DataProtection::protect(UTF-8 of the key))   the only form written;
//   "plain:" + key                                                 accepted when reading.
// A key made from now on is the page key itself (KeyForm::raw): its file records that with a
// second line "form:raw". A key file without that record (every key file written before), or
// with any other record, keeps the passphrase form its database was made with. White space
// around the content and around each line is ignored on reading.
//
// Invariant: the key file is always complete. It is replaced only by renaming over it the fully
// written and flushed "ostrel.key.tmp", which exists only while a key is being written. Both are
// of mode 0600.
//
// The recovery key is the form a person notes down: the key in upper case, in 16 groups of four
// joined by "-" (79 characters); typed back with any case, white space and dashes.
//
// All calls are synchronous and touch only the key file and the database file's first bytes.

#include "core/database/encrypted_file.h"
#include "core/startup/app_directories.h"

#include <QString>

#include <optional>
#include <stdexcept>

// A key file whose content is of neither stored form, or whose protected key is not text, or
// that holds an empty key: the file is there and readable, but holds no key. Not a file-system
// failure.
class KeyFileFormatError final : public std::runtime_error
{
public:
    explicit KeyFileFormatError(const QString& path);
    KeyFileFormatError(const QString& path, const QString& message);

    // "Fichier de clé illisible.", or for an empty key
    // "Le fichier de clé « <path> » ne contient aucune clé après « plain: » ou « dpapi: »."
    const QString& message() const noexcept { return m_message; }
    const QString& path() const noexcept { return m_path; }

private:
    QString m_message;
    QString m_path;
};

class DatabaseKeyStore final
{
public:
    explicit DatabaseKeyStore(AppDirectories directories);

    const AppDirectories& directories() const noexcept { return m_directories; }

    // The stored key; otherwise, when the database file exists and is not a plain database (so
    // encrypted under a key no longer stored, or not a database, or empty), nothing; otherwise
    // (no database file, or a plain one) a new key, stored first in the raw form.
    // Throws what `read` and `write` throw.
    std::optional<QString> loadOrCreate() const;

    // The stored key, or nothing when there is no key file. Throws KeyFileFormatError for content
    // of neither form (damaged Base64 and bytes that are not UTF-8 included) and for an empty
    // key (with its own message), DatabaseFileError
    // "Fichier de clé illisible." for a key file that cannot be read, DataProtectionError when the
    // protected key was not protected for this user or is damaged.
    std::optional<QString> read() const;

    // How the stored key's database takes it: KeyForm::raw when the key file records the raw
    // form, otherwise (no key file, no record or another one, a file that cannot be read)
    // KeyForm::passphrase. Never throws for the file's content: `read` reports that.
    KeyForm form() const;

    // Stores `key` in the protected form, with the record of `form` when it is the raw one,
    // replacing any key file; makes the data folder when missing. Throws DataProtectionError, or
    // DatabaseFileError when the folder or the file cannot be written (no key file is then
    // replaced, and no temporary file remains).
    void write(const QString& key, KeyForm form = KeyForm::passphrase) const;

    // The key statement's text for the database of these folders: `keyText(key, form())`.
    QString keyTextFor(const QString& key) const;

    // A new key from the system's secure random source.
    static QString generate();

    // The key that `typed` spells, or nothing: white space and "-" anywhere are dropped, case is
    // ignored, and what remains must be exactly 64 characters of 0-9, a-f.
    static std::optional<QString> parseRecovery(const QString& typed);

    // `key` in upper case, cut into groups of four from the start (the last shorter when the
    // length is not a multiple of four), joined by "-".
    static QString formatRecovery(const QString& key);

private:
    AppDirectories m_directories;
};
