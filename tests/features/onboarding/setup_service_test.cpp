// The first-run set-up: what one set-up writes, table by table, what it queues for the account
// server, and that every refusal or failure leaves the database as it was.

#include "support/fixtures/onboarding_test.h"
#include "support/refusals.h"

#include "core/database/database_error.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <map>

namespace {

// Flattens one column of a result into text, keeping the row order, so a whole column can be
// checked with one QStringList comparison. Integers come out as digits, which is why the flags
// read further down are compared with "1" and "0". The default index 0 suits queries that select a
// single column.
QStringList column(const SqlRows& rows, int index = 0)
{
    QStringList values;
    for (const SqlRow& row : rows)
        values << row.at(index).toString();
    return values;
}

// Runs the full wizard request once before each test of this fixture, then keeps the resulting
// rows as members. The ids are only known after the set-up, so tests compare foreign keys with
// these members instead of fixed values.
class DefaultSetUpTest : public OnboardingTest
{
protected:
    // The base fixture goes first because everything below works through what it provides. The two
    // clock readings must enclose the set-up call tightly: they are the bounds between which the
    // stored creation date has to fall.
    void SetUp() override
    {
        OnboardingTest::SetUp();
        m_before = QDateTime::currentDateTime();
        m_adminId = setupService().setup(wizardRequest());
        m_after = QDateTime::currentDateTime();
        // These are copies read straight after the set-up, so they show the rows as first written.
        // Taking row 0 says nothing about there being just one; the tests check the table counts
        // themselves.
        m_device = m_database->devices().select().at(0);
        m_organization = m_database->organizations().select().at(0);
        m_establishment = m_database->establishments().select().at(0);
    }

    // Gives the codes of the modules switched on for the shop, in the order their rows were
    // inserted. Ordering by rowid makes that insertion order part of what is tested, and a module
    // stored with is_enabled = 0 would drop out of the list.
    QStringList enabledModules() const
    {
        return column(m_database->customSelect(
            QStringLiteral("SELECT m.code FROM establishment_modules em JOIN modules m ON m.id = em.module_id "
                           "WHERE em.establishment_id = ? AND em.is_enabled = 1 ORDER BY em.rowid"),
            { m_establishment.id }));
    }

