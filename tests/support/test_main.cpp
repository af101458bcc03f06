// Test main shared by every test executable: a Qt application on the offscreen platform, so
// that screens and event loops work without a display. The product's account server is replaced
// by a closed port of this computer, so that nothing a test leaves running (the automatic update
// check of an open shell) ever reaches a real server. A crash writes its stack first. A modal
// dialog still open when a test ends fails that test and is rejected, so that it never blocks the
// tests after it; one that nobody answers for a long while (a wait of the test stacked under its
// event loop can never end) fails the test and is rejected too, instead of hanging the case. Each process has a temporary folder of its own, so that cases run side by side
// never see each other's files (downloads, documents shown, copies) under one shared name. A
// program whose tests set OSTREL_TEST_SCREENS before main gets, beside the platform's own screen,
// two screens of the common small sizes to open windows on.

#include "core/synchronization/server_address.h"
#include "support/crash_report.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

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

// Looks once a second at the modal dialog on top; the same one open for `kUnanswered` is rejected.
class UnansweredModal final : public QObject
{
public:
    UnansweredModal()
    {
        m_timer.setInterval(1000);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

private:
    static constexpr qint64 kUnansweredMs = 90'000;

    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_since.start();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog || m_since.elapsed() < kUnansweredMs)
            return;
        ADD_FAILURE() << "a modal dialog stayed open unanswered for " << kUnansweredMs / 1000
                      << " s: " << dialog->objectName().toStdString() << " « "
                      << dialog->windowTitle().toStdString() << " »";
        m_seen = nullptr;
        dialog->reject();
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

} // namespace

int main(int argc, char** argv)
{
    installCrashReport();
    QTemporaryDir ownTemporaryFolder(QDir::temp().filePath(QStringLiteral("ostrel-test-XXXXXX")));
    // Open to others like the system's own, for the print scheduler's filters run as another user.
    if (!ownTemporaryFolder.isValid()
        || !QFile::setPermissions(ownTemporaryFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                 | QFile::ReadGroup | QFile::ExeGroup
                                                                 | QFile::ReadOther | QFile::ExeOther))
        return 2;
    qputenv("TMPDIR", QFile::encodeName(ownTemporaryFolder.path()));
    // For a program that asks for them (OSTREL_TEST_SCREENS, set before main by its tests): the
    // offscreen platform's own 800 × 600 screen first, where every window opens, then the two
    // common small screens beside it (1366 × 768, 1600 × 900) for the tests that open windows there.
    if (qEnvironmentVariableIsSet("OSTREL_TEST_SCREENS")) {
        QFile screens(QDir(ownTemporaryFolder.path()).filePath(QStringLiteral("screens.json")));
        if (!screens.open(QIODevice::WriteOnly))
            return 2;
        screens.write(R"({"screens": [
            {"name": "OffscreenScreen", "x": 0, "y": 0, "width": 800, "height": 600},
            {"name": "Screen1366x768", "x": 800, "y": 0, "width": 1366, "height": 768},
            {"name": "Screen1600x900", "x": 2166, "y": 0, "width": 1600, "height": 900}]})");
        screens.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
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
    const UnansweredModal unanswered;
    return RUN_ALL_TESTS();
}
