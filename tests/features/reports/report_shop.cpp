/*
 * Builds the fixed shop whose figures the report tests check, writing rows straight into the
 * tables. DoualaTime fixes the process's time zone, at() makes 2024 dates in it, and Writer turns
 * lists of column and value pairs into inserts. seedReportShop then works from parents to
 * children, since later rows need the ids returned by earlier ones: methods, warehouses and
 * products, then sales, work orders, returns, purchases, expenses and payments. Stock balances are
 * set directly and are not the sum of the seeded movements. The tests' expected figures depend on
 * these rows, so changing one amount, date or status can shift several of them.
 */
#include "report_shop.h"

#include "core/database/app_database.h"
#include "core/utils/ids.h"

#include <QHash>

#include <ctime>

// Keeps the old value and, separately, whether there was one: qgetenv gives an empty array both
// for an unset variable and for an empty one.
DoualaTime::DoualaTime()
    : m_previous(qgetenv("TZ"))
    , m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
{
    // Changes the environment of the whole process, not just of this object, so it affects all
    // local times until the destructor runs.
    qputenv("TZ", "Africa/Douala");
    // Makes the C library read TZ again; without it, local time conversions could go on using the
    // zone loaded before.
    tzset();
}

DoualaTime::~DoualaTime()
{
    // An unset TZ is removed again rather than set to an empty string, because the C library does
    // not treat the two alike: unset means the system's default zone.
    if (m_hadPrevious)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

// A local time of the year 2024, so it means Douala time only while a DoualaTime is alive. A day
// that does not exist, such as 31 April, gives an invalid QDateTime.
QDateTime at(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute));
}

namespace {

// Holds references to the database and the session, so it must not outlive them. It keeps no state
// of its own between rows.
class Writer
{
public:
    Writer(AppDatabase& database, const AppSession& session)
        : m_database(database)
        , m_session(session)
    {
    }

    // Inserts a row with a new id (unless `values` names one) and returns its id.
    QString row(const QString& table, QList<std::pair<QString, QVariant>> values)
    {
        // Takes `values` by copy because it may add the id in front. An id that is given but empty
        // or null is not used as such: a new one is put before it.
        QString id;
        for (const auto& [column, value] : values)
            if (column == QLatin1String("id"))
                id = value.toString();
        if (id.isEmpty()) {
            id = newId();
            values.prepend({ QStringLiteral("id"), id });
        }
        QStringList columns;
        QStringList marks;
        SqlParams params;
        // One pass fills the three lists, so the n-th column, mark and parameter stay together.
        // Columns id and name give "(id,name) VALUES (?,?)".
        for (const auto& [column, value] : values) {
            columns << column;
            marks << QStringLiteral("?");
            params << value;
        }
        // Only the table and column names go into the SQL text, and they are literals of this
        // file; the values are bound as parameters.
        m_database.connection().execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')), params);
        return id;
    }

    QString shop() const { return m_session.establishment.id; }
    QString user() const { return m_session.user.id; }

    AppDatabase& m_database;
    const AppSession& m_session;
};

} // namespace

