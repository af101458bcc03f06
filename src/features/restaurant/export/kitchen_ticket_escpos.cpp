/*
 * Feeds one ticket view into an EscPosBuilder from top to bottom and returns the bytes it builds,
 * so the order of the calls is the order on the paper. The item rows stand between two dividers,
 * with the line count below them and the cut last, if asked for. The PDF ticket takes its heading
 * from kitchenTicketTitle too, so a change there reaches both outputs.
 */
#include "features/restaurant/export/kitchen_ticket_escpos.h"

#include "core/i18n/app_language.h"
#include "core/utils/quantity.h"

#include <QLocale>

QString kitchenTicketTitle(KitchenStation station)
{
    return station == KitchenStation::bar ? QStringLiteral("BON DE BAR") : QStringLiteral("BON DE CUISINE");
}

QByteArray kitchenTicketEscPos(const KitchenTicketView& view, EscPosCharset charset, int columns, bool cut,
                               const QString& organizationName, KitchenStation station)
{
    EscPosBuilder builder(charset, columns);
    builder.text(organizationName, { .align = EscPosAlign::center });
    builder.text(kitchenTicketTitle(station) + QStringLiteral(" n° ") + QString::number(view.ticket.ticketNumber),
                 { .align = EscPosAlign::center, .bold = true });
    builder.text(view.label(), { .align = EscPosAlign::center, .bold = true, .doubleHeight = true, .doubleWidth = true });
    builder.row(QStringLiteral("Cde ") + view.order.orderNumber, QString::number(view.order.covers) + QStringLiteral(" couv."));
    // The locale is the app's but the pattern is fixed: 5 March at 14:07 prints as 05/03 14:07. An
    // unknown sender leaves the right-hand cell empty.
    builder.row(QLocale(I18n::localeName()).toString(view.ticket.sentAt, QStringLiteral("dd/MM HH:mm")),
                view.sentBy.value_or(QString()));
    builder.divider(QStringLiteral("="));
    for (const RestaurantOrderItem& item : view.items) {
        builder.row(Qty::format(item.quantity) + QStringLiteral(" x ") + item.productNameSnapshot, QString(),
                    { .bold = true, .doubleHeight = true });
        // A note made only of spaces trims to nothing and prints no line.
        if (const QString note = item.kitchenNote.value_or(QString()).trimmed(); !note.isEmpty())
            builder.text(QStringLiteral("   >> ") + note);
    }
    if (view.items.empty())
        builder.text(QStringLiteral("Aucune ligne pour ce poste."));
    builder.divider(QStringLiteral("="));
    // Counts item lines, not quantities: a single line of 3 x pizza prints "1 ligne(s)".
    builder.text(QString::number(qint64(view.items.size())) + QStringLiteral(" ligne(s)"), { .align = EscPosAlign::center });
    builder.feed();
    if (cut)
        builder.cut();
    return builder.build();
}