    QDateTime m_before;
    QDateTime m_after;
    QString m_adminId;
    Device m_device;
    Organization m_organization;
    Establishment m_establishment;
};

TEST_F(DefaultSetUpTest, TheComputerTheOrganisationAndItsFirstShop)
{
    EXPECT_TRUE(setupService().isConfigured());

    ASSERT_EQ(count(QStringLiteral("devices")), 1);
    // The expected name comes from the service's own static function, since it depends on the
    // machine running the test. The next check is needed because two empty names would also
    // compare equal.
    EXPECT_EQ(m_device.deviceName, SetupService::deviceName());
    EXPECT_FALSE(m_device.deviceName.isEmpty());
#if defined(Q_OS_LINUX)
    EXPECT_EQ(m_device.platform, QStringLiteral("linux"));
#endif
    EXPECT_EQ(m_device.shortCode, QStringLiteral("P01"));
    EXPECT_TRUE(m_device.isCurrent);
    EXPECT_TRUE(m_device.isActive);
    // The computer is tied to the shop created in the same set-up, so both rows must agree on an
    // id that did not exist before the call.
    EXPECT_EQ(m_device.establishmentId, m_establishment.id);
    EXPECT_EQ(m_device.lastSyncAt, std::nullopt);

    ASSERT_EQ(count(QStringLiteral("organizations")), 1);
    EXPECT_EQ(m_organization.name, QStringLiteral("Boutique Awa"));
    EXPECT_EQ(m_organization.legalName, QStringLiteral("Awa Commerce SARL"));
    EXPECT_EQ(m_organization.email, QStringLiteral("contact@awa.cm"));
    EXPECT_EQ(m_organization.phone, QStringLiteral("+237 699 00 00 00"));
    EXPECT_EQ(m_organization.country, QStringLiteral("Cameroun"));
    EXPECT_EQ(m_organization.currencyCode, QStringLiteral("XAF"));
    EXPECT_EQ(m_organization.taxId, QStringLiteral("M012345678901A"));
    EXPECT_EQ(m_organization.logoPath, std::nullopt);
    EXPECT_EQ(m_organization.status, QStringLiteral("active"));
    // The exact time cannot be known, so it is bracketed by the readings taken around the call.
    // The other dates are then compared with this one for equality, which holds because the whole
    // set-up shares a single timestamp instead of reading the clock for every row.
    EXPECT_GE(m_organization.createdAt, m_before);
    EXPECT_LE(m_organization.createdAt, m_after);
    EXPECT_EQ(m_organization.updatedAt, m_organization.createdAt);

    ASSERT_EQ(count(QStringLiteral("establishments")), 1);
    EXPECT_EQ(m_establishment.organizationId, m_organization.id);
    // The shop takes over the trade name, email and phone of the organisation, as the request
    // describes both at once. The legal name is checked on the organisation alone.
    EXPECT_EQ(m_establishment.name, QStringLiteral("Boutique Awa"));
    EXPECT_EQ(m_establishment.code, QStringLiteral("EST01"));
    EXPECT_EQ(m_establishment.address, QStringLiteral("Rue de la Joie"));
    EXPECT_EQ(m_establishment.city, QStringLiteral("Douala"));
    EXPECT_EQ(m_establishment.email, QStringLiteral("contact@awa.cm"));
    EXPECT_EQ(m_establishment.phone, QStringLiteral("+237 699 00 00 00"));
    EXPECT_EQ(m_establishment.timezone, QStringLiteral("Africa/Douala"));
    EXPECT_EQ(m_establishment.language, QStringLiteral("fr"));
    EXPECT_TRUE(m_establishment.isActive);
    EXPECT_EQ(m_establishment.createdAt, m_organization.createdAt);
}

TEST_F(DefaultSetUpTest, ActivitiesAndModulesWithTheirDependencies)
{
    // Read in insertion order, since the position matters here: the primary activity is written
    // first and the secondary one after it.
    const auto activities = m_database->establishmentActivities().select({}, {}, QStringLiteral("rowid"));
    ASSERT_EQ(activities.size(), 2u);
    // Catalogue ids are derived from a kind and a code by stableId, so the test can work out the
    // expected id without a lookup. The same pair must give the same id here and in the seeded
    // rows.
    EXPECT_EQ(activities[0].activityTypeId, stableId(QStringLiteral("activity"), QStringLiteral("shop")));
    EXPECT_TRUE(activities[0].isPrimary);
    EXPECT_EQ(activities[1].activityTypeId, stableId(QStringLiteral("activity"), QStringLiteral("bar")));
    EXPECT_FALSE(activities[1].isPrimary);

    // The mandatory modules, then pharmacy followed depth first by what it needs.
    EXPECT_EQ(enabledModules(), (QStringList { "dashboard", "users", "audit", "sync", "backup", "settings", "pharmacy",
                                               "sales", "catalog", "cash", "inventory", "purchases", "suppliers" }));
    // Modules pulled in as dependencies are treated like the requested one: all carry an empty
    // JSON object as configuration and the set-up's shared timestamp as activation date.
    for (const EstablishmentModule& module : m_database->establishmentModules().select()) {
        EXPECT_EQ(module.configuration, QStringLiteral("{}"));
        ASSERT_TRUE(module.activatedAt.has_value());
        EXPECT_EQ(*module.activatedAt, m_organization.createdAt);
    }
}

TEST_F(DefaultSetUpTest, SevenSystemRolesWithTheirExpandedRights)
{
    // One query gathers all there is to check on a role, with the number of its rights counted by
    // a subquery. Column 3 holds the result of IS NULL, so 1 there means that the description is
    // absent.
    const SqlRows roles = m_database->customSelect(
        QStringLiteral("SELECT r.code, r.name, r.is_system, r.description IS NULL, r.organization_id, "
                       "(SELECT count(*) FROM role_permissions rp WHERE rp.role_id = r.id) "
                       "FROM roles r ORDER BY r.rowid"));
    // Stops the test on a wrong count, because the loop below uses the same index in the expected
    // list, which has seven entries.
    ASSERT_EQ(roles.size(), 7u);
    // The numbers are rights after expansion, one per role_permissions row. Adding a permission to
    // the catalogue or changing a role's grants shifts them, and the total of 515 checked below
    // and in the queue test must then move too: 186 + 176 + 33 + 60 + 24 + 27 + 9 = 515.
    const std::vector<std::pair<QString, int>> expected = {
        { "admin", 186 }, { "manager", 176 }, { "cashier", 33 }, { "stock_manager", 60 },
        { "accountant", 24 }, { "sales_rep", 27 }, { "employee", 9 },
    };
    for (size_t i = 0; i < roles.size(); ++i) {
        EXPECT_EQ(roles[i].at(0).toString(), expected[i].first);
        EXPECT_EQ(roles[i].at(2).toInt(), 1);
        EXPECT_EQ(roles[i].at(3).toInt(), 1) << "no description";
        EXPECT_EQ(roles[i].at(4).toString(), m_organization.id);
        EXPECT_EQ(roles[i].at(5).toInt(), expected[i].second) << expected[i].first.toStdString();
    }
    EXPECT_EQ(column(roles, 1), (QStringList { "Administrateur", "Responsable", "Caissier", "Gestionnaire de stock",
                                               "Comptable", "Commercial", "Employé" }));
    EXPECT_EQ(count(QStringLiteral("role_permissions")), 515);
    // Every right names a seeded permission (the foreign key holds) under its stable id.
    EXPECT_EQ(count(QStringLiteral("role_permissions"),
                    QStringLiteral("permission_id NOT IN (SELECT id FROM permissions)")), 0);
    // Follows one permission across the roles, which the totals cannot do: a right moved from one
    // role to another would leave the 515 unchanged.
    EXPECT_EQ(count(QStringLiteral("role_permissions"), QStringLiteral("permission_id = ?"),
                    { stableId(QStringLiteral("permission"), QStringLiteral("laundry.update")) }),
              4);  // admin, manager, cashier, employee
}

TEST_F(DefaultSetUpTest, TheAdministratorAndHisLinkToTheShop)
{
    ASSERT_EQ(count(QStringLiteral("users")), 1);
    // The id returned by setup is the key of the new user's row, so the lookup also checks the
    // return value.
    const User admin = *m_database->users().findById(m_adminId);
    EXPECT_EQ(admin.organizationId, m_organization.id);
    EXPECT_EQ(admin.fullName, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(admin.username, QStringLiteral("awa.admin"));
    // "$2" opens a bcrypt string. The hash differs from run to run because of its random salt, so
    // it cannot be compared with a fixed text; the test looks at the prefix, makes sure the clear
    // password does not appear, and then verifies the password against it.
    EXPECT_TRUE(admin.passwordHash.startsWith(QStringLiteral("$2")));
    EXPECT_FALSE(admin.passwordHash.contains(QStringLiteral("secret123")));
    EXPECT_TRUE(PasswordHasher(4).verify(QStringLiteral("secret123"), admin.passwordHash));
    // The contact details given for the organisation are not copied to the administrator, whose
    // own email and phone stay null.
    EXPECT_EQ(admin.email, std::nullopt);
    EXPECT_EQ(admin.phone, std::nullopt);
    EXPECT_TRUE(admin.isActive);
    EXPECT_EQ(admin.lastLoginAt, std::nullopt);

    const auto links = m_database->userEstablishments().select();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].userId, m_adminId);
    EXPECT_EQ(links[0].establishmentId, m_establishment.id);
    // Role ids are resolved through the table, so the check rests on the role's code and not on
    // how its id is made.
    EXPECT_EQ(m_database->roles().findById(links[0].roleId)->code, QStringLiteral("admin"));
    EXPECT_TRUE(links[0].isDefault);
}

