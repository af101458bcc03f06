// PharmacyService: the prescription rules, dispensing through the sale engine, and the
// equivalents offered at the counter.

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Dispensing applies the prescription rules, sells the cart through the sale engine and records
// the prescription, all within one transaction. The two rule lookups share one query over the
// medicine records and differ only in the flag column they read. The sale comes before the
// prescription record, because that record stores the sale's id and each dispensed item points to
// a sale item. The search for equivalents is a separate read that writes nothing: it matches on
// dci and dosage, then ranks by stock and price.
const QString prescriptionEntity = QStringLiteral("pharmacy_prescription");
const QString dispensedEntity = QStringLiteral("pharmacy_dispensing_item");

// Dosages are typed by hand, so they are compared in lower case with all whitespace removed: "500
// MG" and "500mg" both give "500mg". An absent dosage gives an empty key.
QString dosageKey(const std::optional<QString>& dosage)
{
    QString key = dosage.value_or(QString()).toLower();
    key.remove(QRegularExpression(QStringLiteral("\\s")));
    return key;
}

} // namespace

// Returns the subset of the given products whose live medicine record has the flag set; a product
// without a record is simply not in the result. The column name is placed in the SQL text, since a
// name cannot be bound, so callers must pass a fixed column name and never user input.
QSet<QString> PharmacyService::flagged(const QStringList& productIds, const QString& column)
{
    // A product on several cart lines is bound once, so the markers are counted from this set and
    // not from the list.
    const QSet<QString> unique(productIds.begin(), productIds.end());
    if (unique.isEmpty())
        return {};
    SqlParams params;
    for (const QString& id : unique)
        params << id;
    QSet<QString> result;
    for (const PharmacyProduct& record : m_database.pharmacyProducts().select(
             QStringLiteral("product_id IN (%1) AND %2 = 1 AND deleted_at IS NULL").arg(boundMarkers(params.size()), column),
             params))
        result.insert(record.productId);
    return result;
}

QSet<QString> PharmacyService::prescriptionOnly(const QStringList& productIds)
{
    return flagged(productIds, QStringLiteral("requires_prescription"));
}

QSet<QString> PharmacyService::narcotics(const QStringList& productIds)
{
    return flagged(productIds, QStringLiteral("is_narcotic"));
}

// Throws at the first rule that fails, so the user sees one message at a time. The identity number
// and address are not checked here, because only narcotics demand them.
void PharmacyService::validatePrescription(const PrescriptionDraft& entry) const
{
    if (entry.patient.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom du patient est obligatoire.")));
    if (entry.prescriber.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le prescripteur est obligatoire.")));
    // The date is checked for validity before it is compared with today's, as the comparison means
    // nothing on malformed text. A prescription dated today is accepted.
    if (!CalendarDay::isValid(entry.date))
        throw ValidationException(tr(QStringLiteral("Date d'ordonnance invalide.")));
    if (entry.date > today())
        throw ValidationException(tr(QStringLiteral("La date de l'ordonnance est dans le futur.")));
}

// Throws when a rule fails, and otherwise returns the checkout, with the stored prescription if
// one was given. The permission and the empty cart are checked before the transaction opens.
DispenseResult PharmacyService::dispense(const AppSession& session, const std::vector<CartLine>& lines,
                                         const std::vector<PaymentInput>& payments,
                                         const std::optional<PrescriptionDraft>& entry)
{
    session.require(QStringLiteral("pharmacy.create"));
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Aucun produit à délivrer.")));

    // The sale, the prescription, its items and the log entry belong to one transaction, so that a
    // failure in a later step does not leave a sale without its prescription.
    return m_database.transaction([&] {
        QStringList ids;
        for (const CartLine& line : lines)
            ids << line.productId;

        const QSet<QString> required = prescriptionOnly(ids);
        if (!required.isEmpty() && !entry) {
            // The message names the cart lines concerned, in cart order, so the counter knows
            // which products need the prescription.
            QStringList names;
            for (const CartLine& line : lines)
                if (required.contains(line.productId))
                    names << line.name;
            throw BusinessException(tr(QStringLiteral("Ordonnance obligatoire pour : {a}."),
                                       { { QStringLiteral("a"), names.join(QStringLiteral(", ")) } }));
        }
        // A prescription that was given is validated even when no product in the cart requires
        // one, because it will be stored either way.
        if (entry)
            validatePrescription(*entry);
        // Narcotics are tested on their own flag, so a record marked narcotic but not
        // prescription-only is still refused without a prescription.
        if (!narcotics(ids).isEmpty()) {
            if (!entry)
                throw BusinessException(tr(QStringLiteral("Ordonnance obligatoire pour un stupéfiant.")));
            if (entry->idNumber.trimmed().isEmpty() || entry->address.trimmed().isEmpty())
                throw ValidationException(
                    tr(QStringLiteral("Stupéfiant : la pièce d'identité et l'adresse du patient sont obligatoires.")));
        }

        std::optional<QString> number;
        std::optional<QString> note;
        if (entry) {
            // The number is taken before the sale because the note and every cart line carry it. A
            // sale without a prescription uses up no number.
            number = m_numbering.next(m_clock.now(), session.deviceShortCode, prescriptionEntity, session.establishment.id);
            note = QStringLiteral("Ordonnance ") + *number + QStringLiteral(" — ") + entry->prescriber.trimmed()
                + QStringLiteral(" — patient ") + entry->patient.trimmed();
        }
        // Every line goes under the prescription, which the sale engine asks of a listed medicine.
        std::vector<CartLine> prescribed = lines;
        // Only the copy is changed, and any prescription already on a line is replaced. Without an
        // entry the lines go to the sale engine as they came.
        if (number)
            for (CartLine& line : prescribed)
                line.prescription = number;
        CheckoutRequest request { .lines = prescribed, .globalDiscount = 0, .customerId = std::nullopt,
                                  .payments = payments, .notes = note, .prepaid = {}, .loyaltyPoints = 0 };
        DispenseResult result { .checkout = m_sales.checkout(session, request), .prescription = std::nullopt };
        // A sale without a prescription ends here: it gets no dispensing items and no "dispense"
        // log entry from this method.
        if (!entry)
            return result;

        const QDateTime now = m_clock.now();
        PharmacyPrescriptionsCompanion values = PharmacyPrescriptionsCompanion::insert(
            newId(), session.establishment.id, *number, entry->patient.trimmed(), entry->prescriber.trimmed(), entry->date,
            session.user.id);
        values.patientIdNumber = trimmedOrAbsent(entry->idNumber);
        values.patientAddress = trimmedOrAbsent(entry->address);
        values.notes = trimmedOrAbsent(entry->notes);
        // This link is how the narcotics register gets from a sale movement to its prescription,
        // and how the prescription detail finds the sale.
        values.saleId = std::optional<QString>(result.checkout.sale.id);
        values.createdAt = now;
        values.updatedAt = now;
        const PharmacyPrescription prescription =
            m_writes.insert(m_database.pharmacyPrescriptions(), values, session.deviceId, prescriptionEntity);

        // Cart lines and sale items are paired by position, so the link is right only while
        // checkout returns its items in the order of the cart. A line beyond the returned items is
        // stored without a sale item.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            PharmacyDispensingItemsCompanion item =
                PharmacyDispensingItemsCompanion::insert(newId(), prescription.id, lines[i].productId, lines[i].quantity);
            if (i < result.checkout.items.size())
                item.saleItemId = std::optional<QString>(result.checkout.items[i].id);
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.pharmacyDispensingItems(), item, session.deviceId, dispensedEntity);
        }

        m_logger.log(session, QStringLiteral("dispense"), prescriptionEntity,
                     { .entityId = prescription.id,
                       .newValues = nlohmann::ordered_json { { "number", number->toStdString() },
                                                             { "sale", result.checkout.sale.invoiceNumber.toStdString() },
                                                             { "patient", prescription.patientName.toStdString() },
                                                             { "prescriber", prescription.prescriber.toStdString() } } });
        result.prescription = prescription;
        return result;
    });
}

