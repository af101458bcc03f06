// Database rules of the services and staff tables: the salon agenda and its paid lines, laundry
// deposits and their tags, quotes, contract invoices, employees, attendance and payslips.

#include "support/database_test.h"
#include "support/refusals.h"

#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/database/generated/staff_tables.h"
#include "core/database/schema.h"
#include "core/utils/ids.h"

#include <QTimeZone>

#include <functional>
#include <optional>

namespace {

// The booking cases and the moving cases compare against this one text in full, including its
// leading staff_overlap code, so a change to the wording in the database rule has to be made here
// too.
const QString overlapRefusal = QStringLiteral("staff_overlap: cet employé a déjà un rendez-vous sur ce créneau.");

// A moment of the test day, written with the given offset from UTC (the salon's is +01:00).
QDateTime at(int hour, int minute, int offsetHours = 1, int second = 0)
{
    // QTimeZone takes its offset in seconds, hence the factor 3600. The hour is local to that
    // offset: at(10, 0) is 09:00 UTC, and at(9, 0, 0) and at(10, 0, 2) are 09:00 and 08:00 UTC.
    return QDateTime(QDate(2024, 6, 3), QTime(hour, minute, second), QTimeZone(offsetHours * 3600));
}

// Thrown to make a transaction roll back. It is a type of its own, so thenUndo can swallow this
// exception alone while a real database error still reaches the test.
struct Undo {
};

// Fixture shared by the salon, laundry, quote, contract and staff tests. Its helpers come in two
// kinds: those returning a companion only build the row, so a test can alter it and expect a
// refusal, while those returning a QString write the row at once and give back its id.
class ServicesStaffRulesTest : public DatabaseTest
{
protected:
    // The order follows the references between the rows: the organization is read from the
    // establishment, the user needs the organization, and the customer and the product need the
    // establishment.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_establishmentId = seedEstablishment();
        // The optional is dereferenced directly, so the establishment must already be stored when
        // this line runs.
        m_organizationId = m_database->establishments().findById(m_establishmentId)->organizationId;
        m_userId = newId();
        m_database->users().insert(UsersCompanion::insert(m_userId, m_organizationId, QStringLiteral("Aïcha Mballa"),
                                                          QStringLiteral("aicha"), QStringLiteral("$2b$10$hash")));
        m_customerId = newId();
        m_database->customers().insert(
            CustomersCompanion::insert(m_customerId, m_establishmentId, QStringLiteral("Jeanne Ekotto")));
        m_productId = newProduct(QStringLiteral("Brushing"));
    }

    // Runs `body` inside a transaction that is then rolled back, so each case starts from the same rows.
    void thenUndo(const std::function<void()>& body)
    {
        // The rollback depends on the exception leaving the transaction callback, so the catch has
        // to stay outside transaction(). Expectations that failed in the body stay recorded,
        // because only database rows are undone. Any exception other than Undo passes through and
        // fails the test.
        try {
            m_database->transaction([&] {
                body();
                throw Undo {};
            });
        } catch (const Undo&) {
        }
    }

    // Snapshot of a whole row in column order, for tests that loop over tables of different entity
    // types. Comparing two snapshots shows that a refused update changed nothing, and an empty
    // list means that no row has this id.
    QVariantList rowValues(const QString& table, const QString& id)
    {
        // A table name cannot be a bound parameter, so it is spliced into the text; the id is
        // bound.
        const SqlRows rows = m_database->customSelect(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), { id });
        QVariantList values;
        if (!rows.empty()) {
            for (int i = 0; i < rows[0].size(); ++i)
                values.append(rows[0].at(i));
        }
        return values;
    }

    // Reads the first column of the first row, so the query must return a row even when nothing
    // matches, as a plain count(*) does.
    int countOf(const QString& sql, const SqlParams& params = {})
    {
        return m_database->customSelect(sql, params).at(0).at(0).toInt();
    }

    // Each call gives a product with a new id. Salon services need this, because a product can
    // have one live service per establishment.
    QString newProduct(const QString& name)
    {
        const QString id = newId();
        m_database->products().insert(ProductsCompanion::insert(id, m_establishmentId, name));
        return id;
    }

    // A new member has an empty agenda, so a test that takes one per case cannot meet the
    // appointments left by earlier cases.
    QString newStaff()
    {
        const QString id = newId();
        m_database->beautyStaff().insert(BeautyStaffCompanion::insert(id, m_establishmentId, QStringLiteral("Fatou Diallo")));
        return id;
    }

    // The service belongs to the fixture's establishment and lasts 30 minutes. Calling this twice
    // with the same product is refused as long as the first service is live.
    QString newService(const QString& productId)
    {
        const QString id = newId();
        m_database->beautyServices().insert(BeautyServicesCompanion::insert(id, m_establishmentId, productId, 30));
        return id;
    }

    // Builds the row without writing it, so that a test can still set its status or deletion date
    // and can look the id up after a refusal. All appointments share one number, which works only
    // because the table accepts repeated numbers.
    BeautyAppointmentsCompanion appointment(const QString& staffId, const QDateTime& start, qint64 minutes)
    {
        return BeautyAppointmentsCompanion::insert(newId(), m_establishmentId, QStringLiteral("RDV-2024-P01-000001"),
                                                   QStringLiteral("Jeanne Ekotto"), staffId, start, minutes, m_userId);
    }

    // Writes the appointment and returns its id. The insert is not wrapped in refusalOf, so a
    // refusal here surfaces as an exception in the calling test; the slot must be free unless the
    // status is a closed one.
    QString book(const QString& staffId, const QDateTime& start, qint64 minutes, const QString& status = {})
    {
        BeautyAppointmentsCompanion companion = appointment(staffId, start, minutes);
        // With an empty status the column is left out of the insert altogether, and the table's
        // own default, "booked", applies.
        if (!status.isEmpty())
            companion.status = status;
        m_database->beautyAppointments().insert(companion);
        return companion.id.value();
    }

    // A completed sale for the tests that need something to point a paid line, an invoice or a
    // quote at.
    QString newSale()
    {
        const QString id = newId();
        // The id is part of the sale number, so a test can create several sales without two of
        // them sharing a number.
        m_database->sales().insert(SalesCompanion::insert(id, m_establishmentId, m_userId, QStringLiteral("VTE-") + id,
                                                          at(11, 0), QStringLiteral("XAF"), 5000, 5000,
                                                          QStringLiteral("completed")));
        return id;
    }

    // The returned id is what a checkout writes into the sale_item_id of an appointment line.
    QString newSaleItem(const QString& saleId)
    {
        const QString id = newId();
        m_database->saleItems().insert(
            SaleItemsCompanion::insert(id, saleId, m_productId, QStringLiteral("Brushing"), 1000, 5000, 5000));
        return id;
    }

    // Both arguments may be left empty: the status then comes from the table's default, and the
    // deposit goes to the fixture's establishment. The customer is the fixture's in either case,
    // even for a deposit of another establishment.
    QString newLaundryOrder(const QString& status = {}, const QString& establishmentId = {})
    {
        LaundryOrdersCompanion companion = LaundryOrdersCompanion::insert(
            newId(), establishmentId.isEmpty() ? m_establishmentId : establishmentId, QStringLiteral("PR-2024-P01-000001"),
            m_customerId, at(9, 0), QStringLiteral("2024-06-05"), m_userId);
        if (!status.isEmpty())
            companion.status = status;
        m_database->laundryOrders().insert(companion);
        return companion.id.value();
    }

    // The tag is left to the caller because it must be unused in the whole table, not just within
    // the deposit.
    LaundryItemsCompanion laundryItem(const QString& orderId, const QString& tag)
    {
        return LaundryItemsCompanion::insert(newId(), orderId, m_productId, QStringLiteral("Chemise"), tag, 1500);
    }

    // An empty status gives a draft. Any other status is written by the insert itself, so a quote
    // can start out accepted, invoiced or cancelled without passing through the earlier steps.
    QString newQuote(const QString& status = {})
    {
        ServiceQuotesCompanion companion = ServiceQuotesCompanion::insert(
            newId(), m_establishmentId, QStringLiteral("DVS-2024-P01-000001"), m_customerId,
            QStringLiteral("Entretien de la climatisation"), at(8, 0), QStringLiteral("2024-07-03"), m_userId);
        if (!status.isEmpty())
            companion.status = status;
        m_database->serviceQuotes().insert(companion);
        return companion.id.value();
    }

    // Returned unsaved, because whether this insert is accepted depends on the status of the quote
    // and is itself under test.
    ServiceQuoteItemsCompanion quoteLine(const QString& quoteId)
    {
        return ServiceQuoteItemsCompanion::insert(newId(), quoteId, m_productId, QStringLiteral("Nettoyage des filtres"),
                                                  2000, 7500);
    }

    // The start day and the next invoice day are both 2024-01-31, and an empty status leaves the
    // contract active.
    QString newContract(const QString& status = {})
    {
        ServiceContractsCompanion companion = ServiceContractsCompanion::insert(
            newId(), m_establishmentId, QStringLiteral("CTR-2024-P01-000001"), m_customerId, QStringLiteral("Gardiennage"),
            QStringLiteral("monthly"), QStringLiteral("2024-01-31"), QStringLiteral("2024-01-31"), m_userId);
        if (!status.isEmpty())
            companion.status = status;
        m_database->serviceContracts().insert(companion);
        return companion.id.value();
    }

    // Writes one line under an existing contract. That row is enough to make the deletion of the
    // contract fail on its foreign key.
    QString newContractItem(const QString& contractId)
    {
        const QString id = newId();
        m_database->serviceContractItems().insert(ServiceContractItemsCompanion::insert(
            id, contractId, m_productId, QStringLiteral("Agent de nuit"), 1000, 150000));
        return id;
    }

    // Only the start of the period varies. The end stays 2024-02-28 even for a start of
    // 2024-03-31, which works because the database does not compare the two days.
    ServiceContractInvoicesCompanion contractInvoice(const QString& contractId, const QString& saleId, const QString& start)
    {
        return ServiceContractInvoicesCompanion::insert(newId(), contractId, saleId, start, QStringLiteral("2024-02-28"));
    }

    // The name is 10 characters long, and the name-length test relies on that number when it
    // checks that a refused update kept the old name.
    QString newEmployee()
    {
        const QString id = newId();
        m_database->employees().insert(EmployeesCompanion::insert(id, m_establishmentId, QStringLiteral("Paul Nkomo")));
        return id;
    }

    // The day is plain text in year-month-day form, and together with the employee it makes up the
    // key that the attendance test exercises.
    StaffAttendanceCompanion attendance(const QString& employeeId, const QString& day)
    {
        return StaffAttendanceCompanion::insert(newId(), m_establishmentId, employeeId, day, QStringLiteral("present"));
    }

    // Base salary and net pay are both 150000 for 26 working days, so the amounts not passed here,
    // such as absences, bonus and advances, can stay at their defaults of 0.
    PayslipsCompanion payslip(const QString& employeeId, const QString& period)
    {
        return PayslipsCompanion::insert(newId(), m_establishmentId, employeeId, period, 150000, 26, 150000,
                                         QStringLiteral("paid"), m_userId);
    }

    // Ids of the rows written by SetUp. The helpers fill them in wherever a test does not care
    // which establishment, user, customer or product is used.
    QString m_establishmentId;
    QString m_organizationId;
    QString m_userId;
    QString m_customerId;
    QString m_productId;
};

