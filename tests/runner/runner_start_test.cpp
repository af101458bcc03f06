// The runner's start run inside the test process: the failure box and code 1 when the
// application or its view cannot be made (the window never shown), a missing entry point named
// by its symbol, the window's minimum size and icon, a minimised window restored by a real second
// start, and the application's first screen.

#include "runner/app_loader.h"
#include "runner/main_window.h"
#include "runner/product_icon.h"
#include "runner/runner_start.h"
#include "runner/single_instance.h"
#include "support/screenshots.h"
#include "support/temp_folder_test.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace {

// What labelView last received. The entry is passed as a plain function with no captures, so it
// leaves its record here for the test to read after the run.
QStringList argumentsSeen;

QWidget* nullView(QWidget*, const QStringList&)
{
    return nullptr;
}

// The label takes the window as parent, which therefore owns and deletes it.
QWidget* labelView(QWidget* window, const QStringList& arguments)
{
    argumentsSeen = arguments;
    return new QLabel(QStringLiteral("Vue de l'application"), window);
}

// Wraps a view factory as a loader that succeeds at once, so a test can reach the steps after
// loading without a library. The entry is captured by value, so the loader stays usable after this
// returns.
ApplicationLoader entryOf(OstrelCreateRootView entry)
{
    return [entry](QString&) { return entry; };
}

bool anyMainWindowShown()
{
    // topLevelWidgets also lists hidden widgets, hence the visibility check beside the type check.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow*>(widget) && widget->isVisible())
            return true;
    return false;
}

// Values copied out of the box while it is open, since the test looks at them after it has closed.
// The defaults are the opposite of what the test expects, and the field order matters to the brace
// initialisation in closeNextBox.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasOwner = true;
    bool windowShown = true;
};

// Reads the modal box the start shows next and closes it, from inside its event loop.
void closeNextBox(std::optional<SeenBox>& seen)
{
    // Must be armed before the start: the box blocks its caller in a nested event loop, and this
    // timer fires inside it. The timer has no parent and deletes itself once a box is found;
    // `seen` is held by reference and has to live until then.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box is open yet, so the next tick, 20 ms later, looks again.
        if (!box)
            return;
        // Read before done() ends the box. Whether a main window is visible has to be asked now,
        // while the box is still up.
        seen = SeenBox { box->windowTitle(), box->text(), box->icon(), box->parentWidget() != nullptr, anyMainWindowShown() };
        box->done(QMessageBox::Ok);
        // deleteLater, because the timer is still emitting the signal that runs this code.
        poll->deleteLater();
    });
    poll->start();
}

class RunnerStartTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the temporary folder's path is used just below as the
        // runtime directory of these starts. The previous value is saved before it is replaced,
        // for TearDown.
        TempFolderTest::SetUp();
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_folder.path().toLocal8Bit());
    }

    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    QByteArray m_savedRuntime;
};

} // namespace

// Drives three failures through the same start: a missing library, a library without the symbol,
// and a factory returning null. All must end in the same box and code 1.
TEST_F(RunnerStartTest, WhenTheApplicationOrItsViewCannotBeMadeTheBoxSaysSoAndTheCodeIsOne)
{
    const struct {
        const char* what;
        ApplicationLoader loader;
    } cases[] = {
        { "no library in the data folder", applicationFrom(m_folder.path()) },
        { "a library without the entry point", applicationFrom(QStringLiteral(OSTREL_NO_ENTRY_DATA_DIR)) },
        { "a view factory that returns nothing", entryOf(&nullView) },
    };
    for (const auto& c : cases) {
        // A new optional for each case, so a box seen in one case cannot satisfy the next.
        std::optional<SeenBox> seen;
        closeNextBox(seen);
        EXPECT_EQ(runMainWindow({ QStringLiteral("ostrel") }, c.loader, nullptr), 1) << c.what;
        // Stops here when no box came, because the checks below dereference `seen`.
        ASSERT_TRUE(seen) << c.what;
        EXPECT_EQ(seen->title, QStringLiteral("OStrel")) << c.what;
        EXPECT_EQ(seen->text, QStringLiteral("OStrel n'a pas pu démarrer son affichage.\n\n"
                                             "Mettez à jour le pilote de la carte graphique et Windows, puis relancez "
                                             "OStrel. Si le problème persiste, contactez le support : WhatsApp %1.")
                                  .arg(QStringLiteral(OSTREL_SUPPORT_PHONE)))
            << c.what;
        EXPECT_EQ(seen->icon, QMessageBox::Critical) << c.what;
        EXPECT_FALSE(seen->hasOwner) << c.what;
        EXPECT_FALSE(seen->windowShown) << c.what;
        // windowShown covers the moment the box was open; this covers the time after the start
        // returned.
        EXPECT_FALSE(anyMainWindowShown()) << c.what;
    }
}

