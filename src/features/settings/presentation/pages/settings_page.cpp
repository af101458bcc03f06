/*
 * Assembles the settings screen from the cards registered by the modules, keeping those that the
 * session's permissions and the enabled modules allow. The whole content is thrown away and built
 * again on a session change and, if some card depends on a module, on a change of the enabled
 * modules. Cards therefore need not follow those changes themselves.
 */
#include "features/settings/presentation/pages/settings_page.h"

#include "core/errors/failure_text.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "shared/widgets/page_scaffold.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Whether any card waits on a module: only then does the screen follow the enabled modules.
bool anyNeedsModule(const SettingsCardList& cards)
{
    return std::any_of(cards.cbegin(), cards.cend(), [](const SettingsCard& card) { return !card.module.isEmpty(); });
}

} // namespace

SettingsPage::SettingsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Queued: a card may change the session from inside one of its own handlers (the switch to
    // another shop), and must not be deleted under it.
    connect(&context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &SettingsPage::rebuild,
            Qt::QueuedConnection);
    if (anyNeedsModule(context.moduleRegistry().settingsCards()))
        connect(&context.enabledModules(), &EnabledModules::changed, this, &SettingsPage::rebuild,
                Qt::QueuedConnection);
    // Called directly, so the page has its content before the event loop runs.
    rebuild();
}

QList<QWidget*> SettingsPage::cards() const
{
    QList<QWidget*> shown;
    // After a failed rebuild the column holds the failure label, which is then returned as the
    // only entry.
    if (!m_column)
        return shown;
    for (int i = 0; i < m_column->count(); ++i) {
        // The closing stretch is a layout item without a widget and is skipped.
        if (QWidget* widget = m_column->itemAt(i)->widget())
            shown << widget;
    }
    return shown;
}

void SettingsPage::rebuild()
{
    // Deletion waits for the event loop; the pointers are cleared at once so that nothing reaches
    // the old content meanwhile.
    if (m_scaffold)
        m_scaffold->deleteLater();
    m_scaffold = nullptr;
    m_column = nullptr;

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 8, 0);
    m_column->setSpacing(14);
    try {
        const SettingsCardList cards = m_context.moduleRegistry().settingsCards();
        const AppSession& session = m_context.requireSession();
        // Also empty while the enabled set is not yet known. Cards that need a module then stay
        // out until the changed signal brings a rebuild.
        const std::optional<QSet<QString>> enabled =
            anyNeedsModule(cards) ? m_context.enabledModules().codes() : std::nullopt;
        for (const SettingsCard& card : cards) {
            if (!card.permission.isEmpty() && !session.can(card.permission))
                continue;
            if (!card.module.isEmpty() && !(enabled && enabled->contains(card.module)))
                continue;
            // The page is only the first parent: adding the card to the column moves it under
            // content, so it is deleted with the scaffold at the next rebuild.
            m_column->addWidget(card.build(m_context, this));
        }
    } catch (...) {
        // Shown only after sign-in; without a session nothing but the reason is shown.
        while (QLayoutItem* item = m_column->takeAt(0)) {
            // Deleting a layout item does not delete its widget, so both are deleted. This clears
            // the cards added before the exception.
            delete item->widget();
            delete item;
        }
        auto* failure = new QLabel(failureText(std::current_exception()), content);
        failure->setObjectName(QStringLiteral("settingsFailure"));
        failure->setAlignment(Qt::AlignCenter);
        m_column->addWidget(failure);
    }
    // Takes the spare height in both outcomes, keeping the cards or the message at the top.
    m_column->addStretch(1);
    scroll->setWidget(content);

    m_scaffold = new PageScaffold(QStringLiteral("Paramètres"), std::nullopt, {}, scroll, this);
    m_layout->addWidget(m_scaffold);
}
