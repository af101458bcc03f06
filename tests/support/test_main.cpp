// Test main shared by every test executable: a Qt application on the offscreen platform, so
// that screens and event loops work without a display. The product's account server is replaced
// by a closed port of this computer, so that nothing a test leaves running (the automatic update
// check of an open shell) ever reaches a real server. A crash writes its stack first. A modal
// dialog still open when a test ends fails that test and is rejected, so that it never blocks the
// tests after it.

#include "core/synchronization/server_address.h"
#include "support/crash_report.h"

#include <QApplication>
#include <QDialog>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

class ModalLeftOpen final : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ADD_FAILURE() << "a modal dialog was left open: " << modal->objectName().toStdString();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
                dialog->reject();
        }
    }
};

} // namespace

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
    // Before the printer, so that the failure shows on the test's own line.
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new ModalLeftOpen);
    if (printer)
        listeners.Append(printer);
    return RUN_ALL_TESTS();
}
