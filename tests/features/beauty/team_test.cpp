// The salon's services over catalogue products, and its staff members.

#include "beauty_test.h"

#include "core/database/watched_query.h"
#include "core/security/app_session.h"

namespace {

// Exercises the services, which pair a salon record with a catalogue product, and the staff
// members, from input checks to the stored rows. Writes go through the service with a session
// whose rights decide what is allowed, and the lists are read through the watched queries. The
// refusal tests compare database snapshots taken before and after, so a check that fails halfway
// through a write would show. Commission rates are in hundredths of a percent, 10000 being 100 %,
// and a missing rate is kept apart from a rate of 0.
class TeamTest : public BeautyTest
{
protected:
    std::vector<ServiceView> listedServices()
    {
        // The query is deleted when this method returns, so the rows are taken out of it first.
        std::unique_ptr<WatchedQuery> query(m_service->watchServices(m_shop, nullptr));
        return BeautyService::serviceViewsOf(*query);
    }
    std::vector<BeautyStaffMember> listedStaff(bool activeOnly)
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchStaff(m_shop, activeOnly, nullptr));
        return BeautyService::staffOf(*query);
    }
};

TEST_F(TeamTest, ServiceChecksInOrderAtTheirLimits)
{
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        ServiceInput input;
        QString message;
    };
    const QString duration = QStringLiteral("Durée invalide (5 minutes à 10 heures).");
    const QString rate = QStringLiteral("Taux de commission invalide.");
    // The first two cases hold several faults at once, and the message tells which check comes
    // first: name, then price, then duration. The others sit one step outside a limit, 4 and 601
    // minutes around the range of 5 to 600, −1 and 10001 around the range of rates. The last shows
    // that the name is trimmed before it is compared, since " Tresses " meets "Tresses".
    const std::vector<Case> cases {
        { "blank name before a bad price", { .name = QStringLiteral("  "), .price = -1, .durationMinutes = 1 },
          QStringLiteral("Le nom de la prestation est obligatoire.") },
        { "bad price before a bad duration", { .name = QStringLiteral("Soin"), .price = -1, .durationMinutes = 1 },
          QStringLiteral("Prix invalide.") },
        { "4 minutes", { .name = QStringLiteral("Soin"), .durationMinutes = 4 }, duration },
        { "601 minutes", { .name = QStringLiteral("Soin"), .durationMinutes = 601 }, duration },
        { "rate below 0", { .name = QStringLiteral("Soin"), .durationMinutes = 30, .commissionBp = -1 }, rate },
        { "rate above 100 %", { .name = QStringLiteral("Soin"), .durationMinutes = 30, .commissionBp = 10001 }, rate },
        { "name of another service's product", { .name = QStringLiteral(" Tresses "), .durationMinutes = 30 },
          QStringLiteral("Un produit « Tresses » existe déjà.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type of the exception is part of what is checked: bad input is refused with a
        // `ValidationException`.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createService(m_session, c.input); }),
                  c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // An update runs the same checks, the name's excepted.
    EXPECT_EQ(businessRefusalOf([&] {
                  m_service->updateService(m_session, m_cut, { .name = QStringLiteral("Coupe"), .durationMinutes = 601 });
              }),
              duration);
    EXPECT_EQ(snapshot(), before);
    // Every limit inside the range is accepted.
    const ServiceView shortest = m_service->createService(
        m_session, { .name = QStringLiteral("Sourcils"), .durationMinutes = 5, .commissionBp = 0 });
    // 0 comes back as 0 and not as a missing rate, so "no commission" can be stored.
    EXPECT_EQ(shortest.service.commissionBp, 0);
    // The upper ends together: 10 hours and 100 %, with a price of 0, which is accepted while −1
    // is refused.
    const ServiceView longest = m_service->createService(
        m_session, { .name = QStringLiteral("Mariée"), .price = 0, .durationMinutes = 600, .commissionBp = 10000 });
    EXPECT_EQ(longest.service.durationMinutes, 600);
}

TEST_F(TeamTest, ANewServiceIsAServiceProductOfTheShop)
{
    const ServiceView created = m_service->createService(
        m_session, { .name = QStringLiteral("  Brushing "), .price = 2500, .durationMinutes = 40, .taxRateBp = 1800 });
    EXPECT_EQ(created.product.name, QStringLiteral("Brushing"));
    EXPECT_EQ(created.product.productType, QStringLiteral("service"));
    EXPECT_FALSE(created.product.isStockable);
    EXPECT_EQ(created.product.salePrice, 2500);
    EXPECT_EQ(created.product.taxRateBp, 1800);
    EXPECT_EQ(created.product.categoryId, std::nullopt);
    // No rate was given, so none is stored; a 0 here would mean something else, a service that
    // pays no commission.
    EXPECT_EQ(created.service.commissionBp, std::nullopt);
    EXPECT_EQ(created.service.productId, created.product.id);

    // An update renames and reprices the product, keeps its tax rate, and clears the own rate.
    m_service->updateService(m_session, m_manicure, { .name = QStringLiteral("Manucure gel"), .price = 12000,
                                                      .durationMinutes = 50, .taxRateBp = 0 });
    const std::vector<ServiceView> listed = listedServices();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&](const ServiceView& v) { return v.service.id == m_manicure; });
    // Stops the test before `found` is read, as the end of the list points to no service.
    ASSERT_NE(found, listed.end());
    const ServiceView manicure = *found;
    EXPECT_EQ(manicure.product.name, QStringLiteral("Manucure gel"));
    EXPECT_EQ(manicure.product.salePrice, 12000);
    EXPECT_EQ(manicure.service.durationMinutes, 50);
    // An update replaces the rate with what it is given, and nothing given means none. A caller
    // that wants to keep a service's own rate has to send it again.
    EXPECT_EQ(manicure.service.commissionBp, std::nullopt);
}

