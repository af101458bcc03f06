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

BusinessException printerPaused(const QString& printerName)
{
    return BusinessException(
        withPrinter(QStringLiteral("L'imprimante « {a} » est en pause : le ticket attend dans sa file."), printerName));
}

BusinessException spoolerUnreachable(const QString& server, int port, const QString& reason)
{
    // The port first: its digits hold no placeholder, and the server, filled after, is never
    // searched again.
    return BusinessException(tr(QStringLiteral("Imprimante injoignable ({a}:{b}) : {c}"),
                                { { QStringLiteral("c"), reason }, { QStringLiteral("b"), port },
                                  { QStringLiteral("a"), server } }));
}