TEST(AppLoaderTest, ALibraryWithoutTheEntryPointIsToldByTheSymbolsName)
{
    AppLoader loader;
    EXPECT_EQ(loader.load(QStringLiteral(OSTREL_NO_ENTRY_DATA_DIR)), nullptr);
    EXPECT_EQ(loader.errorText(), QStringLiteral("%1 ne contient pas le point d'entrée ostrelCreateRootView")
                                      .arg(QDir(QStringLiteral(OSTREL_NO_ENTRY_DATA_DIR)).filePath(QStringLiteral("app.so"))));
}

TEST_F(RunnerStartTest, TheWindowCannotBeMadeSmallerThanItsCappedSizeAndCarriesTheProductIcon)
{
    // Filled in from the callback, while the window exists, and compared after the run.
    QSize minimum;
    QList<QSize> iconSizes;
    bool shown = false;
    const int code = runMainWindow({ QStringLiteral("/opt/ostrel/ostrel"), QStringLiteral("Épicerie") }, entryOf(&labelView),
                                   nullptr, [&](MainWindow& window) {
                                       shown = window.isVisible();
                                       minimum = window.minimumSize();
                                       iconSizes = window.windowIcon().availableSizes();
                                       // Deferred to the event loop, so the close happens once the
                                       // loop is running and ends it with code 0.
                                       QTimer::singleShot(0, &window, &QWidget::close);
                                   });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected size comes from the same placement rule, given this screen's work area and a
    // wanted 1366 × 800, so the check holds on whatever screen the test runs on.
    EXPECT_EQ(minimum, MainWindow::placement(workArea, QSize(1366, 800)).size());
    QList<QSize> expected;
    for (const int size : productIconSizes)
        expected << QSize(size, size);
    // List equality includes order, so the icon must offer its sizes in the order of
    // productIconSizes.
    EXPECT_EQ(iconSizes, expected);
    EXPECT_EQ(argumentsSeen, QStringList { QStringLiteral("Épicerie") });
}

TEST_F(RunnerStartTest, ARealSecondStartRestoresTheMinimisedWindowAndEndsWithZero)
{
    SingleInstance instance;
    // This process has to be the primary before the other program starts, or that one would open a
    // window of its own.
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::Primary);
    // Stays -1 if the second program does not finish in time, which cannot pass for its expected
    // 0.
    int secondCode = -1;
    bool minimised = false;
    bool restored = false;
    const int code = runMainWindow({ QStringLiteral("ostrel") }, entryOf(&labelView), &instance, [&](MainWindow& window) {
        window.showMinimized();
        minimised = window.isMinimized();
        // Runs from the event loop, after the callback has returned with the window already
        // minimised.
        QTimer::singleShot(0, &window, [&] {
            QProcess second;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // The same runtime folder as this process, so that both starts meet there; HOME also
            // points into the temporary folder.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
            environment.insert(QStringLiteral("HOME"), m_folder.path());
            second.setProcessEnvironment(environment);
            second.start(QStringLiteral(OSTREL_RUNNER), {});
            // Polls the state instead of calling waitForFinished, which would block this thread
            // without running the event loop the first window depends on.
            if (waitUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(20)))
                secondCode = second.exitCode();
            // Has its own wait, since the window may be restored a little after the second program
            // has ended.
            restored = waitUntil([&] { return !window.isMinimized(); }, std::chrono::seconds(5));
            window.close();
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(minimised);
    EXPECT_EQ(secondCode, 0);
    EXPECT_TRUE(restored);
}

TEST_F(RunnerStartTest, TheMainWindowShowsTheApplicationsFirstScreen)
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // Points the real application's home and data folders into the temporary folder for this run;
    // both are put back before the result is checked.
    qputenv("HOME", m_folder.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", pathOf(QStringLiteral("data-home")).toLocal8Bit());
    const int code = runMainWindow({ QStringLiteral("ostrel") }, applicationFrom(QStringLiteral(OSTREL_DATA_DIR)), nullptr,
                                   [&](MainWindow& window) {
                                       QTimer::singleShot(0, &window, [&window] {
                                           // The first screen is up once it has drawn its texts.
                                           waitUntil([&] { return window.findChildren<QLabel*>().size() > 3; });
                                           saveScreenshot(&window, QStringLiteral("main-window.png"));
                                           window.close();
                                       });
                                   });
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
    EXPECT_EQ(code, 0);
}
