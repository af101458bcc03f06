#pragma once

// How the audit journal names an action code ("sale_validated" → "Vente validée").

#include <QString>

// The journal's label of `action`, or the code itself when the journal has none. The labels
// read the same in both interface languages: the journal is a record, not a translated text.
QString auditActionLabel(const QString& action);
