/*
 * Composes the order's own texts for the quote or repair order from one detail, leaving measuring
 * and painting to the PDF code. workOrderLayout() fills the layout from header to signatures;
 * pricedLines() supplies the table rows, and the parts and labour totals are then summed from
 * those very rows. Discount, tax and grand total come ready from detail.totals, so they agree with
 * the rows only when the same active lines were priced. The moment is passed in, not read from a
 * clock.
 */
#include "features/workshop/export/work_order_layout.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"
#include "core/utils/money.h"
#include "shared/documents/pdf_assets.h"

#include <QLocale>

namespace {

// These labels are printed and also compared: the parts total picks its rows by partLabel, so rows
// and comparison must keep using the same constant.
const QString partLabel = QStringLiteral("Pièce");
const QString labourLabel = QStringLiteral("Main-d'œuvre");

void addPresent(QStringList& lines, const std::optional<QString>& text, const QString& prefix = {})
{
    // Blank text counts as absent, so a prefix is never printed alone; the text itself goes in
    // untrimmed.
    if (text && !text->trimmed().isEmpty())
        lines << prefix + *text;
}

QString filled(const QString& french, const QVariant& value) { return tr(french, { { QStringLiteral("a"), value } }); }

} // namespace

std::vector<PricedLineView> pricedLines(const WorkOrderDetail& detail)
{
    const std::vector<WorkOrderItem> active = detail.activeItems();
    std::vector<PricedLineView> lines;
    // Pairing is by position, so totals.lines must follow the order of the active lines. The
    // double bound stops at the shorter list: three active lines with two priced ones give two
    // rows.
    for (std::size_t i = 0; i < active.size() && i < detail.totals.lines.size(); ++i) {
        const WorkOrderItem& item = active[i];
        const PricedLine& priced = detail.totals.lines[i];
        lines.push_back({ .description = item.description,
                          .kindLabel = item.isStockable ? partLabel : labourLabel,
                          .quantity = item.quantity,
                          .unitPrice = item.unitPrice,
                          .discount = priced.discount,
                          .amount = priced.total });
    }
    return lines;
}

