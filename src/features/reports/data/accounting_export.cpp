/*
 * Turns a period's sales, returns, purchases, expenses and payments into double-entry journal
 * lines, then into a printable report. lines() runs one query per kind of record, maps each row to
 * accounts through expenseAccount and treasuryFor, and sorts the result by date and journal.
 * document() calls lines() first and derives its journal table, the totals and the balance per
 * account from that single list, so the tables agree with each other. Each piece is written with
 * equal debits and credits, which is what makes the grand totals meet.
 */
#include "features/reports/data/accounting_export.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// value × part ÷ whole rounded to the nearest, halves away from zero, with the product in 128 bits:
// two stored amounts multiplied in 64 bits could pass the range and wrap. `whole` is positive.
qint64 proratedShare(qint64 value, qint64 part, qint64 whole)
{
    // A 128-bit integer is a compiler extension; __extension__ keeps pedantic builds from warning
    // about it.
    __extension__ typedef __int128 Wide;
    const Wide product = Wide(value) * Wide(part);
    // The sign is taken off first because integer division cuts toward zero: adding half of the
    // divisor rounds properly only on a positive number. With value 5, part 1, whole 2 it gives (5
    // + 1) / 2 = 3 for 2.5, and with value -5 it gives -3.
    const Wide magnitude = product < 0 ? -product : product;
    const Wide quotient = (magnitude + whole / 2) / whole;
    return static_cast<qint64>(product < 0 ? -quotient : quotient);
}

// A name read through a LEFT JOIN: names are never null, so null means no row, or no id to join.
std::optional<QString> joinedName(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

QDateTime dateOf(const SqlRow& row, const QString& column)
{
    return DateTimeCodec::fromSql(row.value(column).toString());
}

} // namespace

// Picks the expense account from words found in the category's name. The groups are tried from top
// to bottom and the first keyword contained in the name decides, so their order matters:
// "Transport du personnel" meets "transport" first and goes to 612, not to 661.
QString expenseAccount(const std::optional<QString>& categoryName)
{
    // Built once, on the first call. Keywords have to be in lower case, since they are compared
    // with a lowered name; lowering keeps accents, which is why several words are listed with and
    // without them.
    static const QList<std::pair<QStringList, QString>> groups {
        { { QStringLiteral("loyer"), QStringLiteral("location"), QStringLiteral("bail") }, QStringLiteral("622") },
        { { QStringLiteral("électricité"), QStringLiteral("electricite"), QStringLiteral("eau"), QStringLiteral("eneo"),
            QStringLiteral("camwater") }, QStringLiteral("6051") },
        { { QStringLiteral("carburant"), QStringLiteral("essence"), QStringLiteral("gasoil"), QStringLiteral("gazole") },
          QStringLiteral("6042") },
        { { QStringLiteral("transport"), QStringLiteral("taxi"), QStringLiteral("déplacement"), QStringLiteral("livraison") },
          QStringLiteral("612") },
        { { QStringLiteral("salaire"), QStringLiteral("paie"), QStringLiteral("personnel"), QStringLiteral("prime") },
          QStringLiteral("661") },
        { { QStringLiteral("téléphone"), QStringLiteral("telephone"), QStringLiteral("internet"),
            QStringLiteral("crédit de communication") }, QStringLiteral("628") },
        { { QStringLiteral("entretien"), QStringLiteral("réparation"), QStringLiteral("reparation"), QStringLiteral("maintenance") },
          QStringLiteral("624") },
        { { QStringLiteral("publicité"), QStringLiteral("publicite"), QStringLiteral("marketing") }, QStringLiteral("627") },
        { { QStringLiteral("banque"), QStringLiteral("bancaire"), QStringLiteral("frais mobile") }, QStringLiteral("631") },
        { { QStringLiteral("impôt"), QStringLiteral("impot"), QStringLiteral("taxe"), QStringLiteral("patente") },
          QStringLiteral("641") },
        { { QStringLiteral("fourniture"), QStringLiteral("nettoyage"), QStringLiteral("emballage") }, QStringLiteral("6052") },
    };
    // No category becomes an empty name, which contains no keyword and so falls through to 638.
    const QString name = categoryName.value_or(QString()).toLower();
    for (const auto& [keywords, account] : groups)
        for (const QString& keyword : keywords)
            if (name.contains(keyword))
                return account;
    // The catch-all account, for a missing category or a name that matches no group.
    return QStringLiteral("638");
}

// Gives the account that the money moves through, then the code of the journal where the entry is
// written. Callers unpack the pair in that order. The two are not one to one: cheques have their
// own account, 513, but share journal BQ with cards and transfers.
std::pair<QString, QString> treasuryFor(const std::optional<QString>& methodCode)
{
    const QString code = methodCode.value_or(QString());
    if (code == QLatin1String("card") || code == QLatin1String("transfer"))
        return { QStringLiteral("521"), QStringLiteral("BQ") };
    if (code == QLatin1String("cheque"))
        return { QStringLiteral("513"), QStringLiteral("BQ") };
    if (code == QLatin1String("mobile_money"))
        return { QStringLiteral("552"), QStringLiteral("MM") };
    // Cash is the fallback: a record without a payment method, or with a code not tested above,
    // lands in 571 and journal CA.
    return { QStringLiteral("571"), QStringLiteral("CA") };
}

// Names an account for the balance table. An account that is not listed gives an empty string, so
// one added to expenseAccount, treasuryFor or lines() needs its entry here too, or its row shows
// no title.
QString accountLabel(const QString& account)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("4011"), QStringLiteral("Fournisseurs") },
        { QStringLiteral("4111"), QStringLiteral("Clients") },
        { QStringLiteral("4431"), QStringLiteral("État, TVA facturée sur ventes") },
        { QStringLiteral("4452"), QStringLiteral("État, TVA récupérable sur achats") },
        { QStringLiteral("513"), QStringLiteral("Chèques à encaisser") },
        { QStringLiteral("521"), QStringLiteral("Banques") },
        { QStringLiteral("552"), QStringLiteral("Monnaie électronique (Mobile Money)") },
        { QStringLiteral("571"), QStringLiteral("Caisse") },
        { QStringLiteral("6011"), QStringLiteral("Achats de marchandises") },
        { QStringLiteral("6051"), QStringLiteral("Fournitures non stockables (eau, électricité)") },
        { QStringLiteral("6052"), QStringLiteral("Fournitures d'entretien et petit équipement") },
        { QStringLiteral("6042"), QStringLiteral("Carburants et lubrifiants") },
        { QStringLiteral("612"), QStringLiteral("Transports") },
        { QStringLiteral("622"), QStringLiteral("Locations et charges locatives") },
        { QStringLiteral("624"), QStringLiteral("Entretien, réparations et maintenance") },
        { QStringLiteral("627"), QStringLiteral("Publicité") },
        { QStringLiteral("628"), QStringLiteral("Frais de télécommunications") },
        { QStringLiteral("631"), QStringLiteral("Frais bancaires") },
        { QStringLiteral("638"), QStringLiteral("Autres charges externes") },
        { QStringLiteral("641"), QStringLiteral("Impôts et taxes") },
        { QStringLiteral("661"), QStringLiteral("Rémunérations du personnel") },
        { QStringLiteral("7011"), QStringLiteral("Ventes de marchandises") },
    };
    return labels.value(account);
}

AccountingExport::AccountingExport(AppDatabase& database)
    : m_database(database)
{
}

// Builds the entries in five passes: sales, sale returns, purchases, expenses, payments. All share
// the same three bound values, ?1 for the establishment and ?2 and ?3 for the period, so each
// query has to keep that numbering.
QList<JournalLine> AccountingExport::lines(const AppSession& session, const ReportPeriod& period) const
{
    // The right is required before any row is read; document() makes no check of its own and
    // relies on this one.
    session.require(QStringLiteral("reports.export"));
    DatabaseConnection& db = m_database.connection();
    // Dates are compared as instants, so rows written under another UTC offset still fall right.
    const SqlParams bounds { session.establishment.id, period.start(), period.end() };
    // The start is included and the end excluded, so a record dated exactly at the boundary of two
    // adjoining periods is exported once, in the later one. arg() replaces both %1 marks with the
    // column and leaves ?2 and ?3 for the binding.
    const auto inPeriod = [](const QString& column) {
        return QStringLiteral("julianday(%1) >= julianday(?2) AND julianday(%1) < julianday(?3)").arg(column);
    };

    QList<JournalLine> lines;
    // Writes one piece as one line per side, all with the same journal, date, piece number and
    // label. Sides are (account, debit, credit), and callers pass them so that the debits equal
    // the credits.
    const auto entry = [&lines](const QString& journal, const QDateTime& date, const QString& piece, const QString& label,
                                const QList<std::tuple<QString, qint64, qint64>>& sides) {
        for (const auto& [account, debit, credit] : sides)
            lines << JournalLine { journal, date, piece, account, label, debit, credit };
    };

    // Sales. The LEFT JOIN keeps those without a customer, which are labelled "Client comptoir"
    // below.
    for (const SqlRow& row : db.select(QStringLiteral("SELECT s.sale_date, s.invoice_number, c.full_name AS customer, "
                                                      "s.total_amount, s.tax_amount FROM standing_sales s LEFT JOIN customers c ON c.id = "
                                                      "s.customer_id WHERE s.establishment_id = ?1 AND "
                                                      "s.status NOT IN ('cancelled','refunded','draft') AND %1 ORDER BY s.rowid")
                                           .arg(inPeriod(QStringLiteral("s.sale_date"))),
                                       bounds)) {
        const QString number = row.value(QStringLiteral("invoice_number")).toString();
        const qint64 total = row.value(QStringLiteral("total_amount")).toLongLong();
        const qint64 tax = row.value(QStringLiteral("tax_amount")).toLongLong();
        // The total includes the tax, so revenue is what remains. A sale of 11925 with 1925 of tax
        // debits 4111 by 11925 and credits 7011 by 10000 and 4431 by 1925.
        QList<std::tuple<QString, qint64, qint64>> sides { { QStringLiteral("4111"), total, 0 },
                                                           { QStringLiteral("7011"), 0, total - tax } };
        // An untaxed sale gets two lines rather than a third one at zero; returns and purchases
        // follow the same rule.
        if (tax != 0)
            sides.append({ QStringLiteral("4431"), 0, tax });
        entry(QStringLiteral("VE"), dateOf(row, QStringLiteral("sale_date")), number,
              QStringLiteral("Vente ") + number + QStringLiteral(" — ")
                  + joinedName(row, QStringLiteral("customer")).value_or(QStringLiteral("Client comptoir")),
              sides);
    }

    // Sale returns reverse a sale in the same journal, VE: revenue and tax are debited and the
    // customer's account 4111 is credited with the full total.
    for (const SqlRow& row : db.select(QStringLiteral("SELECT return_date, return_number, total_amount, tax_amount FROM "
                                                      "standing_sale_returns WHERE establishment_id = ?1 AND "
                                                      "%1 ORDER BY rowid")
                                           .arg(inPeriod(QStringLiteral("return_date"))),
                                       bounds)) {
        const QString number = row.value(QStringLiteral("return_number")).toString();
        const qint64 total = row.value(QStringLiteral("total_amount")).toLongLong();
        const qint64 tax = row.value(QStringLiteral("tax_amount")).toLongLong();
        QList<std::tuple<QString, qint64, qint64>> sides { { QStringLiteral("7011"), total - tax, 0 } };
        if (tax != 0)
            sides.append({ QStringLiteral("4431"), tax, 0 });
        sides.append({ QStringLiteral("4111"), 0, total });
        entry(QStringLiteral("VE"), dateOf(row, QStringLiteral("return_date")), number, QStringLiteral("Avoir ") + number, sides);
    }

    // Purchases. They are selected and dated by purchase_date, while the amount booked comes from
    // what was received and returned, not from the order's total.
    for (const SqlRow& row : db.select(QStringLiteral("SELECT p.purchase_date, p.purchase_number, f.name AS supplier, "
                                                      "p.tax_amount, p.total_amount, p.received_amount, p.returned_amount FROM "
                                                      "purchases p LEFT JOIN suppliers f ON f.id = p.supplier_id WHERE "
                                                      "p.establishment_id = ?1 AND p.deleted_at IS NULL AND p.status <> "
                                                      "'cancelled' AND %1 ORDER BY p.rowid")
                                           .arg(inPeriod(QStringLiteral("p.purchase_date"))),
                                       bounds)) {
        // Only goods kept are booked. An order with nothing received, or with everything returned,
        // comes to 0 and gives no entry.
        const qint64 amount = row.value(QStringLiteral("received_amount")).toLongLong()
            - row.value(QStringLiteral("returned_amount")).toLongLong();
        if (amount <= 0)
            continue;
        const qint64 total = row.value(QStringLiteral("total_amount")).toLongLong();
        // The tax follows the part of the order that was kept. With a total of 20000, tax of 3000,
        // 12000 received and 2000 returned, the amount is 10000 and the share 3000 × 10000 ÷ 20000
        // = 1500. The test on the total keeps a zero divisor out of proratedShare.
        const qint64 taxShare =
            total <= 0 ? 0 : proratedShare(row.value(QStringLiteral("tax_amount")).toLongLong(), amount, total);
        const QString number = row.value(QStringLiteral("purchase_number")).toString();
        // The cost is the amount less the rounded share, not a second rounding, so both debits add
        // up exactly to the credit on 4011: 8500 + 1500 = 10000 in the example above.
        QList<std::tuple<QString, qint64, qint64>> sides { { QStringLiteral("6011"), amount - taxShare, 0 } };
        if (taxShare != 0)
            sides.append({ QStringLiteral("4452"), taxShare, 0 });
        sides.append({ QStringLiteral("4011"), 0, amount });
        entry(QStringLiteral("AC"), dateOf(row, QStringLiteral("purchase_date")), number,
              QStringLiteral("Achat ") + number + QStringLiteral(" — ")
                  + joinedName(row, QStringLiteral("supplier")).value_or(QStringLiteral("Fournisseur")),
              sides);
    }

    // Expenses, validated ones only. Each is booked straight from the cost account to the treasury
    // account, with no supplier account in between and no tax side.
    for (const SqlRow& row : db.select(QStringLiteral("SELECT e.expense_date, e.expense_number, c.name AS category, "
                                                      "e.description, e.amount, m.code AS method FROM expenses e LEFT JOIN "
                                                      "expense_categories c ON c.id = e.category_id LEFT JOIN payment_methods m "
                                                      "ON m.id = e.payment_method_id WHERE e.establishment_id = ?1 AND "
                                                      "e.deleted_at IS NULL AND e.status = 'validated' AND %1 ORDER BY e.rowid")
                                           .arg(inPeriod(QStringLiteral("e.expense_date"))),
                                       bounds)) {
        // The payment method decides both the account credited and the journal: an expense paid by
        // "mobile_money" credits 552 in MM.
        const auto [treasury, journal] = treasuryFor(joinedName(row, QStringLiteral("method")));
        const std::optional<QString> category = joinedName(row, QStringLiteral("category"));
        const qint64 amount = row.value(QStringLiteral("amount")).toLongLong();
        const QVariant number = row.value(QStringLiteral("expense_number"));
        // An expense without a number still needs a piece reference, so "DEP" stands in; payments
        // use "REG" in the same way.
        entry(journal, dateOf(row, QStringLiteral("expense_date")), number.isNull() ? QStringLiteral("DEP") : number.toString(),
              category.value_or(QStringLiteral("Dépense")) + QStringLiteral(" — ") + row.value(QStringLiteral("description")).toString(),
              { { expenseAccount(category), amount, 0 }, { treasury, 0, amount } });
    }

    // The party is looked up among suppliers and customers alike; its type picks which name counts.
    for (const SqlRow& row : db.select(QStringLiteral("SELECT p.payment_date, p.transaction_reference, m.code AS method, "
                                                      "p.amount, p.direction, p.party_type, f.name AS supplier, c.full_name AS "
                                                      "customer FROM standing_payments p LEFT JOIN payment_methods m ON m.id = "
                                                      "p.payment_method_id LEFT JOIN suppliers f ON f.id = p.party_id LEFT JOIN "
                                                      "customers c ON c.id = p.party_id WHERE p.establishment_id = ?1 AND "
                                                      "p.status = 'validated' AND (p.party_type IS NULL "
                                                      "OR p.party_type IN ('customer','supplier')) AND %1 ORDER BY p.rowid")
                                           .arg(inPeriod(QStringLiteral("p.payment_date"))),
                                       bounds)) {
        const auto [treasury, journal] = treasuryFor(joinedName(row, QStringLiteral("method")));
        // A null party type reads as an empty string, so such a payment is treated as a customer's
        // and posted to 4111. The query lets through no type other than null, "customer" and
        // "supplier".
        const bool supplier = row.value(QStringLiteral("party_type")).toString() == QLatin1String("supplier");
        const QString party = supplier
            ? joinedName(row, QStringLiteral("supplier")).value_or(QStringLiteral("Fournisseur"))
            : joinedName(row, QStringLiteral("customer")).value_or(QStringLiteral("Client comptoir"));
        const QString partyAccount = supplier ? QStringLiteral("4011") : QStringLiteral("4111");
        // Any direction other than "in" counts as money going out.
        const bool incoming = row.value(QStringLiteral("direction")).toString() == QLatin1String("in");
        const qint64 amount = row.value(QStringLiteral("amount")).toLongLong();
        const QVariant reference = row.value(QStringLiteral("transaction_reference"));
        // Money in debits the treasury and credits the party; money out does the reverse. A
        // customer's card payment of 5000 debits 521 and credits 4111 in BQ, while a supplier's
        // refund received in cash debits 571 and credits 4011 in CA.
        entry(journal, dateOf(row, QStringLiteral("payment_date")), reference.isNull() ? QStringLiteral("REG") : reference.toString(),
              (incoming ? QStringLiteral("Encaissement") : QStringLiteral("Paiement")) + QStringLiteral(" — ") + party,
              incoming ? QList<std::tuple<QString, qint64, qint64>> { { treasury, amount, 0 }, { partyAccount, 0, amount } }
                       : QList<std::tuple<QString, qint64, qint64>> { { partyAccount, amount, 0 }, { treasury, 0, amount } });
    }

    // The sort has to be stable: the sides of one piece share date and journal, so they compare
    // equal and stay together, in the order written, only because equal lines are not moved.
    // Pieces that tie also keep query order, sales before returns.
    std::stable_sort(lines.begin(), lines.end(), [](const JournalLine& a, const JournalLine& b) {
        // The full date and time is compared, so within a day the journals mix by hour; the
        // journal code only settles equal instants.
        if (a.date != b.date)
            return a.date < b.date;
        return a.journal < b.journal;
    });
    return lines;
}

// Lays the entries out as three tables: the journal, the balance per account and the key to the
// journal codes. generatedAt comes from the caller, so the clock is not read here.
ReportDocument AccountingExport::document(const AppSession& session, const ReportPeriod& period, const QDateTime& generatedAt) const
{
    const QList<JournalLine> entries = lines(session, period);
    ReportDocument document;
    document.title = ::tr(QStringLiteral("Export comptable SYSCOHADA — {a}"), { { QStringLiteral("a"), session.organization.name } });
    document.subtitle = periodLabel(period);
    document.currency = Currency::of(session.organization.currencyCode);
    document.generatedAt = generatedAt;

    // Sorted by account number as text, character by character.
    QMap<QString, std::pair<qint64, qint64>> balance;
    qint64 debits = 0;
    qint64 credits = 0;
    ReportTable journal { ::tr(QStringLiteral("Journal des écritures")),
                          { QStringLiteral("Journal"), QStringLiteral("Date"), QStringLiteral("N° pièce"), QStringLiteral("Compte"),
                            QStringLiteral("Libellé"), QStringLiteral("Débit"), QStringLiteral("Crédit") },
                          {}, std::nullopt };
    // One pass fills the journal rows, the sums per account and the grand totals, so the two
    // tables cannot differ.
    for (const JournalLine& line : entries) {
        journal.rows << QList<Cell> { Cell::ofText(line.journal), Cell::ofText(line.date.toString(QStringLiteral("dd/MM/yyyy"))),
                                      Cell::ofText(line.piece), Cell::ofText(line.account), Cell::ofText(line.label),
                                      Cell::ofMoney(line.debit), Cell::ofMoney(line.credit) };
        // The first line of an account creates its pair at 0 and 0; accounts without any line
        // never appear in the balance.
        auto& sums = balance[line.account];
        sums.first += line.debit;
        sums.second += line.credit;
        debits += line.debit;
        credits += line.credit;
    }
    const QString total = ::tr(QStringLiteral("Total"));
    // The empty cells hold the places of the text columns, so that the sums fall under "Débit" and
    // "Crédit".
    journal.totalRow = QList<Cell> { Cell::ofText(total), Cell::ofText(QString()), Cell::ofText(QString()), Cell::ofText(QString()),
                                     Cell::ofText(QString()), Cell::ofMoney(debits), Cell::ofMoney(credits) };
    document.tables << journal;

    ReportTable accounts { ::tr(QStringLiteral("Balance des comptes")),
                           { QStringLiteral("Compte"), QStringLiteral("Intitulé"), QStringLiteral("Débit"), QStringLiteral("Crédit"),
                             QStringLiteral("Solde") },
                           {}, std::nullopt };
    // The last column is debit less credit, so a negative figure is a credit balance. An account
    // 4111 debited by 11925 and credited by 5000 shows 6925.
    for (auto it = balance.constBegin(); it != balance.constEnd(); ++it)
        accounts.rows << QList<Cell> { Cell::ofText(it.key()), Cell::ofText(accountLabel(it.key())), Cell::ofMoney(it->first),
                                       Cell::ofMoney(it->second), Cell::ofMoney(it->first - it->second) };
    // The last cell comes to 0 as long as each entry balances, which makes it a check on lines().
    accounts.totalRow = QList<Cell> { Cell::ofText(total), Cell::ofText(QString()), Cell::ofMoney(debits), Cell::ofMoney(credits),
                                      Cell::ofMoney(debits - credits) };
    document.tables << accounts;

    ReportTable journals { ::tr(QStringLiteral("Journaux")), { QStringLiteral("Code"), QStringLiteral("Journal") }, {}, std::nullopt };
    // A fixed key, printed in full even for journals without entries. The codes have to match
    // those written by lines() and treasuryFor, and the account numbers in the titles those that
    // treasuryFor returns.
    const QList<std::pair<QString, QString>> list {
        { QStringLiteral("VE"), QStringLiteral("Ventes") },
        { QStringLiteral("AC"), QStringLiteral("Achats") },
        { QStringLiteral("CA"), QStringLiteral("Caisse (571)") },
        { QStringLiteral("BQ"), QStringLiteral("Banque, carte, virement, chèques (521, 513)") },
        { QStringLiteral("MM"), QStringLiteral("Mobile Money (552)") },
    };
    for (const auto& [code, title] : list)
        journals.rows << QList<Cell> { Cell::ofText(::tr(code)), Cell::ofText(::tr(title)) };
    document.tables << journals;
    return document;
}
