/*
 * Turns service lines into priced documents and the documents into sales. Typed lines are checked
 * against their products and frozen as records with label, price and tax rate; those records feed
 * the calculator, the stored rows and later the checkout, so an invoice repeats what was agreed. A
 * quote is invoiced once as a whole, while a contract advances its next invoice day by one period
 * per sale until it passes its end day. Checks that depend on stored rows run inside the
 * transaction that writes. The watch functions build queries whose column prefixes the matching
 * row readers rely on.
 */
#include "features/services/data/services_service.h"

#include "features/catalog/data/product_offer_sql.h"
#include "features/sales/domain/sale_calculator.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"
#include "shared/inputs/typed_days.h"

#include <QSet>

namespace {

// The same name goes to the tracked writes and, for quotes and contracts, to the numbering and the
// audit log too, so a change here affects all of them at once.
const QString quoteEntity = QStringLiteral("service_quote");
const QString quoteItemEntity = QStringLiteral("service_quote_item");
const QString contractEntity = QStringLiteral("service_contract");
const QString contractItemEntity = QStringLiteral("service_contract_item");
const QString contractInvoiceEntity = QStringLiteral("service_contract_invoice");

// Keeps the label and tax rate stored with each row instead of looking the product up again. A
// product renamed or taxed differently after the quote was saved therefore leaves its totals and
// its invoice unchanged.
std::vector<ServiceLineRecord> recordsOf(const std::vector<ServiceQuoteItem>& items)
{
    std::vector<ServiceLineRecord> records;
    for (const ServiceQuoteItem& item : items)
        records.push_back({ .description = item.description, .discount = item.discount, .productId = item.productId,
                            .quantity = item.quantity, .taxRateBp = item.taxRateBp, .unitPrice = item.unitPrice });
    return records;
}

// The entered lines as they are priced and kept: the typed label trimmed, or the product's name
// when blank, and the product's current rate (an edit takes the rate of the day it is saved).
std::vector<ServiceLineRecord> recordsOf(const std::vector<ServiceLineInput>& lines, const QHash<QString, Product>& products)
{
    // Records keep the order of the typed lines, and saveQuote turns that order into the sort
    // order. Two lines of the same product stay two records, each with its own price and discount.
    std::vector<ServiceLineRecord> records;
    for (const ServiceLineInput& line : lines) {
        const Product& product = *products.constFind(line.productId); // checkLines found every one
        const QString label = line.description.trimmed();
        records.push_back({ .description = label.isEmpty() ? product.name : label, .discount = line.discount,
                            .productId = line.productId, .quantity = line.quantity,
                            .taxRateBp = product.taxRateBp,
                            .unitPrice = line.unitPrice });
    }
    return records;
}

} // namespace

ServicesService::ServicesService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_sales(database, clock)
{
}

// ---- Service products ----

WatchedQuery* ServicesService::watchCatalog(const QString& establishmentId, QObject* parent,
                                            std::optional<ProductList> list)
{
    // Without a list this is empty and the query offers every service product of the shop. The
    // text starts with its own AND because it is appended to a finished condition.
    const QString offered = list ? QStringLiteral(" AND ") + productOfferCondition(*list) : QString();
    const QString sql = QStringLiteral("SELECT %1 FROM products p WHERE p.establishment_id = ? AND p.deleted_at IS NULL "
                                       "AND p.product_type = 'service'%2 ORDER BY p.name, p.rowid")
                            .arg(m_database.products().prefixedColumns(QStringLiteral("p")), offered);
    return m_database.watch(sql, { establishmentId }, parent);
}

// The "p" prefix must match the one watchCatalog gives its columns, otherwise the fields are not
// found in the row.
std::vector<Product> ServicesService::productsOf(const WatchedQuery& query)
{
    std::vector<Product> products;
    products.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        products.push_back(Product::fromRow(row, QStringLiteral("p")));
    return products;
}

// ---- Lines shared by quotes and contracts ----