TEST_F(DefaultSetUpTest, WarehouseRegisterPaymentMethodsUnitsAndExpenseCategories)
{
    const auto warehouses = m_database->warehouses().select();
    ASSERT_EQ(warehouses.size(), 1u);
    EXPECT_EQ(warehouses[0].establishmentId, m_establishment.id);
    EXPECT_EQ(warehouses[0].code, QStringLiteral("MAG01"));
    EXPECT_EQ(warehouses[0].name, QStringLiteral("Magasin principal"));
    EXPECT_TRUE(warehouses[0].isDefault);
    EXPECT_TRUE(warehouses[0].isActive);
    EXPECT_EQ(warehouses[0].address, std::nullopt);

    const auto registers = m_database->cashRegisters().select();
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].code, QStringLiteral("CAISSE01"));
    EXPECT_EQ(registers[0].name, QStringLiteral("Caisse principale"));
    EXPECT_TRUE(registers[0].isActive);

    const SqlRows methods = m_database->customSelect(
        QStringLiteral("SELECT code, name, affects_cash, is_active FROM payment_methods WHERE establishment_id = ? "
                       "ORDER BY rowid"),
        { m_establishment.id });
    EXPECT_EQ(column(methods, 0), (QStringList { "cash", "mobile_money", "card", "transfer" }));
    EXPECT_EQ(column(methods, 1), (QStringList { "Espèces", "Mobile Money", "Carte bancaire", "Virement" }));
    // Cash is the one method of the four that affects the register's cash; all four start active,
    // as the next check shows.
    EXPECT_EQ(column(methods, 2), (QStringList { "1", "0", "0", "0" }));
    EXPECT_EQ(column(methods, 3), (QStringList { "1", "1", "1", "1" }));

    const SqlRows units = m_database->customSelect(QStringLiteral("SELECT name, symbol, precision FROM units ORDER BY rowid"));
    EXPECT_EQ(column(units, 0), (QStringList { "Pièce", "Kilogramme", "Litre", "Mètre", "Boîte", "Heure" }));
    EXPECT_EQ(column(units, 1), (QStringList { "pce", "kg", "L", "m", "bte", "h" }));
    EXPECT_EQ(column(units, 2), (QStringList { "0", "3", "3", "2", "0", "2" }));

    // The conditions on description and is_active sit in the query itself: a category with a
    // description, or an inactive one, would be missing from the list and make the comparison
    // fail.
    const SqlRows categories = m_database->customSelect(
        QStringLiteral("SELECT name FROM expense_categories WHERE establishment_id = ? AND description IS NULL "
                       "AND is_active = 1 ORDER BY rowid"),
        { m_establishment.id });
    EXPECT_EQ(column(categories), (QStringList { "Loyer", "Électricité et eau", "Salaires", "Transport",
                                                 "Téléphone et internet", "Fournitures", "Entretien et réparations",
                                                 "Impôts et taxes", "Divers" }));
}

