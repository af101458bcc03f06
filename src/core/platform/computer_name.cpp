#include "core/platform/computer_name.h"

#include "core/i18n/translation.h"
#include "core/platform/host_platform.h"

QString defaultComputerName(const QString& shortCode)
{
    if (shortCode.trimmed().isEmpty())
        return tr(QStringLiteral("Poste inconnu"));
    return tr(QStringLiteral("Poste {a}"), { { QStringLiteral("a"), shortCode.trimmed() } });
}

QString shownComputerName(const std::optional<QString>& storedName, const QString& shortCode)
{
    const QString name = storedName.value_or(QString()).trimmed();
    const std::optional<QString> host = networkHostName();
    const bool fromTheSystem = name.isEmpty() || name == QLatin1String("Poste principal")
                               || (host && name.compare(*host, Qt::CaseInsensitive) == 0)
                               || name == QStringLiteral("Poste ") + shortCode.trimmed();
    return fromTheSystem ? defaultComputerName(shortCode) : name;
}
