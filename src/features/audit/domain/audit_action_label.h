#pragma once

// How the audit journal names an action code ("sale_validated" → "Vente validée") and the kind
// of row it touched ("cash_session" → "Session de caisse").

#include <QHash>
#include <QString>

class AppDatabase;

// The journal's French label of `action`, or the code itself when the journal has none; the
// screen shows it through `tr` (English in English).
QString auditActionLabel(const QString& action);
// Every action code the journal names, with its French label.
const QHash<QString, QString>& auditActionLabels();

// The French name of every kind of row the journal records, by its code: the name of the table
// whose rows have that entity name ("cash_session" → "Session de caisse"), and a few kinds that
// are no table ("backup", "device", "module", "report"). Shown through `tr`; a code without a
// name shows as it stands.
QHash<QString, QString> auditEntityLabels(AppDatabase& database);
