#pragma once

// The catalogue of modules in force for the run, and the rules that walk it.
//
// Built once at start-up over the catalogue (buildModuleRegistry, modules/modules.h) and handed
// to whoever needs it; it never changes afterwards, so it may be read from any thread.
//
// Invariants
//   (1) Modules are kept in insertion order, the catalogue order: the core modules, then the
//       business modules. Every operation that walks modules walks them in this order.
//   (2) No two modules share a code.
//   (3) Every dependency of every module names a module of the registry.
// The constructor enforces (2) and (3).
//
// "Ordered set" results below are QStringLists without repeats, in insertion order.

#include "core/modules/area_contribution.h"
#include "core/modules/business_module.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

using ModulePointer = std::shared_ptr<const BusinessModule>;
using ModuleList = std::vector<ModulePointer>;

class ModuleRegistry final
{
public:
    // Takes the modules in catalogue order. A programming error of the catalogue stops
    // construction with std::logic_error, untranslated:
    //   - "Module en double : <code>" for the first code met twice;
    //   - "Le module <code> dépend du module inconnu <dependency>" for the first dependency,
    //     walking modules and then their dependencies in order, that names no module.
    // `contributions` are those of the areas without a module of their own, in catalogue order.
    explicit ModuleRegistry(ModuleList modules, std::vector<AreaContribution> contributions = {});

    // Every module, in catalogue order.
    const ModuleList& all() const { return m_modules; }
    // The contributions of the areas without a module, in catalogue order.
    const std::vector<AreaContribution>& contributions() const { return m_contributions; }
    // A new route from each route builder of every module, in catalogue order, then of every
    // contribution.
    std::vector<ModuleRoute> routes() const;
    // The settings cards of every module, in catalogue order, then of every contribution, sorted
    // by order; cards of one order keep that sequence.
    SettingsCardList settingsCards() const;
    // The mandatory modules in catalogue order (with the present catalogue: dashboard, users,
    // audit, sync, backup, settings).
    ModuleList mandatory() const;
    // The module of that code, or null when the registry has none.
    const BusinessModule* byId(const QString& code) const;

    // The codes to enable when `codes` are wanted: the mandatory modules in catalogue order,
    // then each given code in its order, each followed depth-first by its dependencies in their
    // declared order. A code already taken is not visited again (so a cycle ends); a code
    // without module is ignored, its dependencies with it.
    //   resolve({"supermarket"}) = dashboard, users, audit, sync, backup, settings,
    //                              supermarket, retail, sales, catalog, cash, inventory
    QStringList resolve(const QStringList& codes) const;

    // resolve() of the modules, in catalogue order, that are not advanced and whose activity
    // list is empty or shares a code with `activities`.
    QStringList recommendedFor(const QSet<QString>& activities) const;

    // Returns when `code` may be switched off while `enabledCodes` are on; a code without module
    // may. Otherwise throws BusinessException, translated:
    //   - "Le module « <name> » est obligatoire." for a mandatory module;
    //   - "Le module « <name> » est requis par : <names>." when modules of `enabledCodes` depend
    //     on it directly; <names> are theirs in the order of `enabledCodes`, joined by ", ".
    void ensureCanDisable(const QString& code, const QStringList& enabledCodes) const;

    // "<module>.<action>" for each module in catalogue order and each of its actions in order.
    QStringList permissionCatalog() const;

private:
    void visit(const QString& code, QStringList& taken, QSet<QString>& seen) const;

    ModuleList m_modules;
    std::vector<AreaContribution> m_contributions;
    QHash<QString, const BusinessModule*> m_byCode;
};
