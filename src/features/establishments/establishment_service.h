#pragma once

// The shops of an organisation: which exist, which a user may work in, creating one with what
// it takes over from the shop the user works in, recording the shop this computer works for,
// and comparing the shops' figures.
//
// Shop operations write no audit entry. Every synchronised row is written through its own
// TrackedWrites under the session's computer id; `devices` and `app_settings` rows stay on
// this computer and are written plainly.

#include "features/establishments/shop_stats.h"

#include "core/database/app_database.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

struct AppSession;

class EstablishmentService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit EstablishmentService(AppDatabase& database, SystemClock clock = {});

    // Creates a shop of the session's organisation and returns its row. Requires "settings.update".
    //
    // In one transaction, with one time stamp "now":
    //   establishments      trimmed name, the next free code (nextShopCode over every code of
    //                       the organisation, deleted shops included), no address, the typed
    //                       city and phone (trimmed; blank takes the current shop's), the
    //                       current shop's e-mail, time zone and language;
    //   user_establishments the creating user, with the role of his live link to the current shop;
    //   warehouses          "MAG<n>" "Magasin <name>", default;
    //   cash_registers      "CAISSE<n>" "Caisse <name>";
    //   copies of the current shop's live rows: establishment_modules (enabled flag kept,
    //   activated now, configuration "{}"), establishment_activities, payment_methods (active
    //   flag kept), expense_categories (made active); its app_settings rows (plain);
    //   with `copyCatalog`, its categories and products (CatalogCopy).
    // This computer keeps working for its current shop.
    //
    // Refuses, writing nothing:
    //   - without "settings.update": PermissionDeniedException;
    //   - a blank name: ValidationException "Le nom de la boutique est obligatoire.";
    //   - a name over 200 characters: ValidationException
    //     "Le nom de la boutique ne doit pas dépasser 200 caractères.";
    //   - a live shop of the organisation whose name equals it ignoring case (accents count):
    //     ValidationException "Une boutique porte déjà ce nom.";
    //   - the user without a live link to the current shop: std::runtime_error;
    //   - any failure while writing or copying, unchanged.
    Establishment create(const AppSession& session, const QString& name, const QString& city, const QString& phone,
                         bool copyCatalog);

    // The organisation's shops that are not deleted, active or not, by code.
    std::vector<Establishment> list(const QString& organizationId) const;

    // The shops `userId` may work in: a live link, a live and active shop; by code. No exception
    // for administrators.
    std::vector<Establishment> accessible(const QString& userId) const;

    // Records that the computer `deviceId` works for `establishmentId`; no other column changes.
    // Throws std::runtime_error "devices <id> introuvable" when no such row exists.
    void setDeviceEstablishment(const QString& deviceId, const QString& establishmentId);

    // The figures of every shop of `list`, in its order, from `start` (included) to the end of
    // `lastDay` in local time (the following midnight, excluded), so that everything dated on
    // the last day counts, up to its last millisecond. The stock value is the stock now.
    // Requires "reports.view" (PermissionDeniedException).
    std::vector<ShopStats> compare(const AppSession& session, const QDateTime& start, const QDate& lastDay) const;

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
};
