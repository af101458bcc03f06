/*
 * Lays out the figures of an activity or a stock report as titled tables of typed cells. Both
 * builders first set currency, date, title and subtitle, then append their tables in reading
 * order, leaving some out when they would have nothing to say. Most figures arrive computed; what
 * is worked out here are differences, a few averages and sums, and the days a stock will last.
 * Rows are written by hand in the order of the table's columns, so a column and its cells, total
 * row included, have to change together.
 */
#include "features/reports/export/report_documents.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/utils/money.h"

#include <QLocale>

#include <cmath>

namespace {

using Row = QList<Cell>;

Cell text(const QString& value) { return Cell::ofText(value); }
// A blank cell still needs a text, even an empty one: a default Cell has none and makes display
// and number throw.
Cell empty() { return Cell::ofText(QString()); }
Cell money(qint64 value) { return Cell::ofMoney(value); }
Cell quantity(qint64 value) { return Cell::ofQuantity(value); }
Cell count(qint64 value) { return Cell::ofInteger(value); }

QString total() { return ::tr(QStringLiteral("Total")); }

// Arguments for a translated text whose single placeholder is {a}.
TranslationArguments one(const QVariant& value)
{
    return { { QStringLiteral("a"), value } };
}

// A code that is not in the table is shown as it stands, so a new status still appears in the
// report, only without a label.
QString workOrderStatusLabel(const QString& code)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("open"), QStringLiteral("Reçu") },
        { QStringLiteral("quoted"), QStringLiteral("Devis remis") },
        { QStringLiteral("in_progress"), QStringLiteral("En cours") },
        { QStringLiteral("completed"), QStringLiteral("Terminé") },
        { QStringLiteral("delivered"), QStringLiteral("Livré") },
        { QStringLiteral("cancelled"), QStringLiteral("Annulé") },
    };
    return labels.value(code, code);
}

// Tenths with one decimal and a sign in the interface's locale: "+1,5", "−0,3" (U+2212), "+0,0".
QString signedTenths(qint64 tenths)
{
    const QLocale locale(I18n::localeName());
    // The absolute value keeps the locale from writing a minus of its own next to the one added
    // below: -3 becomes 0.3, then gets U+2212 in front.
    const QString digits = locale.toString(std::llabs(tenths) / 10.0, 'f', 1);
    return (tenths < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + digits;
}

// Fills the five columns of comparisonTable in order: label, current, previous, difference,
// evolution. The difference is current minus previous, so 800 after 1000 gives -200. The evolution
// carries an explicit sign and reads "—" when it is absent.
Row amountRow(const QString& label, qint64 current, qint64 previous)
{
    return { text(label), money(current), money(previous), money(current - previous),
             Cell::ofPermille(PeriodReport::evolution(current, previous), true) };
}

// Same layout as amountRow, but with count cells, so that the figures are not read as minor units
// of the currency.
Row countRow(const QString& label, qint64 current, qint64 previous)
{
    return { text(label), count(current), count(previous), count(current - previous),
             Cell::ofPermille(PeriodReport::evolution(current, previous), true) };
}

} // namespace

QString summaryTableTitle() { return ::tr(QStringLiteral("Synthèse")); }
QString dailyTableTitle() { return ::tr(QStringLiteral("Activité journalière")); }
QString stockSummaryTableTitle() { return ::tr(QStringLiteral("Synthèse du stock")); }

// The pattern is fixed, so the day comes before the month whatever the interface language.
QString reportDate(const QDate& day)
{
    return QLocale(I18n::localeName()).toString(day, QStringLiteral("dd/MM/yyyy"));
}

// Lowers the capital of the first "Du" and the first "Journée" and leaves the rest of the label
// alone. The search is case-sensitive: in "Journée du …" the "du" is already small and only the
// first word changes. A label with neither word comes back unchanged.
QString inlinePeriodLabel(const ReportPeriod& period)
{
    QString label = periodLabel(period);
    const qsizetype from = label.indexOf(QStringLiteral("Du"));
    // The lengths 2 here and 7 below are those of the words searched for; they change with the
    // words.
    if (from >= 0)
        label.replace(from, 2, QStringLiteral("du"));
    const qsizetype day = label.indexOf(QStringLiteral("Journée"));
    if (day >= 0)
        label.replace(day, 7, QStringLiteral("journée"));
    return label;
}

