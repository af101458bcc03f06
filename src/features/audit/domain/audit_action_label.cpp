/*
 * Turns the codes stored in the audit journal into French wording, in two separate ways. Action
 * codes are looked up in a fixed table that is built once and shared by the whole process, and a
 * single lookup falls back to the code itself. Names for the kinds of row are assembled on each
 * call instead: four fixed entries come first, then the tables of the given database are walked
 * and each entity name is paired with the label of its table. The first name found for a kind is
 * kept, so the order of these steps decides which label wins. The two maps share no data and can
 * be used in either order.
 */
#include "features/audit/domain/audit_action_label.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/database/tables/declaration.h"
#include "core/synchronization/column_labels.h"

#include <QHash>

// Hands out the whole table by reference, so a caller can list the known codes as well as look one
// up. QHash iterates in no meaningful order, so a caller that displays the entries has to sort
// them. Labels are not unique: "cancel" and "cancelled" both give "Annulation", and "seat" and
// "seated" both give "Clients installés", so a label cannot be mapped back to a single code.
const QHash<QString, QString>& auditActionLabels()
{
    // Being a function-local static, the table is filled on the first call, and C++ guarantees
    // that this happens once even if several threads arrive together. It is const, so later
    // concurrent reads need no lock. Each code should appear once in the list: with a repeated key
    // QHash keeps a single entry, and one of the two labels would vanish without a compile error.
    static const QHash<QString, QString> labels = {
        { QStringLiteral("setup"), QStringLiteral("Configuration initiale") },
        { QStringLiteral("login"), QStringLiteral("Connexion") },
        { QStringLiteral("login_failed"), QStringLiteral("Échec de connexion") },
        { QStringLiteral("create"), QStringLiteral("Création") },
        { QStringLiteral("update"), QStringLiteral("Modification") },
        { QStringLiteral("delete"), QStringLiteral("Suppression") },
        { QStringLiteral("activate"), QStringLiteral("Activation") },
        { QStringLiteral("deactivate"), QStringLiteral("Désactivation") },
        { QStringLiteral("sale_validated"), QStringLiteral("Vente validée") },
        { QStringLiteral("sale_cancelled"), QStringLiteral("Vente annulée") },
        { QStringLiteral("sale_payment"), QStringLiteral("Paiement de vente") },
        { QStringLiteral("sale_return"), QStringLiteral("Retour de vente") },
        { QStringLiteral("customer_payment"), QStringLiteral("Règlement client") },
        { QStringLiteral("stock_in"), QStringLiteral("Entrée de stock") },
        { QStringLiteral("stock_loss"), QStringLiteral("Perte de stock") },
        { QStringLiteral("stock_adjust"), QStringLiteral("Ajustement de stock") },
        { QStringLiteral("transfer"), QStringLiteral("Transfert") },
        { QStringLiteral("cash_open"), QStringLiteral("Ouverture de caisse") },
        { QStringLiteral("cash_close"), QStringLiteral("Clôture de caisse") },
        { QStringLiteral("cash_in"), QStringLiteral("Entrée d'espèces") },
        { QStringLiteral("cash_out"), QStringLiteral("Sortie d'espèces") },
        { QStringLiteral("cash_drawer_opened"), QStringLiteral("Tiroir-caisse ouvert") },
        { QStringLiteral("module_enable"), QStringLiteral("Module activé") },
        { QStringLiteral("module_disable"), QStringLiteral("Module désactivé") },
        { QStringLiteral("backup"), QStringLiteral("Sauvegarde") },
        { QStringLiteral("backup_import"), QStringLiteral("Sauvegarde importée") },
        { QStringLiteral("import"), QStringLiteral("Import") },
        { QStringLiteral("logo_update"), QStringLiteral("Logo modifié") },
        { QStringLiteral("logo_remove"), QStringLiteral("Logo retiré") },
        { QStringLiteral("email_sent"), QStringLiteral("E-mail envoyé") },
        { QStringLiteral("email_settings"), QStringLiteral("Réglages de l'e-mail") },
        { QStringLiteral("print_settings"), QStringLiteral("Réglages d'impression") },
        { QStringLiteral("printer_settings"), QStringLiteral("Réglages de l'imprimante") },
        { QStringLiteral("scale_barcode_settings"), QStringLiteral("Réglages des étiquettes de balance") },
        { QStringLiteral("scale_export"), QStringLiteral("Envoi des articles à la balance") },
        { QStringLiteral("bar_categories"), QStringLiteral("Familles servies au bar") },
        { QStringLiteral("attach"), QStringLiteral("Pièce jointe ajoutée") },
        { QStringLiteral("detach"), QStringLiteral("Pièce jointe retirée") },
        { QStringLiteral("check_in"), QStringLiteral("Arrivée du client") },
        { QStringLiteral("check_out"), QStringLiteral("Départ du client") },
        { QStringLiteral("move_room"), QStringLiteral("Changement de chambre") },
        { QStringLiteral("room_status"), QStringLiteral("État de la chambre") },
        { QStringLiteral("add_charge"), QStringLiteral("Prestation ajoutée") },
        { QStringLiteral("cancel_charge"), QStringLiteral("Prestation annulée") },
        { QStringLiteral("charge_to_room"), QStringLiteral("Imputation sur la chambre") },
        { QStringLiteral("deposit"), QStringLiteral("Acompte") },
        { QStringLiteral("tourist_tax"), QStringLiteral("Taxe de séjour") },
        { QStringLiteral("add_item"), QStringLiteral("Ligne ajoutée") },
        { QStringLiteral("update_item"), QStringLiteral("Ligne modifiée") },
        { QStringLiteral("cancel_item"), QStringLiteral("Ligne annulée") },
        { QStringLiteral("add_task"), QStringLiteral("Tâche ajoutée") },
        { QStringLiteral("assign_task"), QStringLiteral("Tâche attribuée") },
        { QStringLiteral("task_status"), QStringLiteral("État d'une tâche") },
        { QStringLiteral("task_time"), QStringLiteral("Temps passé sur une tâche") },
        { QStringLiteral("cancel"), QStringLiteral("Annulation") },
        { QStringLiteral("cancelled"), QStringLiteral("Annulation") },
        { QStringLiteral("open"), QStringLiteral("Ouverture") },
        { QStringLiteral("reopen"), QStringLiteral("Réouverture") },
        { QStringLiteral("start"), QStringLiteral("Démarrage") },
        { QStringLiteral("complete"), QStringLiteral("Achèvement") },
        { QStringLiteral("deliver"), QStringLiteral("Livraison") },
        { QStringLiteral("bill"), QStringLiteral("Facturation") },
        { QStringLiteral("quote"), QStringLiteral("Devis remis") },
        { QStringLiteral("quote_status"), QStringLiteral("État du devis") },
        { QStringLiteral("contract_created"), QStringLiteral("Contrat créé") },
        { QStringLiteral("contract_status"), QStringLiteral("État du contrat") },
        { QStringLiteral("cost_update"), QStringLiteral("Coût modifié") },
        { QStringLiteral("dispense"), QStringLiteral("Délivrance") },
        { QStringLiteral("assign_batch"), QStringLiteral("Lot attribué") },
        { QStringLiteral("receive_batch"), QStringLiteral("Lot reçu") },
        { QStringLiteral("receive_purchase_batch"), QStringLiteral("Lot reçu sur un achat") },
        { QStringLiteral("destroy_batch"), QStringLiteral("Lot détruit") },
        { QStringLiteral("held_ticket_discarded"), QStringLiteral("Ticket en attente abandonné") },
        { QStringLiteral("aisle_deleted"), QStringLiteral("Rayon supprimé") },
        { QStringLiteral("appointment_booked"), QStringLiteral("Rendez-vous pris") },
        { QStringLiteral("booked"), QStringLiteral("Réservation prise") },
        { QStringLiteral("appointment_moved"), QStringLiteral("Rendez-vous déplacé") },
        { QStringLiteral("appointment_cancelled"), QStringLiteral("Rendez-vous annulé") },
        { QStringLiteral("appointment_no_show"), QStringLiteral("Client absent au rendez-vous") },
        { QStringLiteral("no_show"), QStringLiteral("Client absent") },
        { QStringLiteral("seat"), QStringLiteral("Clients installés") },
        { QStringLiteral("seated"), QStringLiteral("Clients installés") },
        { QStringLiteral("laundry_received"), QStringLiteral("Dépôt de pressing reçu") },
        { QStringLiteral("laundry_ready"), QStringLiteral("Dépôt de pressing prêt") },
        { QStringLiteral("laundry_delivered"), QStringLiteral("Dépôt de pressing rendu") },
        { QStringLiteral("payslip_paid"), QStringLiteral("Salaire versé") },
        { QStringLiteral("salary_advance"), QStringLiteral("Avance sur salaire") },
        { QStringLiteral("price_list_updated"), QStringLiteral("Liste de prix modifiée") },
        { QStringLiteral("promotion_created"), QStringLiteral("Promotion créée") },
        { QStringLiteral("promotion_updated"), QStringLiteral("Promotion modifiée") },
        { QStringLiteral("promotion_enabled"), QStringLiteral("Promotion activée") },
        { QStringLiteral("promotion_disabled"), QStringLiteral("Promotion désactivée") },
        { QStringLiteral("promotion_deleted"), QStringLiteral("Promotion supprimée") },
        { QStringLiteral("production_planned"), QStringLiteral("Fabrication planifiée") },
        { QStringLiteral("production_completed"), QStringLiteral("Fabrication terminée") },
        { QStringLiteral("production_cancelled"), QStringLiteral("Fabrication annulée") },
        { QStringLiteral("purchase_ordered"), QStringLiteral("Achat commandé") },
        { QStringLiteral("purchase_received"), QStringLiteral("Achat reçu") },
        { QStringLiteral("purchase_cancelled"), QStringLiteral("Achat annulé") },
        { QStringLiteral("purchase_return"), QStringLiteral("Retour au fournisseur") },
        { QStringLiteral("delivery_note_created"), QStringLiteral("Bon de livraison créé") },
        { QStringLiteral("delivery_note_delivered"), QStringLiteral("Bon de livraison livré") },
        { QStringLiteral("delivery_note_cancelled"), QStringLiteral("Bon de livraison annulé") },
        { QStringLiteral("wholesale_order"), QStringLiteral("Commande de gros") },
    };
    // The reference stays valid until the static is destroyed at program exit, so callers may hold
    // on to it without copying.
    return labels;
}

