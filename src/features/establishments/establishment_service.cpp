/*
 * Creates a shop modelled on the one the session works in, lists shops, ties a computer to a shop
 * and gathers the figures for a comparison. create checks the right and the name first, then does
 * its writing in one transaction, starting with the shop row that the others refer to.
 * Synchronised rows go through m_writes, which works on the same database and clock as the
 * service, while devices and app_settings are written directly. create and compare both build on
 * list, so a deleted shop neither blocks a name nor appears in the figures.
 */
#include "features/establishments/establishment_service.h"

#include "features/establishments/catalog_copy.h"
#include "features/establishments/shop_comparison.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/shop_codes.h"

#include <QTime>

#include <stdexcept>

namespace {

// The longest shop name the establishments table accepts.
constexpr qsizetype maxShopNameLength = 200;

const QString liveOfShop = QStringLiteral("establishment_id = ? AND deleted_at IS NULL");

// A typed text trimmed, none when blank.
std::optional<QString> blank(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// `french` with "{a}" replaced by `value`, once translated.
QString filled(const QString& french, const QString& value)
{
    // The text with "{a}" still in it is what gets translated; replacing first would look up a
    // sentence that contains the shop's name. Where the French is kept, "Magasin {a}" with "Nord"
    // gives "Magasin Nord".
    return tr(french).replace(QStringLiteral("{a}"), value);
}

} // namespace

EstablishmentService::EstablishmentService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
{
}

std::vector<Establishment> EstablishmentService::list(const QString& organizationId) const
{
    // Inactive shops are kept on purpose of both callers below: create treats their names as
    // taken, and compare still reports their figures.
    return m_database.establishments().select(QStringLiteral("organization_id = ? AND deleted_at IS NULL"),
                                              { organizationId }, QStringLiteral("code"));
}

std::vector<Establishment> EstablishmentService::accessible(const QString& userId) const
{
    // The IN subquery gives a shop once, however many live links the user has to it; a join would
    // repeat it.
    return m_database.establishments().select(
        QStringLiteral("deleted_at IS NULL AND is_active = 1 AND id IN "
                       "(SELECT establishment_id FROM user_establishments WHERE user_id = ? AND deleted_at IS NULL)"),
        { userId }, QStringLiteral("code"));
}

void EstablishmentService::setDeviceEstablishment(const QString& deviceId, const QString& establishmentId)
{
    DevicesCompanion changes;
    changes.establishmentId = std::optional<QString>(establishmentId);
    // The number of updated rows serves as the existence check, so no lookup is needed beforehand:
    // zero means that no device has this id.
    if (m_database.devices().update(changes, QStringLiteral("id = ?"), { deviceId }) == 0)
        throw std::runtime_error(QStringLiteral("devices %1 introuvable").arg(deviceId).toStdString());
}

Establishment EstablishmentService::create(const AppSession& session, const QString& name, const QString& city,
                                           const QString& phone, bool copyCatalog)
{
    // Checked before anything is read or written, so a refused call never opens the transaction.
    session.require(QStringLiteral("settings.update"));

    const QString shopName = name.trimmed();
    if (shopName.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom de la boutique est obligatoire.")));
    // The trimmed name is measured, so 200 letters followed by a space pass. size() counts UTF-16
    // units, which makes an emoji count as two.
    if (shopName.size() > maxShopNameLength)
        throw ValidationException(tr(QStringLiteral("Le nom de la boutique ne doit pas dépasser 200 caractères.")));

    // Compared in memory because QString also lowers accented letters: "ÉPICERIE" clashes with
    // "Épicerie", while "Epicerie" does not.
    const QString lowered = shopName.toLower();
    for (const Establishment& shop : list(session.organization.id)) {
        if (shop.name.toLower() == lowered)
            throw ValidationException(tr(QStringLiteral("Une boutique porte déjà ce nom.")));
    }

    const QString sourceId = session.establishment.id;
    const QString deviceId = session.deviceId;
    const QDateTime now = m_clock.now();

    // Whatever the lambda returns becomes the result of create. An exception leaving it, from the
    // missing link below or from the last product copied, undoes the rows already written.
    return m_database.transaction([&] {
        // The shop as stored now; the session's copy was read at sign-in.
        const Establishment source = m_database.establishments().findById(sourceId).value_or(session.establishment);

        // Codes of deleted shops stay taken (unique per organisation), so all of them count. Read
        // under the write lock, so that a shop pulled meanwhile cannot take the code first.
        QStringList codes;
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT code FROM establishments WHERE organization_id = ?"), { session.organization.id }))
            codes.append(row.at(0).toString());
        const QString code = nextShopCode(codes);

        // Looked up before the first insert because step 2 needs its role. Without a link of his
        // own to the new shop, the creator would not find it in accessible.
        const std::optional<UserEstablishment> ownLink = m_database.userEstablishments().selectOne(
            QStringLiteral("user_id = ? AND establishment_id = ? AND deleted_at IS NULL"), { session.user.id, sourceId });
        if (!ownLink)
            throw std::runtime_error("no live link of the user to the current establishment");

        // 1. The shop.
        EstablishmentsCompanion shopValues = EstablishmentsCompanion::insert(newId(), session.organization.id, shopName, code);
        shopValues.address = std::nullopt;
        const std::optional<QString> typedCity = blank(city);
        const std::optional<QString> typedPhone = blank(phone);
        // City and phone fall back separately: with only spaces typed for the city and "123" for
        // the phone, the shop takes the source's city and the phone "123".
        shopValues.city = typedCity ? typedCity : source.city;
        shopValues.phone = typedPhone ? typedPhone : source.phone;
        shopValues.email = source.email;
        shopValues.timezone = source.timezone;
        shopValues.language = source.language;
        // The instant was read once before the transaction. Step 5 uses it again for activatedAt,
        // so the shop and its modules carry exactly the same time.
        shopValues.createdAt = now;
        shopValues.updatedAt = now;
        // This insert must come first, since every later row carries shop.id. It returns the
        // stored row, which is also what create hands back.
        const Establishment shop =
            m_writes.insert(m_database.establishments(), shopValues, deviceId, QStringLiteral("establishment"));

        // 2. The creator works there with the role he has here.
        m_writes.insert(m_database.userEstablishments(),
                        UserEstablishmentsCompanion::insert(newId(), session.user.id, shop.id, ownLink->roleId),
                        deviceId, QStringLiteral("user_establishment"));

        // 3. Its first warehouse and 4. its first cash register.
        WarehousesCompanion warehouse = WarehousesCompanion::insert(
            newId(), shop.id, filled(QStringLiteral("Magasin {a}"), shopName), warehouseCodeFor(code));
        // The shop starts with this single warehouse, so it has to be the default one. Its code,
        // like the cash register's, is derived from the shop's new code.
        warehouse.isDefault = true;
        m_writes.insert(m_database.warehouses(), warehouse, deviceId, QStringLiteral("warehouse"));
        m_writes.insert(m_database.cashRegisters(),
                        CashRegistersCompanion::insert(newId(), shop.id, filled(QStringLiteral("Caisse {a}"), shopName),
                                                       cashRegisterCodeFor(code)),
                        deviceId, QStringLiteral("cash_register"));

        // 5. Modules, switched on or off as here, activated now, with a fresh configuration.
        for (const EstablishmentModule& module :
             m_database.establishmentModules().select(liveOfShop, { sourceId }, QStringLiteral("rowid"))) {
            // Only the link between shop and module is new; moduleId is kept, as both shops refer
            // to the same module. The source's configuration is not set in these values, so it is
            // not carried over.
            EstablishmentModulesCompanion values = EstablishmentModulesCompanion::insert(newId(), shop.id, module.moduleId);
            values.isEnabled = module.isEnabled;
            values.activatedAt = std::optional<QDateTime>(now);
            m_writes.insert(m_database.establishmentModules(), values, deviceId, QStringLiteral("establishment_module"));
        }

        // 6. Activities.
        for (const EstablishmentActivity& activity :
             m_database.establishmentActivities().select(liveOfShop, { sourceId }, QStringLiteral("rowid"))) {
            // As with modules, the activity type is shared and keeps its id; only the row that
            // ties it to the shop is new.
            EstablishmentActivitiesCompanion values =
                EstablishmentActivitiesCompanion::insert(newId(), shop.id, activity.activityTypeId);
            values.isPrimary = activity.isPrimary;
            m_writes.insert(m_database.establishmentActivities(), values, deviceId,
                            QStringLiteral("establishment_activity"));
        }

        // 7. Payment methods, active or not as here.
        for (const PaymentMethod& method :
             m_database.paymentMethods().select(liveOfShop, { sourceId }, QStringLiteral("rowid"))) {
            // The code is kept along with the name, so a method has the same code in both shops
            // although its row id differs.
            PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), shop.id, method.name, method.code);
            values.affectsCash = method.affectsCash;
            values.isActive = method.isActive;
            m_writes.insert(m_database.paymentMethods(), values, deviceId, QStringLiteral("payment_method"));
        }

        // 8. Expense categories, all offered in the new shop.
        for (const ExpenseCategory& category :
             m_database.expenseCategories().select(liveOfShop, { sourceId }, QStringLiteral("rowid"))) {
            // The source's active flag is deliberately not read here: a category switched off
            // there is copied too, and comes out offered in the new shop.
            ExpenseCategoriesCompanion values = ExpenseCategoriesCompanion::insert(newId(), shop.id, category.name);
            values.description = category.description;
            m_writes.insert(m_database.expenseCategories(), values, deviceId, QStringLiteral("expense_category"));
        }

        // 9. The shop's settings (installation-wide ones already apply everywhere). Plain.
        m_database.customStatement(
            QStringLiteral("INSERT OR REPLACE INTO app_settings (key, establishment_id, value) "
                           "SELECT key, ?, value FROM app_settings WHERE establishment_id = ?"),
            { shop.id, sourceId });

        // 10. The catalogue.
        if (copyCatalog)
            CatalogCopy(m_database, m_writes).copy(sourceId, shop.id, deviceId);

        return shop;
    });
}

std::vector<ShopStats> EstablishmentService::compare(const AppSession& session, const QDateTime& start,
                                                     const QDate& lastDay) const
{
    // Checked before any shop is read, so a user without the right gets no partial figures.
    session.require(QStringLiteral("reports.view"));

    // The period ends where the day after `lastDay` begins, so a sale at 23:59:59.5 still counts.
    const QDateTime until(lastDay.addDays(1), QTime(0, 0));
    // With a last day of 31 March, the bound above is 1 April at 00:00 local time. Every shop is
    // read with the same two bounds, which keeps the figures comparable, and an organisation
    // without live shops gives an empty result.
    std::vector<ShopStats> figures;
    for (const Establishment& shop : list(session.organization.id))
        figures.push_back(readShopStats(m_database, shop, start, until));
    return figures;
}