QHash<QString, Product> ServicesService::checkLines(const AppSession& session, const std::vector<ServiceLineInput>& lines)
{
    // Checks that need no query come first, then a single query fetches the products. Both quotes
    // and contracts rely on this running before recordsOf, which dereferences each product without
    // testing that it was found.
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Ajoutez au moins une ligne.")));
    for (const ServiceLineInput& line : lines) {
        if (line.quantity <= 0)
            throw ValidationException(tr(QStringLiteral("Quantité invalide.")));
        if (line.unitPrice < 0 || line.discount < 0)
            throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    }
    // Each product is bound once however many lines use it: lines A, B, A give two ids, two
    // markers and two products in the result.
    QSet<QString> ids;
    SqlParams params;
    for (const ServiceLineInput& line : lines)
        if (!ids.contains(line.productId)) {
            ids.insert(line.productId);
            params << line.productId;
        }
    QHash<QString, Product> products;
    for (Product& product : m_database.products().select(QStringLiteral("id IN (%1)").arg(boundMarkers(params.size())), params))
        products.insert(product.id, std::move(product));
    // The query filters by id alone, so the shop is compared here. Walking the lines rather than
    // the products also catches ids for which no row came back.
    for (const ServiceLineInput& line : lines) {
        const auto found = products.constFind(line.productId);
        if (found == products.constEnd() || found->establishmentId != session.establishment.id)
            throw ValidationException(tr(QStringLiteral("Article inconnu.")));
    }
    return products;
}