// Never fails: the result for an unlisted code looks just like a label. A caller that must tell
// the two apart has to test auditActionLabels().contains(action).
QString auditActionLabel(const QString& action)
{
    // The second argument is what value() returns when the key is absent. "stock_in" gives "Entrée
    // de stock", while an unlisted "foo" gives "foo" and an empty code gives an empty text. The
    // match is exact, so "Stock_In" would come back unchanged.
    return auditActionLabels().value(action, action);
}

// The map is rebuilt by a walk over all the tables on every call, so a caller labelling many rows
// should fetch it once and reuse it. A kind missing from the result has no label, and falling back
// to the code is left to the caller, unlike in auditActionLabel().
QHash<QString, QString> auditEntityLabels(AppDatabase& database)
{
    // What is not a table of its own.
    QHash<QString, QString> labels {
        { QStringLiteral("backup"), QStringLiteral("Sauvegarde") },
        { QStringLiteral("device"), QStringLiteral("Poste de travail") },
        { QStringLiteral("module"), QStringLiteral("Module") },
        { QStringLiteral("report"), QStringLiteral("Rapport") },
    };
    // The fixed entries are already in the map at this point, which gives them precedence over any
    // table.
    for (Table* table : database.allTables()) {
        // The key is the entity name from the declaration, not the table's name in the database.
        // fromStdString() reads the bytes as UTF-8.
        const QString entity = QString::fromStdString(table->declaration().entityName);
        // A table without an entity name has no code to file a label under. A name already present
        // is skipped because insert() would overwrite its label: a table whose entity name is
        // "device" leaves "Poste de travail" in place, and of two tables sharing an entity name
        // the first one with a label wins.
        if (entity.isEmpty() || labels.contains(entity))
            continue;
        // The label is looked up by table name but stored under the entity name. When there is
        // none, nothing is inserted, so a later table with the same entity name can still supply
        // it.
        if (const std::optional<QString> label = tableLabel(table->actualTableName()))
            labels.insert(entity, *label);
    }
    return labels;
}
