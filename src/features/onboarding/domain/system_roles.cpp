/*
 * Defines the starting roles as lists of permission patterns and turns such patterns into the
 * concrete codes of a catalogue. The role table is fixed, while the catalogue comes from the
 * caller at each expansion, so the same role grants more as the catalogue grows. A pattern that
 * matches nothing there adds no code and raises no error.
 */
#include "features/onboarding/domain/system_roles.h"

#include <QSet>

namespace {

std::vector<SystemRole> buildRoles()
{
    // Only admin holds "*". The manager names its module families one by one, so codes under a new
    // module prefix reach admin by themselves but reach the manager only once a pattern is added
    // here. For users, audit, sync and settings the manager has the view code alone.
    return {
        { QStringLiteral("admin"), QStringLiteral("Administrateur"), { QStringLiteral("*") } },
        { QStringLiteral("manager"), QStringLiteral("Responsable"),
          { "dashboard.*", "catalog.*", "sales.*", "purchases.*", "inventory.*", "customers.*", "suppliers.*",
            "finance.*", "cash.*", "reports.*", "users.view", "audit.view", "sync.view", "backup.*",
            "settings.view", "restaurant.*", "hotel.*", "pharmacy.*", "workshop.*", "retail.*", "supermarket.*",
            "beauty.*", "laundry.*", "services.*", "wholesale.*", "production.*", "staff.*" } },
        { QStringLiteral("cashier"), QStringLiteral("Caissier"),
          { "dashboard.view", "catalog.view", "sales.view", "sales.create", "sales.print", "customers.view",
            "customers.create", "cash.view", "cash.create", "cash.validate", "restaurant.view",
            "restaurant.create", "hotel.view", "hotel.create", "hotel.validate", "pharmacy.view",
            "pharmacy.create", "workshop.view", "workshop.create", "workshop.validate", "retail.view",
            "retail.create", "supermarket.view", "beauty.view", "beauty.create", "beauty.update",
            "beauty.validate", "beauty.cancel", "laundry.view", "laundry.create", "laundry.update",
            "laundry.validate", "services.view" } },
        { QStringLiteral("stock_manager"), QStringLiteral("Gestionnaire de stock"),
          { "dashboard.view", "catalog.*", "inventory.*", "purchases.*", "suppliers.*", "reports.view",
            "pharmacy.view", "pharmacy.create", "pharmacy.update", "pharmacy.delete", "workshop.view",
            "retail.view", "supermarket.*", "wholesale.view", "wholesale.create", "wholesale.update",
            "wholesale.validate", "production.*" } },
        { QStringLiteral("accountant"), QStringLiteral("Comptable"),
          { "dashboard.view", "finance.*", "cash.view", "reports.*", "sales.view", "sales.export",
            "purchases.view", "customers.view", "suppliers.view", "audit.view" } },
        { QStringLiteral("sales_rep"), QStringLiteral("Commercial"),
          { "dashboard.view", "catalog.view", "sales.view", "sales.create", "sales.print", "customers.*",
            "restaurant.view", "restaurant.create", "hotel.view", "hotel.create", "pharmacy.view",
            "workshop.view", "workshop.create", "services.view", "services.create", "services.update",
            "beauty.view", "laundry.view", "wholesale.view", "wholesale.create" } },
        { QStringLiteral("employee"), QStringLiteral("Employé"),
          { "dashboard.view", "catalog.view", "sales.view", "restaurant.view", "restaurant.validate",
            "workshop.view", "beauty.view", "laundry.view", "laundry.update" } },
    };
}

} // namespace

const std::vector<SystemRole>& SystemRoles::all()
{
    static const std::vector<SystemRole> roles = buildRoles();
    return roles;
}

QStringList SystemRoles::expand(const QStringList& patterns, const QStringList& catalog)
{
    // The list keeps the order of first grant and the set spots repeats. With a catalogue of
    // sales.create, sales.view, the patterns "sales.view", "sales.*" give sales.view,
    // sales.create: the second pattern meets sales.view again and skips it.
    QStringList granted;
    QSet<QString> taken;
    const auto grant = [&](const QString& code) {
        if (!taken.contains(code)) {
            taken.insert(code);
            granted.append(code);
        }
    };

    for (const QString& pattern : patterns) {
        if (pattern == QStringLiteral("*")) {
            // Works on a copy, since the caller's catalogue is constant; each repeated code keeps
            // its first place.
            QStringList whole = catalog;
            whole.removeDuplicates();
            return whole;
        }
        if (pattern.endsWith(QStringLiteral(".*"))) {
            // The prefix keeps its point, so "sales.*" never reaches a module "salesx".
            const QString prefix = pattern.chopped(1);
            for (const QString& code : catalog) {
                if (code.startsWith(prefix))
                    grant(code);
            }
        } else if (catalog.contains(pattern)) {
            // Reached by patterns without a final ".*". Checking the catalogue first keeps a
            // misspelt or retired code out of the result.
            grant(pattern);
        }
    }
    return granted;
}
