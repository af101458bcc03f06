// Test main shared by every test executable: a Qt application on the offscreen platform, so
// that screens and event loops work without a display. The product's account server is replaced
// by a closed port of this computer, so that nothing a test leaves running (the automatic update
// check of an open shell) ever reaches a real server. A crash writes its stack first.

#include "core/synchronization/server_address.h"
#include "support/crash_report.h"

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    installCrashReport();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        replaceDefaultAccountServerAddress(QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
