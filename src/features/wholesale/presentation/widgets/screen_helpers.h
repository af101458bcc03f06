#pragma once

// Small pieces the wholesale screens share: the signed-in session or none, and the secondary
// (grey, wrapped) text line.

class AppContext;
class QLabel;
class QString;
class QWidget;
struct AppSession;

// The session when someone is signed in, else null (a screen built before sign-in).
const AppSession* signedInSession(AppContext& context);
// True when someone is signed in and holds `permission`.
bool signedInCan(AppContext& context, const QString& permission);

QLabel* secondaryLabel(const QString& text, QWidget* parent);