TEST_F(DefaultSetUpTest, TheShopsSettingsAndOneAuditRow)
{
    const SqlRows settings = m_database->customSelect(
        QStringLiteral("SELECT key, value, establishment_id FROM app_settings ORDER BY rowid"));
    EXPECT_EQ(column(settings, 0), (QStringList { "default_tax_rate_bp", "receipt_footer", "low_stock_alerts",
                                                  "auto_lock_minutes", "sync_enabled" }));
    // Settings are stored as text whatever their kind, so the number and the booleans are expected
    // as strings.
    EXPECT_EQ(column(settings, 1), (QStringList { "1925", "Merci pour votre confiance !", "true", "15", "false" }));
    // Builds a list of five copies of the shop's id, which checks in one comparison that all five
    // settings belong to that shop.
    EXPECT_EQ(column(settings, 2), QStringList(5, m_establishment.id));

    const auto audit = m_database->auditLogs().select();
    // The whole set-up leaves a single audit row naming the organisation, not one row per table
    // written. Its old and new values both stay null.
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].organizationId, m_organization.id);
    EXPECT_EQ(audit[0].establishmentId, m_establishment.id);
    EXPECT_EQ(audit[0].userId, m_adminId);
    EXPECT_EQ(audit[0].deviceId, m_device.id);
    EXPECT_EQ(audit[0].action, QStringLiteral("setup"));
    EXPECT_EQ(audit[0].entityType, QStringLiteral("organization"));
    EXPECT_EQ(audit[0].entityId, m_organization.id);
    EXPECT_EQ(audit[0].oldValues, std::nullopt);
    EXPECT_EQ(audit[0].newValues, std::nullopt);
    EXPECT_EQ(audit[0].createdAt, m_organization.createdAt);
}

