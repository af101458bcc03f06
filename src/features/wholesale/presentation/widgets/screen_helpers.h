#pragma once

// Small pieces the wholesale screens share: the signed-in session or none, emptying a layout
// whose widgets are rebuilt, and the secondary (grey, wrapped) text line.

class AppContext;
class QLabel;
class QLayout;
class QString;
class QWidget;
struct AppSession;

// The session when someone is signed in, else null (a screen built before sign-in).
const AppSession* signedInSession(AppContext& context);
// True when someone is signed in and holds `permission`.
bool signedInCan(AppContext& context, const QString& permission);

// Takes every item out of `layout` (nested layouts too), hiding and deleting its widgets later.
void clearLayout(QLayout* layout);

QLabel* secondaryLabel(const QString& text, QWidget* parent);
