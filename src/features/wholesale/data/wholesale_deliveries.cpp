// WholesaleService: the delivery notes of wholesale sales, from what is left to deliver to the
// delivered or cancelled note.

#include "features/wholesale/data/wholesale_service.h"

#include "features/inventory/data/product_units.h"

#include "core/database/sql_value.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/quantity.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"
#include "shared/inputs/typed_days.h"

#include <QSet>

#include <exception>
#include <stdexcept>

namespace {

// Entity names given with each write and audit entry, so notes and their lines are recorded under
// separate names.
const QString noteEntity = QStringLiteral("delivery_note");
const QString noteItemEntity = QStringLiteral("delivery_note_item");
// Compared with the start of a sale's notes in salesToDeliver() to recognise a wholesale sale;
// changing this text would stop existing sales from matching.
const QString wholesaleNote = QStringLiteral("Vente en gros");
// A ready-made SQL list, pasted into NOT IN clauses rather than bound. It must stay a constant
// with its own parentheses and quotes.
const QString closedStatuses = QStringLiteral("('cancelled', 'refunded', 'draft')");

} // namespace

// The database rule on note lines refuses with a text that contains "delivery_exceeds_sale";
// every other failure passes through as it is.
template <typename Action>
auto WholesaleService::guard(Action&& action) -> decltype(action())
{
    // A BusinessException already carries a message for the user, so it is rethrown before the
    // text test. The bare `throw` keeps the original exception and its type.
    try {
        return action();
    } catch (const BusinessException&) {
        throw;
    } catch (const std::exception& error) {
        if (QString::fromUtf8(error.what()).contains(QStringLiteral("delivery_exceeds_sale")))
            throw BusinessException(tr(QStringLiteral("Quantité livrée supérieure à la quantité vendue.")));
        throw;
    }
}

// Sums what each sale line has on notes that are not cancelled. A note still in preparation counts
// already, which reserves its quantity. With 10 sold, a prepared note of 4 and a cancelled one of
// 3, the result is 4, leaving 6. Lines without such a note are missing from the hash, so readers
// use 0 as the default.
QHash<QString, qint64> WholesaleService::deliveredBySaleItem(const QString& saleId)
{
    QHash<QString, qint64> delivered;
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT i.sale_item_id AS id, SUM(i.quantity) AS q FROM delivery_note_items i "
                            "JOIN delivery_notes n ON n.id = i.note_id WHERE n.sale_id = ?1 AND n.status <> 'cancelled' "
                            "GROUP BY i.sale_item_id"),
             { saleId }))
        delivered.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("q")).toLongLong());
    return delivered;
}

// Joins three sources in memory: the sale's lines, their products and the quantities already on
// notes. Lines that are fully delivered are returned too, with nothing remaining; the caller
// decides what to do with them.
std::vector<DeliverableItem> WholesaleService::deliverableItems(const QString& saleId)
{
    const std::vector<SaleItem> items = m_database.saleItems().select(
        QStringLiteral("sale_id = ? AND deleted_at IS NULL"), { saleId }, QStringLiteral("rowid"));
    QStringList productIds;
    for (const SaleItem& item : items)
        productIds << item.productId;
    // One product may stand on several lines of a sale; it needs to be bound and read only once.
    productIds.removeDuplicates();
    QHash<QString, Product> products;
    // A sale without lines skips the query, which would otherwise have an empty IN list.
    if (!productIds.isEmpty()) {
        SqlParams params;
        for (const QString& id : productIds)
            params << id;
        for (Product& product : m_database.products().select(
                 QStringLiteral("id IN (%1)").arg(boundMarkers(params.size())), params))
            products.insert(product.id, std::move(product));
    }
    const QHash<QString, qint64> delivered = deliveredBySaleItem(saleId);
    const QHash<QString, ProductPackaging> packagings = preferredPackagings(products.keys());

    std::vector<DeliverableItem> deliverable;
    for (const SaleItem& item : items) {
        const auto product = products.constFind(item.productId);
        // Only a product that is found and is a service is left out. A line whose product row is
        // missing still counts as goods, the same rule as `p.id IS NULL OR ...` in
        // salesToDeliver().
        if (product != products.constEnd() && product->productType == QStringLiteral("service"))
            continue;
        // Not every product has a preferred packaging; nullopt then tells the reader that there is
        // none.
        const auto packaging = packagings.constFind(item.productId);
        deliverable.push_back({ .item = item,
                                .delivered = delivered.value(item.id, 0),
                                .packaging = packaging == packagings.constEnd()
                                    ? std::nullopt
                                    : std::optional<ProductPackaging>(*packaging) });
    }
    return deliverable;
}

