/*
 * Fills the root widget with one placeholder page at a time, chosen by whether the computer is
 * configured. A change of set-up state and a change of language both lead to the same rebuild,
 * which the constructor also calls once for the first page.
 */
#include "app.h"

#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/configured_notifier.h"
#include "shared/widgets/placeholder_page.h"

#include <QLocale>
#include <QVBoxLayout>

OstrelApp::OstrelApp(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("OstrelApp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_context.configured(), &ConfiguredNotifier::changed, this, &OstrelApp::rebuild);
    connect(&m_context.language(), &LanguageNotifier::languageChanged, this, &OstrelApp::rebuild);
    rebuild();
}

void OstrelApp::rebuild()
{
    const QLocale locale(I18n::localeName());
    QLocale::setDefault(locale);
    setLocale(locale);
    setWindowTitle(::tr(QStringLiteral("OStrel")));

    // Hidden now but deleted from the event loop, so a page whose own action led here lives until
    // its call returns.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Until the router lands: the first screen a computer shows, by its set-up state.
    m_content = m_context.configured().isConfigured() ? new PlaceholderPage(QStringLiteral("LoginPage"))
                                                       : new PlaceholderPage(QStringLiteral("OnboardingPage"));
    layout()->addWidget(m_content);
    if (window() && window() != this)
        window()->setWindowTitle(windowTitle());
}
