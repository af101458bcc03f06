/*
 * Indexes the modules by code at construction, then answers questions over that fixed list: which
 * routes and cards exist, which modules a choice brings along, and whether one may be switched
 * off. Recommendation picks candidates and leaves the rest to resolve(), which adds mandatory
 * modules and dependencies through the recursive visit(). The checks made by the constructor are
 * what let the walks rely on every dependency being found.
 */
#include "core/modules/module_registry.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

ModuleRegistry::ModuleRegistry(ModuleList modules, std::vector<AreaContribution> contributions)
    : m_modules(std::move(modules))
    , m_contributions(std::move(contributions))
{
    for (const ModulePointer& module : m_modules) {
        Q_ASSERT(module);
        if (m_byCode.contains(module->id()))
            throw std::logic_error(QStringLiteral("Module en double : %1").arg(module->id()).toStdString());
        // The index holds plain pointers; they stay valid because m_modules shares ownership of
        // the same objects and is not changed afterwards.
        m_byCode.insert(module->id(), module.get());
    }
    // A second pass, because a module may depend on one that stands later in the list; checking
    // during the first would reject it as unknown.
    for (const ModulePointer& module : m_modules) {
        for (const QString& dependency : module->dependencies()) {
            if (!m_byCode.contains(dependency))
                throw std::logic_error(QStringLiteral("Le module %1 dépend du module inconnu %2")
                                           .arg(module->id(), dependency)
                                           .toStdString());
        }
    }
}

std::vector<ModuleRoute> ModuleRegistry::routes() const
{
    std::vector<ModuleRoute> result;
    for (const ModulePointer& module : m_modules) {
        // The vector returned here is a temporary that lives until the loop ends, so its routes
        // can be moved out instead of copied.
        for (ModuleRoute& route : module->routes())
            result.push_back(std::move(route));
    }
    for (const AreaContribution& contribution : m_contributions) {
        for (const RouteBuilder& build : contribution.routeBuilders)
            result.push_back(build());
    }
    return result;
}

SettingsCardList ModuleRegistry::settingsCards() const
{
    SettingsCardList result;
    for (const ModulePointer& module : m_modules)
        result.insert(result.end(), module->settingsCards().begin(), module->settingsCards().end());
    for (const AreaContribution& contribution : m_contributions)
        result.insert(result.end(), contribution.settingsCards.begin(), contribution.settingsCards.end());
    // Stability keeps the sequence built above for equal orders: A(20), B(10), C(20) becomes B, A,
    // C.
    std::stable_sort(result.begin(), result.end(),
                     [](const SettingsCard& a, const SettingsCard& b) { return a.order < b.order; });
    return result;
}

ModuleList ModuleRegistry::mandatory() const
{
    ModuleList result;
    for (const ModulePointer& module : m_modules) {
        if (module->mandatory())
            result.push_back(module);
    }
    return result;
}

const BusinessModule* ModuleRegistry::byId(const QString& code) const
{
    return m_byCode.value(code, nullptr);
}

void ModuleRegistry::visit(const QString& code, QStringList& taken, QSet<QString>& seen) const
{
    const BusinessModule* module = byId(code);
    if (module == nullptr || seen.contains(code))
        return;
    // Marked before its dependencies are visited: if a needs b and b needs a, the inner visit to a
    // returns at once and the result is a, b. The list keeps the order while the set makes the
    // test quick.
    seen.insert(code);
    taken.append(code);
    for (const QString& dependency : module->dependencies())
        visit(dependency, taken, seen);
}

QStringList ModuleRegistry::resolve(const QStringList& codes) const
{
    QStringList taken;
    QSet<QString> seen;
    // Mandatory modules go first, so one that is also named in `codes` keeps its place here and is
    // not added again.
    for (const ModulePointer& module : m_modules) {
        if (module->mandatory())
            visit(module->id(), taken, seen);
    }
    for (const QString& code : codes)
        visit(code, taken, seen);
    return taken;
}

QStringList ModuleRegistry::recommendedFor(const QSet<QString>& activities) const
{
    QStringList wanted;
    for (const ModulePointer& module : m_modules) {
        // This only keeps advanced modules from being candidates; resolve() can still bring one in
        // as a mandatory module or a dependency.
        if (module->type() == ModuleType::advanced)
            continue;
        const QStringList& own = module->activities();
        // An empty activity list must be tested apart, since any_of over no elements is false and
        // would exclude modules meant for every activity.
        const bool recommended = own.isEmpty() || std::any_of(own.cbegin(), own.cend(), [&activities](const QString& activity) {
            return activities.contains(activity);
        });
        if (recommended)
            wanted.append(module->id());
    }
    return resolve(wanted);
}

void ModuleRegistry::ensureCanDisable(const QString& code, const QStringList& enabledCodes) const
{
    const BusinessModule* module = byId(code);
    if (module == nullptr)
        return;
    // Names are translated here because `tr` translates the sentence but inserts argument values
    // as they are.
    const QString name = tr(module->name());
    if (module->mandatory())
        throw BusinessException(tr(QStringLiteral("Le module « {a} » est obligatoire."), { { QStringLiteral("a"), name } }));

    QStringList dependents;
    // Only direct dependents are named: with x needing y, y needing z and all three enabled,
    // switching off z is refused with y alone. Enabled codes without a module are passed over.
    for (const QString& enabled : enabledCodes) {
        const BusinessModule* other = byId(enabled);
        if (other != nullptr && other->dependencies().contains(code))
            dependents.append(tr(other->name()));
    }
    if (dependents.isEmpty())
        return;
    throw BusinessException(tr(QStringLiteral("Le module « {a} » est requis par : {b}."),
                               { { QStringLiteral("a"), name }, { QStringLiteral("b"), dependents.join(QStringLiteral(", ")) } }));
}

QStringList ModuleRegistry::permissionCatalog() const
{
    QStringList codes;
    for (const ModulePointer& module : m_modules)
        codes.append(module->permissionCodes());
    return codes;
}