// Finds the other active products of the establishment with the same dci, and the same dosage when
// the source has one.
std::vector<Equivalent> PharmacyService::equivalents(const QString& establishmentId, const QString& productId)
{
    const std::optional<PharmacyProduct> source = info(productId);
    // A missing record and an absent or blank dci all give an empty key. The search stops there,
    // as an empty key would pair products that have nothing in common but a blank dci.
    const QString dciKey = source ? source->dci.value_or(QString()).trimmed().toLower() : QString();
    if (dciKey.isEmpty())
        return {};
    const std::optional<QString> wantedDosage =
        source->dosage ? std::optional<QString>(dosageKey(source->dosage)) : std::nullopt;

    // Both tables come back in one row, so their columns are prefixed with r and p; the fromRow
    // calls below must use the same prefixes.
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM pharmacy_products r JOIN products p ON p.id = r.product_id "
                       "WHERE r.deleted_at IS NULL AND trim(lower(r.dci)) = ? AND p.establishment_id = ? "
                       "AND p.deleted_at IS NULL AND p.is_active = 1 AND p.id <> ?")
            .arg(m_database.pharmacyProducts().prefixedColumns(QStringLiteral("r")),
                 m_database.products().prefixedColumns(QStringLiteral("p")));
    std::vector<Equivalent> result;
    for (const SqlRow& row : m_database.customSelect(sql, { dciKey, establishmentId, productId })) {
        Equivalent candidate { .product = Product::fromRow(row, QStringLiteral("p")),
                               .record = PharmacyProduct::fromRow(row, QStringLiteral("r")) };
        // With a source dosage of "500 mg", a candidate at "500MG" stays, while "1 g" or no dosage
        // at all is dropped. A source without a dosage accepts every candidate.
        if (wantedDosage && !wantedDosage->isEmpty() && dosageKey(candidate.record.dosage) != *wantedDosage)
            continue;
        // The ledger is asked once per candidate, so this comes after the dosage filter.
        candidate.stock = m_ledger.deliverable(candidate.product.id);
        result.push_back(std::move(candidate));
    }
    // Products in stock come first, then the cheaper ones; the size of the stock does not count.
    // With A (stock 0, price 100), B (stock 5, price 300) and C (stock 2, price 200), the order is
    // C, B, A.
    std::stable_sort(result.begin(), result.end(), [](const Equivalent& a, const Equivalent& b) {
        const bool aStocked = a.stock > 0;
        const bool bStocked = b.stock > 0;
        if (aStocked != bStocked)
            return aStocked;
        return a.product.salePrice < b.product.salePrice;
    });
    return result;
}