Customer ServicesService::customer(const AppSession& session, const QString& customerId)
{
    std::optional<Customer> found = m_database.customers().findById(customerId);
    if (!found || found->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Client introuvable.")));
    return std::move(*found);
}

// ---- Quotes ----

ServiceQuote ServicesService::quote(const AppSession& session, const QString& quoteId)
{
    // The establishment test makes this the gate for reading a quote by id; callers take the row
    // from here rather than from the table, so they cannot forget the test.
    std::optional<ServiceQuote> found = m_database.serviceQuotes().findById(quoteId);
    if (!found || found->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Devis introuvable.")));
    return std::move(*found);
}

std::vector<ServiceQuoteItem> ServicesService::quoteItems(const QString& quoteId)
{
    // Rows retired by a rewrite are left out. The rowid settles equal sort orders, so that the
    // lines come back in a steady order.
    return m_database.serviceQuoteItems().select(QStringLiteral("quote_id = ? AND deleted_at IS NULL"), { quoteId },
                                                 QStringLiteral("sort_order, rowid"));
}

ServiceQuote ServicesService::saveQuote(const AppSession& session, const QuoteDraft& draft, const std::optional<QString>& quoteId)
{
    session.require(quoteId ? QStringLiteral("services.update") : QStringLiteral("services.create"));
    // The trimmed title is what gets tested and stored, so a title of spaces counts as blank.
    const QString title = draft.title.trimmed();
    if (title.isEmpty())
        throw ValidationException(tr(QStringLiteral("Donnez un objet au devis.")));
    if (!CalendarDay::isValid(draft.validUntil))
        throw ValidationException(tr(QStringLiteral("Date de validité invalide.")));

    // Everything from the first read to the audit entry shares this transaction: a refusal halfway
    // through cannot leave a quote without its lines or with lines from two versions.
    return m_database.transaction([&] {
        // A validity may end on the issue day, never before it.
        const QString issueDay = quoteId ? CalendarDay::of(quote(session, *quoteId).issueDate) : CalendarDay::of(m_clock.now());
        requireDaysInOrder(issueDay, draft.validUntil, tr(QStringLiteral("Date d'émission")), tr(QStringLiteral("Valable jusqu'au")));
        const std::vector<ServiceLineRecord> records = recordsOf(draft.lines, checkLines(session, draft.lines));
        // Priced twice on purpose. The first total leaves the global discount out, because that is
        // the amount the discount is held against: lines worth 10000 with a discount of 12000 are
        // refused here, before the second pricing would apply it.
        if (const QString refusal = quoteFiguresRefusal(saleCalculator.compute(serviceCart(records)).total, draft.globalDiscount);
            !refusal.isEmpty())
            throw ValidationException(refusal);
        const qint64 total = saleCalculator.compute(serviceCart(records), draft.globalDiscount).total;
        // Called for its refusal alone; the returned customer is not needed because the quote
        // stores just the id.
        customer(session, draft.customerId);
        const QDateTime now = m_clock.now();

        ServiceQuote saved;
        if (!quoteId) {
            // The number is drawn after the checks and within the transaction, so a refused or
            // failed save gives it back instead of leaving a gap.
            const QString number = m_numbering.next(now, session.deviceShortCode, quoteEntity, session.establishment.id);
            ServiceQuotesCompanion values = ServiceQuotesCompanion::insert(newId(), session.establishment.id, number,
                                                                           draft.customerId, title, now, draft.validUntil,
                                                                           session.user.id);
            values.globalDiscount = draft.globalDiscount;
            values.totalAmount = total;
            values.notes = trimmedOrAbsent(draft.notes);
            values.createdAt = now;
            values.updatedAt = now;
            saved = m_writes.insert(m_database.serviceQuotes(), values, session.deviceId, quoteEntity);
        } else {
            // Read inside the transaction, so the status tested here is the one the update below
            // applies to. An accepted or invoiced quote is closed to edits, which keeps the agreed
            // lines from changing afterwards.
            const ServiceQuote existing = quote(session, *quoteId);
            if (existing.status != QuoteStatus::draft && existing.status != QuoteStatus::sent)
                throw BusinessException(tr(QStringLiteral("Ce devis ne se modifie plus.")));
            // Holds just the fields a rewrite may touch. Status is not among them, so a quote
            // already sent remains sent after an edit.
            ServiceQuotesCompanion change;
            change.customerId = draft.customerId;
            change.title = title;
            change.validUntil = draft.validUntil;
            change.globalDiscount = draft.globalDiscount;
            change.totalAmount = total;
            change.notes = trimmedOrAbsent(draft.notes);
            saved = m_writes.update(m_database.serviceQuotes(), existing.id, change, session.deviceId, quoteEntity);
            // Must run before the new lines are inserted: quoteItems returns every live line of
            // the quote, so in the other order the fresh lines would be retired as well. Old lines
            // are stamped rather than removed, through the tracked writes.
            for (const ServiceQuoteItem& item : quoteItems(existing.id)) {
                ServiceQuoteItemsCompanion retire;
                retire.deletedAt = std::optional<QDateTime>(now);
                m_writes.update(m_database.serviceQuoteItems(), item.id, retire, session.deviceId, quoteItemEntity);
            }
        }
        // Shared by both branches, since a rewritten quote gets new rows with new ids as a new one
        // does. Three lines take the sort orders 0, 1 and 2.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ServiceLineRecord& record = records[i];
            ServiceQuoteItemsCompanion item = ServiceQuoteItemsCompanion::insert(
                newId(), saved.id, record.productId, record.description, record.quantity, record.unitPrice);
            item.discount = record.discount;
            item.taxRateBp = record.taxRateBp;
            item.sortOrder = static_cast<qint64>(i);
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.serviceQuoteItems(), item, session.deviceId, quoteItemEntity);
        }
        // Logged after the lines are written and still inside the transaction, so an entry exists
        // only for a save that succeeded. The total is the one after the global discount.
        m_logger.log(session, quoteId ? QStringLiteral("quote_updated") : QStringLiteral("quote_created"), quoteEntity,
                     { .entityId = saved.id,
                       .newValues = nlohmann::ordered_json { { "number", saved.quoteNumber.toStdString() },
                                                             { "total", total },
                                                             { "lines", static_cast<qint64>(records.size()) } } });
        return saved;
    });
}

