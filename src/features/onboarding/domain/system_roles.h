#pragma once

// The seven roles every organisation starts with. The set-up writes one `roles` row per role
// and one `role_permissions` row per permission code its patterns expand to; the sign-in then
// reads those rows (the "admin" role receives the whole catalogue whatever its rows).
//
// A permission pattern is "*" (the whole catalogue), "<module>.*" (every permission of that
// module) or an exact code "<module>.<action>".

#include <QString>
#include <QStringList>

#include <vector>

struct SystemRole {
    QString code;         // "admin", "manager", …; unique per organisation
    QString label;        // French display name, stored in `roles.name`
    QStringList patterns; // in the order the role's rights are written

    bool operator==(const SystemRole&) const = default;
};

class SystemRoles final
{
public:
    static inline const QString adminCode = QStringLiteral("admin");

    // admin, manager, cashier, stock_manager, accountant, sales_rep, employee: the order in
    // which the set-up writes them. Built on first use.
    static const std::vector<SystemRole>& all();

    // The codes of `catalog` that `patterns` grant, without repeats, each at the place of its
    // first grant. "*" returns the whole catalogue in its order at once, dropping what came
    // before and ignoring what follows; "<module>.*" adds the catalogue's codes beginning with
    // "<module>." in catalogue order; an exact code is added when the catalogue holds it and
    // skipped otherwise. Pure; never fails.
    static QStringList expand(const QStringList& patterns, const QStringList& catalog);
};
