#pragma once

// Start-up run against a temporary support folder standing in for the user's, with the user's
// home and configuration folders redirected there too.

#include "support/user_folder_test.h"

#include "app/app.h"
#include "core/database/database_connection.h"
#include "core/startup/app_directories.h"
#include "app/app_startup.h"
#include "core/startup/root_host.h"

#include <QApplication>
#include <QDir>

#include <memory>

class StartupTest : public UserFolderTest
{
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        m_savedLocalAppData = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", QFile::encodeName(pathOf(QStringLiteral("fallback"))));
    }

    void TearDown() override
    {
        m_host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_savedLocalAppData.isEmpty())
            qunsetenv("LOCALAPPDATA");
        else
            qputenv("LOCALAPPDATA", m_savedLocalAppData);
        UserFolderTest::TearDown();
    }

    AppDirectories directories() const { return AppDirectories(pathOf(QStringLiteral("support"))); }

    // Runs start-up into a new host and returns its root.
    QWidget* start()
    {
        m_host = std::make_unique<RootHost>();
        AppStartup(*m_host, [this] {
            AppDirectories folders = directories();
            folders.ensureCreated();
            return folders;
        }).run();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_host->root();
    }

    // A connection to the support folder's database that applies no upgrade.
    std::unique_ptr<DatabaseConnection> rawConnection(const QString& key) const
    {
        const QString path = directories().databaseFile();
        return std::make_unique<DatabaseConnection>([path] { return path; }, key);
    }

    static int userVersion(DatabaseConnection& connection)
    {
        return connection.select(QStringLiteral("PRAGMA user_version")).front().at(0).toInt();
    }

    std::unique_ptr<RootHost> m_host;

private:
    QByteArray m_savedLocalAppData;
};