void ServicesService::setQuoteStatus(const AppSession& session, const QString& quoteId, const QString& status)
{
    // The permission follows from the requested status alone and is tested before the quote is
    // read, so a user without it learns nothing about whether the quote exists.
    session.require(status == QuoteStatus::cancelled ? QStringLiteral("services.cancel") : QStringLiteral("services.update"));
    m_database.transaction([&] {
        const ServiceQuote current = quote(session, quoteId);
        // The current status is read in this same transaction, so the move is judged from the
        // state that the update then replaces.
        if (!QuoteStatus::canMove(current.status, status))
            throw BusinessException(tr(QStringLiteral("Passage impossible : {a} → {b}."),
                                       { { QStringLiteral("a"), QuoteStatus::label(current.status) },
                                         { QStringLiteral("b"), QuoteStatus::label(status) } }));
        // Days are compared as text, so their stored form has to sort in date order. The validity
        // day itself still counts: a quote valid until the 10th can be accepted on the 10th and is
        // refused on the 11th. Other moves do not look at it.
        if (status == QuoteStatus::accepted && current.validUntil < CalendarDay::of(m_clock.now()))
            throw BusinessException(tr(QStringLiteral("Ce devis a expiré : prolongez sa validité avant de l'accepter.")));
        ServiceQuotesCompanion change;
        change.status = status;
        m_writes.update(m_database.serviceQuotes(), quoteId, change, session.deviceId, quoteEntity);
        // Both statuses are recorded, the old one from the row read before the update.
        m_logger.log(session, QStringLiteral("quote_status"), quoteEntity,
                     { .entityId = quoteId,
                       .oldValues = nlohmann::ordered_json { { "status", current.status.toStdString() } },
                       .newValues = nlohmann::ordered_json { { "status", status.toStdString() } } });
    });
}

namespace {

// A quote invoiced once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind quoteInvoicing { "quote_invoicing", "service quote", "the sale, its lines, payments and invoice" };

} // namespace

CheckoutResult ServicesService::invoiceQuote(const AppSession& session, const QString& quoteId,
                                             const std::vector<PaymentInput>& payments)
{
    session.require(QStringLiteral("services.validate"));
    return m_database.transaction([&] {
        // Reading the status inside the transaction is what stops a second call from selling the
        // same quote again: once the first has committed, it finds the quote invoiced.
        const ServiceQuote current = quote(session, quoteId);
        if (current.status == QuoteStatus::invoiced)
            throw BusinessException(tr(QStringLiteral("Ce devis est déjà facturé.")));
        // Lists the accepted statuses instead of the refused ones, so a status added later cannot
        // be invoiced until it is named here. A draft may be invoiced directly, without being sent
        // or accepted first.
        if (current.status != QuoteStatus::draft && current.status != QuoteStatus::sent && current.status != QuoteStatus::accepted)
            throw BusinessException(tr(QStringLiteral("Ce devis ne peut pas être facturé.")));
        // Invoiced on two computers apart, the quote makes one sale.
        const OneTimeChange once(quoteInvoicing, quoteId);
        // Has to stay after the declaration of `once` and in its scope, because the ids of the
        // rows written here depend on it. The checkout runs inside the surrounding transaction, so
        // the sale and the quote's new status are kept or dropped together. Lines come from the
        // stored rows, with their saved tax rates.
        CheckoutResult result = m_sales.checkout(
            session, { .lines = serviceCart(recordsOf(quoteItems(quoteId))), .globalDiscount = current.globalDiscount,
                       .customerId = current.customerId, .payments = payments,
                       .notes = QStringLiteral("Devis ") + current.quoteNumber + QStringLiteral(" — ") + current.title });
        // Status and sale id are set in one update, so an invoiced quote always leads to its sale.
        ServiceQuotesCompanion change;
        change.status = QuoteStatus::invoiced;
        change.saleId = std::optional<QString>(result.sale.id);
        m_writes.update(m_database.serviceQuotes(), quoteId, change, session.deviceId, quoteEntity);
        return result;
    });
}

QuoteView ServicesService::quoteDetail(const AppSession& session, const QString& quoteId)
{
    ServiceQuote found = quote(session, quoteId);
    // Looked up directly by the quote's own customer id, since the shop was already checked when
    // the quote was read.
    Customer owner = m_database.customers().existingById(found.customerId);
    std::vector<ServiceQuoteItem> items = quoteItems(quoteId);
    // Computed before the return below moves the quote and the items away; afterwards both would
    // be left without reliable content.
    SaleTotals totals = saleCalculator.compute(serviceCart(recordsOf(items)), found.globalDiscount);
    return { .quote = std::move(found), .customer = std::move(owner), .items = std::move(items), .totals = std::move(totals) };
}

