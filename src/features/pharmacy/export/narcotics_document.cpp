/*
 * Turns a period's narcotic entries into a report with one table per product. A first pass finds
 * the names shared by several products; a second opens a product's table at its first entry and
 * appends one row per entry. Tables follow the order in which products first appear and rows the
 * order of the entries, so the caller's sorting decides both. Balances are copied, not
 * recalculated.
 */
#include "features/pharmacy/export/narcotics_document.h"

#include "features/inventory/domain/stock_movement_types.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"

#include <QHash>
#include <QLocale>
#include <QSet>

ReportDocument narcoticsDocument(const std::vector<NarcoticEntry>& entries, const ReportPeriod& period,
                                 const Currency& currency, const QDateTime& now)
{
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    ReportDocument document { .title = tr(QStringLiteral("Registre des stupéfiants")),
                              .subtitle = tr(QStringLiteral("Du {a} au {b}"),
                                             { { QStringLiteral("a"), locale.toString(period.firstDay(), QStringLiteral("dd/MM/yyyy")) },
                                               { QStringLiteral("b"), locale.toString(period.lastDay(), QStringLiteral("dd/MM/yyyy")) } }),
                              .currency = currency,
                              .generatedAt = now,
                              .tables = {} };

    // Names borne by more than one product get the product's code in their titles.
    QHash<QString, QSet<QString>> productsOfName;
    // This pass must finish before the first title is written, because a title is set once, when
    // its table opens. Two products named X give X a set of two ids, while ten entries of a single
    // product give a set of one.
    for (const NarcoticEntry& entry : entries)
        productsOfName[entry.product.name].insert(entry.product.id);
    const QStringList columns { tr(QStringLiteral("Date")), tr(QStringLiteral("Mouvement")), tr(TextContext::stockRegister, QStringLiteral("Entrée")),
                                tr(TextContext::stockRegister, QStringLiteral("Sortie")), tr(QStringLiteral("Solde")), tr(QStringLiteral("Lots")),
                                tr(QStringLiteral("Ordonnance, patient, prescripteur")) };
    QHash<QString, qsizetype> tableOf;
    for (const NarcoticEntry& entry : entries) {
        if (!tableOf.contains(entry.product.id)) {
            QString title = entry.product.name;
            if (productsOfName.value(entry.product.name).size() > 1)
                title += QStringLiteral(" — ") + entry.product.sku.value_or(entry.product.id);
            // The map keeps an index, not a pointer, as appending a table can move the earlier
            // ones. The size is read before the append, so the first product gets 0.
            tableOf.insert(entry.product.id, document.tables.size());
            document.tables << ReportTable { .title = title, .columns = columns, .rows = {}, .totalRow = std::nullopt };
        }
        document.tables[tableOf.value(entry.product.id)].rows
            << QList<Cell> { Cell::ofText(locale.toString(entry.date, QStringLiteral("dd/MM/yyyy HH:mm"))),
                             Cell::ofText(movementTypeLabel(entry.movementType)),
                             Cell::ofQuantity(entry.quantityIn),
                             Cell::ofQuantity(entry.quantityOut),
                             Cell::ofQuantity(entry.balance),
                             Cell::ofText(entry.batchNumbers),
                             Cell::ofText(narcoticWho(entry)) };
    }
    return document;
}

QString narcoticsBaseName(const ReportPeriod& period)
{
    // Only the first day enters the name, so two periods starting on the same day share it.
    return QStringLiteral("registre-stupefiants-") + period.firstDay().toString(QStringLiteral("yyyy-MM-dd"));
}
