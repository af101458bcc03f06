#include "features/onboarding/domain/setup_request.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/password_hasher.h"

#include <QRegularExpression>

namespace {

// The longest name the organisation, establishment and user tables accept.
constexpr qsizetype maxNameLength = 200;
// The most that bcrypt hashes, counted in UTF-8 bytes.
constexpr qsizetype maxPasswordBytes = 72;

} // namespace

void validateSetupRequest(const SetupRequest& request)
{
    const QString name = request.name.trimmed();
    if (name.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom commercial est obligatoire.")));
    if (name.size() > maxNameLength)
        throw ValidationException(tr(QStringLiteral("Le nom commercial ne doit pas dépasser 200 caractères.")));

    const QString fullName = request.adminFullName.trimmed();
    if (fullName.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom de l'administrateur est obligatoire.")));
    if (fullName.size() > maxNameLength)
        throw ValidationException(
            tr(QStringLiteral("Le nom de l'administrateur ne doit pas dépasser 200 caractères.")));

    static const QRegularExpression username(QStringLiteral("^[a-zA-Z0-9._-]{3,40}$"));
    if (!username.match(request.adminUsername.trimmed()).hasMatch())
        throw ValidationException(
            tr(QStringLiteral("L'identifiant doit contenir 3 à 40 caractères (lettres, chiffres, . _ -).")));

    // Thrown as the rule gives it: the screen translates refusals when it shows them.
    if (const std::optional<QString> broken = PasswordHasher::validate(request.adminPassword))
        throw ValidationException(*broken);
    // bcrypt reads at most 72 bytes and refuses to hash more: say so instead of failing later.
    if (request.adminPassword.toUtf8().size() > maxPasswordBytes)
        throw ValidationException(tr(QStringLiteral("Le mot de passe est trop long (72 caractères au plus).")));

    if (request.currencyCode.size() != 3)
        throw ValidationException(tr(QStringLiteral("Devise invalide.")));
}
