/*
 * Holds the fixed list of business activities in memory and gives every caller the same read-only
 * instance.
 */
#include "core/constants/activities.h"

// Names and descriptions are returned as plain French text, untranslated, so the list stays the
// same whatever the language and the caller translates when showing it.
const std::vector<ActivityDefinition>& activityDefinitions()
{
    // The first call builds the list, once even when several threads call together. Callers see
    // the entries in the order written here, so a new one goes before "other" to keep that one
    // last. Treat a code as permanent: the id of its seeded row is derived from it, so renaming
    // "shop" would give that activity a different id.
    static const std::vector<ActivityDefinition> definitions {
        { .code = QStringLiteral("general_trade"), .name = QStringLiteral("Commerce général"),
          .description = QStringLiteral("Vente de marchandises diverses") },
        { .code = QStringLiteral("shop"), .name = QStringLiteral("Boutique et magasin"),
          .description = QStringLiteral("Vente au détail en magasin") },
        { .code = QStringLiteral("supermarket"), .name = QStringLiteral("Supermarché"),
          .description = QStringLiteral("Rayons, codes-barres et promotions") },
        { .code = QStringLiteral("restaurant"), .name = QStringLiteral("Restaurant"),
          .description = QStringLiteral("Tables, commandes et cuisine") },
        { .code = QStringLiteral("bar"), .name = QStringLiteral("Bar et cafétéria"),
          .description = QStringLiteral("Service rapide et consommations") },
        { .code = QStringLiteral("hotel"), .name = QStringLiteral("Hôtel et hébergement"),
          .description = QStringLiteral("Chambres, réservations et séjours") },
        { .code = QStringLiteral("pharmacy"), .name = QStringLiteral("Pharmacie"),
          .description = QStringLiteral("Lots, péremption et traçabilité") },
        { .code = QStringLiteral("workshop"), .name = QStringLiteral("Atelier et garage"),
          .description = QStringLiteral("Réparations et ordres de travail") },
        { .code = QStringLiteral("beauty"), .name = QStringLiteral("Salon de coiffure et esthétique"),
          .description = QStringLiteral("Rendez-vous et prestations") },
        { .code = QStringLiteral("laundry"), .name = QStringLiteral("Pressing et blanchisserie"),
          .description = QStringLiteral("Réception, suivi et livraison") },
        { .code = QStringLiteral("services"), .name = QStringLiteral("Prestations de services"),
          .description = QStringLiteral("Prestations et facturation") },
        { .code = QStringLiteral("wholesale"), .name = QStringLiteral("Distribution et grossiste"),
          .description = QStringLiteral("Tarifs grossistes et volumes") },
        { .code = QStringLiteral("production"), .name = QStringLiteral("Entreprise de production"),
          .description = QStringLiteral("Matières premières et fabrication") },
        { .code = QStringLiteral("other"), .name = QStringLiteral("Autre activité"),
          .description = QStringLiteral("Configuration libre") },
    };
    // Returned by reference to a constant static, so entries are not copied and pointers to them
    // stay valid between calls.
    return definitions;
}