// Collects the needed facts in sets first, then filters one sorted query against them, so the
// number of statements does not grow with the number of sales.
std::vector<std::pair<Sale, Customer>> WholesaleService::salesToDeliver(const QString& establishmentId)
{
    // A note of any status marks its sale here, cancelled ones included: a sale that once had a
    // note stays listed while something remains to deliver.
    QSet<QString> withNotes;
    for (const SqlRow& row : m_database.customSelect(QStringLiteral("SELECT DISTINCT sale_id FROM delivery_notes")))
        withNotes.insert(row.at(0).toString());

    // What remains per sale, over every goods line of the shop's open sales, in two statements.
    QHash<QString, qint64> deliveredByItem;
    // The same rule as deliveredBySaleItem(), cancelled notes excluded, but for a whole
    // establishment at once. The two must change together, or the list would offer sales whose
    // form shows other quantities.
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT i.sale_item_id, SUM(i.quantity) FROM delivery_note_items i "
                            "JOIN delivery_notes n ON n.id = i.note_id JOIN standing_sales s ON s.id = n.sale_id "
                            "WHERE s.establishment_id = ? AND n.status <> 'cancelled' GROUP BY i.sale_item_id"),
             { establishmentId }))
        deliveredByItem.insert(row.at(0).toString(), row.at(1).toLongLong());
    QSet<QString> withRemaining;
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT si.sale_id, si.id, si.quantity FROM sale_items si JOIN standing_sales s ON s.id = si.sale_id "
                            "LEFT JOIN products p ON p.id = si.product_id WHERE s.establishment_id = ? "
                            "AND s.status NOT IN %1 AND si.deleted_at IS NULL "
                            "AND (p.id IS NULL OR p.product_type <> 'service')")
                 .arg(closedStatuses),
             { establishmentId })) {
        // One line with something left is enough to keep the sale. With lines of 12 and 5, of
        // which 12 and 2 are on notes, the first gives 0 and adds nothing, the second gives 3 and
        // adds the sale.
        if (row.at(2).toLongLong() - deliveredByItem.value(row.at(1).toString(), 0) > 0)
            withRemaining.insert(row.at(0).toString());
    }

    std::vector<std::pair<Sale, Customer>> result;
    // The inner join on customers drops sales without a customer, for which createDeliveryNote()
    // would refuse a note anyway. Sales of the same moment are ordered by rowid, latest first.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM standing_sales s JOIN customers c ON c.id = s.customer_id "
                                       "WHERE s.establishment_id = ? AND s.status NOT IN %3 "
                                       "ORDER BY julianday(s.sale_date) DESC, s.rowid DESC")
                            .arg(m_database.sales().prefixedColumns(QStringLiteral("s")),
                                 m_database.customers().prefixedColumns(QStringLiteral("c")), closedStatuses);
    for (const SqlRow& row : m_database.customSelect(sql, { establishmentId })) {
        // Sale and customer come from the same row; the "s" and "c" prefixes keep their columns
        // apart and must match those in the SELECT.
        Sale sale = Sale::fromRow(row, QStringLiteral("s"));
        // Two signs make a sale a wholesale one here: its notes start with the wholesale text, or
        // it already has a delivery note. Other sales are left out even when goods remain.
        const bool wholesale = sale.notes.value_or(QString()).startsWith(wholesaleNote) || withNotes.contains(sale.id);
        if (wholesale && withRemaining.contains(sale.id))
            result.emplace_back(std::move(sale), Customer::fromRow(row, QStringLiteral("c")));
    }
    return result;
}

