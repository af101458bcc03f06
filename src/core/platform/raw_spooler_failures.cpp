#include "core/platform/raw_spooler_failures.h"

#include "core/i18n/translation.h"

#include <cerrno>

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

QString networkReason(NetworkFailure failure)
{
    switch (failure) {
    case NetworkFailure::noAnswer:
        return tr(QStringLiteral("pas de réponse dans le délai ; vérifiez qu'elle est allumée et sur le réseau"));
    case NetworkFailure::refused:
        return tr(QStringLiteral("connexion refusée ; vérifiez l'adresse et le port"));
    case NetworkFailure::closed:
        return tr(QStringLiteral("la connexion a été coupée pendant l'envoi"));
    case NetworkFailure::hostNotFound:
        return tr(QStringLiteral("adresse introuvable sur le réseau"));
    case NetworkFailure::unreachable:
        return tr(QStringLiteral("réseau injoignable depuis cet ordinateur"));
    case NetworkFailure::other:
        break;
    }
    return tr(QStringLiteral("erreur de réseau"));
}

NetworkFailure networkFailureOfErrno(int error)
{
    switch (error) {
    case ETIMEDOUT:
        return NetworkFailure::noAnswer;
    case ECONNREFUSED:
        return NetworkFailure::refused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return NetworkFailure::closed;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return NetworkFailure::unreachable;
    default:
        return NetworkFailure::other;
    }
}