TEST_F(DefaultSetUpTest, EveryTrackedRowIsQueuedOnceUnderTheNewComputer)
{
    // Collects the queue as a count per entity type. Comparing whole maps catches a missing type,
    // a wrong count and also an unexpected type.
    std::map<QString, int> byEntity;
    for (const SqlRow& row : m_database->customSelect(
             QStringLiteral("SELECT entity_type, count(*) FROM sync_queue GROUP BY entity_type")))
        byEntity[row.at(0).toString()] = row.at(1).toInt();
    // The counts mirror the rows checked in the other tests, for instance 13 modules (6 mandatory,
    // pharmacy and its 6 dependencies) and 515 rights, 562 entries in total. The device, the
    // settings and the audit row have no entry here, so queueing them would break the equality.
    const std::map<QString, int> expected = {
        { "organization", 1 },         { "establishment", 1 },      { "establishment_activity", 2 },
        { "establishment_module", 13 }, { "role", 7 },               { "role_permission", 515 },
        { "user", 1 },                 { "user_establishment", 1 }, { "warehouse", 1 },
        { "cash_register", 1 },        { "payment_method", 4 },     { "unit", 6 },
        { "expense_category", 9 },
    };
    EXPECT_EQ(byEntity, expected);

    // These two checks count the entries that break the rule and expect none, which covers the
    // full queue without a loop.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("device_id <> ?"), { m_device.id }), 0);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("operation <> 'create' OR status <> 'pending'")), 0);
    // If a row were queued twice, its id would be counted once on the left and twice on the right.
    // Equal numbers therefore mean one entry per row.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(DISTINCT entity_id) FROM sync_queue")).toInt(),
              count(QStringLiteral("sync_queue")));

    // The payload is the row as stored, defaults included, with ISO-8601 date-times.
    const SyncQueueData queued = *m_database->syncQueue().selectOne(QStringLiteral("entity_type = 'establishment'"));
    EXPECT_EQ(queued.entityId, m_establishment.id);
    const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(queued.payload.toStdString());
    EXPECT_EQ(payload, m_establishment.toJson(DateTimeJson::IsoText));
    // Both fields are filled by defaults and not by the wizard, so finding them shows that the
    // payload was built from the stored row.
    EXPECT_EQ(payload.at("version"), 1);
    EXPECT_EQ(payload.at("syncStatus"), "pending");
    EXPECT_TRUE(payload.at("createdAt").get<std::string>().find('T') != std::string::npos);
}

TEST_F(DefaultSetUpTest, ASecondSetUpIsRefusedAndChangesNothing)
{
    // The snapshot is taken after the first set-up, so the comparison at the end covers the
    // complete content that set-up wrote.
    const auto before = snapshot();

    SetupRequest another = wizardRequest();
    // A different name and identifier keep the refusal from being put down to a duplicate: it
    // comes from the database being already set up.
    another.name = QStringLiteral("Autre société");
    another.adminUsername = QStringLiteral("autre");
    EXPECT_EQ(businessRefusalOf([&] { setupService().setup(another); }), QStringLiteral("OStrel est déjà configuré sur ce poste."));

    EXPECT_EQ(snapshot(), before);
}

TEST_F(OnboardingTest, AnEmptyDatabaseIsNotConfiguredAndAnyOrganisationWithThisComputerMakesItSo)
{
    EXPECT_FALSE(setupService().isConfigured());
    // A soft-deleted organisation counts: the set-up never runs twice on one file.
    OrganizationsCompanion deleted = OrganizationsCompanion::insert(newId(), QStringLiteral("Ancienne"), QStringLiteral("XAF"));
    // Marks the row as deleted while leaving it in the table, which is the state the set-up has to
    // take into account.
    deleted.deletedAt = std::optional<QDateTime>(QDateTime::currentDateTime());
    m_database->organizations().insert(deleted);
    EXPECT_THROW(setupService().setup(wizardRequest()), BusinessException);
    // Configured once this computer's own row is there too.
    EXPECT_FALSE(setupService().isConfigured());
    // Inserted by hand because the refused set-up wrote no device. The two conditions differ: the
    // organisation row alone is enough to refuse a set-up, while isConfigured also wants a row for
    // the current computer.
    m_database->customStatement(QStringLiteral("INSERT INTO devices (id, device_name, platform, short_code, is_current) "
                                               "VALUES (?, 'Caisse', 'windows', 'P01', 1)"),
                                { newId() });
    EXPECT_TRUE(setupService().isConfigured());
}

