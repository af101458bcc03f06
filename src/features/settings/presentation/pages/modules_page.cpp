/*
 * Lists the modules of the registry as cards and lets the user switch the optional ones on and
 * off. The cards are built once; afterwards only the switches change. A click goes to
 * requestEnabled, which calls ModuleService, and the resulting change of the stored set comes back
 * through EnabledModules to showEnabled. That round trip lets one click move several switches,
 * since enabling a module also enables what it depends on.
 */
#include "features/settings/presentation/pages/modules_page.h"

#include "features/settings/data/module_service.h"

#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/navigation_icon.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// "Requiert : …" with the dependencies' translated names; an unknown one shows its code.
QString requirementLine(const ModuleRegistry& registry, const BusinessModule& module)
{
    // Names follow the declared order of the dependencies. Only direct dependencies are listed,
    // not the ones those need in turn.
    QStringList names;
    for (const QString& code : module.dependencies()) {
        const BusinessModule* dependency = registry.byId(code);
        names << (dependency ? ::tr(dependency->name()) : code);
    }
    return ::tr(QStringLiteral("Requiert : {a}"), {{QStringLiteral("a"), names.join(QStringLiteral(", "))}});
}

} // namespace

ModulesPage::ModulesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("modulesPage"));
    const AppTheme theme = AppTheme::light();
    const ModuleRegistry& registry = context.moduleRegistry();
    // Null without a session, in which case the page is still built but its switches are disabled.
    // The pointer reaches into the notifier's session and is used only within this constructor.
    const AppSession* session = context.sessionNotifier().session() ? &*context.sessionNotifier().session() : nullptr;
    // Read once for the whole page, so a change of rights shows only on a page built afterwards.
    const bool canUpdate = session && session->can(QStringLiteral("settings.update"));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The group titles stay in French in both languages.
    const std::pair<bool, QString> groups[] = {
        {true, QStringLiteral("Socle commun")},
        {false, QStringLiteral("Modules métiers")},
    };
    // Each pass walks the whole catalogue and keeps one kind, which preserves the catalogue order
    // inside each group.
    for (const auto& [core, title] : groups) {
        auto* heading = new QLabel(title, content);
        heading->setObjectName(QStringLiteral("moduleGroupTitle"));
        heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; margin-top: 8px;"));
        column->addWidget(heading);
        for (const ModulePointer& module : registry.all()) {
            // On the first pass core is true, so a business module gives false != true and is
            // skipped; on the second pass the same module gives false != false and gets its card.
            if ((module->type() == ModuleType::core) != core)
                continue;
            auto* card = new QFrame(content);
            card->setObjectName(QStringLiteral("moduleCard"));
            card->setProperty("role", "card");
            // All cards share one object name, so the module's id is kept as a property to tell
            // them apart.
            card->setProperty("moduleCode", module->id());
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(16, 12, 16, 12);
            row->setSpacing(14);
            auto* icon = new QLabel(card);
            icon->setPixmap(navigationIcon(module->icon(), theme.primary()).pixmap(28, 28));
            row->addWidget(icon, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* name = new QLabel(::tr(module->name()), card);
            name->setObjectName(QStringLiteral("moduleName"));
            name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
            auto* description = new QLabel(::tr(module->description()), card);
            description->setProperty("role", "secondary");
            description->setWordWrap(true);
            texts->addWidget(name);
            texts->addWidget(description);
            // Without dependencies the line is left out, as it would read "Requiert :" with
            // nothing after it.
            if (!module->dependencies().isEmpty()) {
                auto* requirement = new QLabel(requirementLine(registry, *module), card);
                requirement->setObjectName(QStringLiteral("moduleRequires"));
                requirement->setProperty("role", "secondary");
                requirement->setStyleSheet(QStringLiteral("font-style: italic;"));
                texts->addWidget(requirement);
            }
            row->addLayout(texts, 1);
            // A mandatory module gets a chip in place of a switch and so never enters m_switches;
            // switchOf returns null for it and showEnabled passes it by.
            if (module->mandatory()) {
                row->addWidget(new StatusChip(QStringLiteral("Obligatoire"), theme.secondary(), card), 0, Qt::AlignVCenter);
            } else {
                // Starts off; the showEnabled call at the end of the constructor gives it its real
                // state.
                auto* toggle = new ActiveSwitch(false, card);
                toggle->setAccessibleName(::tr(module->name()));
                // Disabled and not hidden, so a user without the permission still sees which
                // modules are on.
                toggle->setEnabled(canUpdate);
                // A copy for the lambda, which runs long after this loop and must not hold a
                // reference to the loop's variables.
                const QString code = module->id();
                connect(toggle, &ActiveSwitch::toggleRequested, this,
                        [this, code](bool wanted) { requestEnabled(code, wanted); });
                row->addWidget(toggle, 0, Qt::AlignVCenter);
                // Keyed by the same module id that the enabled set contains, which is what
                // showEnabled compares.
                m_switches.insert(code, toggle);
            }
            column->addWidget(card);
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(
        QStringLiteral("Modules"),
        QStringLiteral("Activez les fonctionnalités adaptées à votre activité. Les dépendances sont activées automatiquement."),
        {}, scroll, this));

    // The switches are all in m_switches by now, so neither the signal nor the direct call below
    // can miss one.
    connect(&context.enabledModules(), &EnabledModules::changed, this, &ModulesPage::showEnabled);
    showEnabled();
}

void ModulesPage::showEnabled()
{
    // An empty set until the first one is known.
    const QSet<QString> enabled = m_context.enabledModules().codes().value_or(QSet<QString>());
    // Sets each switch, not just the one clicked, since a change can touch several modules or come
    // from elsewhere. A module that is not in the set is shown off.
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
        it.value()->setOn(enabled.contains(it.key()));
}

void ModulesPage::requestEnabled(const QString& code, bool enabled)
{
    // No success notice: the switches follow the stored set.
    runGuarded(this, [&] {
        // Service and session are looked up inside the guarded call, so a closed session is
        // reported in the same way as a refusal by the service. The switch itself is not touched
        // here: after a refusal the stored set is unchanged, and so is the state shown.
        ModuleService& modules = m_context.service<ModuleService>();
        const AppSession& session = m_context.requireSession();
        if (enabled)
            modules.enable(session, code);
        else
            modules.disable(session, code);
    });
}