// ---------------------------------------------------------------------------------------------
// Salon

TEST_F(ServicesStaffRulesTest, SalonRowsReadBackTheirDefaults)
{
    // The colour is the unsigned ARGB number, never the negative 32-bit reading.
    const BeautyStaffMember member = m_database->beautyStaff().insertReturning(
        BeautyStaffCompanion::insert(newId(), m_establishmentId, QString(300, u'n')));
    // A member's commission rate defaults to 0, whereas a service's rate, checked further down,
    // defaults to null.
    EXPECT_EQ(member.commissionBp, 0);
    // This and the next line state the same number in decimal and in hexadecimal. Read as a signed
    // 32-bit value it would be -7461718, so the field has to be 64 bits wide.
    EXPECT_EQ(member.color, Q_INT64_C(4287505578));
    EXPECT_EQ(member.color, Q_INT64_C(0xFF8E24AA));
    EXPECT_TRUE(member.isActive);
    // Both fields are optionals, and the expression is true as soon as one of them holds a value,
    // so a single check covers the two.
    EXPECT_FALSE(member.phone || member.userId);
    EXPECT_EQ(member.fullName.size(), 300);  // no length limit on a salon member's name
    // The number exceeds 2147483647, the largest signed 32-bit value, so the JSON form is read as
    // qint64 as well.
    EXPECT_EQ(member.toJson()["color"].get<qint64>(), Q_INT64_C(4287505578));
    EXPECT_EQ(member.version, 1);
    EXPECT_EQ(member.syncStatus, QStringLiteral("pending"));

    const SalonService service = m_database->beautyServices().insertReturning(
        BeautyServicesCompanion::insert(newId(), m_establishmentId, m_productId, 45));
    // Null and 0 are different here: null says that the service sets no rate, 0 sets a rate of
    // nothing. The next test shows that an insert accepts both.
    EXPECT_EQ(service.commissionBp, std::nullopt);
    EXPECT_TRUE(service.isActive);

    // The status is not given, which makes the next expectation a test of the column default and
    // not of the value passed in.
    const BeautyAppointment booked = m_database->beautyAppointments().insertReturning(appointment(member.id, at(10, 0), 45));
    EXPECT_EQ(booked.status, QStringLiteral("booked"));
    EXPECT_EQ(booked.startAt, at(10, 0));
    EXPECT_FALSE(booked.customerId || booked.phone || booked.saleId || booked.notes || booked.cancelReason);
    // Comparing two QDateTime values compares instants and would not notice a different written
    // form. Reading the column as text checks that the row holds exactly what the codec writes,
    // offset included.
    EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT start_at FROM beauty_appointments WHERE id = ?"), { booked.id })
                  .at(0).at(0).toString(),
              DateTimeCodec::toSql(at(10, 0)));

    // The line points at the appointment, the service, the product and the member, all of which
    // exist by now. The commission fields and the sale item are left out so that their defaults
    // can be read back.
    const BeautyAppointmentItem line = m_database->beautyAppointmentItems().insertReturning(
        BeautyAppointmentItemsCompanion::insert(newId(), booked.id, service.id, m_productId, member.id,
                                                QStringLiteral("Brushing"), 5000, 45));
    EXPECT_EQ(line.commissionBp, 0);
    EXPECT_EQ(line.commissionBase, 0);
    EXPECT_EQ(line.commissionAmount, 0);
    // A null sale item marks the line as not yet paid, the state in which its price and commission
    // can still change.
    EXPECT_EQ(line.saleItemId, std::nullopt);

    // The flag takes 0 or 1 only.
    EXPECT_TRUE(refusalOf([&] {
                    // Written as raw SQL because the companion's flag is a bool and cannot carry a
                    // 2. Only the start of the message is compared, since SQLite appends the text
                    // of the failing constraint.
                    m_database->customStatement(QStringLiteral("UPDATE beauty_staff SET is_active = 2 WHERE id = ?"), { member.id });
                }).startsWith(QStringLiteral("CHECK constraint failed")));
}

// An insert needs at least 5 minutes and a commission that is null or from 0 to 10000, both ends
// included; 10000 basis points are the whole price. An update to 3 minutes and 20000 basis points
// goes through, so callers that update must check the values themselves.
TEST_F(ServicesStaffRulesTest, SalonServiceValuesAreCheckedAtInsertOnly)
{
    struct Case {
        const char* label;
        qint64 minutes;
        std::optional<qint64> commissionBp;
        bool refused;
    };
    // Each limit is tried on both sides: 5 passes and 4 is refused, 0 passes and -1 is refused,
    // 10000 passes and 10001 is refused.
    const Case cases[] = {
        { "five minutes", 5, std::nullopt, false },
        { "four minutes", 4, std::nullopt, true },
        { "no minutes", 0, std::nullopt, true },
        { "no commission", 30, 0, false },
        { "full commission", 30, 10000, false },
        { "negative commission", 30, -1, true },
        { "commission above the whole", 30, 10001, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case takes a new product. With a shared one, the second accepted case would fail on
        // the unique index and not reach the outcome under test.
        BeautyServicesCompanion companion = BeautyServicesCompanion::insert(newId(), m_establishmentId,
                                                                            newProduct(QStringLiteral("Soin")), c.minutes);
        companion.commissionBp = c.commissionBp;
        // refusalOf gives an empty string when nothing was refused, so one comparison covers both
        // outcomes.
        EXPECT_EQ(refusalOf([&] { m_database->beautyServices().insert(companion); }),
                  c.refused ? QStringLiteral("Prestation invalide.") : QString());
        // The lookup confirms the outcome in the table itself: a refused insert leaves no row
        // behind, and an accepted one can be read back.
        EXPECT_EQ(m_database->beautyServices().findById(companion.id.value()).has_value(), !c.refused);
    }

    // An update is not checked by the database.
    const QString id = newService(newProduct(QStringLiteral("Coupe")));
    // update() returns the number of rows changed. Expecting 1 rules out that the update passed
    // only because its condition matched nothing.
    EXPECT_EQ(m_database->beautyServices().update(BeautyServicesCompanion { .durationMinutes = 3, .commissionBp = 20000 },
                                                  QStringLiteral("id = ?"), { id }),
              1);
    const SalonService changed = *m_database->beautyServices().findById(id);
    EXPECT_EQ(changed.durationMinutes, 3);
    EXPECT_EQ(changed.commissionBp, 20000);
}

// The key is the pair of establishment and product, counted among live rows only. A removed
// service therefore frees its product, and two establishments can offer the same one.
TEST_F(ServicesStaffRulesTest, OneLiveSalonServicePerProductAndEstablishment)
{
    const QString otherEstablishment = seedEstablishment();
    const QString live = newService(m_productId);
    const QString retiredProduct = newProduct(QStringLiteral("Manucure"));
    const QString retired = newService(retiredProduct);
    // The removal sets the deletion date and clears the active flag together, so this case alone
    // does not tell which of the two takes the row out of the unique index.
    m_database->beautyServices().update(BeautyServicesCompanion { .deletedAt = std::optional<QDateTime>(at(9, 0)), .isActive = false },
                                        QStringLiteral("id = ?"), { retired });

    struct Case {
        const char* label;
        QString establishmentId;
        QString productId;
        bool refused;
    };
    const Case cases[] = {
        { "beside the live row", m_establishmentId, m_productId, true },
        { "after the row was removed", m_establishmentId, retiredProduct, false },
        { "in another establishment", otherEstablishment, m_productId, false },
    };
    // Nothing is rolled back between the cases. They stay independent because each one uses a
    // different pair of establishment and product.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString id = newId();
        const QString message = refusalOf(
            [&] { m_database->beautyServices().insert(BeautyServicesCompanion::insert(id, c.establishmentId, c.productId, 30)); });
        if (c.refused) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("UNIQUE constraint failed"))) << message.toStdString();
        } else {
            EXPECT_EQ(message, QString());
        }
        EXPECT_EQ(m_database->beautyServices().findById(id).has_value(), !c.refused);
    }
    // The refused insert must not have touched or replaced the row that was there first.
    EXPECT_TRUE(m_database->beautyServices().findById(live)->isActive);
}

