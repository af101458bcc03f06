#pragma once

// The action words of permission codes. A module lists the actions it offers; each gives the
// permission code "<module>.<action>" ("sales.create"). These eight are the only words used.

#include <QString>
#include <QStringList>

// "view", "create", "update", "delete", "validate", "cancel", "export", "print", in this order:
// the action list of a module that offers every action.
const QStringList& allPermissionActions();

// The French label of an action, as permission descriptions and the role screens word it:
// "Consulter", "Créer", "Modifier", "Supprimer / désactiver", "Valider", "Annuler", "Exporter",
// "Imprimer"; an unknown action is its own label. Untranslated: callers that show it pass it
// through tr.
QString permissionActionLabel(const QString& action);

// "<module>.<action>".
QString permissionCode(const QString& moduleCode, const QString& action);
