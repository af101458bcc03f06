/*
 * Turns an order view into a printable sheet. One function maps the view onto the title, blocks
 * and material lines without calling any service; the other takes the current session, builds that
 * document in the session's currency and hands exportPdf a callback that renders it. The status
 * decides the content: a finished order shows its produced quantity, unit cost and consumption,
 * while any other status shows the stock read with the view.
 */
#include "features/production/export/production_order_document.h"

#include "features/production/presentation/widgets/production_chip.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/documents/export_pdf.h"

namespace {

// The value is passed as an argument, so the French template looked up stays the same whatever the
// quantity.
QString filled(const QString& french, const QString& value)
{
    return tr(french, { { QStringLiteral("a"), value } });
}

} // namespace

BusinessDocument productionOrderDocument(const ProductionOrderView& view, const Currency& currency)
{
    const ProductionOrder& order = view.order;
    const bool done = order.status == ProductionStatus::done;
    BusinessDocument document;
    document.title = QStringLiteral("ORDRE DE FABRICATION");
    document.number = order.reference;
    document.infoLines = { tr(QStringLiteral("Prévu le ")) + CalendarDay::display(order.plannedDay),
                           tr(QStringLiteral("Statut : ")) + tr(productionStatusLook(order.status).label) };

    DocBlock product { tr(QStringLiteral("Produit")),
                       { view.product.name, tr(QStringLiteral("À produire : ")) + Qty::format(order.plannedQuantity) } };
    if (done)
        product.lines << tr(QStringLiteral("Produit : ")) + Qty::format(order.producedQuantity);
    DocBlock costs { tr(QStringLiteral("Coûts")),
                     { tr(QStringLiteral("Matières : ")) + currency.format(order.materialCost),
                       tr(QStringLiteral("Main-d'œuvre : ")) + currency.format(order.laborCost),
                       tr(QStringLiteral("Frais : ")) + currency.format(order.overheadCost) } };
    if (done)
        costs.lines << tr(QStringLiteral("Coût unitaire : ")) + currency.format(order.unitCost);
    document.blocks = { product, costs };

    for (const OrderLine& line : view.lines) {
        DocLine docLine;
        docLine.designation = line.component.name;
        docLine.detail = done ? filled(QStringLiteral("Consommé {a}"), Qty::format(line.item.consumedQuantity))
                              : filled(QStringLiteral("En stock {a}"), Qty::format(line.available));
        // The quantity column keeps the plan even on a finished order, so the consumed amount in
        // the detail can be read against it.
        docLine.quantity = line.item.plannedQuantity;
        document.lines << docLine;
    }
    document.showPrices = false;
    document.notes = order.notes;
    document.signatures = { tr(QStringLiteral("Responsable de production")), tr(QStringLiteral("Contrôle qualité")) };
    return document;
}

std::optional<QString> printProductionOrder(QWidget* screen, AppContext& context, const ProductionOrderView& view)
{
    // A copy, not a reference: the callback below captures session and document by value, so it
    // depends neither on this call's locals nor on a later change of session.
    const AppSession session = context.requireSession();
    const BusinessDocument document = productionOrderDocument(view, session.currency());
    return exportPdf(
        screen, context,
        [document, session](const PdfFonts& assets) {
            return businessDocumentPdf(document, assets, session.establishment, session.organization);
        },
        QStringLiteral("OF ") + view.order.reference, QStringLiteral("Production"));
}
