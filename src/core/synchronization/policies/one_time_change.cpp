#include "core/synchronization/policies/one_time_change.h"

namespace one_time_changes {
const OneTimeChangeKind saleCancellation { "sale_cancellation", "sale",
                                           "restock movements, refunds and their links, cash paid back, loyalty taken back" };
const OneTimeChangeKind purchaseCancellation { "purchase_cancellation", "purchase",
                                               "the purchase's status alone (refused once goods or money moved, "
                                               "overruled by goods or money moved apart)" };
const OneTimeChangeKind expenseCancellation { "expense_cancellation", "expense", "money paid back in, cash taken back in" };
const OneTimeChangeKind transferReception { "transfer_reception", "stock transfer", "stock movements into the receiving shop" };
const OneTimeChangeKind quoteInvoicing { "quote_invoicing", "service quote", "the sale, its lines, payments and invoice" };
const OneTimeChangeKind workOrderInvoicing { "work_order_invoicing", "work order and the cancelled sale it was last delivered in", "the sale, its lines, payments and invoice" };
const OneTimeChangeKind heldTicketTakeUp { "held_ticket_take_up", "held ticket", "the ticket's status (its cart goes back to the till)" };
const OneTimeChangeKind hotelChargeBilling { "hotel_charge_billing", "hotel reservation", "the check-out sale of its nights and charges, and its rows" };
const OneTimeChangeKind monthPay { "month_pay", "employee and month", "the payslip, the salary expense, its payment and cash" };
const OneTimeChangeKind contractInvoicing { "contract_invoicing", "contract and period", "the period's sale and its invoice row" };
const OneTimeChangeKind workOrderStart { "work_order_start", "work order", "the parts issued from stock as works start" };
const OneTimeChangeKind laundryDelivery { "laundry_delivery", "laundry deposit",
                                          "the payment taken at the handover, its links and cash" };
} // namespace one_time_changes

const std::vector<const OneTimeChangeKind*>& oneTimeChanges()
{
    using namespace one_time_changes;
    static const std::vector<const OneTimeChangeKind*> all {
        &saleCancellation, &purchaseCancellation, &expenseCancellation, &transferReception, &quoteInvoicing,
        &workOrderInvoicing, &heldTicketTakeUp, &hotelChargeBilling, &monthPay,    &contractInvoicing,
        &workOrderStart, &laundryDelivery,
    };
    return all;
}

OneTimeChange::OneTimeChange(const OneTimeChangeKind& kind, const QString& subjectId)
    : m_kind(kind)
    , m_subject(subjectId)
    , m_outer(setIdSource(this))
{
}

OneTimeChange::~OneTimeChange() { setIdSource(m_outer); }

QString OneTimeChange::idOf(const OneTimeChangeKind& kind, const QString& subjectId, int index)
{
    return stableId(QStringLiteral("once/") + QString::fromLatin1(kind.name), subjectId + u'/' + QString::number(index));
}

QString OneTimeChange::next() { return idOf(m_kind, m_subject, m_count++); }
