/*
 * Holds the vocabulary of permission actions, their French labels and the one way a module code
 * and an action are joined. The list and the label table are separate, so a new action has to be
 * added to both.
 */
#include "core/modules/permission_actions.h"

#include <QHash>

const QStringList& allPermissionActions()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QStringList actions {
        QStringLiteral("view"),     QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("delete"),
        QStringLiteral("validate"), QStringLiteral("cancel"), QStringLiteral("export"), QStringLiteral("print"),
    };
    return actions;
}

QString permissionActionLabel(const QString& action)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("view"), QStringLiteral("Consulter") },
        { QStringLiteral("create"), QStringLiteral("Créer") },
        { QStringLiteral("update"), QStringLiteral("Modifier") },
        { QStringLiteral("delete"), QStringLiteral("Supprimer / désactiver") },
        { QStringLiteral("validate"), QStringLiteral("Valider") },
        { QStringLiteral("cancel"), QStringLiteral("Annuler") },
        { QStringLiteral("export"), QStringLiteral("Exporter") },
        { QStringLiteral("print"), QStringLiteral("Imprimer") },
    };
    // The second argument is the fallback: "view" gives "Consulter", while an unlisted "archive"
    // comes back as "archive".
    return labels.value(action, action);
}

QString permissionCode(const QString& moduleCode, const QString& action)
{
    // Neither part is checked: "sales" and "create" give "sales.create", and an unknown action is
    // joined just the same.
    return moduleCode + u'.' + action;
}