// There is no total row, because the indicators are of different natures and do not add up.
ReportTable comparisonTable(const PeriodReport& report, const PeriodReport& previous)
{
    ReportTable table;
    table.title = ::tr(QStringLiteral("Comparaison avec la période précédente ({a})"), one(inlinePeriodLabel(previous.period)));
    table.columns = { QStringLiteral("Indicateur"), QStringLiteral("Période"), QStringLiteral("Précédente"),
                      QStringLiteral("Écart"), QStringLiteral("Évolution") };
    const SalesSummary& now = report.sales;
    const SalesSummary& before = previous.sales;
    table.rows << amountRow(QStringLiteral("Chiffre d'affaires TTC"), now.total, before.total)
               << amountRow(QStringLiteral("Chiffre d'affaires HT"), now.netRevenueExcludingTax(), before.netRevenueExcludingTax())
               << countRow(QStringLiteral("Nombre de ventes"), now.count, before.count)
               << amountRow(QStringLiteral("Panier moyen"), now.averageBasket(), before.averageBasket())
               << amountRow(QStringLiteral("Marge brute"), report.grossMargin(), previous.grossMargin());
    // Either rate may be absent, and the gap can only be given when both are there. With 325 and
    // 310 per mille the gap is 15 tenths, shown as "+1,5 pt".
    const std::optional<qint64> rate = report.marginRatePermille();
    const std::optional<qint64> earlierRate = previous.marginRatePermille();
    const QString points = rate && earlierRate ? signedTenths(*rate - *earlierRate) + QStringLiteral(" pt") : QStringLiteral("—");
    // The gap between two rates is in points, not a percentage of something, so it goes in as
    // text. The evolution has no meaning here, but its cell must exist to keep one cell per
    // column.
    table.rows << Row { text(::tr(QStringLiteral("Taux de marge brute"))), Cell::ofPermille(rate), Cell::ofPermille(earlierRate),
                        text(points), empty() };
    table.rows << amountRow(QStringLiteral("Dépenses"), report.expensesTotal, previous.expensesTotal)
               << amountRow(QStringLiteral("Pertes et casses"), report.losses, previous.losses)
               << amountRow(QStringLiteral("Résultat simplifié"), report.result(), previous.result())
               << amountRow(QStringLiteral("Achats reçus"), report.purchasesReceived, previous.purchasesReceived)
               << amountRow(QStringLiteral("Encaissements nets"), report.cashIn() - report.cashOut(),
                            previous.cashIn() - previous.cashOut());
    return table;
}

