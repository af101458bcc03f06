#pragma once

// The application composed over a benchmark database, as the program composes it at start, for
// the benchmarks of whole screens.

#include <QString>

#include <memory>

class AppContext;
class BenchDatabase;
struct AppSession;

// Hands `database`'s open copy over to the application, whose folders are made under `folder`,
// and signs `session` in.
std::unique_ptr<AppContext> composeBenchApplication(BenchDatabase& database, const QString& folder,
                                                    const AppSession& session);
