#include "core/platform/raw_spooler_failures.h"

#include "core/i18n/translation.h"

namespace {

QString withPrinter(const QString& french, const QString& printerName)
{
    return tr(french, { { QStringLiteral("a"), printerName } });
}

} // namespace

BusinessException printerNotFound(const QString& printerName)
{
    return BusinessException(withPrinter(
        QStringLiteral("Imprimante « {a} » introuvable : vérifiez qu'elle est installée et allumée."), printerName));
}

BusinessException printerRefusedJob(const QString& printerName)
{
    return BusinessException(
        withPrinter(QStringLiteral("L'imprimante « {a} » refuse le travail d'impression."), printerName));
}

BusinessException incompleteSend(const QString& printerName)
{
    return BusinessException(withPrinter(QStringLiteral("Envoi incomplet à l'imprimante « {a} »."), printerName));
}
