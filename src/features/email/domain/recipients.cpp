#include "features/email/domain/recipients.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <QRegularExpression>

namespace {

// Unicode properties, so that \s also takes no-break and other Unicode spaces, as trimming does.
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

} // namespace

bool isEmailAddress(const QString& address)
{
    // Anchored at the very ends: "$" alone would also match before a final line break.
    static const QRegularExpression emailPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s,;]+@[^@\\s,;]+\\.[^@\\s,;]+")), unicode);
    return emailPattern.match(address).hasMatch();
}

QStringList parseRecipients(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"), unicode);
    QStringList addresses;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString address = piece.trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    if (addresses.isEmpty())
        throw ValidationException(tr(QStringLiteral("Indiquez au moins un destinataire.")));

    QStringList invalid;
    for (const QString& address : addresses) {
        if (!isEmailAddress(address))
            invalid << address;
    }
    if (!invalid.isEmpty())
        throw ValidationException(
            tr(QStringLiteral("Adresse e-mail invalide : {a}.")).replace(QStringLiteral("{a}"), invalid.join(QStringLiteral(", "))));
    return addresses;
}