TEST_F(OnboardingTest, AMinimalRequestStillGetsTheMandatoryModulesAndKnownPaymentMethodsOnly)
{
    // Starts from the complete request and empties the optional parts in different ways (null,
    // empty, spaces only), since each form has to end up as the same absence in the nullable
    // columns.
    SetupRequest request = wizardRequest();
    request.legalName = QStringLiteral("   ");
    request.email = std::nullopt;
    request.phone = QStringLiteral("");
    request.address = std::nullopt;
    request.city = QStringLiteral("  ");
    request.country = QStringLiteral("  ");
    request.taxId = std::nullopt;
    request.activities = { QStringLiteral("shop") };
    request.modules = {};
    // Covers three rules at once: an unknown code is dropped without an error, a repeated one is
    // kept once, and the order of the request is preserved. The four entries card, cash, bitcoin,
    // card therefore give two rows, card then cash.
    request.paymentMethods = { QStringLiteral("card"), QStringLiteral("cash"), QStringLiteral("bitcoin"),
                               QStringLiteral("card") };
    request.taxRateBp = 10000;

    setupService().setup(request);

    const Organization organization = m_database->organizations().select().at(0);
    EXPECT_EQ(organization.legalName, std::nullopt);
    EXPECT_EQ(organization.phone, std::nullopt);
    // The country is stored as an empty string when blank, unlike the legal name, phone and city,
    // which become null.
    EXPECT_EQ(organization.country, QStringLiteral(""));
    const Establishment shop = m_database->establishments().select().at(0);
    EXPECT_EQ(shop.city, std::nullopt);
    EXPECT_EQ(shop.address, std::nullopt);

    // The primary activity given again among the secondary ones gives one row.
    EXPECT_EQ(count(QStringLiteral("establishment_activities")), 1);
    EXPECT_EQ(column(m_database->customSelect(QStringLiteral(
                  "SELECT m.code FROM establishment_modules em JOIN modules m ON m.id = em.module_id ORDER BY em.rowid"))),
              (QStringList { "dashboard", "users", "audit", "sync", "backup", "settings" }));
    const SqlRows methods =
        m_database->customSelect(QStringLiteral("SELECT code, affects_cash FROM payment_methods ORDER BY rowid"));
    EXPECT_EQ(column(methods, 0), (QStringList { "card", "cash" }));
    EXPECT_EQ(column(methods, 1), (QStringList { "0", "1" }));
    EXPECT_EQ(m_database->connection().selectValue(
                  QStringLiteral("SELECT value FROM app_settings WHERE key = 'default_tax_rate_bp'")),
              QStringLiteral("10000"));
}

TEST_F(OnboardingTest, RefusedRequestsWriteNothing)
{
    // Each case changes one field of an otherwise valid request, so the message obtained can be
    // tied to that field. The label is printed on failure to tell which case broke.
    struct Case {
        const char* label;
        std::function<void(SetupRequest&)> change;
        QString message;
    };
    const QString identifier = QStringLiteral("L'identifiant doit contenir 3 à 40 caractères (lettres, chiffres, . _ -).");
    // Values sit just past a limit where there is one: 201 characters for names, 2 and 41 for the
    // identifier, 7 for the password. The password without a digit has 8 letters, so it passes the
    // length check and reaches the next one. The long password has 72 characters but 73 bytes, as
    // "é" takes two in UTF-8 (2 + 1 + 70), which shows that the limit counts bytes although the
    // message speaks of characters.
    const std::vector<Case> cases = {
        { "blank trade name", [](SetupRequest& r) { r.name = QStringLiteral("   "); },
          QStringLiteral("Le nom commercial est obligatoire.") },
        { "trade name too long", [](SetupRequest& r) { r.name = QString(201, u'a'); },
          QStringLiteral("Le nom commercial ne doit pas dépasser 200 caractères.") },
        { "blank administrator", [](SetupRequest& r) { r.adminFullName = QStringLiteral("\t "); },
          QStringLiteral("Le nom de l'administrateur est obligatoire.") },
        { "administrator too long", [](SetupRequest& r) { r.adminFullName = QString(201, u'b'); },
          QStringLiteral("Le nom de l'administrateur ne doit pas dépasser 200 caractères.") },
        { "identifier of 2", [](SetupRequest& r) { r.adminUsername = QStringLiteral(" ab "); }, identifier },
        { "identifier of 41", [](SetupRequest& r) { r.adminUsername = QString(41, u'c'); }, identifier },
        { "identifier with a space", [](SetupRequest& r) { r.adminUsername = QStringLiteral("awa diallo"); }, identifier },
        { "identifier with an accent", [](SetupRequest& r) { r.adminUsername = QStringLiteral("andré"); }, identifier },
        { "short password", [](SetupRequest& r) { r.adminPassword = QStringLiteral("abc1234"); },
          QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.") },
        { "password without digit", [](SetupRequest& r) { r.adminPassword = QStringLiteral("abcdefgh"); },
          QStringLiteral("Le mot de passe doit contenir des lettres et des chiffres.") },
        { "password over 72 bytes", [](SetupRequest& r) { r.adminPassword = QStringLiteral("é1") + QString(70, u'a'); },
          QStringLiteral("Le mot de passe est trop long (72 caractères au plus).") },
        { "currency of four", [](SetupRequest& r) { r.currencyCode = QStringLiteral("XAFA"); },
          QStringLiteral("Devise invalide.") },
        { "empty currency", [](SetupRequest& r) { r.currencyCode = QString(); }, QStringLiteral("Devise invalide.") },
    };
    // Taken once before the loop and compared after every case, so a row left behind by any
    // refusal would show up at the case that wrote it.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SetupRequest request = wizardRequest();
        c.change(request);
        EXPECT_EQ(businessRefusalOf([&] { setupService().setup(request); }), c.message) << c.label;
        EXPECT_EQ(snapshot(), before) << c.label;
    }
    EXPECT_FALSE(setupService().isConfigured());
}