// Checks what needs no database first, then does the rest in one transaction: reads the sale,
// checks each line against what remains, takes a number, and writes the note, its lines and the
// audit entry. Any refusal is thrown before the first insert.
DeliveryNote WholesaleService::createDeliveryNote(const AppSession& session, const DeliveryNoteDraft& draft)
{
    session.require(QStringLiteral("wholesale.validate"));
    if (!CalendarDay::isValid(draft.deliveryDay))
        throw ValidationException(tr(QStringLiteral("Date de livraison invalide.")));
    // Quantities of zero or less mean "not this time" and are dropped without an error: 5, 0 and 3
    // leave two lines. Only a draft with nothing left is refused.
    std::vector<DeliveryLineInput> lines;
    for (const DeliveryLineInput& line : draft.lines) {
        if (line.quantity > 0)
            lines.push_back(line);
    }
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Indiquez les quantités à livrer.")));

    // guard() stands outside the transaction, so a refusal by the database rule has already left
    // the transaction when it is turned into a message for the user.
    return guard([&] {
        return m_database.transaction([&] {
            // The sale and the remaining quantities are read inside the transaction, not taken
            // from the form, which may have been opened before another note was made.
            const Sale sale = m_database.sales().existingById(draft.saleId);
            // A sale of another establishment is answered as unknown rather than as forbidden.
            if (sale.establishmentId != session.establishment.id)
                throw ValidationException(tr(QStringLiteral("Vente inconnue.")));
            if (sale.status == QStringLiteral("cancelled") || sale.status == QStringLiteral("refunded"))
                throw BusinessException(tr(QStringLiteral("Cette vente est annulée.")));
            if (!sale.customerId)
                throw BusinessException(tr(QStringLiteral("Un bon de livraison exige un client.")));
            // Goods are not handed over before they were sold.
            requireDaysInOrder(CalendarDay::of(sale.saleDate), draft.deliveryDay, tr(QStringLiteral("Date de la vente")),
                               tr(QStringLiteral("Livraison le")));

            // Keyed by sale line, not by product, because the same product may be sold on two
            // lines with separate remainders.
            QHash<QString, DeliverableItem> deliverable;
            for (DeliverableItem& item : deliverableItems(sale.id))
                deliverable.insert(item.item.id, std::move(item));
            for (const DeliveryLineInput& line : lines) {
                const auto found = deliverable.constFind(line.saleItemId);
                // Also the answer for a service line or a line of another sale, since
                // deliverableItems() returns neither.
                if (found == deliverable.constEnd())
                    throw ValidationException(tr(QStringLiteral("Ligne de vente inconnue.")));
                // With 10 sold and 4 already on notes, 6 is accepted and 7 is refused, the message
                // giving what remains.
                if (line.quantity > found->remaining())
                    throw BusinessException(tr(QStringLiteral("« {a} » : {b} restant(s) à livrer."),
                                               { { QStringLiteral("a"), found->item.productNameSnapshot },
                                                 { QStringLiteral("b"), Qty::format(found->remaining()) } }));
                requireQuantityOfProduct(m_database, found->item.productId, line.quantity);
            }
            const Customer customer = m_database.customers().existingById(*sale.customerId);

            // One moment serves for the number, createdAt and updatedAt, so the three cannot
            // disagree.
            const QDateTime now = m_clock.now();
            // Taken after all the checks above, so a draft refused by them uses up no number.
            const QString reference = m_numbering.next(now, session.deviceShortCode, QStringLiteral("delivery_note"),
                                                       session.establishment.id);
            DeliveryNotesCompanion values = DeliveryNotesCompanion::insert(
                newId(), session.establishment.id, reference, sale.id, customer.id, draft.deliveryDay, session.user.id);
            const std::optional<QString> address = trimmedOrAbsent(draft.address);
            // A blank address falls back to the customer's. It is stored in the note itself, so a
            // later change to the customer leaves this note as it was.
            values.address = address ? address : customer.address;
            values.carrier = trimmedOrAbsent(draft.carrier);
            values.vehicle = trimmedOrAbsent(draft.vehicle);
            values.notes = trimmedOrAbsent(draft.notes);
            values.createdAt = now;
            values.updatedAt = now;
            // Written before its lines, which carry the note's id.
            const DeliveryNote note = m_writes.insert(m_database.deliveryNotes(), values, session.deviceId, noteEntity);
            for (const DeliveryLineInput& line : lines) {
                // The loop above has found each of these ids, so value() does not fall back to an
                // empty item here. The const reference keeps the temporary it returns alive until
                // the end of this pass.
                const SaleItem& item = deliverable.value(line.saleItemId).item;
                m_writes.insert(m_database.deliveryNoteItems(),
                                DeliveryNoteItemsCompanion::insert(newId(), note.id, item.id, item.productId,
                                                                   item.productNameSnapshot, line.quantity),
                                session.deviceId, noteItemEntity);
            }
            // Logged within the same transaction as the note. The count is that of the lines kept,
            // without the zero quantities dropped earlier.
            m_audit.log(session, QStringLiteral("delivery_note_created"), noteEntity,
                        { .entityId = note.id,
                          .newValues = nlohmann::ordered_json { { "reference", reference.toStdString() },
                                                                { "sale", sale.invoiceNumber.toStdString() },
                                                                { "lines", static_cast<qint64>(lines.size()) } } });
            return note;
        });
    });
}