// The order in which tables are appended is the order in which the exports show them. The
// comparison, the work in progress line and the workshop table appear only when the report has
// data for them.
ReportDocument periodReportDocument(const PeriodReport& report)
{
    ReportDocument document;
    document.currency = Currency::of(report.currencyCode);
    document.generatedAt = report.generatedAt;
    document.title = ::tr(QStringLiteral("Rapport d'activité — {a}"), one(report.establishmentName));
    // Gives the period followed by its kind in small letters between brackets; the report e-mail
    // reuses this text in its subject and message.
    document.subtitle = periodLabel(report.period) + QStringLiteral(" (") + periodKindLabel(report.period.kind()).toLower()
        + QStringLiteral(")");
    const SalesSummary& sales = report.sales;
    const qint64 net = sales.netRevenueExcludingTax();

    ReportTable summary { summaryTableTitle(), { QStringLiteral("Indicateur"), QStringLiteral("Valeur") }, {}, std::nullopt };
    // Appends to summary through a reference, so the lines appear in the order of the calls.
    const auto line = [&summary](const QString& label, const Cell& value) { summary.rows << Row { text(label), value }; };
    line(::tr(QStringLiteral("Chiffre d'affaires TTC")), money(sales.total));
    line(::tr(QStringLiteral("Taxes collectées")), money(sales.tax));
    // Returns are shown as a negative amount, and only when there are some. The label of the next
    // line follows the same count, while its amount is net in both cases.
    if (sales.returnsCount >= 1)
        line(::tr(QStringLiteral("Retours clients ({a})"), one(sales.returnsCount)), money(-sales.returnsTotal));
    line(sales.returnsCount == 0 ? QStringLiteral("Chiffre d'affaires HT") : QStringLiteral("Chiffre d'affaires HT net des retours"),
         money(net));
    line(::tr(QStringLiteral("Remises accordées")), money(sales.discount));
    line(::tr(QStringLiteral("Nombre de ventes")), count(sales.count));
    line(::tr(QStringLiteral("Panier moyen")), money(sales.averageBasket()));
    line(::tr(QStringLiteral("Coût des marchandises vendues")), money(report.costOfGoodsSold));
    line(::tr(QStringLiteral("Marge brute")), money(report.grossMargin()));
    line(::tr(QStringLiteral("Taux de marge brute")), Cell::ofPermille(report.marginRatePermille()));
    line(::tr(QStringLiteral("Dépenses")), money(report.expensesTotal));
    line(::tr(QStringLiteral("Pertes et casses (au coût)")), money(report.losses));
    line(::tr(QStringLiteral("Résultat simplifié")), money(report.result()));
    line(::tr(QStringLiteral("Ventes à crédit restant dues")), money(sales.balanceDue));
    // Number and amount share one cell, so the amount is formatted here and the exports receive
    // text instead of a number.
    line(::tr(QStringLiteral("Ventes annulées")),
         text(QString::number(sales.cancelledCount) + QStringLiteral(" (") + document.currency.format(sales.cancelledTotal)
              + QStringLiteral(")")));
    line(::tr(QStringLiteral("Achats reçus (nets des retours)")), money(report.purchasesReceived));
    line(::tr(QStringLiteral("Paiements aux fournisseurs")), money(report.supplierPayments));
    // The list takes a copy: a line added to summary after this point would not reach the
    // document.
    document.tables << summary;

    if (report.previous)
        document.tables << comparisonTable(report, *report.previous);

    ReportTable methods { ::tr(QStringLiteral("Encaissements et décaissements par mode de paiement")),
                          { QStringLiteral("Mode"), QStringLiteral("Entrées"), QStringLiteral("Sorties"), QStringLiteral("Solde") },
                          {}, std::nullopt };
    for (const MethodLine& method : report.paymentsByMethod)
        methods.rows << Row { text(method.name), money(method.incoming), money(method.outgoing),
                              money(method.incoming - method.outgoing) };
    // The totals are the report's own cash figures, not a sum of the rows above.
    methods.totalRow = Row { text(total()), money(report.cashIn()), money(report.cashOut()),
                             money(report.cashIn() - report.cashOut()) };
    document.tables << methods;

    ReportTable products { ::tr(QStringLiteral("Ventes par produit")),
                           { QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("CA TTC"), QStringLiteral("CA HT"),
                             QStringLiteral("Coût"), QStringLiteral("Marge") },
                           {}, std::nullopt };
    // Revenue includes tax, so the tax comes off first and the cost after it: 1180 with 180 of tax
    // and a cost of 600 gives 1000 excluding tax and a margin of 400.
    for (const ProductLine& product : report.salesByProduct)
        products.rows << Row { text(product.name), quantity(product.quantity), money(product.revenue),
                               money(product.revenue - product.tax), money(product.cost),
                               money(product.revenue - product.tax - product.cost) };
    // Quantities of different products are not added up, hence the blank. The revenue is taken
    // after returns: sales of 100000 with 5000 returned give 95000.
    products.totalRow = Row { text(total()), empty(), money(sales.total - sales.returnsTotal), money(net),
                              money(report.costOfGoodsSold), money(report.grossMargin()) };
    document.tables << products;

    ReportTable expenses { ::tr(QStringLiteral("Dépenses par catégorie")),
                           { QStringLiteral("Catégorie"), QStringLiteral("Nombre"), QStringLiteral("Montant") }, {}, std::nullopt };
    // The number of expenses is added up from the categories, while the amount comes from the
    // report's total.
    qint64 expenseCount = 0;
    for (const AmountLine& category : report.expensesByCategory) {
        expenses.rows << Row { text(category.name), count(category.count), money(category.total) };
        expenseCount += category.count;
    }
    expenses.totalRow = Row { text(total()), count(expenseCount), money(report.expensesTotal) };
    document.tables << expenses;

    ReportTable users { ::tr(QStringLiteral("Ventes par utilisateur")),
                        { QStringLiteral("Utilisateur"), QStringLiteral("Ventes"), QStringLiteral("Montant TTC"),
                          QStringLiteral("Panier moyen") },
                        {}, std::nullopt };
    // A user without sales gets an average of 0, which avoids a division by zero.
    for (const UserLine& user : report.salesByUser)
        users.rows << Row { text(user.name), count(user.count), money(user.total),
                            money(user.count == 0 ? 0 : roundedRatio(user.total, user.count)) };
    document.tables << users;

    ReportTable daily { dailyTableTitle(), { QStringLiteral("Jour"), QStringLiteral("Ventes TTC"), QStringLiteral("Dépenses") },
                        {}, std::nullopt };
    // Days with neither sales nor expenses are left out; a day with only one of the two stays. The
    // skipped days hold zeros, so leaving them out takes nothing from the totals.
    for (const DayLine& day : report.daily)
        if (day.sales != 0 || day.expenses != 0)
            daily.rows << Row { text(reportDate(day.day.date())), money(day.sales), money(day.expenses) };
    daily.totalRow = Row { text(total()), money(sales.total), money(report.expensesTotal) };
    document.tables << daily;

    // These figures are dated by the moment the report was built, not by the end of its period.
    ReportTable position { ::tr(QStringLiteral("Situation au {a}"), one(reportDate(report.generatedAt.date()))),
                           { QStringLiteral("Indicateur"), QStringLiteral("Valeur") }, {}, std::nullopt };
    position.rows << Row { text(::tr(QStringLiteral("Valeur du stock (au dernier coût)"))), money(report.stockValue) }
                  << Row { text(::tr(QStringLiteral("Créances clients"))), money(report.receivables) }
                  << Row { text(::tr(QStringLiteral("Dettes fournisseurs"))), money(report.supplierDebts) };
    // Shown under the same condition as the workshop table below and with the same value as its
    // total row, so the two appear together and agree.
    if (!report.workInProgress.isEmpty())
        position.rows << Row { text(::tr(QStringLiteral("Pièces sur ordres de travail non facturés"))),
                               money(report.workInProgressValue()) };
    document.tables << position;

    if (!report.workInProgress.isEmpty()) {
        ReportTable workshop { ::tr(QStringLiteral("Atelier — en-cours non facturés")),
                               { QStringLiteral("Ordre"), QStringLiteral("Client"), QStringLiteral("Statut"),
                                 QStringLiteral("Pièces (au coût)") },
                               {}, std::nullopt };
        for (const WorkInProgressLine& order : report.workInProgress)
            workshop.rows << Row { text(order.reference), text(order.customer), text(workOrderStatusLabel(order.status)),
                                   money(order.value) };
        workshop.totalRow = Row { text(total()), empty(), empty(), money(report.workInProgressValue()) };
        document.tables << workshop;
    }
    return document;
}

