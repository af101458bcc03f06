#pragma once

#include <QString>

// The application's folders under one root: the database and its key in `data`, backup copies in
// `backups`, logs in `logs`, produced documents in `documents`. A plain value: building one
// touches no disk; `ensureCreated` makes the folders.
class AppDirectories final
{
public:
    explicit AppDirectories(QString root);

    // The per-user support folder the platform gives the program (the roaming application-data
    // folder on Windows, the user's data folder on Linux), then the company's and the product's
    // folders, with the four folders made (ensureCreated). Throws FileSystemError when the
    // platform gives no folder or one cannot be made.
    static AppDirectories resolve();

    const QString& root() const noexcept { return m_root; }
    QString data() const;
    QString backups() const;
    QString logs() const;
    QString documents() const;

    // "ostrel.sqlite" in `data`.
    QString databaseFile() const;
    // "ostrel.key" in `data`: the protected database key.
    QString keyFile() const;

    // Creates `data`, `backups`, `logs` and `documents` in that order, with missing parents,
    // skipping those that exist, and leaves the root and these four open to their owner only
    // (0700). Throws FileSystemError naming the first folder that cannot be
    // made (the folders made before it stay).
    void ensureCreated() const;

    bool operator==(const AppDirectories&) const = default;

private:
    QString m_root;
};
