#pragma once

// A fixture for the updates: a temporary folder standing for the system's temporary folder (and
// the database of the test's folder, for the screens of the whole application), the
// stand-in account server over HTTPS on loopback with a certificate that the service trusts
// through its CA-file option, installers written by the test (a small shell script that writes
// its arguments to a file), and a recorder for the end of the program, so that the code under
// test never ends the test process.

#include "support/loopback/loopback_account_server.h"
#include "support/loopback/test_certificate.h"
#include "support/database_test.h"

#include "features/updates/data/update_service.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class UpdateTest : public DatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The release the stand-in announces, and the url it serves `bytes` at (as `name`).
    struct Published {
        AppRelease release;
        QString file;  // the bytes on disk, as the server reads them
    };
    Published publish(const QString& version, const QByteArray& bytes, const ServedInstaller& serving = {},
                      const QString& name = QStringLiteral("OStrel-Setup.exe"));
    // The stand-in's answer to "app/latest".
    void announce(const AppRelease& release);

    // A script that writes each of its arguments on a line of `argumentsFile`.
    QByteArray installerScript() const;
    QString argumentsFile() const { return pathOf(QStringLiteral("installer-arguments.txt")); }

    static QString sha256Of(const QByteArray& bytes);
    // The requests the stand-in received for a path starting with `prefix`.
    std::vector<AccountServerRequest> requestsTo(const QString& prefix);

    QString temporaryFolder() const { return pathOf(QStringLiteral("tmp")); }
    UpdateServiceOptions options() const;

    TestCertificate m_certificate;
    std::unique_ptr<LoopbackAccountServer> m_server;
    std::unique_ptr<UpdateService> m_service;
    // The exit codes asked of the program, in order.
    std::shared_ptr<std::vector<int>> m_endings = std::make_shared<std::vector<int>>();
};
