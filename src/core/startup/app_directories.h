#pragma once

#include <QString>

// The application's folders under one root: the database and its key in `data`, backup copies in
// `backups`, logs in `logs`, produced documents in `documents`. A plain value: building one
// touches no disk; `ensureCreated` makes the folders.
class AppDirectories final
{
public:
    explicit AppDirectories(QString root);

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
    // skipping those that exist. Throws std::runtime_error naming the first folder that cannot be
    // made (the folders made before it stay).
    void ensureCreated() const;

    bool operator==(const AppDirectories&) const = default;

private:
    QString m_root;
};