// Slots include their start and exclude their end, so appointments may touch. From 9:00, 60
// minutes end at 10:00 and pass, while 61 minutes end at 10:01 and are refused. The rule counts
// only rows that are booked or in service and not deleted, and it applies only when the new row is
// itself in one of those two states.
TEST_F(ServicesStaffRulesTest, BookingRefusesAnOverlapWithAnOpenAppointmentOfTheSameMember)
{
    // The agenda already holds one appointment of the member, 10:00 (+01:00) for 60 minutes.
    struct Case {
        // The fields from existingStatus to sameMember describe the appointment already on the
        // agenda and whose it is; start, minutes and newStatus describe the one being booked.
        const char* label;
        const char* existingStatus;
        bool existingDeleted;
        bool sameMember;
        QDateTime start;
        qint64 minutes;
        const char* newStatus;  // nullptr: left to the default, "booked"
        bool refused;
    };
    // The existing slot runs from 09:00 to 10:00 UTC. A start of 10:00 at +02:00 is 08:00 UTC, so
    // 60 minutes from there end exactly at 09:00 and pass. With seconds, 10:59:31 lies 59 min 31 s
    // in, counts as 60 and meets the end, while 10:59:29 counts as 59 and still falls inside.
    const Case cases[] = {
        { "ends when the other starts", "booked", false, true, at(9, 0), 60, nullptr, false },
        { "ends a minute after the other starts", "booked", false, true, at(9, 0), 61, nullptr, true },
        { "starts when the other ends", "booked", false, true, at(11, 0), 30, nullptr, false },
        { "starts a minute before the other ends", "booked", false, true, at(10, 59), 5, nullptr, true },
        { "same start", "booked", false, true, at(10, 0), 60, nullptr, true },
        { "inside the other", "booked", false, true, at(10, 15), 10, nullptr, true },
        { "around the other", "booked", false, true, at(9, 30), 120, nullptr, true },
        { "another member on the same slot", "booked", false, false, at(10, 0), 60, nullptr, false },
        { "the other is in service", "in_service", false, true, at(10, 30), 15, nullptr, true },
        { "booked as in service", "booked", false, true, at(10, 30), 15, "in_service", true },
        { "the other is done", "done", false, true, at(10, 0), 60, nullptr, false },
        { "the other is cancelled", "cancelled", false, true, at(10, 0), 60, nullptr, false },
        { "the other is a no-show", "no_show", false, true, at(10, 0), 60, nullptr, false },
        { "the other is soft-deleted", "booked", true, true, at(10, 0), 60, nullptr, false },
        { "inserted as cancelled", "booked", false, true, at(10, 0), 60, "cancelled", false },
        { "inserted as done", "booked", false, true, at(10, 15), 30, "done", false },
        // Start times are compared as instants, whatever offset each was written with.
        { "same instant at +00:00", "booked", false, true, at(9, 0, 0), 30, nullptr, true },
        { "same instant in UTC", "booked", false, true, at(9, 0, 0).toUTC(), 30, nullptr, true },
        { "ends when the other starts, at +02:00", "booked", false, true, at(10, 0, 2), 60, nullptr, false },
        { "one minute before the end, in UTC", "booked", false, true, QDateTime(QDate(2024, 6, 3), QTime(9, 59), Qt::UTC), 5, nullptr, true },
        // The offset is rounded to the nearest minute.
        { "59 min 31 s in rounds to the end", "booked", false, true, at(10, 59, 1, 31), 5, nullptr, false },
        { "59 min 29 s in rounds inside", "booked", false, true, at(10, 59, 1, 29), 5, nullptr, true },
    };
    // The rows of earlier cases stay in the table. They cannot interfere, because every case books
    // for two members created just for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString member = newStaff();
        const QString other = newStaff();
        // Written directly with its final status, so that a done, cancelled or no-show appointment
        // can be set up without going through the status changes.
        BeautyAppointmentsCompanion existing = appointment(member, at(10, 0), 60);
        existing.status = QString::fromLatin1(c.existingStatus);
        if (c.existingDeleted)
            existing.deletedAt = std::optional<QDateTime>(at(8, 0));
        m_database->beautyAppointments().insert(existing);

        BeautyAppointmentsCompanion candidate = appointment(c.sameMember ? member : other, c.start, c.minutes);
        // Leaving the status out is a case of its own: the overlap rule has to hold for a row
        // whose "booked" comes from the column default and not from the insert.
        if (c.newStatus)
            candidate.status = QString::fromLatin1(c.newStatus);
        // The message is compared in full, so a refusal for another reason, such as the duration,
        // would fail the case.
        EXPECT_EQ(refusalOf([&] { m_database->beautyAppointments().insert(candidate); }),
                  c.refused ? overlapRefusal : QString());
        EXPECT_EQ(m_database->beautyAppointments().findById(candidate.id.value()).has_value(), !c.refused);
    }
}

