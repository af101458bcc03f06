#pragma once

// The services sold as work rather than goods: the catalogue of service products, quotes that
// become one sale once invoiced, and periodic contracts that become one unpaid sale per due
// period. Every sale goes through the sale engine inside this service's own transaction.
//
// Contract
//   1. Every writing operation checks its permission first and runs in one transaction (each
//      contract period in its own); a refusal leaves every table, the counters and the
//      synchronisation queue as they were.
//   2. A quote, a contract or a customer of another establishment than the session's is refused
//      exactly like a missing one ("Devis introuvable.", "Contrat introuvable.", "Client
//      introuvable."), reads by id included.
//   3. Quote lines are only ever replaced as a whole: a rewrite stamps every live line deleted
//      and inserts the new ones from sort order 0; the number, issue date and author stay.
//   4. A contract's next_invoice_day is always one of its due days, counted from its start day.
//
// Audit actions: "quote_created", "quote_updated", "quote_status" on "service_quote";
// "contract_created", "contract_status" on "service_contract". No statement text is built
// from input: every value is bound.

#include "features/sales/data/sales_service.h"
#include "features/services/domain/service_values.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "features/catalog/domain/product_offer.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class ServicesService final
{
public:
    // The database is borrowed and must outlive the service; the sale engine is its own.
    explicit ServicesService(AppDatabase& database, SystemClock clock = {});

    // ---- Service products ----

    // The establishment's service products that are not deleted, active and inactive alike, by
    // name, with no limit; re-runs whenever products change. A `list` keeps only those it offers.
    WatchedQuery* watchCatalog(const QString& establishmentId, QObject* parent,
                               std::optional<ProductList> list = std::nullopt);
    static std::vector<Product> productsOf(const WatchedQuery& query);

    // ---- Quotes ----

    // "services.create" for a new quote, "services.update" to rewrite `quoteId`. Refuses, in this
    // order (ValidationException unless said): a blank title "Donnez un objet au devis."; a
    // validity that is no day "Date de validité invalide."; then in the transaction a validity
    // before the issue day (today, or the rewritten quote's own) "« Valable jusqu'au » ne peut
    // pas précéder « Date d'émission ».", the line checks (checkLines), a global discount above
    // the lines "La remise globale dépasse le total des lignes.", the calculator's refusals,
    // "Client introuvable." and, for a rewrite,
    // BusinessException "Ce devis ne se modifie plus." unless draft or sent. Writes the quote
    // (number "DVS-…" for a new one), its lines and the audit "quote_created"/"quote_updated".
    ServiceQuote saveQuote(const AppSession& session, const QuoteDraft& draft,
                           const std::optional<QString>& quoteId = std::nullopt);
    // "services.cancel" to cancel, else "services.update". BusinessException "Passage
    // impossible : {a} → {b}." outside the transition table (labels untranslated), and "Ce devis a
    // expiré : prolongez sa validité avant de l'accepter." to accept after its validity day.
    void setQuoteStatus(const AppSession& session, const QString& quoteId, const QString& status);
    // "services.validate" (the engine checks "sales.create"). Sells the stored lines with the
    // quote's global discount, then marks the quote invoiced with its sale. Refuses "Ce devis
    // est déjà facturé." and "Ce devis ne peut pas être facturé." (refused, cancelled); its
    // validity is not looked at. The engine's refusals pass through and leave the quote as it was.
    CheckoutResult invoiceQuote(const AppSession& session, const QString& quoteId,
                                const std::vector<PaymentInput>& payments);
    // The quote with its customer, live lines and totals recomputed from the stored lines.
    QuoteView quoteDetail(const AppSession& session, const QString& quoteId);
    // The establishment's quotes with their customer, latest issue first, 300 at most, of
    // `status` when given, whose number, title or customer name contains the trimmed search.
    WatchedQuery* watchQuotes(const QString& establishmentId, const QString& search,
                              const std::optional<QString>& status, QObject* parent);
    static std::vector<std::pair<ServiceQuote, Customer>> quotesOf(const WatchedQuery& query);

    // Refuses (ValidationException): no line "Ajoutez au moins une ligne."; the first line of
    // quantity below 1 "Quantité invalide." or negative price or discount "Montant invalide.";
    // a product missing or of another shop "Article inconnu.". Gives the products by id.
    QHash<QString, Product> checkLines(const AppSession& session, const std::vector<ServiceLineInput>& lines);

    // ---- Contracts ----

    // "services.create". Refuses "Donnez un objet au contrat.", a start or end that is no day
    // ("« Première échéance » : saisissez une date au format JJ/MM/AAAA.", the same for « Fin »),
    // an end before the start ("« Fin » ne peut pas précéder « Première échéance »."), then the line checks, the
    // calculator's refusals of one period's lines and "Client introuvable.". Writes the contract
    // (number "CTR-…", next invoice on the start day), its lines at the products' tax rates, and
    // the audit "contract_created".
    ServiceContract createContract(const AppSession& session, const ContractDraft& draft);
    // "services.update". "Statut inconnu." (ValidationException) for anything but active,
    // suspended or ended; "Ce contrat est terminé." for an ended contract. A resumption moves the
    // next invoice to the first due day on or after today when that is later (no catch-up); an
    // end without end day ends today.
    void setContractStatus(const AppSession& session, const QString& contractId, const QString& status);
    // "services.validate". Invoices every period due up to today, oldest first, each in its own
    // transaction, as a sale without payment; a business refusal is reported for its contract,
    // which stays due, and the run goes on; any other failure ends the run.
    std::vector<ContractBilling> invoiceDue(const AppSession& session);
    // The active contracts of the establishment due on `day` and not past their end.
    std::vector<ServiceContract> dueContracts(const QString& establishmentId, const QString& day);
    // The establishment's contracts by next invoice day with their lines and invoiced periods;
    // follows contracts, customers and sales (a later payment shows at once).
    WatchedQuery* watchContracts(const QString& establishmentId, QObject* parent);
    std::vector<ContractView> contractsOf(const WatchedQuery& query);

private:
    ServiceQuote quote(const AppSession& session, const QString& quoteId);
    std::vector<ServiceQuoteItem> quoteItems(const QString& quoteId);
    Customer customer(const AppSession& session, const QString& customerId);
    std::pair<Sale, ServiceContract> invoicePeriod(const AppSession& session, const ServiceContract& contract);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    SalesService m_sales;
};