// Gathers a note with its customer, sale and lines by following the ids stored in the note. Lines
// come in rowid order, and their packagings are fetched together for the distinct products.
DeliveryNoteView WholesaleService::noteDetail(const QString& noteId)
{
    DeliveryNoteView view { .note = m_database.deliveryNotes().existingById(noteId) };
    view.customer = m_database.customers().existingById(view.note.customerId);
    view.sale = m_database.sales().existingById(view.note.saleId);
    view.lines = m_database.deliveryNoteItems().select(QStringLiteral("note_id = ?"), { noteId }, QStringLiteral("rowid"));
    QStringList productIds;
    for (const DeliveryNoteItem& line : view.lines)
        productIds << line.productId;
    productIds.removeDuplicates();
    view.packagings = preferredPackagings(productIds);
    return view;
}

// The common gate of markDelivered() and cancelNote(): a note can leave "prepared" once, for
// either end state, and both ends are final. A missing note and one of another establishment give
// the same technical error; a closed one gives the caller's own message. Call it inside the
// transaction that changes the status, so that the check and the change belong together.
DeliveryNote WholesaleService::ownPreparedNote(const AppSession& session, const QString& noteId,
                                               const QString& closedMessage)
{
    const std::optional<DeliveryNote> note = m_database.deliveryNotes().findById(noteId);
    if (!note || note->establishmentId != session.establishment.id)
        throw std::runtime_error(QStringLiteral("delivery_notes %1 introuvable").arg(noteId).toStdString());
    if (note->status != QStringLiteral("prepared"))
        throw BusinessException(closedMessage);
    return *note;
}

void WholesaleService::markDelivered(const AppSession& session, const QString& noteId, const QString& receivedBy)
{
    session.require(QStringLiteral("wholesale.validate"));
    m_database.transaction([&] {
        // The note is kept for its reference, which goes into the audit entry.
        const DeliveryNote note = ownPreparedNote(session, noteId, tr(QStringLiteral("Ce bon de livraison est clôturé.")));
        DeliveryNotesCompanion changes;
        changes.status = QStringLiteral("delivered");
        changes.deliveredAt = std::optional<QDateTime>(m_clock.now());
        // The receiver's name is optional: a blank one is stored as absent and does not block the
        // delivery.
        changes.receivedBy = trimmedOrAbsent(receivedBy);
        m_writes.update(m_database.deliveryNotes(), noteId, changes, session.deviceId, noteEntity);
        m_audit.log(session, QStringLiteral("delivery_note_delivered"), noteEntity,
                    { .entityId = noteId, .newValues = nlohmann::ordered_json { { "reference", note.reference.toStdString() } } });
    });
}