TEST_F(TeamTest, NamesAreCheckedAgainstEveryLiveProductAtCreationOnly)
{
    // A plain product with no salon service behind it, to show that the name is compared with the
    // whole catalogue and not just with the services.
    ProductsCompanion shampoo = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Shampoing"));
    m_database->products().insertReturning(shampoo);
    // Removing the service leaves its product in the catalogue, so "Tresses" is still taken in the
    // loop below.
    m_service->removeService(m_session, m_braid);

    for (const QString& name : { QStringLiteral("Shampoing"), QStringLiteral("Tresses"), QStringLiteral("Coupe femme") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(businessRefusalOf([&] {
                      m_service->createService(m_session, { .name = name, .durationMinutes = 30 });
                  }),
                  QStringLiteral("Un produit « %1 » existe déjà.").arg(name));
    }
    // Renaming is not checked.
    m_service->updateService(m_session, m_cut, { .name = QStringLiteral("Shampoing"), .durationMinutes = 30 });
    // A removed service leaves the list; its product stays as it was.
    const std::vector<ServiceView> listed = listedServices();
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [&](const ServiceView& v) { return v.service.id == m_braid; }));
    const SalonService braid = *m_database->beautyServices().findById(m_braid);
    EXPECT_FALSE(braid.isActive);
    // The removal marks the row and keeps it: it can still be found by its id, inactive and with
    // its deletion time set.
    EXPECT_TRUE(braid.deletedAt);
    const Product product = *m_database->products().findById(braid.productId);
    // The product carries no deletion time, which is why its name was still refused above.
    EXPECT_EQ(product.deletedAt, std::nullopt);
    EXPECT_EQ(product.name, QStringLiteral("Tresses"));
}

TEST_F(TeamTest, StaffIsSavedTrimmedWithItsColourAsUnsigned32BitArgb)
{
    const BeautyStaffMember created = m_service->saveStaff(
        m_session, { .fullName = QStringLiteral("  Dior "), .phone = QStringLiteral("   "), .commissionBp = 1250,
                     .color = 0xFF7CB342 });
    EXPECT_EQ(created.fullName, QStringLiteral("Dior"));
    // A phone made of spaces is stored as no phone at all, not as an empty text.
    EXPECT_EQ(created.phone, std::nullopt);
    EXPECT_EQ(created.userId, std::nullopt);
    EXPECT_TRUE(created.isActive);
    EXPECT_EQ(static_cast<quint32>(created.color), 0xFF7CB342u);
    // The opaque alpha byte sets the highest of the 32 bits. Passed through a signed 32-bit
    // integer the colour would turn into −8604862, so it has to stay in a wider type from the
    // input to the table.
    EXPECT_EQ(created.color, 4286362434);

    // Made inactive before the edit, to show below that saving the form again does not bring the
    // member back.
    m_service->setStaffActive(m_session, created.id, false);
    const BeautyStaffMember edited = m_service->saveStaff(
        m_session, { .id = created.id, .fullName = QStringLiteral("Dior Faye"), .phone = QStringLiteral(" 77 1 "),
                     .commissionBp = 10000, .color = 0xFFF4511E });
    EXPECT_EQ(edited.phone, QStringLiteral("77 1"));
    EXPECT_FALSE(edited.isActive);
    // Read back from the table, as the returned object alone would not show that the colour
    // survived storage.
    EXPECT_EQ(m_database->beautyStaff().findById(created.id)->color, 0xFFF4511E);

    const std::vector<BeautyStaffMember> active = listedStaff(true);
    const std::vector<BeautyStaffMember> all = listedStaff(false);
    // The three members of the fixture. The fourth, created here and made inactive, appears in the
    // full list and not in this one.
    EXPECT_EQ(active.size(), 3u);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].fullName, QStringLiteral("Dior Faye"));
    EXPECT_EQ(all[0].fullName, QStringLiteral("Aïcha"));
}

TEST_F(TeamTest, StaffRefusals)
{
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        StaffInput input;
        QString message;
    };
    // The id decides which right is asked for: without one the input creates a member and needs
    // `beauty.create`, with one it edits and needs `beauty.update`. The remaining cases use the
    // full session, so that the input alone is at fault.
    const std::vector<Case> cases {
        { "new without the create right", without(QStringLiteral("beauty.create")), { .fullName = QStringLiteral("E") },
          QStringLiteral("Action non autorisée (beauty.create).") },
        { "edit without the update right", without(QStringLiteral("beauty.update")),
          { .id = m_a, .fullName = QStringLiteral("E") }, QStringLiteral("Action non autorisée (beauty.update).") },
        { "blank name", m_session, { .fullName = QStringLiteral(" ") }, QStringLiteral("Le nom est obligatoire.") },
        { "rate above 100 %", m_session, { .fullName = QStringLiteral("E"), .commissionBp = 10001 },
          QStringLiteral("Taux de commission invalide (0 à 100 %).") },
        { "negative rate", m_session, { .fullName = QStringLiteral("E"), .commissionBp = -1 },
          QStringLiteral("Taux de commission invalide (0 à 100 %).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->saveStaff(c.session, c.input); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // Removing a service has a right of its own, apart from the ones for creating and editing.
    EXPECT_EQ(businessRefusalOf([&] { m_service->removeService(without(QStringLiteral("beauty.delete")), m_cut); }),
              QStringLiteral("Action non autorisée (beauty.delete)."));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
