// The whole program in English: every screen of every module, and every dialog or menu its
// buttons open, read as a user reads it; a French word outside the texts that stay French by
// design (and the shop's own data) fails the walk, naming the text and where it was shown.

#include "shown_texts.h"

#include "support/fixtures/startup_fixture.h"
#include "support/screenshots.h"
#include "support/widget_test.h"

#include "core/database/reference_data_seeder.h"
#include "core/i18n/language_service.h"
#include "core/platform/desktop_launcher.h"
#include "core/providers/app_context.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/security/password_hasher.h"
#include "core/security/session_notifier.h"
#include "core/synchronization/sync_queue_writer.h"
#include "features/auth/presentation/login_page.h"
#include "features/onboarding/data/setup_service.h"
#include "features/shell/presentation/app_shell.h"
#include "features/shell/presentation/sidebar.h"
#include "modules/modules.h"
#include "shared/widgets/password_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// Texts that stay French in English by design, each with why; searched inside the shown text and
// left out before its words are read.
struct Allowed {
    const char* pattern;
    const char* why;
};

const std::vector<Allowed>& allowedFrench()
{
    static const std::vector<Allowed> list {
        // The shop's own data, typed at set-up.
        { "Awa Diallo|Awa Stores", "the shop's and the administrator's names" },
        // Shown as they stand in both languages.
        { "Français", "the name of the French language" },
        { "vs période précédente", "the trend caption of the indicators" },
        { "Aucune vente sur la période\\.", "the empty chart's line" },
    };
    return list;
}

QString withoutAllowed(QString text)
{
    for (const Allowed& allowed : allowedFrench())
        text.remove(QRegularExpression(QString::fromUtf8(allowed.pattern)));
    return text;
}

