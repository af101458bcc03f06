/*
 * Ties the router, the session and the interface language to one root widget. Changes of set-up
 * state, session or enabled modules only make the router check its location again, while a change
 * of language rebuilds the widgets below the root. The router is created once, before the first
 * rebuild, and each new view is attached to it.
 */
#include "app/app.h"

#include "app/app_routes.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/providers/configured_notifier.h"
#include "core/providers/enabled_modules.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/security/session_notifier.h"
#include "features/backup/presentation/restore_status_line.h"
#include "features/shell/presentation/app_shell.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Qt's own texts of its standard controls (dialog buttons, date pickers, text menus) in the
// interface language.
void installToolkitTexts(const QLocale& locale)
{
    // The one translator now installed, kept between calls so that a language change replaces it
    // instead of stacking a second.
    static QTranslator* current = nullptr;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    auto* translator = new QTranslator;
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        current = translator;
    } else {
        // With no file for the locale, nothing stays installed and Qt's controls show their
        // built-in English texts.
        delete translator;
    }
}

} // namespace

OstrelApp::OstrelApp(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("OstrelApp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The guard's state is gathered by a callback, so each check sees the current values; the
    // session is passed as a pointer, null when nobody is signed in.
    m_router = std::make_unique<AppRouter>(
        m_context.moduleRegistry(),
        [this] {
            const auto& session = m_context.sessionNotifier().session();
            return GuardState {.configured = m_context.configured().isConfigured(),
                               .session = session ? &*session : nullptr,
                               .enabledModules = m_context.enabledModules().codes()};
        },
        applicationRoutes(m_context));
    connect(&m_context.configured(), &ConfiguredNotifier::changed, m_router.get(), &AppRouter::refresh);
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, m_router.get(), &AppRouter::refresh);
    connect(&m_context.enabledModules(), &EnabledModules::changed, m_router.get(), &AppRouter::refresh);
    connect(&m_context.language(), &LanguageNotifier::languageChanged, this, &OstrelApp::rebuild);
    // Queued, so the screen that asked finishes its handler before the router moves and possibly
    // replaces it.
    connect(&m_context.navigation(), &NavigationRequests::requested, m_router.get(), &AppRouter::go, Qt::QueuedConnection);

    // Guarded before the first view renders it: no screen is built for a location the guard refuses.
    m_router->go(QStringLiteral("/"));
    rebuild();
}

// Members are destroyed before QWidget deletes its children; left to that, the view would outlast
// the router it refers to.
OstrelApp::~OstrelApp()
{
    // The screens go before the router they follow.
    delete m_content;
    m_content = nullptr;
}

void OstrelApp::rebuild()
{
    const QLocale locale(I18n::localeName());
    QLocale::setDefault(locale);
    setLocale(locale);
    // Locale and toolkit texts are set before any widget below is built, since the new ones read
    // them while being constructed.
    installToolkitTexts(locale);
    setWindowTitle(::tr(QStringLiteral("OStrel")));
    if (window() && window() != this)
        window()->setWindowTitle(windowTitle());

    if (m_content) {
        // The old view lives until its deferred deletion and would otherwise still react to the
        // router beside the new one.
        QObject::disconnect(m_router.get(), nullptr, m_content, nullptr);
        m_content->hide();
        m_content->deleteLater();
    }
    // Above every screen, the sign-in and the till in full screen included.
    if (m_restoreLine) {
        m_restoreLine->hide();
        m_restoreLine->deleteLater();
    }
    // Added to the vertical layout before the view, which puts it on top.
    m_restoreLine = new RestoreStatusLine(m_context, this);
    layout()->addWidget(m_restoreLine);
    m_content = new RouterView(*m_router,
                               [this](QWidget* parent) -> ShellFrame* {
                                   return new AppShell(m_context, *m_router, m_context.idleTimeout(), parent);
                               },
                               this);
    layout()->addWidget(m_content);
}
