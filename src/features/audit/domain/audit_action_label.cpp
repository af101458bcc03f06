#include "features/audit/domain/audit_action_label.h"

#include <QHash>

QString auditActionLabel(const QString& action)
{
    static const QHash<QString, QString> labels = {
        { QStringLiteral("setup"), QStringLiteral("Configuration initiale") },
        { QStringLiteral("login"), QStringLiteral("Connexion") },
        { QStringLiteral("login_failed"), QStringLiteral("Échec de connexion") },
        { QStringLiteral("create"), QStringLiteral("Création") },
        { QStringLiteral("update"), QStringLiteral("Modification") },
        { QStringLiteral("activate"), QStringLiteral("Activation") },
        { QStringLiteral("deactivate"), QStringLiteral("Désactivation") },
        { QStringLiteral("sale_validated"), QStringLiteral("Vente validée") },
        { QStringLiteral("sale_cancelled"), QStringLiteral("Vente annulée") },
        { QStringLiteral("customer_payment"), QStringLiteral("Règlement client") },
        { QStringLiteral("stock_in"), QStringLiteral("Entrée de stock") },
        { QStringLiteral("stock_loss"), QStringLiteral("Perte de stock") },
        { QStringLiteral("stock_adjust"), QStringLiteral("Ajustement de stock") },
        { QStringLiteral("cash_open"), QStringLiteral("Ouverture de caisse") },
        { QStringLiteral("cash_close"), QStringLiteral("Clôture de caisse") },
        { QStringLiteral("cash_in"), QStringLiteral("Entrée d'espèces") },
        { QStringLiteral("cash_out"), QStringLiteral("Sortie d'espèces") },
        { QStringLiteral("module_enable"), QStringLiteral("Module activé") },
        { QStringLiteral("module_disable"), QStringLiteral("Module désactivé") },
        { QStringLiteral("backup"), QStringLiteral("Sauvegarde") },
    };
    return labels.value(action, action);
}