class EnglishWalkTest : public StartupTest, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        useApplicationTheme();
        DesktopLauncher::recordInstead([](const QUrl&) { return true; });

        // A computer set up in English, every module on.
        start();
        AppDatabase& database = app()->context().database();
        const ModuleRegistry& registry = app()->context().moduleRegistry();
        I18n::setCurrent(AppLanguage::en);
        ReferenceDataSeeder(database, registry).run();
        SetupRequest request;
        request.name = QStringLiteral("Awa Stores");
        request.country = QStringLiteral("Cameroon");
        request.adminFullName = QStringLiteral("Awa Diallo");
        request.adminPassword = QStringLiteral("secret123");
        request.taxRateBp = 1925;
        request.paymentMethods = { QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card") };
        for (const ModulePointer& module : registry.all())
            if (module->type() != ModuleType::core)
                request.modules << module->id();
        SetupService(database, registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(database)).setup(request);
        LanguageService(database).save(AppLanguage::en);
        m_host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        start();
        ASSERT_TRUE(I18n::isEnglish());
        m_host->resize(1366, 768);
        m_host->show();
        signIn();
    }

    void TearDown() override
    {
        clearNotices();
        StartupTest::TearDown();
        DesktopLauncher::recordInstead({});
        I18n::setCurrent(AppLanguage::fr);
    }

    OstrelApp* app() const { return qobject_cast<OstrelApp*>(m_host->root()); }
    QWidget* page() const { return app()->content()->currentPage(); }
    QString location() const { return app()->router().location(); }

    void signIn()
    {
        auto* login = qobject_cast<LoginPage*>(page());
        ASSERT_NE(login, nullptr) << location().toStdString();
        login->identifierField()->clear();
        QTest::keyClicks(login->identifierField(), QStringLiteral("admin"));
        QTest::keyClicks(login->passwordField()->lineEdit(), QStringLiteral("secret123"));
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app()->context().sessionNotifier().session().has_value(), 20000);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the screen load what it shows.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Reads `window` and keeps each French word found outside the allowed texts.
    void read(QWidget* window, const QString& place)
    {
        for (const ShownText& shown : shownTexts(window)) {
            const QStringList words = frenchWords(withoutAllowed(shown.text));
            if (!words.isEmpty())
                m_french[shown.text] = place + QStringLiteral(" · ") + shown.where + QStringLiteral(" · [")
                                       + words.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
    }

    // Reads and closes whatever opened above the main window: modal dialogs, menus, windows.
    void readAndCloseOpened(const QString& place, QSet<QWidget*>& seen)
    {
        if (QWidget* popup = QApplication::activePopupWidget(); popup && !seen.contains(popup)) {
            seen.insert(popup);
            read(popup, place + QStringLiteral(" › menu"));
            QTimer::singleShot(0, popup, &QWidget::close);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen.contains(modal))
            return;
        seen.insert(modal);
        read(modal, place + QStringLiteral(" › ") + modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            QTimer::singleShot(0, dialog, &QDialog::reject);
        else
            QTimer::singleShot(0, modal, &QWidget::close);
    }

    // Presses `button` and reads the dialog, menu or window it opens, then closes it.
    void press(QAbstractButton* button, const QString& place)
    {
        const QString pressed = place + QStringLiteral(" › «") + button->text() + QStringLiteral("»");
        QList<QPointer<QWidget>> before;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                before << window;
        QSet<QWidget*> seen;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] { readAndCloseOpened(pressed, seen); });
        watcher.start();
        button->click();
        settle();
        for (int i = 0; i < 10 && (QApplication::activeModalWidget() || QApplication::activePopupWidget()); ++i)
            QTest::qWait(30);
        watcher.stop();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || before.contains(window) || seen.contains(window))
                continue;
            read(window, pressed + QStringLiteral(" › ") + window->windowTitle());
            window->close();
        }
        clearNotices();
    }

    // Every button of the screen at `path` a user can press, as it stands.
    QList<QPointer<QAbstractButton>> buttonsOf(QWidget* screen) const
    {
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(screen) || !button->isEnabled())
                continue;
            // The language choice would rebuild the whole program in French.
            if (button->text() == QStringLiteral("Français") || button->text() == QStringLiteral("English"))
                continue;
            // Switches turn modules and options off for the rest of the walk.
            if (button->isCheckable() && !button->autoExclusive() && !button->group())
                continue;
            buttons << button;
        }
        return buttons;
    }

    void walk(const QString& path)
    {
        app()->router().go(path);
        settle();
        const QString place = path;
        read(m_host.get(), place);
        for (const QPointer<QAbstractButton>& button : buttonsOf(page())) {
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            press(button, place);
            if (location() != path) {
                read(m_host.get(), place + QStringLiteral(" › ") + location());
                app()->router().go(path);
                settle();
            }
        }
    }

    void expectNoFrench()
    {
        QStringList lines;
        for (const auto& [text, where] : m_french)
            lines << QStringLiteral("“%1”  (%2)").arg(text, where);
        EXPECT_TRUE(lines.isEmpty()) << lines.size() << " French texts in English:\n"
                                     << lines.join(QLatin1Char('\n')).toStdString();
    }

    std::map<QString, QString> m_french;
};

QStringList moduleIds()
{
    QStringList ids;
    for (const ModulePointer& module : buildModuleRegistry().all())
        if (!module->navigation().empty())
            ids << module->id();
    return ids;
}

} // namespace

TEST_P(EnglishWalkTest, EveryScreenAndDialogOfTheModuleReadsEnglish)
{
    const BusinessModule* module = app()->context().moduleRegistry().byId(GetParam());
    ASSERT_NE(module, nullptr);
    int walked = 0;
    for (const NavigationItem& item : module->effectiveNavigation()) {
        if (item.path.contains(QLatin1Char(':')))
            continue;
        walk(item.path);
        ++walked;
    }
    EXPECT_GT(walked, 0);
    expectNoFrench();
}

INSTANTIATE_TEST_SUITE_P(Modules, EnglishWalkTest, ::testing::ValuesIn(moduleIds()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });
