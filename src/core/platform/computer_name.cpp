/*
 * Sorts a stored name into one a person gave, kept as it is but for trimming, or a default rebuilt
 * from the short code. Showing and storing share that test, so they agree; only the shown default
 * is translated.
 */
#include "core/platform/computer_name.h"

#include "core/i18n/translation.h"
#include "core/platform/host_platform.h"

#include <QRegularExpression>

namespace {

// The set-up's own name as stored, "Poste <code>": its code, else empty.
QString defaultCodeIn(const QString& name)
{
    // Anchored at both ends: "Poste P07" gives "P07", but "Poste P07 bis" gives nothing and can
    // still count as a person's name.
    static const QRegularExpression stored(QStringLiteral("^Poste (P\\d+)$"));
    const QRegularExpressionMatch match = stored.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool givenByAPerson(const QString& name, const QString& shortCode)
{
    const std::optional<QString> host = networkHostName();
    return !name.isEmpty() && name != QLatin1String("Poste principal") && !(host && name.compare(*host, Qt::CaseInsensitive) == 0)
           && name != QStringLiteral("Poste ") + shortCode.trimmed() && defaultCodeIn(name).isEmpty();
}

} // namespace

QString defaultComputerName(const QString& shortCode)
{
    if (shortCode.trimmed().isEmpty())
        return tr(QStringLiteral("Poste inconnu"));
    return tr(QStringLiteral("Poste {a}"), { { QStringLiteral("a"), shortCode.trimmed() } });
}

QString shownComputerName(const std::optional<QString>& storedName, const QString& shortCode)
{
    const QString name = storedName.value_or(QString()).trimmed();
    if (givenByAPerson(name, shortCode))
        return name;
    const QString code = defaultCodeIn(name);
    // The code inside the stored name serves only when `shortCode` is blank: "Poste P02" then
    // keeps P02 instead of becoming "Poste inconnu".
    return defaultComputerName(shortCode.trimmed().isEmpty() && !code.isEmpty() ? code : shortCode);
}

std::optional<QString> storedComputerName(const std::optional<QString>& storedName, const QString& shortCode)
{
    const QString name = storedName.value_or(QString()).trimmed();
    if (givenByAPerson(name, shortCode))
        return name;
    if (shortCode.trimmed().isEmpty())
        return std::nullopt;
    // Left untranslated, since defaultCodeIn matches only the French form.
    return QStringLiteral("Poste ") + shortCode.trimmed();
}
