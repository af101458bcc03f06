#pragma once

// A temporary folder that also stands in for the user's home and configuration folders, so that
// the per-user protection secret is made there and never in the real user's folders.

#include "support/temp_folder_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>

class UserFolderTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedHome = saved("HOME");
        m_savedConfig = saved("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
        useConfigFolder(pathOf(QStringLiteral("config")));
    }

    void TearDown() override
    {
        restore("HOME", m_savedHome);
        restore("XDG_CONFIG_HOME", m_savedConfig);
    }

    // Points the user's configuration folder at `folder`, as if another user were logged in.
    static void useConfigFolder(const QString& folder)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }

    // The files of the application's folder in the current configuration folder.
    static QStringList applicationConfigFiles()
    {
        const QDir folder(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/OStrel"));
        QStringList files;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            files.append(folder.filePath(name));
        return files;
    }

    // The permission bits of `path` (0600 for a file only its owner may read and write).
    static unsigned permissionBits(const QString& path)
    {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return ~0u;
        return unsigned(status.st_mode) & 07777u;
    }

private:
    static std::optional<QByteArray> saved(const char* name)
    {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qgetenv(name);
    }

    static void restore(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    std::optional<QByteArray> m_savedHome;
    std::optional<QByteArray> m_savedConfig;
};