// Calls the validation directly, with no fixture or database. It is the counterpart of the
// refusals above: the last accepted value on the other side of the limits.
TEST(SetupRequestValidation, LimitsAreAcceptedOnTheirBoundary)
{
    struct Case {
        const char* label;
        std::function<void(SetupRequest&)> change;
    };
    // The long identifier is 7 signs plus 33 letters, so 40, and mixes capitals, a digit and the
    // three allowed punctuation marks. The password is 1 + 71 = 72 single-byte characters. The
    // currency case shows that its length is checked, not whether such a code exists.
    const std::vector<Case> cases = {
        { "identifier of 3", [](SetupRequest& r) { r.adminUsername = QStringLiteral("abc"); } },
        { "identifier of 40 with every allowed sign", [](SetupRequest& r) { r.adminUsername = QStringLiteral("A.b_c-9") + QString(33, u'z'); } },
        { "name of 200", [](SetupRequest& r) { r.name = QString(200, u'n'); } },
        { "password of 72 bytes", [](SetupRequest& r) { r.adminPassword = QStringLiteral("1") + QString(71, u'a'); } },
        { "any three characters as currency", [](SetupRequest& r) { r.currencyCode = QStringLiteral("€$1"); } },
    };
    for (const Case& c : cases) {
        // Only three fields are filled in. The identifier and the currency keep the defaults of
        // SetupRequest in the cases that do not set them, so those defaults must themselves pass
        // the validation.
        SetupRequest request;
        request.name = QStringLiteral("Boutique");
        request.adminFullName = QStringLiteral("Awa");
        request.adminPassword = QStringLiteral("secret123");
        c.change(request);
        EXPECT_NO_THROW(validateSetupRequest(request)) << c.label;
    }
}

TEST_F(OnboardingTest, AFailureInsideTheTransactionUndoesEveryRowAndTheComputerCanTryAgain)
{
    const auto before = snapshot();
    SetupRequest request = wizardRequest();
    // An unknown activity passes the validation and fails later, while rows are being written.
    // That is what makes it a test of the rollback and not of a refusal up front.
    request.activities = { QStringLiteral("no_such_activity") };

    // The type matters: a DatabaseError comes from the database layer, whereas a refused request
    // raises a BusinessException.
    EXPECT_THROW(setupService().setup(request), DatabaseError);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(setupService().isConfigured());

    // The same request is sent again without the faulty activity. It succeeds because the failed
    // attempt left no organisation behind to block it, and the single device row confirms that the
    // first try's computer was undone as well.
    request.activities = {};
    EXPECT_FALSE(setupService().setup(request).isEmpty());
    EXPECT_EQ(count(QStringLiteral("devices")), 1);
}

} // namespace