WatchedQuery* ServicesService::watchQuotes(const QString& establishmentId, const QString& search,
                                           const std::optional<QString>& status, QObject* parent)
{
    // The condition and the bound values grow side by side and must keep the same order: shop,
    // then status, then the search pattern. With a status and a search there are five markers and
    // five values.
    QString where = QStringLiteral("q.establishment_id = ?");
    SqlParams params { establishmentId };
    if (status) {
        where += QStringLiteral(" AND q.status = ?");
        params << *status;
    }
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // Title and customer name are folded in the query to compare with a pattern folded here,
        // so both sides must go through the same folding. The pattern is bound three times because
        // each marker takes its own value. A blank search adds no condition.
        const QString pattern = foldedContainsPattern(text);
        where += QStringLiteral(" AND (q.quote_number LIKE ? OR fold(q.title) LIKE ? OR fold(c.full_name) LIKE ?)");
        params << pattern << pattern << pattern;
    }
    // The rowid orders quotes issued at the same moment, newest first, which also decides which of
    // them fall within the limit.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM service_quotes q JOIN customers c ON c.id = q.customer_id "
                                       "WHERE %3 ORDER BY q.issue_date DESC, q.rowid DESC LIMIT 300")
                            .arg(m_database.serviceQuotes().prefixedColumns(QStringLiteral("q")),
                                 m_database.customers().prefixedColumns(QStringLiteral("c")), where);
    return m_database.watch(sql, params, parent);
}

// Both halves come from the same joined row and are told apart by the prefixes "q" and "c" that
// watchQuotes set.
std::vector<std::pair<ServiceQuote, Customer>> ServicesService::quotesOf(const WatchedQuery& query)
{
    std::vector<std::pair<ServiceQuote, Customer>> rows;
    for (const SqlRow& row : query.rows())
        rows.emplace_back(ServiceQuote::fromRow(row, QStringLiteral("q")), Customer::fromRow(row, QStringLiteral("c")));
    return rows;
}

// ---- Contracts ----

ServiceContract ServicesService::createContract(const AppSession& session, const ContractDraft& draft)
{
    session.require(QStringLiteral("services.create"));
    const QString title = draft.title.trimmed();
    if (title.isEmpty())
        throw ValidationException(tr(QStringLiteral("Donnez un objet au contrat.")));
    // Each refusal says why: a day that is none, or an end before the first instalment.
    const QString startLabel = tr(QStringLiteral("Première échéance"));
    const QString endLabel = tr(QStringLiteral("Fin"));
    // Both days are checked for validity before they are compared, since ordering text that is no
    // day would give a misleading refusal. A contract without an end day skips the second check.
    if (!CalendarDay::isValid(draft.startDay))
        throw ValidationException(tr(QStringLiteral("« {a} » : saisissez une date au format JJ/MM/AAAA."), { { QStringLiteral("a"), startLabel } }));
    if (draft.endDay && !CalendarDay::isValid(*draft.endDay))
        throw ValidationException(tr(QStringLiteral("« {a} » : saisissez une date au format JJ/MM/AAAA."), { { QStringLiteral("a"), endLabel } }));
    requireDaysInOrder(draft.startDay, draft.endDay, startLabel, endLabel);

    return m_database.transaction([&] {
        std::vector<ServiceLineRecord> records = recordsOf(draft.lines, checkLines(session, draft.lines));
        // Cleared before the trial pricing below, so that it totals exactly what will be stored
        // and later invoiced. A negative discount has already been refused by checkLines by then.
        for (ServiceLineRecord& record : records)
            record.discount = 0; // contract lines carry no discount
        // A period the sale engine could not total (an amount past its range) is refused now,
        // not at every invoicing run nor when the list shows the contract's amount.
        saleCalculator.compute(serviceCart(records));
        customer(session, draft.customerId);
        const QDateTime now = m_clock.now();
        // Taken once the lines, the trial total and the customer have passed, so that a refusal
        // does not use up a number.
        const QString reference = m_numbering.next(now, session.deviceShortCode, contractEntity, session.establishment.id);
        // The start day is passed twice, as the origin of the due days and as the first day to
        // invoice. The first sale therefore falls on the start day itself and not one period
        // later.
        ServiceContractsCompanion values = ServiceContractsCompanion::insert(
            newId(), session.establishment.id, reference, draft.customerId, title, ContractPeriods::name(draft.period),
            draft.startDay, draft.startDay, session.user.id);
        values.endDay = draft.endDay;
        values.status = ContractStatus::active;
        values.notes = trimmedOrAbsent(draft.notes);
        values.createdAt = now;
        values.updatedAt = now;
        const ServiceContract contract = m_writes.insert(m_database.serviceContracts(), values, session.deviceId, contractEntity);
        // Contract lines have no sort order; they are read back by rowid, so inserting them in the
        // typed order is what keeps that order on the invoices.
        for (const ServiceLineRecord& record : records) {
            ServiceContractItemsCompanion item = ServiceContractItemsCompanion::insert(
                newId(), contract.id, record.productId, record.description, record.quantity, record.unitPrice);
            // Frozen when the contract is created. Each later period is sold at this rate,
            // whatever the product's rate has become since.
            item.taxRateBp = record.taxRateBp;
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.serviceContractItems(), item, session.deviceId, contractItemEntity);
        }
        m_logger.log(session, QStringLiteral("contract_created"), contractEntity,
                     { .entityId = contract.id,
                       .newValues = nlohmann::ordered_json { { "reference", reference.toStdString() },
                                                             { "period", ContractPeriods::name(draft.period).toStdString() },
                                                             { "start", draft.startDay.toStdString() } } });
        return contract;
    });
}

