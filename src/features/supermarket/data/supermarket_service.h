#pragma once

// The supermarket module's one service: promotions and the product context the till prices
// with, aisles and their figures, variable-weight labels and the resolution of scanned codes.
//
// Contract
//   - Every writing operation checks its permission first, then validates, then runs one
//     transaction (joining the caller's as a savepoint); a refusal writes nothing.
//   - A promotion, aisle or category of another establishment than the session's is refused
//     exactly like a missing one ("Promotion introuvable.", "Rayon introuvable.",
//     "Famille introuvable.").
//   - Synchronised rows are written through TrackedWrites; audit entries are named with each
//     operation. Saving an aisle and assigning families record none.
//   - Date-times are compared as instants (julianday), never as stored texts.
//   - Every value reaches SQL as a bound parameter.

#include "features/supermarket/domain/aisle_view.h"
#include "features/supermarket/domain/promotion_draft.h"
#include "features/supermarket/domain/weight_barcode.h"

#include "core/database/app_database.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// The aisle and category of a product (both optional), by product id.
struct ProductPromoContext {
    std::optional<QString> aisleId;
    std::optional<QString> categoryId;

    bool operator==(const ProductPromoContext&) const = default;
};

class SupermarketService final
{
public:
    static inline const QString barcodeSettingsKey = QStringLiteral("scale_barcodes");

    // The database is borrowed and must outlive the service.
    explicit SupermarketService(AppDatabase& database, SystemClock clock = {});

    // --- Promotions at the till ---

    // The establishment's undeleted promotions that are on and whose end is absent or after now
    // (those still to start included), by start, then creation.
    std::vector<Promotion> activePromotions(const QString& establishmentId);
    // One query for the distinct ids; an empty list reads nothing. Unknown ids are missing.
    QHash<QString, ProductPromoContext> promoContext(const std::vector<QString>& productIds);

    // --- Promotions management ---

    // "supermarket.create" (new) or "supermarket.update" (given id); validates; writes the kind's
    // own values only (others absent), the target id only when the target is not "all", the days
    // sorted and joined by ","; the on/off flag of an edited promotion stays. Audited
    // "promotion_created" / "promotion_updated" with name, kind, target, starts and ends.
    Promotion savePromotion(const AppSession& session, const PromotionDraft& draft,
                            const std::optional<QString>& promotionId = std::nullopt);
    // Throws ValidationException with the first failure, in this order:
    //   "Donnez un nom à la promotion.", "Type de promotion inconnu.", "Cible inconnue.",
    //   "Choisissez le produit, la famille ou le rayon concerné.",
    //   "Pourcentage invalide (0 à 100 %).", "Un prix promotionnel porte sur un seul produit.",
    //   "Prix promotionnel invalide.", "Lot invalide : par exemple 3 achetés, 2 payés.",
    //   "La fin doit suivre le début.", "Jour de la semaine invalide.".
    static void _validate(const PromotionDraft& draft);
    // "supermarket.delete": stamped deleted and switched off; audited "promotion_deleted".
    void deletePromotion(const AppSession& session, const QString& promotionId);
    // "supermarket.update"; audited "promotion_enabled" / "promotion_disabled".
    void setPromotionActive(const AppSession& session, const QString& promotionId, bool active);
    // The establishment's undeleted promotions, latest start first.
    WatchedQuery* watchPromotions(const QString& establishmentId, QObject* parent);
    static std::vector<Promotion> promotionsOf(const WatchedQuery& query);
    // The establishment's active, undeleted products as (id, name), by name: all of them, or those
    // among `ids` (how the list names the products its promotions target).
    std::vector<std::pair<QString, QString>> activeProductNames(const QString& establishmentId,
                                                                const std::optional<QSet<QString>>& ids = std::nullopt);

    // --- Aisles ---

    // The establishment's undeleted, active aisles by position, then name.
    WatchedQuery* watchAisles(const QString& establishmentId, QObject* parent);
    static std::vector<Aisle> aislesOf(const WatchedQuery& query);
    // "supermarket.create" (new) or "supermarket.update". Refuses an empty name ("Le nom du rayon
    // est obligatoire.") and a name another undeleted aisle has in any case ("Le rayon « {a} »
    // existe déjà."). A new aisle without a position goes after every aisle row, deleted ones
    // included; an edited one keeps its position when none is given. Not audited.
    Aisle saveAisle(const AppSession& session, const std::optional<QString>& code, const std::optional<QString>& id,
                    const QString& name, std::optional<qint64> position = std::nullopt);
    // "supermarket.delete": its families lose their aisle, it is stamped deleted and switched
    // off; audited "aisle_deleted".
    void deleteAisle(const AppSession& session, const QString& aisleId);
    // "supermarket.update": the categories move to the aisle (none: out of any aisle). Refuses an
    // unknown aisle and a category that is not an undeleted one of the establishment. Not audited.
    void assignCategories(const AppSession& session, const std::optional<QString>& aisleId,
                          const QSet<QString>& categoryIds);
    // The views of `aisles` (as watchAisles gives them, in their order) with their families and
    // figures: products and stock now, sales and margin of the 30 days up to now.
    std::vector<AisleView> aisleViews(const QString& establishmentId, const std::vector<Aisle>& aisles);

    // --- Weight labels and scans ---

    // The stored settings of the establishment; the defaults when none is stored or the value
    // is not JSON; each key of the wrong shape reads as its default.
    WeightBarcodeSettings barcodeSettings(const QString& establishmentId);
    // "supermarket.update". Refuses itemDigits outside 4 to 6 ("Le code article compte 4 à 6
    // chiffres.") then an empty prefix list or a prefix other than 20 to 29 ("Préfixes invalides :
    // codes à usage interne 20 à 29."). Audited "scale_barcode_settings" on the establishment.
    void saveBarcodeSettings(const AppSession& session, const WeightBarcodeSettings& settings);
    // The product of a code: its own barcode or reference first, else a label's PLU with the
    // label's weight (a price label: the weight the price buys at the sale price). Absent when
    // nothing matches; never a failure. The stored settings are read when none are given.
    std::optional<ScanResult> resolveScan(const QString& establishmentId, const QString& code,
                                          const std::optional<WeightBarcodeSettings>& settings = std::nullopt);
    std::optional<Product> _findByCode(const QString& establishmentId, const QString& code);

    // --- Label-scale article file ---

    // The establishment's active, undeleted products whose unit has decimals (sold by weight),
    // with their unit, by name. Read-only, no permission.
    std::vector<std::pair<Product, std::optional<Unit>>> scaleArticles(const QString& establishmentId);
    // "supermarket.export". The article file of the label scales as text: the header
    // "PLU;Libelle;Prix_unitaire;Unite;Taxe_pct;Prefixe", then one line per article whose
    // reference is all digits and no longer than itemDigits (others skipped and counted), each
    // line ending with CR LF. A name or unit beginning with "=", "+", "-", "@" or a tab gets a
    // leading apostrophe (the file is opened by the spreadsheet program). Audited "scale_export"
    // with {"skipped": n}.
    QString scaleExportCsv(const AppSession& session);
    // The file's bytes: Latin-1, every character beyond U+00FF written "?".
    static QByteArray scaleFileBytes(const QString& text);
    std::optional<Product> _findByPlu(const QString& establishmentId, const QString& plu);

private:
    Promotion ownPromotion(const AppSession& session, const QString& promotionId);
    Aisle ownAisle(const AppSession& session, const QString& aisleId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
};
