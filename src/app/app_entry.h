#pragma once

// The contract between the runner and the application library: the runner loads data/app.so,
// resolves this one symbol and lets the returned view fill its main window. Nothing else
// crosses between the two.

#include <QtCore/qcontainerfwd.h>

class QWidget;

// Builds the application's root view inside `window`. `arguments` are the command-line
// arguments after the program's own path (the application ignores them). Returns nullptr when
// the view cannot be created.
using OstrelCreateRootView = QWidget* (*)(QWidget* window, const QStringList& arguments);

inline constexpr char ostrelCreateRootViewSymbol[] = "ostrelCreateRootView";