void ServicesService::setContractStatus(const AppSession& session, const QString& contractId, const QString& status)
{
    session.require(QStringLiteral("services.update"));
    // An unknown status is refused before any read, because the value is written to the row as
    // given.
    if (status != ContractStatus::active && status != ContractStatus::suspended && status != ContractStatus::ended)
        throw ValidationException(tr(QStringLiteral("Statut inconnu.")));
    m_database.transaction([&] {
        const std::optional<ServiceContract> contract = m_database.serviceContracts().findById(contractId);
        if (!contract || contract->establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Contrat introuvable.")));
        // Ended is final: a contract in that state cannot be resumed, suspended or ended a second
        // time.
        if (contract->status == ContractStatus::ended)
            throw BusinessException(tr(QStringLiteral("Ce contrat est terminé.")));
        const QString today = CalendarDay::of(m_clock.now());
        ServiceContractsCompanion change;
        change.status = status;
        // Applies to a resumption only; setting an active contract active again does not move its
        // next invoice. For a contract due on the 5th of each month, suspended with 5 March next
        // and resumed on 20 May, the next invoice becomes 5 June and the months between are not
        // billed.
        if (status == ContractStatus::active && contract->status == ContractStatus::suspended) {
            const ContractPeriod period = ContractPeriods::parse(contract->period);
            const QString due =
                ContractPeriods::dueDay(contract->startDay, period, ContractPeriods::indexOf(contract->startDay, period, today));
            // The day moves forward only. A contract invoiced on 5 June, then suspended and
            // resumed that same day, computes 5 June again while 5 July is already next; taking
            // the earlier day would bring back a period already sold.
            if (due > contract->nextInvoiceDay)
                change.nextInvoiceDay = due;
        }
        // An end day already agreed is kept, even one still to come; the status alone stops the
        // invoicing then.
        if (status == ContractStatus::ended && !contract->endDay)
            change.endDay = std::optional<QString>(today);
        m_writes.update(m_database.serviceContracts(), contractId, change, session.deviceId, contractEntity);
        m_logger.log(session, QStringLiteral("contract_status"), contractEntity,
                     { .entityId = contractId,
                       .oldValues = nlohmann::ordered_json { { "status", contract->status.toStdString() } },
                       .newValues = nlohmann::ordered_json { { "status", status.toStdString() } } });
    });
}

std::vector<ServiceContract> ServicesService::dueContracts(const QString& establishmentId, const QString& day)
{
    // The end day is inclusive: a period starting exactly on it is still due. A contract several
    // periods behind appears once, with its oldest open period.
    return m_database.serviceContracts().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND status = 'active' AND next_invoice_day <= ? "
                       "AND (end_day IS NULL OR end_day >= next_invoice_day)"),
        { establishmentId, day }, QStringLiteral("next_invoice_day, rowid"));
}