// Needs its own right, "wholesale.cancel", unlike creation and delivery, which share
// "wholesale.validate". Nothing is deleted: the status change alone takes the note out of the
// delivered sums, so its quantities can go on a new note.
void WholesaleService::cancelNote(const AppSession& session, const QString& noteId, const QString& reason)
{
    session.require(QStringLiteral("wholesale.cancel"));
    // Trimmed before the test, so a reason made of spaces is refused; the trimmed text is what
    // both the note and the audit entry keep.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        // Called for its checks only; the returned note is not needed.
        ownPreparedNote(session, noteId, tr(QStringLiteral("Seul un bon non livré peut être annulé.")));
        DeliveryNotesCompanion changes;
        changes.status = QStringLiteral("cancelled");
        changes.cancelReason = std::optional<QString>(trimmed);
        m_writes.update(m_database.deliveryNotes(), noteId, changes, session.deviceId, noteEntity);
        m_audit.log(session, QStringLiteral("delivery_note_cancelled"), noteEntity,
                    { .entityId = noteId, .newValues = nlohmann::ordered_json { { "reason", trimmed.toStdString() } } });
    });
}

// Builds the condition and its parameters side by side. Markers are positional, so each value must
// be added in the order of its `?`: the establishment, then the status, then the search pattern
// three times. With both filters set that makes five values.
WatchedQuery* WholesaleService::watchNotes(const QString& establishmentId, const QString& search,
                                           const std::optional<QString>& status, QObject* parent)
{
    QString where = QStringLiteral("n.establishment_id = ?");
    SqlParams params { establishmentId };
    if (status) {
        where += QStringLiteral(" AND n.status = ?");
        params << *status;
    }
    // The search text is folded in the same way as the customer's name in the query, so both sides
    // compare alike. A blank search adds no condition.
    const QString text = foldedText(search.trimmed());
    if (!text.isEmpty()) {
        where += QStringLiteral(" AND (n.reference LIKE ? ESCAPE '\\' OR fold(c.full_name) LIKE ? ESCAPE '\\' "
                                "OR s.invoice_number LIKE ? ESCAPE '\\')");
        // likeLiteral() works together with the ESCAPE clauses: a typed % or _ is to be matched as
        // a character. The outer % signs stay wildcards, so the text may stand anywhere in the
        // value.
        const QString pattern = QStringLiteral("%") + likeLiteral(text) + QStringLiteral("%");
        params << pattern << pattern << pattern;
    }
    // Sorted by delivery day, then by creation moment, then by rowid, latest first. The limit
    // applies after the filters, so an older note beyond the first 300 can still be reached by
    // narrowing the search.
    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM delivery_notes n JOIN customers c ON c.id = n.customer_id "
                                       "JOIN standing_sales s ON s.id = n.sale_id WHERE %4 "
                                       "ORDER BY n.delivery_day DESC, julianday(n.created_at) DESC, n.rowid DESC LIMIT 300")
                            .arg(m_database.deliveryNotes().prefixedColumns(QStringLiteral("n")),
                                 m_database.customers().prefixedColumns(QStringLiteral("c")),
                                 m_database.sales().prefixedColumns(QStringLiteral("s")), where);
    return m_database.watch(sql, params, parent);
}

// Turns the rows of a watchNotes() query into typed records, keeping their order. The prefixes
// "n", "c" and "s" must be those of its SELECT, so a query of another shape cannot be read here.
std::vector<DeliveryNoteRow> WholesaleService::noteRowsOf(const WatchedQuery& query)
{
    std::vector<DeliveryNoteRow> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back({ DeliveryNote::fromRow(row, QStringLiteral("n")), Customer::fromRow(row, QStringLiteral("c")),
                         Sale::fromRow(row, QStringLiteral("s")) });
    return rows;
}

// An unknown id gives nullopt instead of an exception, unlike the existingById() reads used for
// notes.
std::optional<Customer> WholesaleService::customer(const QString& customerId)
{
    return m_database.customers().findById(customerId);
}