void seedReportShop(AppDatabase& database, const AppSession& session)
{
    Writer w(database, session);
    const QString shop = w.shop();
    const QString awa = w.user();
    // A second seller, so that the sums per user have two lines. The session's own user records
    // everything else.
    const QString paul = w.row(QStringLiteral("users"), { { QStringLiteral("organization_id"), session.organization.id },
                                                          { QStringLiteral("full_name"), QStringLiteral("Paul Essomba") },
                                                          { QStringLiteral("username"), QStringLiteral("paul") },
                                                          { QStringLiteral("password_hash"), QStringLiteral("$2b$12$hash") } });

    // Payment methods: the set-up may already have made some.
    QHash<QString, QString> method;
    // Maps each code to its id, so that the rows below can name a method by its code whether it
    // was found here or inserted.
    for (const SqlRow& row : database.connection().select(
             QStringLiteral("SELECT id, code FROM payment_methods WHERE establishment_id = ?"), { shop }))
        method.insert(row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("id")).toString());
    const QList<std::pair<QString, QString>> methods { { QStringLiteral("cash"), QStringLiteral("Espèces") },
                                                       { QStringLiteral("mobile_money"), QStringLiteral("Mobile Money") },
                                                       { QStringLiteral("card"), QStringLiteral("Carte bancaire") },
                                                       { QStringLiteral("transfer"), QStringLiteral("Virement") },
                                                       { QStringLiteral("cheque"), QStringLiteral("Chèque") } };
    // Inserts only the codes not found, since a second "cash" for the same shop would split the
    // payments over two methods. Cheque gets no payment later, which shows that unused methods
    // stay out of the report.
    for (const auto& [code, name] : methods)
        if (!method.contains(code))
            method.insert(code, w.row(QStringLiteral("payment_methods"), { { QStringLiteral("establishment_id"), shop },
                                                                          { QStringLiteral("name"), name },
                                                                          { QStringLiteral("code"), code } }));
    // A cash method found above may have another name, and the reports are checked against this
    // label.
    database.connection().execute(QStringLiteral("UPDATE payment_methods SET name = 'Espèces' WHERE id = ?"),
                                  { method.value(QStringLiteral("cash")) });

    const auto warehouse = [&](const QString& name, const QString& code, bool isDefault) {
        return w.row(QStringLiteral("warehouses"), { { QStringLiteral("establishment_id"), shop },
                                                    { QStringLiteral("name"), name },
                                                    { QStringLiteral("code"), code },
                                                    { QStringLiteral("is_default"), isDefault } });
    };
    // Puts aside the warehouses made by the set-up, so that only those seeded here are listed. It
    // has to run before the inserts, because it touches every warehouse of the shop.
    database.connection().execute(QStringLiteral("UPDATE warehouses SET is_default = 0, deleted_at = ? WHERE establishment_id = ?"),
                                  { at(1, 1), shop });
    const QString main = warehouse(QStringLiteral("Magasin principal"), QStringLiteral("RPT-A"), true);
    const QString depot = warehouse(QStringLiteral("Dépôt"), QStringLiteral("RPT-B"), false);
    // Its id is not kept because nothing is stored there: it is the empty warehouse, listed with
    // zeros.
    warehouse(QStringLiteral("Annexe"), QStringLiteral("RPT-D"), false);
    // Soft-deleted on the next line, so it must not appear in the stock report.
    const QString gone = warehouse(QStringLiteral("Ancien dépôt"), QStringLiteral("RPT-C"), false);
    database.connection().execute(QStringLiteral("UPDATE warehouses SET deleted_at = ? WHERE id = ?"), { at(1, 2), gone });

    const QString food = w.row(QStringLiteral("categories"), { { QStringLiteral("establishment_id"), shop },
                                                              { QStringLiteral("name"), QStringLiteral("Alimentation") } });
    // The price is for one unit and the minimum is in thousandths, so 5000 is five units. The SKU
    // is the first three letters in capitals, "Riz" giving "RIZ", and new names should differ in
    // those letters.
    const auto product = [&](const QString& name, qint64 price, qint64 minStock, bool stockable = true,
                             const QString& type = QStringLiteral("physical"), bool active = true) {
        return w.row(QStringLiteral("products"), { { QStringLiteral("establishment_id"), shop },
                                                  { QStringLiteral("name"), name },
                                                  { QStringLiteral("sku"), name.left(3).toUpper() },
                                                  { QStringLiteral("category_id"), food },
                                                  { QStringLiteral("purchase_price"), price },
                                                  { QStringLiteral("min_stock"), minStock },
                                                  { QStringLiteral("is_stockable"), stockable },
                                                  { QStringLiteral("product_type"), type },
                                                  { QStringLiteral("is_active"), active } });
    };
    const QString rice = product(QStringLiteral("Riz"), 1000, 5000);
    // The odd price is deliberate arithmetic: 1.5 units at 301 is 451.5, which makes the rounding
    // visible. The soap movements carry 300 instead, so a cost taken from the wrong column shows
    // up.
    const QString soap = product(QStringLiteral("Savon"), 301, 2000);
    // Not stockable: a dish has no stock of its own, and its cost comes from the chicken taken out
    // for it.
    const QString dish = product(QStringLiteral("Plat du jour"), 0, 0, false);
    const QString chicken = product(QStringLiteral("Poulet"), 1500, 0);
    const QString oil = product(QStringLiteral("Huile"), 800, 0);
    const QString filter = product(QStringLiteral("Filtre"), 2000, 0);
    const QString repair = product(QStringLiteral("Réparation"), 0, 0, false, QStringLiteral("service"));
    // Inactive but given a balance below, so the stock report lists it. Its small first letter
    // tests that sorting ignores case.
    const QString candle = product(QStringLiteral("bougie"), 100, 0, true, QStringLiteral("physical"), false);
    // Inactive as well, but without any balance, so the stock report leaves it out.
    product(QStringLiteral("Ancien"), 100, 0, true, QStringLiteral("physical"), false);
    const QString deleted = product(QStringLiteral("Supprimé"), 100, 0);
    database.connection().execute(QStringLiteral("UPDATE products SET deleted_at = ? WHERE id = ?"), { at(1, 3), deleted });

    // Sets the present quantity without writing a movement. The stock report starts from this
    // figure and works back through the movements to the opening stock.
    const auto balance = [&](const QString& warehouseId, const QString& productId, qint64 quantity) {
        w.row(QStringLiteral("stock_balances"), { { QStringLiteral("warehouse_id"), warehouseId },
                                                 { QStringLiteral("product_id"), productId },
                                                 { QStringLiteral("quantity"), quantity } });
    };
    // Rice lies in two warehouses, 12 + 3 units, so its one report line of 15 000 has to add them
    // up.
    balance(main, rice, 12000);
    balance(depot, rice, 3000);
    balance(main, soap, 1500);
    // A negative balance: the chicken is out of stock and is valued at 0, not at −1 500.
    balance(main, chicken, -1000);
    balance(depot, oil, 1500);
    balance(main, filter, 500);
    balance(main, candle, 200);
    balance(main, deleted, 700); // valued in the activity position and the warehouse, never listed

    const auto customer = [&](const QString& name) {
        return w.row(QStringLiteral("customers"), { { QStringLiteral("establishment_id"), shop },
                                                   { QStringLiteral("full_name"), name } });
    };
    const QString client = customer(QStringLiteral("Client Un"));
    const QString jean = customer(QStringLiteral("Jean Mbarga"));
    const QString supplier = w.row(QStringLiteral("suppliers"), { { QStringLiteral("establishment_id"), shop },
                                                                 { QStringLiteral("name"), QStringLiteral("Grossiste Douala") } });

    int invoices = 0;
    // The total includes tax and is already net of the discount, so the subtotal adds the discount
    // back: 6 000 + 500 = 6 500. Each call moves the shared counter on, giving FAC-001, FAC-002
    // and so on.
    const auto sale = [&](const QString& status, const QDateTime& date, qint64 total, qint64 tax, qint64 discount, qint64 due,
                          const QString& seller, const QVariant& customerId) {
        return w.row(QStringLiteral("sales"), { { QStringLiteral("establishment_id"), shop },
                                               { QStringLiteral("customer_id"), customerId },
                                               { QStringLiteral("user_id"), seller },
                                               { QStringLiteral("invoice_number"), QStringLiteral("FAC-%1").arg(++invoices, 3, 10, QLatin1Char('0')) },
                                               { QStringLiteral("sale_date"), date },
                                               { QStringLiteral("currency_code"), QStringLiteral("XAF") },
                                               { QStringLiteral("subtotal"), total + discount },
                                               { QStringLiteral("discount_amount"), discount },
                                               { QStringLiteral("tax_amount"), tax },
                                               { QStringLiteral("total_amount"), total },
                                               { QStringLiteral("balance_due"), due },
                                               { QStringLiteral("status"), status } });
    };
    // The unit price is derived from the line total, tax included: 10 000 × 1000 / 5000 = 2 000
    // for rice. The quantity must not be 0, as this is an integer division.
    const auto item = [&](const QString& saleId, const QString& productId, const QString& name, qint64 quantity, qint64 total,
                          qint64 tax) {
        return w.row(QStringLiteral("sale_items"), { { QStringLiteral("sale_id"), saleId },
                                                    { QStringLiteral("product_id"), productId },
                                                    { QStringLiteral("product_name_snapshot"), name },
                                                    { QStringLiteral("quantity"), quantity },
                                                    { QStringLiteral("unit_price"), total * 1000 / quantity },
                                                    { QStringLiteral("tax_amount"), tax },
                                                    { QStringLiteral("line_total"), total } });
    };
    // Quantities in and out are separate columns, and each call here fills one of them. The cost
    // is per unit at the time of the movement and may differ from the product's price.
    const auto movement = [&](const QString& warehouseId, const QString& productId, const QString& type, qint64 in, qint64 out,
                              qint64 cost, const QDateTime& date, const QString& referenceType = QStringLiteral("manual"),
                              const QVariant& reference = {}, const QVariant& notes = {}) {
        w.row(QStringLiteral("stock_movements"), { { QStringLiteral("establishment_id"), shop },
                                                  { QStringLiteral("warehouse_id"), warehouseId },
                                                  { QStringLiteral("product_id"), productId },
                                                  { QStringLiteral("movement_type"), type },
                                                  { QStringLiteral("reference_type"), referenceType },
                                                  { QStringLiteral("reference_id"), reference },
                                                  { QStringLiteral("notes"), notes },
                                                  { QStringLiteral("quantity_in"), in },
                                                  { QStringLiteral("quantity_out"), out },
                                                  { QStringLiteral("unit_cost"), cost },
                                                  { QStringLiteral("movement_date"), date },
                                                  { QStringLiteral("user_id"), awa } });
    };
    const QString saleRef = QStringLiteral("sale");
    // A stock exit for a sale. The id of the sale line travels in the notes column, and that is
    // how the cost reaches the line sold rather than the product moved.
    const auto saleOut = [&](const QString& warehouseId, const QString& productId, qint64 out, qint64 cost, const QDateTime& date,
                             const QString& saleId, const QVariant& itemId) {
        movement(warehouseId, productId, QStringLiteral("sale"), 0, out, cost, date, saleRef, saleId, itemId);
    };

    // April.
    const QString a1 = sale(QStringLiteral("validated"), at(4, 10), 5000, 500, 0, 1000, awa, client);
    // The argument call inserts the sale line first and hands its id to the exit. The same nesting
    // is used for other sales below.
    saleOut(main, rice, 2500, 1000, at(4, 10), a1, item(a1, rice, QStringLiteral("Riz"), 2500, 5000, 500));
    // Kept in variables along with its line because a return in May refers back to them.
    const QString a2 = sale(QStringLiteral("paid"), at(4, 20), 3000, 0, 0, 0, paul, QVariant());
    const QString oilItem = item(a2, oil, QStringLiteral("Huile"), 1000, 3000, 0);
    saleOut(depot, oil, 1000, 800, at(4, 20), a2, oilItem);
    // Half an hour before the month ends: it has to stay in April, on the last of its 30 day
    // lines.
    const QString a3 = sale(QStringLiteral("paid"), at(4, 30, 23, 30), 2000, 0, 0, 0, awa, QVariant());
    saleOut(main, soap, 1000, 300, at(4, 30, 23, 30), a3, item(a3, soap, QStringLiteral("Savon"), 1000, 2000, 0));
    // One unit at 1 000, the whole of April's losses.
    movement(main, rice, QStringLiteral("loss"), 0, 1000, 1000, at(4, 22));

    // May: every status, a composite line, a sale just after midnight, a workshop invoice.
    const QString s1 = sale(QStringLiteral("paid"), at(5, 2, 10), 10000, 1000, 0, 0, awa, client);
    const QString riceItem = item(s1, rice, QStringLiteral("Riz"), 5000, 10000, 1000);
    saleOut(main, rice, 5000, 1000, at(5, 2, 10), s1, riceItem);
    // Half past midnight on 1 May is still 30 April in UTC, so grouping by UTC day would move
    // these 6 000 into April.
    const QString s2 = sale(QStringLiteral("partially_paid"), at(5, 1, 0, 30), 6000, 0, 500, 2000, paul, client);
    // The product moved is chicken but the line sold is the dish, so 2 × 1 500 = 3 000 is charged
    // to the dish.
    saleOut(main, chicken, 2000, 1500, at(5, 1, 0, 30), s2, item(s2, dish, QStringLiteral("Plat du jour"), 2000, 6000, 0));
    const QString s3 = sale(QStringLiteral("validated"), at(5, 10, 18), 3000, 300, 0, 3000, awa, QVariant());
    // With the loose unit on the next line, soap costs 11 × 300 = 3 300, though its sale line
    // holds ten units.
    saleOut(main, soap, 10000, 300, at(5, 10, 18), s3, item(s3, soap, QStringLiteral("Savon"), 10000, 3000, 300));
    saleOut(main, soap, 1000, 300, at(5, 10, 18), s3, QVariant()); // names no item: charged to its own product
    // Goods leave on the 5th and come back on the 6th. The sale adds nothing to revenue or cost,
    // but both movements stay in the stock report, and the 4 000 due is no receivable.
    const QString s4 = sale(QStringLiteral("cancelled"), at(5, 5), 4000, 0, 0, 4000, awa, client);
    saleOut(main, rice, 1000, 1000, at(5, 5), s4, item(s4, rice, QStringLiteral("Riz"), 1000, 4000, 0));
    movement(main, rice, QStringLiteral("sale_cancel"), 1000, 0, 1000, at(5, 6), saleRef, s4);
    // A draft with a line and a balance due but no stock exit; neither its 700 nor its rice may
    // appear in the figures.
    const QString s5 = sale(QStringLiteral("draft"), at(5, 6), 700, 0, 0, 700, awa, QVariant());
    item(s5, rice, QStringLiteral("Riz"), 1000, 700, 0);
    sale(QStringLiteral("refunded"), at(5, 7), 900, 0, 0, 0, awa, QVariant());
    // The workshop's invoice. Its repair line moves no stock; the cost comes from the parts of the
    // work order that points to this sale.
    const QString s7 = sale(QStringLiteral("paid"), at(5, 15), 8000, 0, 0, 0, awa, jean);
    item(s7, repair, QStringLiteral("Réparation"), 1000, 8000, 0);

    // Work orders: one invoiced by a May sale, one open, one whose sale was cancelled, one with
    // every part back, one cancelled.
    const auto workOrder = [&](const QString& reference, const QString& status, const QVariant& saleId) {
        return w.row(QStringLiteral("work_orders"), { { QStringLiteral("establishment_id"), shop },
                                                     { QStringLiteral("reference"), reference },
                                                     { QStringLiteral("customer_id"), jean },
                                                     { QStringLiteral("description"), QStringLiteral("Moto") },
                                                     { QStringLiteral("received_at"), at(4, 1) },
                                                     { QStringLiteral("user_id"), awa },
                                                     { QStringLiteral("status"), status },
                                                     { QStringLiteral("sale_id"), saleId } });
    };
    const QString workshopRef = QStringLiteral("work_order");
    // Two filters out and one back leave 1 × 2 000. The parts moved on 28 April but the invoice is
    // dated 15 May, so the cost belongs to May.
    const QString w1 = workOrder(QStringLiteral("OT-001"), QStringLiteral("delivered"), s7);
    movement(main, filter, QStringLiteral("workshop_out"), 0, 2000, 2000, at(4, 28), workshopRef, w1);
    movement(main, filter, QStringLiteral("workshop_return"), 1000, 0, 2000, at(4, 28), workshopRef, w1);
    // One filter at 2 000 with no invoice: it is work in progress and no cost of May.
    const QString w2 = workOrder(QStringLiteral("OT-002"), QStringLiteral("open"), QVariant());
    movement(main, filter, QStringLiteral("workshop_out"), 0, 1000, 2000, at(5, 16), workshopRef, w2);
    // Tied to the cancelled sale, so it counts as not invoiced. Half a unit at 1 001 is 500.5,
    // which tests the rounding of both the order and the movement totals.
    const QString w3 = workOrder(QStringLiteral("OT-003"), QStringLiteral("in_progress"), s4);
    movement(main, filter, QStringLiteral("workshop_out"), 0, 500, 1001, at(5, 17), workshopRef, w3);
    // 300 out and 300 back leave nothing in progress, yet both movements still count in the stock
    // report.
    const QString w4 = workOrder(QStringLiteral("OT-004"), QStringLiteral("completed"), QVariant());
    movement(main, filter, QStringLiteral("workshop_out"), 0, 300, 2000, at(5, 17), workshopRef, w4);
    movement(main, filter, QStringLiteral("workshop_return"), 300, 0, 2000, at(5, 17), workshopRef, w4);
    // Cancelled and without parts, so it adds nothing anywhere.
    workOrder(QStringLiteral("OT-005"), QStringLiteral("cancelled"), QVariant());

    // Customer returns: part of a May sale, and oil sold in April.
    const auto saleReturn = [&](const QString& number, const QString& saleId, const QDateTime& date, qint64 total, qint64 tax) {
        return w.row(QStringLiteral("sale_returns"), { { QStringLiteral("establishment_id"), shop },
                                                      { QStringLiteral("sale_id"), saleId },
                                                      { QStringLiteral("return_number"), number },
                                                      { QStringLiteral("return_date"), date },
                                                      { QStringLiteral("total_amount"), total },
                                                      { QStringLiteral("tax_amount"), tax },
                                                      { QStringLiteral("user_id"), awa },
                                                      { QStringLiteral("reason"), QStringLiteral("Défaut") } });
    };
    const auto returnItem = [&](const QString& returnId, const QString& itemId, const QString& productId, qint64 quantity,
                                qint64 amount, qint64 tax) {
        w.row(QStringLiteral("sale_return_items"), { { QStringLiteral("return_id"), returnId },
                                                    { QStringLiteral("sale_item_id"), itemId },
                                                    { QStringLiteral("product_id"), productId },
                                                    { QStringLiteral("quantity"), quantity },
                                                    { QStringLiteral("amount"), amount },
                                                    { QStringLiteral("tax_amount"), tax } });
    };
    // One of the five rice units sold on 2 May: a fifth of the line's 10 000 and of its 1 000 tax.
    const QString r1 = saleReturn(QStringLiteral("RET-001"), s1, at(5, 12), 2000, 200);
    returnItem(r1, riceItem, rice, 1000, 2000, 200);
    // Brings the goods back at their cost, with the sale line again in the notes, so rice cost
    // falls from 5 000 to 4 000.
    movement(main, rice, QStringLiteral("return_in"), 1000, 0, 1000, at(5, 12), QStringLiteral("sale_return"), r1, riceItem);
    // Sold in April, returned in May: April keeps its full sale, while May gets an oil line of
    // −500 units, −1 500 in sales and −400 in cost.
    const QString r2 = saleReturn(QStringLiteral("RET-002"), a2, at(5, 13), 1500, 0);
    returnItem(r2, oilItem, oil, 500, 1500, 0);
    movement(depot, oil, QStringLiteral("return_in"), 500, 0, 800, at(5, 13), QStringLiteral("sale_return"), r2, oilItem);

    // Stock: a receipt, a return to the supplier, a loss, an adjustment, a movement after May.
    movement(main, rice, QStringLiteral("purchase"), 20000, 0, 1000, at(5, 4), QStringLiteral("purchase"));
    movement(main, rice, QStringLiteral("return_out"), 0, 2000, 1000, at(5, 9), QStringLiteral("purchase_return"));
    // A loss counts in the result on its own, 2 × 300 = 600, and stays out of the cost of goods
    // sold.
    movement(main, soap, QStringLiteral("loss"), 0, 2000, 300, at(5, 11));
    movement(main, candle, QStringLiteral("adjustment"), 200, 0, 100, at(5, 5));
    // Dated after May, so it is in the present balance but not in the month: rice closes May at 14
    // 500 against 15 000 now.
    movement(main, rice, QStringLiteral("adjustment"), 500, 0, 1000, at(6, 2));

    // Purchases.
    int purchases = 0;
    // Received, returned and paid amounts are given separately because the debt comes from them,
    // not from the total ordered. The subtotal is the total less tax.
    const auto purchase = [&](const QString& status, const QDateTime& date, qint64 total, qint64 tax, qint64 received,
                              qint64 returned, qint64 paid) {
        w.row(QStringLiteral("purchases"), { { QStringLiteral("establishment_id"), shop },
                                            { QStringLiteral("supplier_id"), supplier },
                                            { QStringLiteral("user_id"), awa },
                                            { QStringLiteral("purchase_number"), QStringLiteral("ACH-%1").arg(++purchases) },
                                            { QStringLiteral("purchase_date"), date },
                                            { QStringLiteral("subtotal"), total - tax },
                                            { QStringLiteral("tax_amount"), tax },
                                            { QStringLiteral("total_amount"), total },
                                            { QStringLiteral("received_amount"), received },
                                            { QStringLiteral("returned_amount"), returned },
                                            { QStringLiteral("paid_amount"), paid },
                                            { QStringLiteral("status"), status } });
    };
    // The one purchase that leaves a debt: 20 000 − 2 000 − 5 000 = 13 000.
    purchase(QStringLiteral("received"), at(5, 4), 23600, 3600, 20000, 2000, 5000);
    // 500 − 100 − 600 is −200: paid beyond what is owed, which must not lower the debt on the
    // purchase above.
    purchase(QStringLiteral("received"), at(5, 9), 500, 0, 500, 100, 600);
    // Ordered with nothing received, so it creates no debt; the cancelled one below creates none
    // either, despite its 9 000 received.
    purchase(QStringLiteral("ordered"), at(5, 10), 7000, 0, 0, 0, 0);
    purchase(QStringLiteral("cancelled"), at(5, 11), 9000, 0, 9000, 0, 0);

    // Expenses, with the default categories' names.
    const auto category = [&](const QString& name) {
        return w.row(QStringLiteral("expense_categories"), { { QStringLiteral("establishment_id"), shop },
                                                            { QStringLiteral("name"), name } });
    };
    const QString rent = category(QStringLiteral("Loyer"));
    const QString power = category(QStringLiteral("Électricité et eau"));
    const QString wages = category(QStringLiteral("Salaires"));
    const QString transport = category(QStringLiteral("Transport"));
    int expenses = 0;
    // An unnumbered expense gets a null number and leaves the counter where it is, so the numbers
    // of the others have no gap.
    const auto expense = [&](const QVariant& categoryId, qint64 amount, const QString& description, const QDateTime& date,
                             const QString& methodCode, const QString& status = QStringLiteral("validated"), bool numbered = true) {
        return w.row(QStringLiteral("expenses"), { { QStringLiteral("establishment_id"), shop },
                                                  { QStringLiteral("user_id"), awa },
                                                  { QStringLiteral("expense_number"),
                                                    numbered ? QVariant(QStringLiteral("DEP-%1").arg(++expenses, 3, 10, QLatin1Char('0'))) : QVariant() },
                                                  { QStringLiteral("category_id"), categoryId },
                                                  { QStringLiteral("amount"), amount },
                                                  { QStringLiteral("description"), description },
                                                  { QStringLiteral("payment_method_id"), method.value(methodCode) },
                                                  { QStringLiteral("expense_date"), date },
                                                  { QStringLiteral("status"), status } });
    };
    expense(rent, 50000, QStringLiteral("Loyer d'avril"), at(4, 3), QStringLiteral("cash"));
    expense(transport, 2000, QStringLiteral("Taxi"), at(4, 15), QStringLiteral("cash"));
    // With the next expense this puts 62 000 on 3 May, one day line fed by two expenses.
    expense(rent, 50000, QStringLiteral("Loyer de mai"), at(5, 3), QStringLiteral("cash"));
    expense(power, 12000, QStringLiteral("ENEO"), at(5, 3, 9), QStringLiteral("mobile_money"));
    // Three edge cases in one: no category, so it is listed as "Sans catégorie"; no number; and a
    // quarter past midnight, which has to stay on 1 May.
    expense(QVariant(), 2500, QStringLiteral("Beignets"), at(5, 1, 0, 15), QStringLiteral("cash"), QStringLiteral("validated"), false);
    // Cancelled, so May has no transport line at all, while April keeps its own of 2 000.
    expense(transport, 1500, QStringLiteral("Moto-taxi"), at(5, 6), QStringLiteral("cash"), QStringLiteral("cancelled"));
    // Valid in status but soft-deleted on the next line; if it counted, the rent would be 51 000
    // over two expenses.
    const QString removed = expense(rent, 1000, QStringLiteral("Doublon"), at(5, 6), QStringLiteral("cash"));
    database.connection().execute(QStringLiteral("UPDATE expenses SET deleted_at = ? WHERE id = ?"), { at(5, 7), removed });
    expense(wages, 30000, QStringLiteral("Salaire vendeur"), at(5, 18), QStringLiteral("transfer"));

    // Payments in and out, by method.
    const auto payment = [&](const QString& methodCode, qint64 amount, const QString& direction, const QVariant& partyType,
                             const QVariant& partyId, const QDateTime& date, const QVariant& reference = {},
                             const QString& status = QStringLiteral("validated")) {
        w.row(QStringLiteral("payments"), { { QStringLiteral("establishment_id"), shop },
                                           { QStringLiteral("payment_method_id"), method.value(methodCode) },
                                           { QStringLiteral("amount"), amount },
                                           { QStringLiteral("currency_code"), QStringLiteral("XAF") },
                                           { QStringLiteral("payment_date"), date },
                                           { QStringLiteral("direction"), direction },
                                           { QStringLiteral("party_type"), partyType },
                                           { QStringLiteral("party_id"), partyId },
                                           { QStringLiteral("transaction_reference"), reference },
                                           { QStringLiteral("status"), status } });
    };
    const QString customerParty = QStringLiteral("customer");
    const QString supplierParty = QStringLiteral("supplier");
    payment(QStringLiteral("cash"), 8000, QStringLiteral("in"), customerParty, client, at(4, 10));
    payment(QStringLiteral("cash"), 10000, QStringLiteral("in"), customerParty, client, at(5, 2, 10));
    // Paid at the same minute as the sale after midnight, so the payments face the same month
    // boundary.
    payment(QStringLiteral("mobile_money"), 4000, QStringLiteral("in"), customerParty, client, at(5, 1, 0, 30), QStringLiteral("MP-123"));
    // With the mobile money payment of 9 May this makes the 5 000 of supplier payments: 3 000 + 2
    // 000.
    payment(QStringLiteral("cash"), 3000, QStringLiteral("out"), supplierParty, supplier, at(5, 8));
    // Money out to a customer: it counts in cash out but not in the supplier payments, and it
    // makes a method line with nothing coming in.
    payment(QStringLiteral("card"), 1000, QStringLiteral("out"), customerParty, client, at(5, 12));
    // Names no party, and still counts as money in for its method.
    payment(QStringLiteral("transfer"), 500, QStringLiteral("in"), QVariant(), QVariant(), at(5, 14));
    payment(QStringLiteral("mobile_money"), 2000, QStringLiteral("out"), supplierParty, supplier, at(5, 9));
    payment(QStringLiteral("transfer"), 30000, QStringLiteral("out"), QStringLiteral("expense"), QVariant(), at(5, 18));
    payment(QStringLiteral("cash"), 50000, QStringLiteral("out"), QStringLiteral("expense"), QVariant(), at(5, 3));
    // Cancelled and deliberately large: if it counted, cash in for this method would jump from 10
    // 000 to 109 999.
    payment(QStringLiteral("cash"), 99999, QStringLiteral("in"), customerParty, client, at(5, 4), QVariant(), QStringLiteral("cancelled"));
}