std::vector<ContractBilling> ServicesService::invoiceDue(const AppSession& session)
{
    session.require(QStringLiteral("services.validate"));
    // Fixed once for the whole run, so that every contract is measured against the same day even
    // if midnight passes meanwhile.
    const QString today = CalendarDay::of(m_clock.now());
    std::vector<ContractBilling> outcomes;
    // Copied by value because the loop below replaces it with the updated row after each period,
    // which is how it moves from one period to the next.
    for (ServiceContract contract : dueContracts(session.establishment.id, today)) {
        // Catches up period by period. With 5 March next, monthly due days and today 20 May, it
        // sells the periods of 5 March, 5 April and 5 May, then stops at 5 June. The status test
        // ends the loop once invoicePeriod has closed the contract.
        while (contract.status == ContractStatus::active) {
            // Repeats the tests of dueContracts, which held for the first period only; each
            // further period has to pass them again.
            if (contract.nextInvoiceDay > today || (contract.endDay && contract.nextInvoiceDay > *contract.endDay))
                break;
            try {
                auto [sale, updated] = invoicePeriod(session, contract);
                // Recorded before the contract is replaced on the next line, so the outcome shows
                // the contract as it was for this period and the start day of the period just
                // sold.
                outcomes.push_back({ .contract = contract, .sale = std::move(sale), .periodStart = contract.nextInvoiceDay });
                contract = std::move(updated);
            } catch (const BusinessException& refusal) {
                // The outcome carries the message and no sale. Periods of this contract sold
                // earlier in the run have their own committed transactions and stay sold.
                outcomes.push_back({ .contract = contract, .periodStart = contract.nextInvoiceDay, .error = refusal.message() });
                // Later periods are not tried after a refusal: they have to be sold in order, and
                // the refused one would come up again anyway because the next invoice day has not
                // moved.
                break;
            }
        }
    }
    return outcomes;
}

namespace {

// A contract's period invoiced once: one set of its rows on every computer that makes it, under ids derived from
// it.
const OneTimeChangeKind contractInvoicing { "contract_invoicing", "contract and period", "the period's sale and its invoice row" };

} // namespace

std::pair<Sale, ServiceContract> ServicesService::invoicePeriod(const AppSession& session, const ServiceContract& contract)
{
    return m_database.transaction([&] {
        const ContractPeriod period = ContractPeriods::parse(contract.period);
        const QString start = contract.nextInvoiceDay;
        // Finds the position of the current due day in the series that begins on the start day,
        // then takes the one after it. Working from the start day, rather than adding a period to
        // the last due day, keeps every invoice on the contract's own series.
        const QString next = ContractPeriods::dueDay(contract.startDay, period,
                                                     ContractPeriods::indexOf(contract.startDay, period, start) + 1);
        // Both ends of a period are inclusive, so it stops the day before the next one starts: 5
        // March to 4 April, then from 5 April on, with no day billed twice or skipped.
        const QString end = CalendarDay::add(next, -1);
        // One sale and one invoice row per period, whichever computers invoice it.
        const OneTimeChange once(contractInvoicing, contract.id + u'/' + start);
        // Built from the stored lines without a discount, which matches how createContract stored
        // them. The current product is not consulted for price, label or rate.
        std::vector<ServiceLineRecord> records;
        for (const ServiceContractItem& item : m_database.serviceContractItems().select(
                 QStringLiteral("contract_id = ? AND deleted_at IS NULL"), { contract.id }, QStringLiteral("rowid")))
            records.push_back({ .description = item.description, .productId = item.productId, .quantity = item.quantity,
                                .taxRateBp = item.taxRateBp, .unitPrice = item.unitPrice });
        const CheckoutResult result = m_sales.checkout(
            session, { .lines = serviceCart(records), .customerId = contract.customerId,
                       .notes = QStringLiteral("Contrat ") + contract.reference + QStringLiteral(" — ") + contract.title
                                + QStringLiteral(" — période du ") + CalendarDay::display(start) + QStringLiteral(" au ")
                                + CalendarDay::display(end) });
        // Ties the sale to its contract and period. The contract list finds the invoiced periods
        // through this row, so it has to be written together with the sale.
        m_writes.insert(m_database.serviceContractInvoices(),
                        ServiceContractInvoicesCompanion::insert(newId(), contract.id, result.sale.id, start, end),
                        session.deviceId, contractInvoiceEntity);
        ServiceContractsCompanion change;
        change.nextInvoiceDay = next;
        // The contract closes itself with its last period. If the next due day is 5 June, an end
        // day of 4 June ends it now, while an end day of 5 June leaves it active for one more
        // sale.
        if (contract.endDay && next > *contract.endDay)
            change.status = ContractStatus::ended;
        // The updated row is returned so that invoiceDue can go on from the new day and status
        // without reading the contract again.
        const ServiceContract updated =
            m_writes.update(m_database.serviceContracts(), contract.id, change, session.deviceId, contractEntity);
        return std::pair<Sale, ServiceContract> { result.sale, updated };
    });
}