// The values that an update does not name are taken from the stored row: moving only the start to
// 11:00 keeps the 60 minutes and ends at 12:00, where the next appointment begins.
TEST_F(ServicesStaffRulesTest, MovingAnAppointmentTestsTheOverlapAgainWithoutMeetingItself)
{
    // Three agendas are set up: the member has 10:00 to 11:00 and 12:00 to 12:30, the busy
    // colleague has 14:00 to 15:00, and the idle one has nothing.
    const QString member = newStaff();
    const QString busy = newStaff();
    const QString idle = newStaff();
    const QString moved = book(member, at(10, 0), 60);
    book(member, at(12, 0), 30);
    book(busy, at(14, 0), 60);

    struct Case {
        const char* label;
        // Holds only the columns to change. A field left unset is not part of the update, so the
        // stored value stays.
        BeautyAppointmentsCompanion change;
        bool refused;
    };
    // The start at 10:30 is the telling case: the new slot covers half of the old one, so it
    // passes only if the row is not compared with itself. Onto the next appointment means 11:45 to
    // 12:45 against 12:00. A duration of 120 minutes ends at 12:00 and passes, and 121 ends at
    // 12:01 and is refused.
    const Case cases[] = {
        { "same start written again", { .startAt = at(10, 0) }, false },
        { "later start within its own slot", { .startAt = at(10, 30) }, false },
        { "ends when the next one starts", { .startAt = at(11, 0) }, false },
        { "onto the next appointment", { .startAt = at(11, 45) }, true },
        { "longer up to the next one", { .durationMinutes = 120 }, false },
        { "a minute longer than that", { .durationMinutes = 121 }, true },
        { "given to a busy member", { .staffId = busy, .startAt = at(14, 30) }, true },
        { "given to a busy member, touching", { .staffId = busy, .startAt = at(13, 0) }, false },
        { "given to a free member", { .staffId = idle }, false },
        { "the client arrives", { .status = QStringLiteral("in_service") }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without the rollback an accepted move would shift the starting point of the next case,
        // and the times in the table would no longer be reckoned from 10:00.
        thenUndo([&] {
            const BeautyAppointment before = *m_database->beautyAppointments().findById(moved);
            EXPECT_EQ(refusalOf([&] { m_database->beautyAppointments().update(c.change, QStringLiteral("id = ?"), { moved }); }),
                      c.refused ? overlapRefusal : QString());
            if (c.refused) {
                // The whole row is compared, so a refused update may not have changed the version
                // or any other column either.
                EXPECT_EQ(*m_database->beautyAppointments().findById(moved), before);
            }
        });
    }
}

// An update that assigns an open status or the start is tested for overlap even if the value stays
// the same. Moving to a closed status is not held up, and that is the way out of a double booking.
TEST_F(ServicesStaffRulesTest, StatusChangesOfADoubleBookedAppointment)
{
    // Two open appointments of one member on the same slot, as removing one, booking over it and
    // restoring it leaves them: no column that the overlap test watches is assigned on the way.
    const QString member = newStaff();
    // The order of the next steps matters: the first appointment must be soft-deleted before the
    // second is booked, or the booking at 10:30 would be refused.
    const QString first = book(member, at(10, 0), 60);
    m_database->beautyAppointments().update(BeautyAppointmentsCompanion { .deletedAt = std::optional<QDateTime>(at(9, 0)) },
                                            QStringLiteral("id = ?"), { first });
    // Accepted because the first appointment is deleted at this moment. Once that one is restored,
    // the two share the time from 10:30 to 11:00.
    const QString second = book(member, at(10, 30), 60);
    // An empty optional is a value here and writes NULL, which restores the row. Leaving the field
    // out would not touch the column at all.
    m_database->beautyAppointments().update(BeautyAppointmentsCompanion { .deletedAt = std::optional<QDateTime>() },
                                            QStringLiteral("id = ?"), { first });

    struct Case {
        const char* label;
        // Raw SQL text, because some cases assign a column to itself or compute from the stored
        // value, which a companion holding fixed values cannot express.
        const char* assignments;
        bool refused;
    };
    // The refused cases name status or start_at and leave the row open. The accepted ones either
    // close the row or name no column that the rule watches; bookkeeping must be among these, so
    // that a double-booked row can still be marked as synchronized.
    const Case cases[] = {
        { "the client arrives", "status = 'in_service'", true },
        { "the same status written again", "status = 'booked'", true },
        { "the same start written again", "start_at = start_at", true },
        { "cancelled", "status = 'cancelled', cancel_reason = 'Client malade'", false },
        { "no-show", "status = 'no_show', cancel_reason = 'Absent'", false },
        { "paid", "status = 'done'", false },
        { "notes only", "notes = 'Apporte ses produits'", false },
        { "bookkeeping only", "version = version + 1, sync_status = 'synced'", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        thenUndo([&] {
            const BeautyAppointment before = *m_database->beautyAppointments().findById(second);
            EXPECT_EQ(refusalOf([&] {
                          // The assignments come from the table above and are spliced in as SQL,
                          // while the id is bound.
                          m_database->customStatement(
                              QStringLiteral("UPDATE beauty_appointments SET %1 WHERE id = ?").arg(QLatin1String(c.assignments)),
                              { second });
                      }),
                      c.refused ? overlapRefusal : QString());
            if (c.refused) {
                EXPECT_EQ(*m_database->beautyAppointments().findById(second), before);
            }
        });
    }
}

// Five minutes is the least that a booking accepts. As with salon services, an update is not held
// to that limit, so a stored appointment can end up with 4 minutes.
TEST_F(ServicesStaffRulesTest, AppointmentDurationIsCheckedAtBookingOnly)
{
    struct Case {
        qint64 minutes;
        bool refused;
    };
    // Every case books for a new member, so the three slots at 10:00 cannot refuse each other and
    // the duration alone decides.
    for (const Case& c : { Case { 5, false }, Case { 4, true }, Case { 0, true } }) {
        SCOPED_TRACE(c.minutes);
        const BeautyAppointmentsCompanion companion = appointment(newStaff(), at(10, 0), c.minutes);
        EXPECT_EQ(refusalOf([&] { m_database->beautyAppointments().insert(companion); }),
                  c.refused ? QStringLiteral("Rendez-vous invalide.") : QString());
        EXPECT_EQ(m_database->beautyAppointments().findById(companion.id.value()).has_value(), !c.refused);
    }

    // This member has no other appointment, so the overlap test that a change of duration triggers
    // finds nothing to refuse.
    const QString id = book(newStaff(), at(15, 0), 30);
    EXPECT_EQ(m_database->beautyAppointments().update(BeautyAppointmentsCompanion { .durationMinutes = 4 },
                                                      QStringLiteral("id = ?"), { id }),
              1);
    EXPECT_EQ(m_database->beautyAppointments().findById(id)->durationMinutes, 4);
}

// A line counts as paid once it has a sale item. From then on an update that names its price,
// member, commission base or commission amount is refused, even if it writes the value already
// there; description, deletion date and bookkeeping columns stay open.
TEST_F(ServicesStaffRulesTest, APaidAppointmentLineIsFrozen)
{
    const QString member = newStaff();
    const QString colleague = newStaff();
    const QString service = newService(m_productId);
    const QString appointmentId = book(member, at(10, 0), 30);
    // One sale with two items: the first is attached to the paid line from the start, the second
    // is kept for checking out the open line.
    const QString saleId = newSale();
    const QString paidSaleItem = newSaleItem(saleId);
    const QString openSaleItem = newSaleItem(saleId);

    // The paid line is inserted with its sale item already set, which the database accepts because
    // the freeze concerns updates.
    BeautyAppointmentItemsCompanion paidLine = BeautyAppointmentItemsCompanion::insert(
        newId(), appointmentId, service, m_productId, member, QStringLiteral("Brushing"), 5000, 30);
    paidLine.commissionBp = 1500;
    // The figures fit together: 4237 at 1500 basis points is 635.55, stored as 636.
    paidLine.commissionBase = 4237;
    paidLine.commissionAmount = 636;
    paidLine.saleItemId = std::optional<QString>(paidSaleItem);
    m_database->beautyAppointmentItems().insert(paidLine);
    // Same content as the paid line but with no sale item, so any difference in outcome comes from
    // the payment alone.
    BeautyAppointmentItemsCompanion openLine = BeautyAppointmentItemsCompanion::insert(
        newId(), appointmentId, service, m_productId, member, QStringLiteral("Brushing"), 5000, 30);
    openLine.commissionBp = 1500;
    m_database->beautyAppointmentItems().insert(openLine);
    const QString paid = paidLine.id.value();
    const QString open = openLine.id.value();

    struct Case {
        const char* label;
        QString id;
        QString assignments;
        // Values for the placeholders inside the assignments only; the id of the line is added in
        // the loop.
        SqlParams params;
        bool refused;
    };
    // The checkout case writes both commission amounts and the sale item in one statement and must
    // pass. This works because the rule looks at the line as it was before the update, when it had
    // no sale item yet.
    const Case cases[] = {
        { "new price", paid, QStringLiteral("unit_price = 6000"), {}, true },
        { "same price", paid, QStringLiteral("unit_price = unit_price"), {}, true },
        { "another member", paid, QStringLiteral("staff_id = ?"), { colleague }, true },
        { "the same member", paid, QStringLiteral("staff_id = ?"), { member }, true },
        { "commission base", paid, QStringLiteral("commission_base = 0"), {}, true },
        { "same commission amount", paid, QStringLiteral("commission_amount = 636"), {}, true },
        { "description", paid, QStringLiteral("description = 'Brushing long'"), {}, false },
        { "soft delete", paid, QStringLiteral("deleted_at = '2024-06-03T12:00:00.000 +01:00'"), {}, false },
        { "bookkeeping", paid, QStringLiteral("version = version + 1, sync_status = 'synced'"), {}, false },
        { "checkout of an open line", open,
          QStringLiteral("commission_base = 4237, commission_amount = 636, sale_item_id = ?"), { openSaleItem }, false },
        { "price of an open line", open, QStringLiteral("unit_price = 4500"), {}, false },
        { "member of an open line", open, QStringLiteral("staff_id = ?"), { colleague }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case is undone, so the line that one case checks out is open again for the next
        // two.
        thenUndo([&] {
            const BeautyAppointmentItem before = *m_database->beautyAppointmentItems().findById(c.id);
            SqlParams params = c.params;
            // The placeholder for the id stands in the WHERE clause, after those in the
            // assignments, so the id has to be the last parameter.
            params.append(c.id);
            EXPECT_EQ(refusalOf([&] {
                          m_database->customStatement(
                              QStringLiteral("UPDATE beauty_appointment_items SET %1 WHERE id = ?").arg(c.assignments), params);
                      }),
                      c.refused ? QStringLiteral("Une prestation encaissée est figée.") : QString());
            if (c.refused) {
                EXPECT_EQ(*m_database->beautyAppointmentItems().findById(c.id), before);
            }
        });
    }

    // Through the data layer: an update that carries only the checkout columns, then the price.
    m_database->beautyAppointmentItems().update(
        BeautyAppointmentItemsCompanion { .commissionBase = 4237, .commissionAmount = 636,
                                          .saleItemId = std::optional<QString>(openSaleItem) },
        QStringLiteral("id = ?"), { open });
    // The update just above ran outside any rollback, so the line is now paid. The price sent here
    // is the 5000 already stored, and it is refused all the same: naming the column is enough.
    EXPECT_EQ(refusalOf([&] {
                  m_database->beautyAppointmentItems().update(BeautyAppointmentItemsCompanion { .unitPrice = 5000 },
                                                              QStringLiteral("id = ?"), { open });
              }),
              QStringLiteral("Une prestation encaissée est figée."));
}

// ---------------------------------------------------------------------------------------------
// Closed records and deletions, over the salon, laundry and quote tables

TEST_F(ServicesStaffRulesTest, ClosedRecordsKeepTheirStatus)
{
    // Makes a row of the given table that has the given status from its insert. Appointments go to
    // a new member each time, so when one is reopened the overlap rule has nothing to object to
    // and only the closing rule can refuse. A table name other than the first two gives a quote.
    const auto rowWithStatus = [&](const QString& table, const QString& status) {
        if (table == u"beauty_appointments")
            return book(newStaff(), at(10, 0), 60, status);
        if (table == u"laundry_orders")
            return newLaundryOrder(status);
        return newQuote(status);
    };
    struct Case {
        const char* table;
        const char* status;
        const char* assignments;
        const char* message;  // nullptr: the update passes
    };
    // These texts hold accented letters and are kept as UTF-8, which is why they are converted
    // with fromUtf8 below, while the plain table names and assignments use fromLatin1.
    const char* appointmentClosed = "Ce rendez-vous est clôturé.";
    const char* depositClosed = "Ce dépôt est clôturé.";
    const char* quoteClosed = "Ce devis est clôturé.";
    // Closed means done, cancelled or no_show for an appointment, delivered or cancelled for a
    // deposit, and invoiced or cancelled for a quote. A closed row refuses every other status
    // tried, even another closed one, but accepts its own status again and changes to the other
    // columns listed. Open rows may go backwards or skip steps, as from received to delivered.
    const Case cases[] = {
        { "beauty_appointments", "done", "status = 'booked'", appointmentClosed },
        { "beauty_appointments", "cancelled", "status = 'in_service'", appointmentClosed },
        { "beauty_appointments", "no_show", "status = 'booked'", appointmentClosed },
        { "beauty_appointments", "done", "status = 'cancelled'", appointmentClosed },
        { "beauty_appointments", "done", "status = 'done'", nullptr },
        { "beauty_appointments", "cancelled", "notes = 'Rappeler la cliente'", nullptr },
        { "beauty_appointments", "no_show", "version = version + 1, sync_status = 'synced'", nullptr },
        { "beauty_appointments", "booked", "status = 'in_service'", nullptr },
        { "beauty_appointments", "in_service", "status = 'booked'", nullptr },
        { "beauty_appointments", "in_service", "status = 'done'", nullptr },
        { "laundry_orders", "delivered", "status = 'ready'", depositClosed },
        { "laundry_orders", "cancelled", "status = 'received'", depositClosed },
        { "laundry_orders", "delivered", "status = 'cancelled'", depositClosed },
        { "laundry_orders", "delivered", "status = 'delivered'", nullptr },
        { "laundry_orders", "delivered", "delivered_to = 'Moussa', notes = 'Repassage soigné'", nullptr },
        { "laundry_orders", "cancelled", "cancel_reason = 'Client parti'", nullptr },
        { "laundry_orders", "ready", "status = 'in_progress', ready_at = NULL", nullptr },
        { "laundry_orders", "in_progress", "status = 'received'", nullptr },
        { "laundry_orders", "received", "status = 'delivered'", nullptr },
        { "service_quotes", "invoiced", "status = 'accepted'", quoteClosed },
        { "service_quotes", "cancelled", "status = 'draft'", quoteClosed },
        { "service_quotes", "invoiced", "status = 'cancelled'", quoteClosed },
        { "service_quotes", "invoiced", "status = 'invoiced'", nullptr },
        { "service_quotes", "cancelled", "notes = 'Client relancé', total_amount = 0", nullptr },
        { "service_quotes", "accepted", "status = 'draft'", nullptr },
        { "service_quotes", "refused", "status = 'sent'", nullptr },
        { "service_quotes", "sent", "status = 'invoiced'", nullptr },
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(std::string(c.table) + " " + c.status + ": " + c.assignments);
        const QString id = rowWithStatus(table, QString::fromLatin1(c.status));
        // Taken before the update through the generic snapshot, because the three tables have
        // different entity types.
        const QVariantList before = rowValues(table, id);
        EXPECT_EQ(refusalOf([&] {
                      m_database->customStatement(
                          QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, QString::fromLatin1(c.assignments)), { id });
                  }),
                  c.message ? QString::fromUtf8(c.message) : QString());
        if (c.message) {
            EXPECT_EQ(rowValues(table, id), before);
        }
    }
}

// Two mechanisms answer a DELETE. Appointments, deposits, deposited pieces, quotes and contract
// invoices refuse with their own message whatever their status; for the other tables a row goes
// unless another row still refers to it.
TEST_F(ServicesStaffRulesTest, DeletionsAreRefusedOrLeftToTheReferences)
{
    const QString saleId = newSale();
    const QString deposit = newLaundryOrder();
    const LaundryItemsCompanion piece = laundryItem(deposit, QStringLiteral("PR-2024-P01-000001-01"));
    m_database->laundryItems().insert(piece);
    // This contract serves two cases: its invoice cannot be deleted even though the contract has
    // ended, and the contract cannot be deleted because the invoice refers to it.
    const QString endedContract = newContract(QStringLiteral("ended"));
    const ServiceContractInvoicesCompanion invoice = contractInvoice(endedContract, saleId, QStringLiteral("2024-01-31"));
    m_database->serviceContractInvoices().insert(invoice);
    const QString contractWithItem = newContract();
    newContractItem(contractWithItem);
    const QString quote = newQuote();
    const ServiceQuoteItemsCompanion line = quoteLine(quote);
    m_database->serviceQuoteItems().insert(line);
    // This employee keeps an attendance day and so cannot be deleted. The day removed further down
    // belongs to a different employee, so the two cases do not affect each other.
    const QString employeeWithDay = newEmployee();
    m_database->staffAttendance().insert(attendance(employeeWithDay, QStringLiteral("2024-06-03")));
    const StaffAttendanceCompanion day = attendance(newEmployee(), QStringLiteral("2024-06-03"));
    m_database->staffAttendance().insert(day);
    const QString cancelledAppointment = book(newStaff(), at(10, 0), 30, QStringLiteral("cancelled"));
    const QString appointmentWithLine = book(newStaff(), at(10, 0), 30);
    // The line names the fixture's product although its service is for another one. The insert is
    // accepted, so the database does not tie the two together.
    const BeautyAppointmentItemsCompanion appointmentLine = BeautyAppointmentItemsCompanion::insert(
        newId(), appointmentWithLine, newService(newProduct(QStringLiteral("Tresses"))), m_productId, newStaff(),
        QStringLiteral("Tresses"), 8000, 30);
    m_database->beautyAppointmentItems().insert(appointmentLine);
    // The advance and the payslip each get an employee of their own, and both can be deleted
    // freely even though the payslip is marked as paid.
    const SalaryAdvancesCompanion advance
        = SalaryAdvancesCompanion::insert(newId(), m_establishmentId, newEmployee(), 20000, at(9, 0), m_userId);
    m_database->salaryAdvances().insert(advance);
    const PayslipsCompanion pay = payslip(newEmployee(), QStringLiteral("2024-05"));
    m_database->payslips().insert(pay);

    const char* foreignKey = "FOREIGN KEY constraint failed";
    struct Case {
        const char* label;
        const char* table;
        QString id;
        const char* message;  // nullptr: the row goes
    };
    // The helper calls inside the table run while the array is built, so all rows exist before the
    // first DELETE. The deletions are not rolled back, and each case therefore aims at a row that
    // no later case needs.
    const Case cases[] = {
        { "booked appointment", "beauty_appointments", book(newStaff(), at(10, 0), 30),
          "Un rendez-vous ne peut pas être supprimé : annulez-le." },
        { "cancelled appointment", "beauty_appointments", cancelledAppointment,
          "Un rendez-vous ne peut pas être supprimé : annulez-le." },
        { "deposit", "laundry_orders", deposit, "Un dépôt ne peut pas être supprimé : annulez-le." },
        { "delivered deposit", "laundry_orders", newLaundryOrder(QStringLiteral("delivered")),
          "Un dépôt ne peut pas être supprimé : annulez-le." },
        { "deposited piece", "laundry_items", piece.id.value(), "Un article déposé ne peut pas être supprimé." },
        { "draft quote", "service_quotes", newQuote(), "Un devis ne peut pas être supprimé : annulez-le." },
        { "cancelled quote", "service_quotes", newQuote(QStringLiteral("cancelled")),
          "Un devis ne peut pas être supprimé : annulez-le." },
        { "invoice of an ended contract", "service_contract_invoices", invoice.id.value(),
          "Une facture de contrat ne peut pas être supprimée." },
        // No trigger: the references decide.
        { "contract with an item", "service_contracts", contractWithItem, foreignKey },
        { "contract with an invoice", "service_contracts", endedContract, foreignKey },
        { "employee with an attendance day", "employees", employeeWithDay, foreignKey },
        { "contract without rows", "service_contracts", newContract(), nullptr },
        { "contract item", "service_contract_items", newContractItem(newContract()), nullptr },
        { "quote line", "service_quote_items", line.id.value(), nullptr },
        { "appointment line", "beauty_appointment_items", appointmentLine.id.value(), nullptr },
        { "salon member without appointments", "beauty_staff", newStaff(), nullptr },
        { "salon service without lines", "beauty_services", newService(newProduct(QStringLiteral("Pédicure"))), nullptr },
        { "employee without rows", "employees", newEmployee(), nullptr },
        { "attendance day", "staff_attendance", day.id.value(), nullptr },
        { "salary advance", "salary_advances", advance.id.value(), nullptr },
        { "payslip", "payslips", pay.id.value(), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString table = QString::fromLatin1(c.table);
        // The foreign key errors are expected from this very statement, not from a later commit.
        const QString message = refusalOf(
            [&] { m_database->customStatement(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), { c.id }); });
        EXPECT_EQ(message, c.message ? QString::fromUtf8(c.message) : QString());
        // A refused row must still be there and an accepted one must be gone, which the empty
        // snapshot shows.
        EXPECT_EQ(rowValues(table, c.id).isEmpty(), c.message == nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Laundry

TEST_F(ServicesStaffRulesTest, LaundryRowsReadBackTheirDefaults)
{
    // Only the required columns are passed, so the status, the delivery mode and the total read
    // back below are the table's own defaults.
    const LaundryOrder deposit = m_database->laundryOrders().insertReturning(LaundryOrdersCompanion::insert(
        newId(), m_establishmentId, QStringLiteral("PR-2024-P01-000007"), m_customerId, at(9, 30),
        QStringLiteral("2024-06-05"), m_userId));
    EXPECT_EQ(deposit.status, QStringLiteral("received"));
    EXPECT_EQ(deposit.deliveryMode, QStringLiteral("pickup"));
    EXPECT_EQ(deposit.totalAmount, 0);
    EXPECT_EQ(deposit.receivedAt, at(9, 30));
    // One expression covers all the nullable columns: it turns true as soon as any of them was
    // filled in.
    EXPECT_FALSE(deposit.deliveryAddress || deposit.saleId || deposit.readyAt || deposit.deliveredAt || deposit.deliveredTo
                 || deposit.notes || deposit.cancelReason || deposit.deletedAt);
    EXPECT_EQ(deposit.version, 1);
    EXPECT_EQ(deposit.syncStatus, QStringLiteral("pending"));

    // The tag is built from the deposit's own number, 000007, so it differs from the tags the
    // other laundry tests use.
    const LaundryItem piece = m_database->laundryItems().insertReturning(laundryItem(deposit.id, QStringLiteral("PR-2024-P01-000007-01")));
    EXPECT_EQ(piece.status, QStringLiteral("received"));
    EXPECT_EQ(piece.taxRateBp, 0);
    EXPECT_EQ(piece.sortOrder, 0);
    EXPECT_FALSE(piece.color || piece.remarks);
}

// The unique index on the tag has no condition, unlike those on salon services, attendance and
// payslips. Deleting a piece or cancelling its deposit therefore never frees the tag, and the rule
// reaches across establishments.
TEST_F(ServicesStaffRulesTest, ATagCodeIsUsedOnceInTheWholeTable)
{
    const QString deposit = newLaundryOrder();
    m_database->laundryItems().insert(laundryItem(deposit, QStringLiteral("PR-2024-P01-000001-01")));
    // Inserted with its deletion date already set, which is enough for the case: the index counts
    // the row whether or not it was ever live.
    LaundryItemsCompanion removed = laundryItem(deposit, QStringLiteral("PR-2024-P01-000001-02"));
    removed.deletedAt = std::optional<QDateTime>(at(12, 0));
    m_database->laundryItems().insert(removed);
    const QString cancelledDeposit = newLaundryOrder(QStringLiteral("cancelled"));
    m_database->laundryItems().insert(laundryItem(cancelledDeposit, QStringLiteral("PR-2024-P01-000002-01")));
    const QString otherDeposit = newLaundryOrder();
    // The empty first argument keeps the default status, so this deposit differs from the others
    // only in its establishment.
    const QString otherShopDeposit = newLaundryOrder({}, seedEstablishment());

    struct Case {
        const char* label;
        QString orderId;
        const char* tag;
        bool refused;
    };
    // The lower-case tag passes because SQLite compares text byte by byte unless a column or index
    // asks for another collation. Code that takes tags typed by hand cannot count on the database
    // to catch such a near-duplicate.
    const Case cases[] = {
        { "in another deposit", otherDeposit, "PR-2024-P01-000001-01", true },
        { "in another establishment", otherShopDeposit, "PR-2024-P01-000001-01", true },
        { "of a soft-deleted piece", otherDeposit, "PR-2024-P01-000001-02", true },
        { "of a cancelled deposit's piece", otherDeposit, "PR-2024-P01-000002-01", true },
        { "differing in case only", otherDeposit, "pr-2024-p01-000001-01", false },
        { "a new tag", otherDeposit, "PR-2024-P01-000003-01", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LaundryItemsCompanion candidate = laundryItem(c.orderId, QString::fromLatin1(c.tag));
        const QString message = refusalOf([&] { m_database->laundryItems().insert(candidate); });
        if (c.refused) {
            // The message names the tag column alone, which shows that neither the deposit nor the
            // establishment is part of the key.
            EXPECT_EQ(message, QStringLiteral("UNIQUE constraint failed: laundry_items.tag_code"));
        } else {
            EXPECT_EQ(message, QString());
        }
        EXPECT_EQ(m_database->laundryItems().findById(candidate.id.value()).has_value(), !c.refused);
    }
}

// ---------------------------------------------------------------------------------------------
// Quotes and contracts

TEST_F(ServicesStaffRulesTest, QuoteAndContractRowsReadBackTheirDefaults)
{
    // The total is left out and reads back as 0, so it is up to the writer to fill it in once the
    // quote has lines.
    const ServiceQuote quote = m_database->serviceQuotes().insertReturning(ServiceQuotesCompanion::insert(
        newId(), m_establishmentId, QStringLiteral("DVS-2024-P01-000003"), m_customerId, QStringLiteral("Peinture"),
        at(8, 15), QStringLiteral("2024-07-03"), m_userId));
    EXPECT_EQ(quote.status, QStringLiteral("draft"));
    EXPECT_EQ(quote.globalDiscount, 0);
    EXPECT_EQ(quote.totalAmount, 0);
    EXPECT_FALSE(quote.saleId || quote.notes || quote.deletedAt);
    EXPECT_EQ(quote.issueDate, at(8, 15));
    EXPECT_EQ(quote.version, 1);
    EXPECT_EQ(quote.syncStatus, QStringLiteral("pending"));
    // The creation time was not passed to the insert, yet the row read back has a valid one.
    EXPECT_TRUE(quote.createdAt.isValid());

    const ServiceQuoteItem line = m_database->serviceQuoteItems().insertReturning(quoteLine(quote.id));
    EXPECT_EQ(line.discount, 0);
    EXPECT_EQ(line.taxRateBp, 0);
    EXPECT_EQ(line.sortOrder, 0);

    // newContract() returns only the id, so the row is read again to see which values were filled
    // in.
    const ServiceContract contract = *m_database->serviceContracts().findById(newContract());
    EXPECT_EQ(contract.status, QStringLiteral("active"));
    EXPECT_FALSE(contract.endDay || contract.notes);
    const ServiceContractItem item = *m_database->serviceContractItems().findById(newContractItem(contract.id));
    EXPECT_EQ(item.taxRateBp, 0);

    // Any text in period and status, and days in any order, are the services module's to check.
    ServiceContractsCompanion odd = ServiceContractsCompanion::insert(
        newId(), m_establishmentId, QStringLiteral("CTR-2024-P01-000002"), m_customerId, QStringLiteral("Divers"),
        QStringLiteral("weekly"), QStringLiteral("2024-05-01"), QStringLiteral("2024-04-01"), m_userId);
    // With this the three days run backwards: start on 2024-05-01, next invoice on 2024-04-01 and
    // end on 2024-03-01. The insert still passes, as it does for a period and a status used
    // nowhere else here.
    odd.endDay = std::optional<QString>(QStringLiteral("2024-03-01"));
    odd.status = QStringLiteral("paused");
    EXPECT_EQ(refusalOf([&] { m_database->serviceContracts().insert(odd); }), QString());
}

// A new line needs its quote to be a draft, sent or refused. The rule covers the insertion of
// lines only, so the lines already there can still be changed after the quote was accepted.
TEST_F(ServicesStaffRulesTest, QuoteLinesAreAddedOnlyWhileTheQuoteIsOpen)
{
    const char* frozen = "Un devis accepté ou facturé ne se modifie plus.";
    struct Case {
        const char* status;
        const char* message;  // nullptr: the line is added
    };
    // A cancelled quote refuses new lines with the same text as an accepted or invoiced one,
    // although the text does not mention cancelling.
    const Case cases[] = {
        { "draft", nullptr }, { "sent", nullptr }, { "refused", nullptr },
        { "accepted", frozen }, { "invoiced", frozen }, { "cancelled", frozen },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const QString quote = newQuote(QString::fromLatin1(c.status));
        const ServiceQuoteItemsCompanion line = quoteLine(quote);
        EXPECT_EQ(refusalOf([&] { m_database->serviceQuoteItems().insert(line); }),
                  c.message ? QString::fromUtf8(c.message) : QString());
        // Counts by quote and not by line id, which also shows that no other line was attached to
        // this quote.
        EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM service_quote_items WHERE quote_id = ?"), { quote }),
                  c.message ? 0 : 1);
    }

    // The lines already on an accepted quote are not guarded, and the quote can still be invoiced.
    const QString quote = newQuote();
    // The line has to go in while the quote is still a draft; after the status change below the
    // same insert would be refused.
    const ServiceQuoteItemsCompanion line = quoteLine(quote);
    m_database->serviceQuoteItems().insert(line);
    m_database->serviceQuotes().update(ServiceQuotesCompanion { .status = QStringLiteral("accepted") }, QStringLiteral("id = ?"), { quote });
    // Soft-deletes a line of an accepted quote. The result 1 shows that the row was really
    // changed, so code that must keep accepted quotes unaltered has to guard their lines itself.
    EXPECT_EQ(m_database->serviceQuoteItems().update(
                  ServiceQuoteItemsCompanion { .deletedAt = std::optional<QDateTime>(at(16, 0)) }, QStringLiteral("id = ?"),
                  { line.id.value() }),
              1);
    // Accepted blocks new lines but is not a closed status, so the move to invoiced passes and can
    // set the sale in the same update.
    EXPECT_EQ(m_database->serviceQuotes().update(ServiceQuotesCompanion { .status = QStringLiteral("invoiced"),
                                                                          .saleId = std::optional<QString>(newSale()) },
                                                 QStringLiteral("id = ?"), { quote }),
              1);

    // A line naming no quote meets the reference, not the trigger.
    EXPECT_EQ(refusalOf([&] { m_database->serviceQuoteItems().insert(quoteLine(newId())); }),
              QStringLiteral("FOREIGN KEY constraint failed"));
}

// The key is the contract together with the start of the period, soft-deleted rows included. Once
// an invoice row exists for a period, deleting it softly does not let the period be invoiced
// again.
TEST_F(ServicesStaffRulesTest, AContractPeriodIsInvoicedOnce)
{
    // One sale stands behind all the invoices of this test, so the refusals cannot come from the
    // sale.
    const QString saleId = newSale();
    const QString contract = newContract();
    const QString otherContract = newContract();
    m_database->serviceContractInvoices().insert(contractInvoice(contract, saleId, QStringLiteral("2024-01-31")));
    // Written as already deleted, to occupy the period of 2024-02-29 without any live row.
    ServiceContractInvoicesCompanion retired = contractInvoice(contract, saleId, QStringLiteral("2024-02-29"));
    retired.deletedAt = std::optional<QDateTime>(at(9, 0));
    m_database->serviceContractInvoices().insert(retired);

    const char* unique = "UNIQUE constraint failed: service_contract_invoices.contract_id, service_contract_invoices.period_start";
    struct Case {
        const char* label;
        QString contractId;
        const char* periodStart;
        const char* message;  // nullptr: accepted
    };
    // The first two cases differ only in whether the existing row is live, and both give the same
    // error. The last one uses an id that names no contract and so never reaches a duplicate.
    const Case cases[] = {
        { "the same period again", contract, "2024-01-31", unique },
        { "a period whose row is soft-deleted", contract, "2024-02-29", unique },
        { "the next period", contract, "2024-03-31", nullptr },
        { "the same day on another contract", otherContract, "2024-01-31", nullptr },
        { "a contract that does not exist", newId(), "2024-01-31", "FOREIGN KEY constraint failed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ServiceContractInvoicesCompanion candidate = contractInvoice(c.contractId, saleId, QString::fromLatin1(c.periodStart));
        EXPECT_EQ(refusalOf([&] { m_database->serviceContractInvoices().insert(candidate); }),
                  c.message ? QString::fromLatin1(c.message) : QString());
        EXPECT_EQ(m_database->serviceContractInvoices().findById(candidate.id.value()).has_value(), c.message == nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Staff

TEST_F(ServicesStaffRulesTest, EmployeeSalaryAndCommissionAreCheckedAtInsertOnly)
{
    // An insert accepts a salary from 0 up and a rate from 0 to 10000 basis points, that is, up to
    // the whole of the sales. The same message covers both fields, so each refused case breaks
    // just one of them to show that either is enough.
    struct Case {
        const char* label;
        qint64 baseSalary;
        qint64 commissionRateBp;
        bool refused;
    };
    const Case cases[] = {
        { "nothing", 0, 0, false },
        { "the whole of the sales", 0, 10000, false },
        { "a usual pay", 150000, 250, false },
        { "more than the whole", 0, 10001, true },
        { "a negative rate", 0, -1, true },
        { "a negative salary", -1, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EmployeesCompanion companion = EmployeesCompanion::insert(newId(), m_establishmentId, QStringLiteral("Paul Nkomo"));
        companion.baseSalary = c.baseSalary;
        companion.commissionRateBp = c.commissionRateBp;
        EXPECT_EQ(refusalOf([&] { m_database->employees().insert(companion); }),
                  c.refused ? QStringLiteral("Salaire ou commission invalide.") : QString());
        EXPECT_EQ(m_database->employees().findById(companion.id.value()).has_value(), !c.refused);
    }

    // Neither the salary nor the rate is passed here, and the defaults of 0 lie inside the
    // accepted range, so a bare employee can be hired.
    const Employee hired = m_database->employees().insertReturning(
        EmployeesCompanion::insert(newId(), m_establishmentId, QStringLiteral("Marie Atangana")));
    EXPECT_EQ(hired.baseSalary, 0);
    EXPECT_EQ(hired.commissionRateBp, 0);
    EXPECT_TRUE(hired.isActive);
    EXPECT_FALSE(hired.phone || hired.position || hired.hireDate || hired.userId);
    // Both values would be refused at insert, a salary of -1 and a rate of 20000, yet the update
    // changes its row. Code that updates employees has to check them itself.
    EXPECT_EQ(m_database->employees().update(EmployeesCompanion { .baseSalary = -1, .commissionRateBp = 20000 },
                                             QStringLiteral("id = ?"), { hired.id }),
              1);
    EXPECT_EQ(m_database->employees().findById(hired.id)->commissionRateBp, 20000);

    // The linked account is a plain id; the flag takes 0 or 1 only.
    EmployeesCompanion linked = EmployeesCompanion::insert(newId(), m_establishmentId, QStringLiteral("Luc Fotso"));
    // This id belongs to no user and the insert still passes, so a reader of the linked account
    // must be ready to find none.
    linked.userId = std::optional<QString>(newId());
    EXPECT_EQ(refusalOf([&] { m_database->employees().insert(linked); }), QString());
    EXPECT_TRUE(refusalOf([&] {
                    m_database->customStatement(QStringLiteral("UPDATE employees SET is_active = 2 WHERE id = ?"), { hired.id });
                }).startsWith(QStringLiteral("CHECK constraint failed")));
}

// These limits are kept by the data layer, which is why the test uses invalidDataOf and not
// refusalOf. A name may have 1 to 200 characters.
TEST_F(ServicesStaffRulesTest, EmployeeNameLengthIsCheckedBeforeAnySql)
{
    struct Case {
        int length;
        const char* failure;  // nullptr: accepted
    };
    const Case cases[] = {
        { 1, nullptr },
        { 200, nullptr },
        { 0, "• fullName: Must at least be 1 characters long." },
        { 201, "• fullName: Must at most be 200 characters long." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The accented letter takes two bytes in UTF-8, so 200 of them make 400 bytes. The case
        // passes, which shows that the limit counts characters and not bytes.
        const EmployeesCompanion companion = EmployeesCompanion::insert(newId(), m_establishmentId, QString(c.length, u'é'));
        const QString failure = invalidDataOf([&] { m_database->employees().insert(companion); });
        if (c.failure) {
            // Only the end of the message is compared, as it starts with text that is not of
            // interest here.
            EXPECT_TRUE(failure.endsWith(QString::fromUtf8(c.failure))) << failure.toStdString();
        } else {
            EXPECT_EQ(failure, QString());
        }
        EXPECT_EQ(m_database->employees().findById(companion.id.value()).has_value(), c.failure == nullptr);

        // An update is held to the same limits.
        const QString id = newEmployee();
        // The update starts from a new employee every time, so its old name is known and can be
        // checked after a refusal.
        const QString updateFailure = invalidDataOf([&] {
            m_database->employees().update(EmployeesCompanion { .fullName = QString(c.length, u'x') }, QStringLiteral("id = ?"), { id });
        });
        EXPECT_EQ(updateFailure.isEmpty(), c.failure == nullptr) << updateFailure.toStdString();
        // After a refused update the helper's name of 10 characters must still be there; otherwise
        // the size is the one just written, for example 200.
        EXPECT_EQ(m_database->employees().findById(id)->fullName.size(), c.failure ? 10 : c.length);
    }
}

// The index on employee and day counts live rows only, so a soft-deleted day can be recorded
// again, but two live rows for one day cannot exist.
TEST_F(ServicesStaffRulesTest, OneLiveAttendanceRowPerEmployeeAndDay)
{
    const QString employee = newEmployee();
    const QString colleague = newEmployee();
    m_database->staffAttendance().insert(attendance(employee, QStringLiteral("2024-06-03")));
    // This row is inserted with a deletion date and therefore does not occupy 2024-06-04.
    StaffAttendanceCompanion removed = attendance(employee, QStringLiteral("2024-06-04"));
    removed.deletedAt = std::optional<QDateTime>(at(18, 0));
    m_database->staffAttendance().insert(removed);

    struct Case {
        const char* label;
        QString employeeId;
        const char* day;
        bool refused;
    };
    // The cases build on the same two employees without a rollback; each accepted one takes a pair
    // of employee and day that no other case uses.
    const Case cases[] = {
        { "a second live row for the day", employee, "2024-06-03", true },
        { "the day of a soft-deleted row", employee, "2024-06-04", false },
        { "the same day for a colleague", colleague, "2024-06-03", false },
        { "another day", employee, "2024-06-05", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const StaffAttendanceCompanion candidate = attendance(c.employeeId, QString::fromLatin1(c.day));
        const QString message = refusalOf([&] { m_database->staffAttendance().insert(candidate); });
        if (c.refused) {
            // SQLite lists the columns of the index in the message, so this also pins which
            // columns form the key and in what order.
            EXPECT_EQ(message, QStringLiteral("UNIQUE constraint failed: staff_attendance.employee_id, staff_attendance.day"));
        } else {
            EXPECT_EQ(message, QString());
        }
        EXPECT_EQ(m_database->staffAttendance().findById(candidate.id.value()).has_value(), !c.refused);
    }

    // Any status word, and a check-out without a check-in, pass the database.
    StaffAttendanceCompanion odd = StaffAttendanceCompanion::insert(newId(), m_establishmentId, colleague,
                                                                    QStringLiteral("2024-06-10"), QStringLiteral("sick"));
    // The check-in is left out on purpose: the row then holds an end without a beginning, which
    // code that computes hours has to expect.
    odd.checkOut = std::optional<QDateTime>(at(17, 30));
    const StaffAttendanceData stored = m_database->staffAttendance().insertReturning(odd);
    EXPECT_EQ(stored.checkIn, std::nullopt);
    EXPECT_EQ(stored.checkOut, at(17, 30));
    EXPECT_EQ(stored.notes, std::nullopt);
}

// Works like attendance, with the month as the second half of the key: soft-deleting a payslip
// frees its month for a new one.
TEST_F(ServicesStaffRulesTest, OneLivePayslipPerEmployeeAndMonth)
{
    const QString employee = newEmployee();
    const QString colleague = newEmployee();
    // This row is the live payslip that the first case below collides with, and it also shows the
    // defaults of the amounts that the helper leaves out.
    const Payslip first = m_database->payslips().insertReturning(payslip(employee, QStringLiteral("2024-05")));
    EXPECT_EQ(first.absenceTenths, 0);
    EXPECT_EQ(first.absenceDeduction, 0);
    EXPECT_EQ(first.salesBase, 0);
    EXPECT_EQ(first.commissions, 0);
    EXPECT_EQ(first.bonus, 0);
    EXPECT_EQ(first.advances, 0);
    EXPECT_FALSE(first.paidAt || first.expenseId || first.notes);
    // The payslip for 2024-04 is stored as deleted, so the case for that month is expected to pass
    // where the one for 2024-05 is refused.
    PayslipsCompanion retired = payslip(employee, QStringLiteral("2024-04"));
    retired.deletedAt = std::optional<QDateTime>(at(9, 0));
    m_database->payslips().insert(retired);

    const char* unique = "UNIQUE constraint failed: payslips.employee_id, payslips.period";
    struct Case {
        const char* label;
        QString employeeId;
        const char* period;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        { "the same month again", employee, "2024-05", unique },
        { "a month whose payslip is soft-deleted", employee, "2024-04", nullptr },
        { "the same month for a colleague", colleague, "2024-05", nullptr },
        { "another month", employee, "2024-06", nullptr },
        { "an employee that does not exist", newId(), "2024-05", "FOREIGN KEY constraint failed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PayslipsCompanion candidate = payslip(c.employeeId, QString::fromLatin1(c.period));
        EXPECT_EQ(refusalOf([&] { m_database->payslips().insert(candidate); }),
                  c.message ? QString::fromLatin1(c.message) : QString());
        EXPECT_EQ(m_database->payslips().findById(candidate.id.value()).has_value(), c.message == nullptr);
    }

    // Neither the number of working days nor the status has a default.
    PayslipsCompanion withoutDays = payslip(colleague, QStringLiteral("2024-07"));
    // The helper has already filled this field in, so it is explicitly reset to absent. The data
    // layer then names the missing field before any SQL is run.
    withoutDays.workingDays = Value<qint64>::absent();
    EXPECT_TRUE(invalidDataOf([&] { m_database->payslips().insert(withoutDays); })
                    .contains(QStringLiteral("• workingDays: This value was required, but isn't present")));
    // Built anew and not reused, so that the status is the only thing missing this time.
    PayslipsCompanion withoutStatus = payslip(colleague, QStringLiteral("2024-07"));
    withoutStatus.status = Value<QString>::absent();
    EXPECT_TRUE(invalidDataOf([&] { m_database->payslips().insert(withoutStatus); })
                    .contains(QStringLiteral("• status: This value was required, but isn't present")));
    // Neither attempt left a payslip behind. No other part of this test uses the month 2024-07, so
    // the count must be 0.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM payslips WHERE period = '2024-07'")), 0);
}

// Of the ids in an advance or a payslip tried here, only the employee is held by a foreign key.
// Expense, payslip and user ids may name rows that do not exist, so code that follows them has to
// handle a missing row.
TEST_F(ServicesStaffRulesTest, PayrollIdsOtherThanTheEmployeeCarryNoReference)
{
    const QString employee = newEmployee();
    struct Case {
        const char* label;
        // Each case brings its own write, because advances and payslips are different companion
        // types. The lambdas capture the employee by reference and run later in the loop, so the
        // employee has to be declared before the table.
        std::function<void()> write;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        { "advance with unknown expense, payslip and user",
          [&] {
              // The last argument, the user, is a new id that no user has. Together with the
              // expense and the payslip below, that makes three dangling ids in one accepted row.
              SalaryAdvancesCompanion advance
                  = SalaryAdvancesCompanion::insert(newId(), m_establishmentId, employee, 20000, at(9, 0), newId());
              advance.expenseId = std::optional<QString>(newId());
              advance.payslipId = std::optional<QString>(newId());
              m_database->salaryAdvances().insert(advance);
          },
          nullptr },
        { "advance of nothing",
          [&] { m_database->salaryAdvances().insert(SalaryAdvancesCompanion::insert(newId(), m_establishmentId, employee, 0, at(9, 0), m_userId)); },
          nullptr },
        { "advance of an unknown employee",
          [&] { m_database->salaryAdvances().insert(SalaryAdvancesCompanion::insert(newId(), m_establishmentId, newId(), 20000, at(9, 0), m_userId)); },
          "FOREIGN KEY constraint failed" },
        { "payslip with unknown expense and user, negative net pay",
          [&] {
              // The net pay of -5000 is stored as given, since the database puts no lower limit on
              // it.
              PayslipsCompanion pay = PayslipsCompanion::insert(newId(), m_establishmentId, employee, QStringLiteral("2024-03"),
                                                                100000, 26, -5000, QStringLiteral("paid"), newId());
              pay.expenseId = std::optional<QString>(newId());
              m_database->payslips().insert(pay);
          },
          nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(refusalOf(c.write), c.message ? QString::fromLatin1(c.message) : QString());
    }
    // Two of the three advances were accepted: the one with unknown links and the one of 0. The
    // one for an unknown employee left no row.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM salary_advances")), 2);
    // Only the first advance was given a payslip id, and it is stored although no such payslip
    // exists.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM salary_advances WHERE payslip_id IS NOT NULL")), 1);
}

// ---------------------------------------------------------------------------------------------
// Placement in the schema

TEST_F(ServicesStaffRulesTest, IndexesCoverTheirColumnsInOrder)
{
    // Describes one index: the table it belongs to, its columns from first to last, and whether it
    // is unique and limited by a condition.
    struct Case {
        const char* index;
        const char* table;
        QStringList columns;
        bool unique;
        bool partial;
    };
    // The column order matters as much as the set, because SQLite can seek in an index only from
    // its leading columns. The rows that are both unique and partial match the rules that ignore
    // soft-deleted rows; the tag index is unique without a condition.
    const Case cases[] = {
        { "idx_beauty_appt_est_time", "beauty_appointments", { "establishment_id", "start_at" }, false, false },
        { "idx_beauty_appt_staff", "beauty_appointments", { "staff_id", "status" }, false, false },
        { "idx_beauty_items_appt", "beauty_appointment_items", { "appointment_id" }, false, false },
        { "idx_beauty_services_product", "beauty_services", { "establishment_id", "product_id" }, true, true },
        { "idx_laundry_orders_est", "laundry_orders", { "establishment_id", "status", "promised_day" }, false, false },
        { "idx_laundry_items_order", "laundry_items", { "order_id" }, false, false },
        { "idx_laundry_items_tag", "laundry_items", { "tag_code" }, true, false },
        { "idx_service_quotes_est", "service_quotes", { "establishment_id", "status", "issue_date" }, false, false },
        { "idx_service_quote_items_quote", "service_quote_items", { "quote_id" }, false, false },
        { "idx_service_contracts_due", "service_contracts", { "establishment_id", "status", "next_invoice_day" }, false, false },
        { "idx_attendance_day", "staff_attendance", { "employee_id", "day" }, true, true },
        { "idx_advances_employee", "salary_advances", { "employee_id" }, false, false },
        { "idx_payslips_period", "payslips", { "employee_id", "period" }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const SqlRows listed = m_database->customSelect(
            QStringLiteral("SELECT \"unique\", partial FROM pragma_index_list(?) WHERE name = ?"),
            { QString::fromLatin1(c.table), QString::fromLatin1(c.index) });
        // An index that is missing, or that sits on another table, gives no row. The test has to
        // stop here, because the next lines read the first row.
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].at(0).toInt(), c.unique ? 1 : 0);
        EXPECT_EQ(listed[0].at(1).toInt(), c.partial ? 1 : 0);
        QStringList columns;
        // seqno is the position of the column inside the index; without this ordering the
        // comparison with the expected list would depend on the order in which rows happen to
        // come.
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                                                          { QString::fromLatin1(c.index) }))
            columns.append(row.at(0).toString());
        EXPECT_EQ(columns, c.columns);
    }
}

// Ties each table to the schema version that introduces it: 10 for the services tables and 13 for
// the staff ones. A database upgraded step by step needs the table to appear at exactly that step.
TEST_F(ServicesStaffRulesTest, TablesComeWithTheirUpgradeStepUnderTheirEntityNames)
{
    struct Case {
        const char* table;
        int step;
        const char* entity;
    };
    // The entity name is usually the singular of the table name, but beauty_staff and
    // staff_attendance are the same in both, so it cannot be derived by dropping a letter.
    const Case cases[] = {
        { "beauty_staff", 10, "beauty_staff" },
        { "beauty_services", 10, "beauty_service" },
        { "beauty_appointments", 10, "beauty_appointment" },
        { "beauty_appointment_items", 10, "beauty_appointment_item" },
        { "laundry_orders", 10, "laundry_order" },
        { "laundry_items", 10, "laundry_item" },
        { "service_quotes", 10, "service_quote" },
        { "service_quote_items", 10, "service_quote_item" },
        { "service_contracts", 10, "service_contract" },
        { "service_contract_items", 10, "service_contract_item" },
        { "service_contract_invoices", 10, "service_contract_invoice" },
        { "employees", 13, "employee" },
        { "staff_attendance", 13, "staff_attendance" },
        { "salary_advances", 13, "salary_advance" },
        { "payslips", 13, "payslip" },
    };
    // Tells whether a database created at the given version would contain the table.
    const auto creates = [](int version, const std::string& table) {
        // The closing quote and the bracket belong to the searched text, so a table is not
        // mistaken for another whose name merely starts the same way.
        const std::string create = "CREATE TABLE IF NOT EXISTS \"" + table + "\" (";
        for (const std::string& statement : Schema::current().creationStatementsAsOf(version)) {
            // rfind with position 0 can match only at the very start of the statement, which makes
            // it a prefix test that does not search the rest.
            if (statement.rfind(create, 0) == 0)
                return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const TableDeclaration* table = Schema::current().table(c.table);
        // An unknown table gives a null pointer, and the lines below dereference it, so the test
        // must stop here.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->createdIn, c.step);
        EXPECT_EQ(table->entityName, c.entity);
        // The pair of checks brackets the step: for a staff table, version 12 must not create it
        // and version 13 must.
        EXPECT_FALSE(creates(c.step - 1, c.table));
        EXPECT_TRUE(creates(c.step, c.table));
        // Every column must carry 0, the mark of one that came with its table. A column added in a
        // later step would fail here, and this expectation would then need an exception for it.
        for (const ColumnDeclaration& column : table->columns)
            EXPECT_EQ(column.addedIn, 0) << column.name;
    }
}

} // namespace
