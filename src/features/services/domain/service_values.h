#pragma once

// The values of the services sold as work: quotes and periodic contracts, with the lines both
// share. Money in minor units of the organisation's currency, tax included; quantities in
// thousandths; days are calendar day texts "YYYY-MM-DD".
//
// Quote states (service_quotes.status) and the operation behind each move:
//
//   saveQuote ──► draft ◄──► sent, draft ──► accepted | refused, sent ──► accepted | refused,
//   refused ──► draft; draft | sent | accepted | refused ──► cancelled (setQuoteStatus);
//   draft | sent | accepted ──invoiceQuote──► invoiced. "invoiced" and "cancelled" are final.
//
// Contract states (service_contracts.status): active ◄──► suspended, either ──► ended (final),
// and active ──► ended when the period invoiced last reaches past the end day.

#include "features/sales/domain/sale_values.h"

#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/services_tables.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace QuoteStatus {
inline const QString draft = QStringLiteral("draft");
inline const QString sent = QStringLiteral("sent");
inline const QString accepted = QStringLiteral("accepted");
inline const QString refused = QStringLiteral("refused");
inline const QString invoiced = QStringLiteral("invoiced");
inline const QString cancelled = QStringLiteral("cancelled");

// "Brouillon", "Envoyé", "Accepté", "Refusé", "Facturé", "Annulé"; another code is its own label.
QString label(const QString& status);
// Whether setQuoteStatus may move a quote from `from` to `to` (never onto itself).
bool canMove(const QString& from, const QString& to);
} // namespace QuoteStatus

// One entered line of a quote or a contract.
struct ServiceLineInput {
    QString productId;
    QString description;    // as typed; blank takes the product's name
    qint64 quantity = 0;    // thousandths, at least 1
    qint64 unitPrice = 0;   // per unit, tax included, >= 0
    qint64 discount = 0;    // the line's discount amount, >= 0 (contracts drop it)

    bool operator==(const ServiceLineInput&) const = default;
};

// A line as it is priced and sold: the label kept, the product's tax rate copied.
struct ServiceLineRecord {
    QString description;
    qint64 discount = 0;
    QString productId;
    qint64 quantity = 0;
    qint64 taxRateBp = 0;
    qint64 unitPrice = 0;

    bool operator==(const ServiceLineRecord&) const = default;
};

// The cart lines of `records`, one each in order: not stockable, no cost, no components.
std::vector<CartLine> serviceCart(const std::vector<ServiceLineRecord>& records);

struct QuoteDraft {
    QString customerId;
    QString title;         // stored trimmed, required
    QString validUntil;    // the last day the quote may be accepted
    std::vector<ServiceLineInput> lines;
    qint64 globalDiscount = 0;
    QString notes;         // stored trimmed, blank as none

    bool operator==(const QuoteDraft&) const = default;
};

// Draft or sent, and valid until a day before `today`: still valid on its validity day. Such a
// quote is not accepted until its validity is extended; it is still invoiced (the detail asks
// first), sent, refused, reopened, cancelled and edited.
bool quoteExpired(const ServiceQuote& quote, const QString& today);

// The quote's figures as they are typed: the sentence that refuses them, empty when they hold:
// "La remise globale dépasse le total des lignes." when the global discount exceeds what the
// lines come to, so that no negative total is ever shown.
QString quoteFiguresRefusal(qint64 linesTotal, qint64 globalDiscount);

// One quote with its customer, its live lines in order and the totals computed from them.
struct QuoteView {
    ServiceQuote quote;
    Customer customer;
    std::vector<ServiceQuoteItem> items;
    SaleTotals totals;

    // quoteExpired of the quote.
    bool isExpired(const QString& today) const;

    // The amount line `i` shows on screen and on paper: its quantity × unit price less its own
    // discount, tax included. The global discount is shown once below the lines, so the lines less
    // it add up to the total; each line's share of it stays in `totals` (what a sale records).
    qint64 lineAmount(std::size_t i) const;
};

// The quotes list filter (status or none, search text), kept for the whole run.
class QuoteFilter final : public QObject
{
    Q_OBJECT

public:
    const std::optional<QString>& status() const { return m_status; }
    const QString& search() const { return m_search; }
    void setStatus(const std::optional<QString>& status);
    void setSearch(const QString& text);

signals:
    void changed();

private:
    std::optional<QString> m_status;
    QString m_search;
};

// How often a contract is invoiced.
enum class ContractPeriod { monthly, quarterly, yearly };

namespace ContractPeriods {
// "monthly", "quarterly", "yearly": the stored names.
QString name(ContractPeriod period);
// "Mensuelle", "Trimestrielle", "Annuelle".
QString label(ContractPeriod period);
int months(ContractPeriod period);
// The member named `name`; any other text is a programming error (std::invalid_argument).
ContractPeriod parse(const QString& name);

// The `index`th due day (from 0) of a schedule that starts on `startDay`, always counted from
// the start day: a day cut short in a short month comes back in the longer ones.
QString dueDay(const QString& startDay, ContractPeriod period, int index);
// The smallest index whose due day is on or after `day`.
int indexOf(const QString& startDay, ContractPeriod period, const QString& day);
} // namespace ContractPeriods

namespace ContractStatus {
inline const QString active = QStringLiteral("active");
inline const QString suspended = QStringLiteral("suspended");
inline const QString ended = QStringLiteral("ended");
} // namespace ContractStatus

struct ContractDraft {
    QString customerId;
    QString title;
    ContractPeriod period = ContractPeriod::monthly;
    QString startDay;
    std::optional<QString> endDay;
    std::vector<ServiceLineInput> lines;
    QString notes;
};

// One entry of the contracts list.
struct ContractView {
    ServiceContract contract;
    Customer customer;
    std::vector<ServiceContractItem> items;
    std::vector<std::pair<ServiceContractInvoice, Sale>> invoices;  // latest period first

    // The amount of one period: what each period's sale totals.
    qint64 amount() const;
};

// One outcome of an invoicing run.
struct ContractBilling {
    ServiceContract contract;       // as it stood before the period
    std::optional<Sale> sale;       // absent on failure
    QString periodStart;            // the due day concerned
    std::optional<QString> error;   // the refusal's message, absent on success
};