// Two time frames meet here: movements cover the period, while the stock situation is that of the
// moment of building. The subtitle names both.
ReportDocument stockReportDocument(const StockReport& report)
{
    ReportDocument document;
    document.currency = Currency::of(report.currencyCode);
    document.generatedAt = report.generatedAt;
    document.title = ::tr(QStringLiteral("Rapport de stock — {a}"), one(report.establishmentName));
    document.subtitle = ::tr(QStringLiteral("Mouvements : {a} — situation au {b}"),
                             { { QStringLiteral("a"), inlinePeriodLabel(report.period) },
                               { QStringLiteral("b"), reportDate(report.generatedAt.date()) } });
    // Each list is taken once and serves both the counts in the summary and the tables further
    // down, so that a count matches the rows listed.
    const QList<StockReportLine> out = report.outOfStock();
    const QList<StockReportLine> low = report.low();
    const QList<StockReportLine> dormant = report.dormant();

    ReportTable summary { stockSummaryTableTitle(), { QStringLiteral("Indicateur"), QStringLiteral("Valeur") }, {}, std::nullopt };
    summary.rows << Row { text(::tr(QStringLiteral("Valeur du stock (au dernier coût)"))), money(report.totalValue()) }
                 << Row { text(::tr(QStringLiteral("Articles suivis"))), count(report.lines.size()) }
                 << Row { text(::tr(QStringLiteral("Articles en stock"))), count(report.inStockCount()) }
                 << Row { text(::tr(QStringLiteral("Articles en rupture"))), count(out.size()) }
                 << Row { text(::tr(QStringLiteral("Articles sous le seuil"))), count(low.size()) }
                 << Row { text(::tr(QStringLiteral("Articles sans sortie sur la période"))), count(dormant.size()) };
    document.tables << summary;

    // Coverage is the number of whole days the current stock lasts at the period's pace of sales:
    // a stock of 5000 thousandths, 7000 sold in 30 days, gives 21.4 and shows "21 j". The
    // thousandths cancel out in the ratio, and multiplying as doubles avoids an integer overflow.
    // Without sales, without days or without stock there is no pace or nothing to last, and the
    // cell reads "—".
    const auto alert = [](const StockReportLine& line) {
        QString coverage = QStringLiteral("—");
        if (line.sold > 0 && line.periodDays > 0 && line.current > 0)
            coverage = QString::number(static_cast<qint64>(std::floor(static_cast<double>(line.current) * line.periodDays
                                                                      / static_cast<double>(line.sold))))
                + QStringLiteral(" j");
        return Row { text(line.name), text(line.category.value_or(QString())), quantity(line.current), quantity(line.minStock),
                     text(coverage) };
    };
    ReportTable reorder { ::tr(QStringLiteral("Articles à réapprovisionner")),
                          { QStringLiteral("Article"), QStringLiteral("Catégorie"), QStringLiteral("Stock"), QStringLiteral("Seuil"),
                            QStringLiteral("Couverture") },
                          {}, std::nullopt };
    // Articles out of stock come first, then those below their threshold. The two lists must not
    // overlap, or an article would be listed twice.
    for (const StockReportLine& line : out)
        reorder.rows << alert(line);
    for (const StockReportLine& line : low)
        reorder.rows << alert(line);
    // Appended even without rows, unlike the dormant stock table at the end.
    document.tables << reorder;

    ReportTable movements { ::tr(QStringLiteral("Mouvements de la période par nature")),
                            { QStringLiteral("Nature"), QStringLiteral("Mouvements"), QStringLiteral("Entrées (qté)"),
                              QStringLiteral("Sorties (qté)"), QStringLiteral("Entrées (valeur)"), QStringLiteral("Sorties (valeur)") },
                            {}, std::nullopt };
    // Counts and values are added up over the kinds of movement; the quantities mix different
    // articles, so their total cells stay blank.
    qint64 movementCount = 0, valueIn = 0, valueOut = 0;
    for (const MovementSummary& movement : report.movements) {
        movements.rows << Row { text(movement.label), count(movement.count), quantity(movement.quantityIn),
                                quantity(movement.quantityOut), money(movement.valueIn), money(movement.valueOut) };
        movementCount += movement.count;
        valueIn += movement.valueIn;
        valueOut += movement.valueOut;
    }
    movements.totalRow = Row { text(total()), count(movementCount), empty(), empty(), money(valueIn), money(valueOut) };
    document.tables << movements;

    ReportTable warehouses { ::tr(QStringLiteral("Valeur par entrepôt")),
                             { QStringLiteral("Entrepôt"), QStringLiteral("Articles en stock"), QStringLiteral("Valeur") }, {},
                             std::nullopt };
    // Only the value is totalled. Adding the article counts would count an article held in two
    // warehouses twice.
    qint64 warehouseValue = 0;
    for (const WarehouseStockLine& warehouse : report.warehouses) {
        warehouses.rows << Row { text(warehouse.name), count(warehouse.productCount), money(warehouse.value) };
        warehouseValue += warehouse.value;
    }
    warehouses.totalRow = Row { text(total()), empty(), money(warehouseValue) };
    document.tables << warehouses;

    // With its twelve columns this table is wide enough to turn the whole PDF to landscape.
    ReportTable detail { ::tr(QStringLiteral("État détaillé par article")),
                         { QStringLiteral("Article"), QStringLiteral("Réf."), QStringLiteral("Catégorie"), QStringLiteral("Début"),
                           QStringLiteral("Entrées"), QStringLiteral("Sorties"), QStringLiteral("Fin"), QStringLiteral("Actuel"),
                           QStringLiteral("Seuil"), QStringLiteral("Coût unit."), QStringLiteral("Valeur"), QStringLiteral("État") },
                         {}, std::nullopt };
    // A missing reference or category becomes an empty text, since a text cell without text makes
    // the export fail.
    for (const StockReportLine& line : report.lines)
        detail.rows << Row { text(line.name), text(line.sku.value_or(QString())), text(line.category.value_or(QString())),
                             quantity(line.opening), quantity(line.quantityIn), quantity(line.quantityOut), quantity(line.closing),
                             quantity(line.current), quantity(line.minStock), money(line.unitCost), money(line.value()),
                             text(stockStatusLabel(line.status())) };
    // The total has to land under "Valeur", the eleventh of twelve columns: the label, nine
    // blanks, the value and a last blank. A column added before "Valeur" needs one more blank
    // here.
    Row detailTotal { text(total()) };
    for (int i = 0; i < 9; ++i)
        detailTotal << empty();
    detailTotal << money(report.totalValue()) << empty();
    detail.totalRow = detailTotal;
    document.tables << detail;

    if (!dormant.isEmpty()) {
        ReportTable still { ::tr(QStringLiteral("Articles sans sortie sur la période (stock dormant)")),
                            { QStringLiteral("Article"), QStringLiteral("Catégorie"), QStringLiteral("Stock"), QStringLiteral("Valeur") },
                            {}, std::nullopt };
        // Summed here because report.totalValue() covers the whole stock and not just the dormant
        // articles.
        qint64 dormantValue = 0;
        for (const StockReportLine& line : dormant) {
            still.rows << Row { text(line.name), text(line.category.value_or(QString())), quantity(line.current), money(line.value()) };
            dormantValue += line.value();
        }
        still.totalRow = Row { text(total()), empty(), empty(), money(dormantValue) };
        document.tables << still;
    }
    return document;
}
