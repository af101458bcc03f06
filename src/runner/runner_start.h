#pragma once

// The runner's start, step by step (main() prepares the console and COM, then the Qt
// application, then calls runRunner):
//   1. one copy per user session (SingleInstance): when another copy runs, it is asked to bring
//      its window back and this start ends with code 0 (after waiting at most 5000 ms for a copy
//      that holds the lock without answering);
//   2. the application's arguments (applicationArguments);
//   3. the application's entry point from data/ and its root view in the main window, opened
//      with the title "OStrel", the origin (10, 10) and 1366 × 800 logical pixels, the product's
//      icon and the user's title-bar theme; a raise request of a later start brings it back;
//   4. the event loop until the window closes: code 0.
// When the application or its view cannot be made, the window is never shown: the failure box
// (no owner, the error icon, the title "OStrel", startFailureText()) is shown and the code is 1.

#include "app/app_entry.h"

#include <QString>
#include <QStringList>

#include <functional>

class MainWindow;
class SingleInstance;

// Resolves the application's entry point; nullptr, with `errorText` telling why, when it cannot.
using ApplicationLoader = std::function<OstrelCreateRootView(QString& errorText)>;

// The application library of `folder` (the data folder beside the executable by default).
ApplicationLoader applicationFrom(const QString& folder = {});

// The two paragraphs of the failure box, with the build's support number.
QString startFailureText();

// Steps 2 to 4 over a copy that already holds its single instance (`instance`, or none when it
// runs unguarded). `opened`, when given, receives the shown window before the event loop starts.
int runMainWindow(const QStringList& processArguments, const ApplicationLoader& loader, SingleInstance* instance,
                  const std::function<void(MainWindow&)>& opened = {});

// The whole start, steps 1 to 4, over the process's arguments.
int runRunner(const ApplicationLoader& loader);