WatchedQuery* ServicesService::watchContracts(const QString& establishmentId, QObject* parent)
{
    // The last-invoice column keeps sales among the tables the query follows: a period's sale
    // paid later at the till updates its contract's card at once.
    const QString sql =
        QStringLiteral("SELECT %1, %2, (SELECT max(s.updated_at) FROM service_contract_invoices i JOIN standing_sales s ON s.id = i.sale_id "
                       "WHERE i.contract_id = k.id) AS sales_changed FROM service_contracts k JOIN customers c ON c.id = k.customer_id "
                       "WHERE k.establishment_id = ? AND k.deleted_at IS NULL ORDER BY k.next_invoice_day, k.rowid")
            .arg(m_database.serviceContracts().prefixedColumns(QStringLiteral("k")),
                 m_database.customers().prefixedColumns(QStringLiteral("c")));
    return m_database.watch(sql, { establishmentId }, parent);
}

std::vector<ContractView> ServicesService::contractsOf(const WatchedQuery& query)
{
    // Reads the contracts from the watched rows, then fetches all their lines and all their
    // invoiced periods with one query each, instead of two queries per contract.
    std::vector<ContractView> views;
    SqlParams ids;
    QHash<QString, std::size_t> positions;
    for (const SqlRow& row : query.rows()) {
        ContractView view { .contract = ServiceContract::fromRow(row, QStringLiteral("k")),
                            .customer = Customer::fromRow(row, QStringLiteral("c")) };
        // The size before the push is the index the view is about to take: 0 for the first
        // contract, 1 for the second. Position and id must be noted before the view is moved into
        // the list.
        positions.insert(view.contract.id, views.size());
        ids << view.contract.id;
        views.push_back(std::move(view));
    }
    // With no contract there would be no marker to put between the parentheses of the two queries
    // below.
    if (views.empty())
        return views;
    const QString markers = boundMarkers(ids.size());
    // Looking up an unknown id would give position 0 and so the wrong contract, but the condition
    // limits the rows to ids that were registered above.
    for (ServiceContractItem& item : m_database.serviceContractItems().select(
             QStringLiteral("contract_id IN (%1) AND deleted_at IS NULL").arg(markers), ids, QStringLiteral("rowid")))
        views[positions.value(item.contractId)].items.push_back(std::move(item));
    // The most recent period comes first, and appending the rows in turn keeps that order within
    // each contract. The inner join leaves out a period whose sale is not in standing_sales.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM service_contract_invoices i JOIN standing_sales s ON s.id = i.sale_id "
                                       "WHERE i.contract_id IN (%3) ORDER BY i.period_start DESC, i.rowid DESC")
                            .arg(m_database.serviceContractInvoices().prefixedColumns(QStringLiteral("i")),
                                 m_database.sales().prefixedColumns(QStringLiteral("s")), markers);
    for (const SqlRow& row : m_database.customSelect(sql, ids)) {
        ServiceContractInvoice invoice = ServiceContractInvoice::fromRow(row, QStringLiteral("i"));
        // Looked up on its own line because the next one moves the invoice away, and its contract
        // id with it.
        const std::size_t at = positions.value(invoice.contractId);
        views[at].invoices.emplace_back(std::move(invoice), Sale::fromRow(row, QStringLiteral("s")));
    }
    return views;
}
