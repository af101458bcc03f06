/*
 * Lays out one recorded sale as a till receipt in a single pass over one EscPosBuilder, whose
 * bytes are returned at the end. The order of the calls is the order on paper: shop header, ticket
 * and customer, sale lines, totals with their tax, payments, then the closing text and the
 * optional cut. Amounts come ready from the SaleDocument and are only formatted here. Blocks with
 * nothing to say are skipped, so a plain cash sale gives a short ticket.
 */
#include "features/sales/export/sale_receipt_escpos.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"

namespace {

// Treats a missing value and a blank one alike, so callers need only test isEmpty(). A value that
// has text comes back as stored, with its outer spaces.
QString present(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty() ? *value : QString();
}

} // namespace

QByteArray saleReceiptEscPos(const SaleDocument& document, const PrintSettings& settings, EscPosCharset charset,
                             int columns, bool cut, int drawerPin, const std::optional<MonoBitmap>& logo, bool openDrawer)
{
    const Sale& sale = document.detail.sale;
    const Currency currency = document.currency();
    const auto money = [&](qint64 amount) { return currency.format(amount); };
    const EscPosTextStyle centred { .align = EscPosAlign::center };

    EscPosBuilder out(charset, columns);
    if (openDrawer)
        out.openDrawer(drawerPin);
    // Both conditions count: a logo passed in is still left out when the settings hide it.
    if (logo && settings.showLogoOnReceipt) {
        out.image(*logo);
        out.feed();
    }
    out.text(document.organization.name, { .align = EscPosAlign::center, .bold = true, .doubleHeight = true });
    // A shop named like its organisation would otherwise print the same name twice.
    if (document.establishment.name != document.organization.name)
        out.text(document.establishment.name, centred);
    QStringList address;
    for (const QString& part : { present(document.establishment.address), present(document.establishment.city) })
        if (!part.isEmpty())
            address << part;
    // Joining only the parts kept avoids a stray comma: a city without an address prints alone.
    if (!address.isEmpty())
        out.text(address.join(QStringLiteral(", ")), centred);
    // An establishment phone stored empty means no phone line; only a missing one borrows the
    // organisation's.
    const QString phone = document.establishment.phone ? present(document.establishment.phone)
                                                       : present(document.organization.phone);
    if (!phone.isEmpty())
        out.text(phone, centred);
    if (const QString taxId = present(document.organization.taxId); !taxId.isEmpty())
        out.text(QStringLiteral("NIU : ") + taxId, centred);
    out.feed();

    if (document.isCancelled())
        out.text(tr(QStringLiteral("*** VENTE ANNULÉE ***")), { .align = EscPosAlign::center, .bold = true });
    out.row(tr(QStringLiteral("Ticket {a}"), { { QStringLiteral("a"), sale.invoiceNumber } }), QString(), { .bold = true });
    // An unknown cashier leaves the right side empty; the date is printed all the same.
    out.row(formatStamp(sale.saleDate), document.cashierName.value_or(QString()));
    if (const auto& customer = document.detail.customer)
        out.row(tr(QStringLiteral("Client : {a}"), { { QStringLiteral("a"), customer->fullName } }), QString());
    out.divider();

    for (const SaleItem& item : document.detail.items) {
        out.text(item.productNameSnapshot, { .bold = true });
        // A quantity of 2 at 1500 with 200 off reads "2 x 1500 - 200", before currency formatting,
        // facing the stored line total.
        QString detail = QStringLiteral("  ") + Qty::format(item.quantity) + QStringLiteral(" x ") + money(item.unitPrice);
        if (item.discountAmount > 0)
            detail += QStringLiteral(" - ") + money(item.discountAmount);
        out.row(detail, money(item.lineTotal));
    }
    out.divider();

    if (sale.discountAmount > 0) {
        out.row(tr(QStringLiteral("Sous-total")), money(sale.subtotal));
        out.row(tr(QStringLiteral("Remises")), QStringLiteral("- ") + money(sale.discountAmount));
    }
    out.row(tr(QStringLiteral("TOTAL")), money(sale.totalAmount), { .bold = true, .doubleHeight = true });
    // These rows explain the total and add nothing to it: a base of 1000 at rate 1800 prints "18
    // %" and the base on the left, and its tax of 180 on the right.
    for (const SaleTaxLine& tax : document.taxBreakdown())
        out.row(tr(QStringLiteral("  dont TVA {a} sur {b}"),
                   { { QStringLiteral("a"), saleRateText(tax.rateBp) }, { QStringLiteral("b"), money(tax.base) } }),
                money(tax.tax));
    out.feed();

    // Walked by index because handedBack() identifies a payment by its position in this list.
    for (std::size_t i = 0; i < document.detail.payments.size(); ++i) {
        const auto& [payment, method] = document.detail.payments[i];
        // Only "out" marks a refund; a payment with another direction prints as money received.
        const bool refund = payment.direction == QLatin1String("out");
        out.row(refund ? QStringLiteral("Remboursé (") + method.name + QLatin1Char(')') : method.name,
                (refund ? QStringLiteral("- ") : QString()) + money(payment.amount));
        // A deposit beyond the bill: its surplus was handed back.
        if (const qint64 back = document.detail.handedBack(i); back > 0)
            out.row(tr(QStringLiteral("Rendu ({a})"), { { QStringLiteral("a"), method.name } }), QStringLiteral("- ") + money(back));
    }
    // This is the change the caller passed for the whole sale, apart from the surplus printed
    // under each payment above.
    if (document.change > 0)
        out.row(tr(QStringLiteral("Monnaie rendue")), money(document.change), { .bold = true });
    if (sale.balanceDue > 0)
        out.row(tr(QStringLiteral("Reste dû")), money(sale.balanceDue), { .bold = true });
    out.divider();

    // Counts sale lines, not units: lines of 3 and 1 units give 2.
    out.text(tr(QStringLiteral("{a} article(s)"), { { QStringLiteral("a"), qint64(document.detail.items.size()) } }), centred);
    if (const QString footer = settings.receiptFooter.trimmed(); !footer.isEmpty())
        out.text(footer, { .align = EscPosAlign::center, .bold = true });
    out.feed();
    if (cut)
        out.cut();
    return out.build();
}
