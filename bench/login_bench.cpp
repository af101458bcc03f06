// The two refused sign-ins at the program's bcrypt cost: an identifier no account has and a
// wrong password of an existing account. Both check the typed password (the first against a
// dummy hash of the same cost), so their times are the same and an observer timing refusals
// learns nothing of which identifiers exist. The "checks" counter shows the check per refusal.

#include "features/auth/data/auth_service.h"

#include "core/database/app_database.h"
#include "core/database/schema_migration.h"
#include "core/errors/failures.h"
#include "core/modules/module_registry.h"
#include "core/security/password_hasher.h"
#include "core/utils/ids.h"
#include "modules/modules.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString benchKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// A database with one organisation and one account, "gerant", whose password is "secret123".
struct LoginBench {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
    const ModuleRegistry registry = buildModuleRegistry();
    const PasswordHasher hasher;  // the program's cost
    std::unique_ptr<AuthService> auth;

    LoginBench()
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.sqlite"));
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [path] { return path; }, benchKey, [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        const QString organization = newId();
        database->customStatement(QStringLiteral("INSERT INTO organizations (id, name, currency_code) VALUES (?, ?, ?)"),
                                  {organization, QStringLiteral("Banc d'essai"), QStringLiteral("XAF")});
        database->customStatement(
            QStringLiteral("INSERT INTO users (id, organization_id, full_name, username, password_hash) VALUES (?, ?, ?, ?, ?)"),
            {newId(), organization, QStringLiteral("Gérant"), QStringLiteral("gerant"), hasher.hash(QStringLiteral("secret123"))});
        auth = std::make_unique<AuthService>(*database, registry, hasher);
    }
};

void refusedLogin(benchmark::State& state, const QString& identifier)
{
    LoginBench bench;
    const quint64 checksBefore = PasswordHasher::verificationCount();
    for (auto _ : state) {
        try {
            bench.auth->login(identifier, QStringLiteral("mauvais"));
            state.SkipWithError("the login was not refused");
        } catch (const BusinessException&) {
        }
    }
    state.counters["checks"] = benchmark::Counter(double(PasswordHasher::verificationCount() - checksBefore),
                                                  benchmark::Counter::kAvgIterations);
}

void unknownIdentifier(benchmark::State& state) { refusedLogin(state, QStringLiteral("personne")); }
BENCHMARK(unknownIdentifier)->Iterations(8)->Unit(benchmark::kMillisecond);

void wrongPassword(benchmark::State& state) { refusedLogin(state, QStringLiteral("gerant")); }
BENCHMARK(wrongPassword)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace
