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

QHash<QString, QString> names(DatabaseConnection& db, const QString& sql)
{
    QHash<QString, QString> found;
    for (const SqlRow& row : db.select(sql))
        found.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString());
    return found;
}

std::optional<QString> lookup(const QHash<QString, QString>& table, const QVariant& id)
{
    if (id.isNull())
        return std::nullopt;
    const auto found = table.constFind(id.toString());
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

QDateTime dateOf(const SqlRow& row, const QString& column)
{
    return DateTimeCodec::fromSql(row.value(column).toString());
}

} // namespace

QString expenseAccount(const std::optional<QString>& categoryName)
{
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
    const QString name = categoryName.value_or(QString()).toLower();
    for (const auto& [keywords, account] : groups)
        for (const QString& keyword : keywords)
            if (name.contains(keyword))
                return account;
    return QStringLiteral("638");
}

std::pair<QString, QString> treasuryFor(const std::optional<QString>& methodCode)
{
    const QString code = methodCode.value_or(QString());
    if (code == QLatin1String("card") || code == QLatin1String("transfer"))
        return { QStringLiteral("521"), QStringLiteral("BQ") };
    if (code == QLatin1String("cheque"))
        return { QStringLiteral("513"), QStringLiteral("BQ") };
    if (code == QLatin1String("mobile_money"))
        return { QStringLiteral("552"), QStringLiteral("MM") };
    return { QStringLiteral("571"), QStringLiteral("CA") };
}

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

QList<JournalLine> AccountingExport::lines(const AppSession& session, const ReportPeriod& period) const
{
    session.require(QStringLiteral("reports.export"));
    DatabaseConnection& db = m_database.connection();
    // Dates are compared as instants, so rows written under another UTC offset still fall right.
    const SqlParams bounds { session.establishment.id, period.start(), period.end() };
    const auto inPeriod = [](const QString& column) {
        return QStringLiteral("julianday(%1) >= julianday(?2) AND julianday(%1) < julianday(?3)").arg(column);
    };

    const QHash<QString, QString> customers = names(db, QStringLiteral("SELECT id, full_name AS name FROM customers"));
    const QHash<QString, QString> suppliers = names(db, QStringLiteral("SELECT id, name FROM suppliers"));
    const QHash<QString, QString> methods = names(db, QStringLiteral("SELECT id, code AS name FROM payment_methods"));

    QList<JournalLine> lines;
    const auto entry = [&lines](const QString& journal, const QDateTime& date, const QString& piece, const QString& label,
                                const QList<std::tuple<QString, qint64, qint64>>& sides) {
        for (const auto& [account, debit, credit] : sides)
            lines << JournalLine { journal, date, piece, account, label, debit, credit };
    };

    for (const SqlRow& row : db.select(QStringLiteral("SELECT sale_date, invoice_number, customer_id, total_amount, tax_amount "
                                                      "FROM sales WHERE establishment_id = ?1 AND deleted_at IS NULL AND "
                                                      "status NOT IN ('cancelled','refunded','draft') AND %1 ORDER BY rowid")
                                           .arg(inPeriod(QStringLiteral("sale_date"))),
                                       bounds)) {
        const QString number = row.value(QStringLiteral("invoice_number")).toString();
        const qint64 total = row.value(QStringLiteral("total_amount")).toLongLong();
        const qint64 tax = row.value(QStringLiteral("tax_amount")).toLongLong();
        QList<std::tuple<QString, qint64, qint64>> sides { { QStringLiteral("4111"), total, 0 },
                                                           { QStringLiteral("7011"), 0, total - tax } };
        if (tax != 0)
            sides.append({ QStringLiteral("4431"), 0, tax });
        entry(QStringLiteral("VE"), dateOf(row, QStringLiteral("sale_date")), number,
              QStringLiteral("Vente ") + number + QStringLiteral(" — ")
                  + lookup(customers, row.value(QStringLiteral("customer_id"))).value_or(QStringLiteral("Client comptoir")),
              sides);
    }

    for (const SqlRow& row : db.select(QStringLiteral("SELECT return_date, return_number, total_amount, tax_amount FROM "
                                                      "sale_returns WHERE establishment_id = ?1 AND deleted_at IS NULL AND "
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

    for (const SqlRow& row : db.select(QStringLiteral("SELECT purchase_date, purchase_number, supplier_id, tax_amount, "
                                                      "total_amount, received_amount, returned_amount FROM purchases WHERE "
                                                      "establishment_id = ?1 AND deleted_at IS NULL AND status <> 'cancelled' "
                                                      "AND %1 ORDER BY rowid")
                                           .arg(inPeriod(QStringLiteral("purchase_date"))),
                                       bounds)) {
        const qint64 amount = row.value(QStringLiteral("received_amount")).toLongLong()
            - row.value(QStringLiteral("returned_amount")).toLongLong();
        if (amount <= 0)
            continue;
        const qint64 total = row.value(QStringLiteral("total_amount")).toLongLong();
        const qint64 taxShare = total <= 0
            ? 0
            : static_cast<qint64>(std::round(static_cast<double>(row.value(QStringLiteral("tax_amount")).toLongLong() * amount)
                                             / static_cast<double>(total)));
        const QString number = row.value(QStringLiteral("purchase_number")).toString();
        QList<std::tuple<QString, qint64, qint64>> sides { { QStringLiteral("6011"), amount - taxShare, 0 } };
        if (taxShare != 0)
            sides.append({ QStringLiteral("4452"), taxShare, 0 });
        sides.append({ QStringLiteral("4011"), 0, amount });
        entry(QStringLiteral("AC"), dateOf(row, QStringLiteral("purchase_date")), number,
              QStringLiteral("Achat ") + number + QStringLiteral(" — ")
                  + lookup(suppliers, row.value(QStringLiteral("supplier_id"))).value_or(QStringLiteral("Fournisseur")),
              sides);
    }

    const QHash<QString, QString> categories = names(db, QStringLiteral("SELECT id, name FROM expense_categories"));
    for (const SqlRow& row : db.select(QStringLiteral("SELECT expense_date, expense_number, category_id, description, amount, "
                                                      "payment_method_id FROM expenses WHERE establishment_id = ?1 AND "
                                                      "deleted_at IS NULL AND status = 'validated' AND %1 ORDER BY rowid")
                                           .arg(inPeriod(QStringLiteral("expense_date"))),
                                       bounds)) {
        const auto [treasury, journal] = treasuryFor(lookup(methods, row.value(QStringLiteral("payment_method_id"))));
        const std::optional<QString> category = lookup(categories, row.value(QStringLiteral("category_id")));
        const qint64 amount = row.value(QStringLiteral("amount")).toLongLong();
        const QVariant number = row.value(QStringLiteral("expense_number"));
        entry(journal, dateOf(row, QStringLiteral("expense_date")), number.isNull() ? QStringLiteral("DEP") : number.toString(),
              category.value_or(QStringLiteral("Dépense")) + QStringLiteral(" — ") + row.value(QStringLiteral("description")).toString(),
              { { expenseAccount(category), amount, 0 }, { treasury, 0, amount } });
    }

    for (const SqlRow& row : db.select(QStringLiteral("SELECT payment_date, transaction_reference, payment_method_id, amount, "
                                                      "direction, party_type, party_id FROM payments WHERE establishment_id = ?1 "
                                                      "AND deleted_at IS NULL AND status = 'validated' AND (party_type IS NULL "
                                                      "OR party_type IN ('customer','supplier')) AND %1 ORDER BY rowid")
                                           .arg(inPeriod(QStringLiteral("payment_date"))),
                                       bounds)) {
        const auto [treasury, journal] = treasuryFor(lookup(methods, row.value(QStringLiteral("payment_method_id"))));
        const bool supplier = row.value(QStringLiteral("party_type")).toString() == QLatin1String("supplier");
        const QString party = supplier
            ? lookup(suppliers, row.value(QStringLiteral("party_id"))).value_or(QStringLiteral("Fournisseur"))
            : lookup(customers, row.value(QStringLiteral("party_id"))).value_or(QStringLiteral("Client comptoir"));
        const QString partyAccount = supplier ? QStringLiteral("4011") : QStringLiteral("4111");
        const bool incoming = row.value(QStringLiteral("direction")).toString() == QLatin1String("in");
        const qint64 amount = row.value(QStringLiteral("amount")).toLongLong();
        const QVariant reference = row.value(QStringLiteral("transaction_reference"));
        entry(journal, dateOf(row, QStringLiteral("payment_date")), reference.isNull() ? QStringLiteral("REG") : reference.toString(),
              (incoming ? QStringLiteral("Encaissement") : QStringLiteral("Paiement")) + QStringLiteral(" — ") + party,
              incoming ? QList<std::tuple<QString, qint64, qint64>> { { treasury, amount, 0 }, { partyAccount, 0, amount } }
                       : QList<std::tuple<QString, qint64, qint64>> { { partyAccount, amount, 0 }, { treasury, 0, amount } });
    }

    std::stable_sort(lines.begin(), lines.end(), [](const JournalLine& a, const JournalLine& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.journal < b.journal;
    });
    return lines;
}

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
    for (const JournalLine& line : entries) {
        journal.rows << QList<Cell> { Cell::ofText(line.journal), Cell::ofText(line.date.toString(QStringLiteral("dd/MM/yyyy"))),
                                      Cell::ofText(line.piece), Cell::ofText(line.account), Cell::ofText(line.label),
                                      Cell::ofMoney(line.debit), Cell::ofMoney(line.credit) };
        auto& sums = balance[line.account];
        sums.first += line.debit;
        sums.second += line.credit;
        debits += line.debit;
        credits += line.credit;
    }
    const QString total = ::tr(QStringLiteral("Total"));
    journal.totalRow = QList<Cell> { Cell::ofText(total), Cell::ofText(QString()), Cell::ofText(QString()), Cell::ofText(QString()),
                                     Cell::ofText(QString()), Cell::ofMoney(debits), Cell::ofMoney(credits) };
    document.tables << journal;

    ReportTable accounts { ::tr(QStringLiteral("Balance des comptes")),
                           { QStringLiteral("Compte"), QStringLiteral("Intitulé"), QStringLiteral("Débit"), QStringLiteral("Crédit"),
                             QStringLiteral("Solde") },
                           {}, std::nullopt };
    for (auto it = balance.constBegin(); it != balance.constEnd(); ++it)
        accounts.rows << QList<Cell> { Cell::ofText(it.key()), Cell::ofText(accountLabel(it.key())), Cell::ofMoney(it->first),
                                       Cell::ofMoney(it->second), Cell::ofMoney(it->first - it->second) };
    accounts.totalRow = QList<Cell> { Cell::ofText(total), Cell::ofText(QString()), Cell::ofMoney(debits), Cell::ofMoney(credits),
                                      Cell::ofMoney(debits - credits) };
    document.tables << accounts;

    ReportTable journals { ::tr(QStringLiteral("Journaux")), { QStringLiteral("Code"), QStringLiteral("Journal") }, {}, std::nullopt };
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