WorkOrderLayout workOrderLayout(const WorkOrderDetail& detail, bool quote, const QDateTime& builtAt)
{
    const WorkOrder& order = detail.order;
    const Organization& organization = detail.organization;
    const Establishment& establishment = detail.establishment;
    const Currency currency = Currency::of(organization.currencyCode);
    const QLocale locale(I18n::localeName());

    WorkOrderLayout layout;
    // A quote without a number leaves "Devis " with a trailing space, which trimming removes. The
    // footer below reuses this title, so it has to be set first.
    layout.documentTitle = quote ? (QStringLiteral("Devis ") + order.quoteNumber.value_or(QString())).trimmed()
                                 : QStringLiteral("Ordre de réparation ") + order.reference;
    layout.author = organization.name;
    layout.footer = tr(QStringLiteral("{a} — {b} — édité le {c}"), { { QStringLiteral("a"), organization.name },
                                                                   { QStringLiteral("b"), layout.documentTitle },
                                                                   { QStringLiteral("c"), formatStamp(builtAt) } });

    layout.organizationName = organization.name;
    // When added, the shop's name is the first issuer line; the PDF code repeats this comparison
    // to colour it.
    if (establishment.name != organization.name)
        layout.issuerLines << establishment.name;
    addPresent(layout.issuerLines, establishment.address);
    addPresent(layout.issuerLines, establishment.city);
    // A blank shop phone falls back to the organisation's, as an absent one does; testing presence
    // alone would leave the document without a number.
    addPresent(layout.issuerLines, establishment.phone && !establishment.phone->trimmed().isEmpty() ? establishment.phone
                                                                                                   : organization.phone);
    addPresent(layout.issuerLines, organization.taxId, QStringLiteral("NIU : "));

    layout.title = quote ? QStringLiteral("DEVIS") : QStringLiteral("ORDRE DE RÉPARATION");
    layout.number = quote ? order.quoteNumber.value_or(QString()) : order.reference;
    // A quote not yet issued has no date of its own and takes the moment of building.
    const QDateTime dated = quote ? order.quotedAt.value_or(builtAt) : order.receivedAt;
    layout.documentLines << filled(QStringLiteral("Date : {a}"), formatDay(dated.date()));
    if (quote) {
        if (order.quoteValidUntil)
            layout.documentLines << filled(QStringLiteral("Valable jusqu'au {a}"), CalendarDay::display(*order.quoteValidUntil));
        layout.documentLines << filled(QStringLiteral("Ordre de travail {a}"), order.reference);
    }

    LayoutBlock customer { QStringLiteral("Client"), { detail.customer.fullName } };
    addPresent(customer.lines, detail.customer.phone);
    addPresent(customer.lines, detail.customer.address);
    const bool equipment = detail.asset && detail.asset->kind == AssetKind::equipment;
    LayoutBlock asset { equipment ? QStringLiteral("Équipement") : QStringLiteral("Véhicule"), {} };
    if (detail.asset) {
        asset.lines << detail.asset->label;
        addPresent(asset.lines, detail.asset->identifier,
                   detail.asset->kind == AssetKind::vehicle ? QStringLiteral("Immatriculation : ") : QStringLiteral("Réf. : "));
        addPresent(asset.lines, detail.asset->serialNumber, QStringLiteral("N° de série : "));
        if (detail.asset->year)
            asset.lines << QStringLiteral("Année : ") + QString::number(*detail.asset->year);
    } else {
        asset.lines << QStringLiteral("—");
    }
    // The mileage belongs to the order, so it is printed even under the dash of an order without
    // an asset.
    if (order.mileage)
        asset.lines << filled(QStringLiteral("Kilométrage : {a} km"), locale.toString(*order.mileage));
    LayoutBlock reception { QStringLiteral("Réception"), { QStringLiteral("Reçu le ") + formatDay(order.receivedAt.date()) } };
    if (order.expectedEndDate)
        reception.lines << QStringLiteral("Prévu pour le ") + CalendarDay::display(*order.expectedEndDate);
    if (detail.user)
        reception.lines << QStringLiteral("Par ") + detail.user->fullName;
    layout.blocks = { customer, asset, reception };

    layout.request = order.description;
    // Left unset when blank, so that the painted document drops the heading along with the text.
    if (order.diagnosis && !order.diagnosis->trimmed().isEmpty())
        layout.diagnosis = order.diagnosis;

    layout.lines = pricedLines(detail);
    qint64 parts = 0;
    qint64 labour = 0;
    // Adds each net amount to one of two sums: rows of 12000 for a part and 5000 for labour give
    // parts 12000 and labour 5000. Discounts are already taken off and tax is included, so the two
    // "dont" rows below explain these figures and are not added to them.
    for (const PricedLineView& line : layout.lines)
        (line.kindLabel == partLabel ? parts : labour) += line.amount;
    layout.totals.push_back({ QStringLiteral("Pièces"), currency.format(parts) });
    layout.totals.push_back({ QStringLiteral("Main-d'œuvre"), currency.format(labour) });
    if (detail.totals.discount > 0)
        layout.totals.push_back({ QStringLiteral("dont remises"), QStringLiteral("\u2212 ") + currency.format(detail.totals.discount) });
    layout.totals.push_back({ QStringLiteral("dont taxes"), currency.format(detail.totals.tax) });
    layout.totals.push_back({ QStringLiteral("TOTAL TTC"), currency.format(detail.totals.total), true });

    layout.conditions = quote
        ? QStringLiteral("Devis gratuit, valable jusqu'à la date indiquée. Les travaux commencent après accord du client. "
                         "Toute pièce ou intervention supplémentaire fera l'objet d'un accord préalable.")
        : QStringLiteral("Le client autorise les travaux décrits ci-dessus. Les pièces remplacées sont tenues à sa disposition.");
    layout.workshopSignature = tr(QStringLiteral("Pour l'atelier"));
    layout.customerSignature = quote ? QStringLiteral("Bon pour accord — date et signature du client")
                                     : QStringLiteral("Signature du client");
    return layout;
}
