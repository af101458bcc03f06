// The end of the program once the installer started: a real process, with no recorder, ends with
// exit code 0 after the verified installer started with the silent switches.

#include "update_test.h"

#include "support/wait.h"

#include <QFile>
#include <QProcess>

namespace {

using InstallerExitTest = UpdateTest;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(InstallerExitTest, AProgramThatStartsTheInstallerReallyEndsWithCodeZero)
{
    const Published published = publish(QStringLiteral("1.0.1"), installerScript());
    const VerifiedInstaller installer = m_service->download(published.release, {});

    QProcess probe;
    probe.start(QStringLiteral(OSTREL_INSTALLER_START_PROBE), { installer.file, installer.sha256 });
    ASSERT_TRUE(probe.waitForFinished(60'000)) << qPrintable(probe.errorString());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

    ASSERT_TRUE(waitUntil([&] { return contentOf(argumentsFile()).endsWith('\n'); }));
    EXPECT_EQ(contentOf(argumentsFile()), QByteArray("/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n"));
}
