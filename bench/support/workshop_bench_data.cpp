/*
 * Fills a database copy with a garage's history and widens a session so that it can work there.
 * Seeding goes from the rows others refer to towards the rows that refer to them: customers,
 * vehicles, the part with its stock, the labour service, the card method, then each order with its
 * lines and tasks. The ids made on the way end up in the returned struct, and its vectors also
 * supply the vehicle and customer of every order. Sales are read before anything is written,
 * because delivered orders are tied to them.
 */
#include "bench/support/workshop_bench_data.h"

#include "core/database/date_time_codec.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <QStringList>

namespace {

constexpr int customerCount = 4'000;
// Twice the number of customers, so the modulo below gives each customer two vehicles: vehicles 1
// and 4001 both belong to customer 1.
constexpr int assetCount = 8'000;

} // namespace

AppSession workshopSession(const AppSession& session)
{
    // The rights go into a copy, so the caller's session keeps the ones it had.
    AppSession garage = session;
    for (const char* code : { "workshop.view", "workshop.create", "workshop.update", "workshop.validate", "workshop.cancel",
                              "sales.create", "cash.create", "inventory.create" })
        garage.permissions.insert(QString::fromLatin1(code));
    return garage;
}

WorkshopBenchData seedWorkshop(AppDatabase& database, const AppSession& session, const QString& warehouseId, int orders)
{
    WorkshopBenchData data;
    const QString shop = session.establishment.id;
    const QDateTime now = SystemClock().now();
    const QString stamp = DateTimeCodec::toSql(now);
    QStringList saleIds;
    // The list can be shorter than `orders`, and without an ORDER BY the choice of sales is left
    // to SQLite.
    for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT id FROM sales LIMIT ?"), { orders }))
        saleIds << row.value(QStringLiteral("id")).toString();

    database.transaction([&] {
        for (int i = 0; i < customerCount; ++i) {
            data.customerIds.push_back(newId());
            database.customStatement(QStringLiteral("INSERT INTO customers (id, establishment_id, full_name, phone, credit_limit) "
                                                    "VALUES (?, ?, ?, ?, 10000000)"),
                                     { data.customerIds.back(), shop, QStringLiteral("Client %1").arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("699%1").arg(i, 6, 10, QLatin1Char('0')) });
        }
        for (int i = 0; i < assetCount; ++i) {
            data.assetIds.push_back(newId());
            database.customStatement(QStringLiteral("INSERT INTO workshop_assets (id, establishment_id, customer_id, label, identifier) "
                                                    "VALUES (?, ?, ?, ?, ?)"),
                                     { data.assetIds.back(), shop, data.customerIds[std::size_t(i % customerCount)],
                                       QStringLiteral("Toyota Corolla %1").arg(i % 30),
                                       QStringLiteral("LT %1 AB").arg(i + 1, 4, 10, QLatin1Char('0')) });
        }
        data.partId = newId();
        database.customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, purchase_price, sale_price, "
                                                "tax_rate_bp, is_stockable) VALUES (?, ?, 'Filtre à huile', 2000, 5000, 1925, 1)"),
                                 { data.partId, shop });
        // Quantities are in thousandths: an order line of one unit carries 1000 below, so this
        // balance stands for 1,000,000,000 units.
        database.customStatement(QStringLiteral("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity) "
                                                "VALUES (?, ?, ?, '', 1000000000000)"),
                                 { newId(), warehouseId, data.partId });
        data.labourId = newId();
        // The doubled quote is SQL's escape for the apostrophe inside the literal.
        database.customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, sale_price, tax_rate_bp, "
                                                "is_stockable, product_type) VALUES (?, ?, 'Main-d''œuvre', 10000, 1925, 0, 'service')"),
                                 { data.labourId, shop });
        data.cardMethodId = newId();
        database.customStatement(QStringLiteral("INSERT INTO payment_methods (id, establishment_id, name, code, affects_cash) "
                                                "VALUES (?, ?, 'Carte', 'card', 0)"),
                                 { data.cardMethodId, shop });

        static const QStringList boardStatuses { QStringLiteral("open"), QStringLiteral("quoted"), QStringLiteral("in_progress"),
                                                 QStringLiteral("completed") };
        for (int i = 0; i < orders; ++i) {
            const QString orderId = newId();
            // Every tenth order stays on the board, and so does every order past the end of the
            // sales list, since it has no sale to be delivered into.
            const bool onBoard = i % 10 == 0 || i >= saleIds.size();
            // Dividing by 10 first makes the board orders take the statuses in turn: orders 0, 10,
            // 20 and 30 are open, quoted, in progress and completed, and order 40 is open again.
            const QString status = onBoard ? boardStatuses[(i / 10) % 4] : QStringLiteral("delivered");
            // Orders are 25 minutes apart, the first being the oldest and the last received 1500
            // seconds ago. The cast makes the product 64-bit, so a large `orders` does not
            // overflow an int.
            const QDateTime received = now.addSecs(-qint64(orders - i) * 1500);
            const QString assetId = data.assetIds[std::size_t(i % assetCount)];
            // Repeats the rule that assigned the vehicle its owner, so order and vehicle agree:
            // order 8001 has vehicle 1 and customer 1.
            const QString customerId = data.customerIds[std::size_t((i % assetCount) % customerCount)];
            // The total of 20000 is the sum of the two lines below, 5000 and 15000. Indexing the
            // sales by i stays in range because an order beyond the list is on the board, and it
            // gives no two orders the same sale.
            database.customStatement(
                QStringLiteral("INSERT INTO work_orders (id, establishment_id, reference, customer_id, asset_id, description, "
                               "status, received_at, total_amount, sale_id, user_id, created_at, updated_at) "
                               "VALUES (?, ?, ?, ?, ?, 'Révision et freins', 'open', ?, 20000, ?, ?, ?, ?)"),
                { orderId, shop, QStringLiteral("OT-2026-B01-%1").arg(i + 1, 6, 10, QLatin1Char('0')), customerId,
                  assetId, DateTimeCodec::toSql(received),
                  onBoard ? QVariant() : QVariant(saleIds[i]), session.user.id, stamp, stamp });
            // Only the part can be issued from stock, and only once work has begun: its issued
            // quantity is the full 1000 unless the order is open or quoted. The labour line stays
            // at 0.
            for (int line = 0; line < 2; ++line)
                database.customStatement(
                    QStringLiteral("INSERT INTO work_order_items (id, work_order_id, product_id, description, quantity, "
                                   "unit_price, is_stockable, issued_quantity, created_at, updated_at) VALUES (?, ?, ?, ?, 1000, ?, ?, ?, ?, ?)"),
                    { newId(), orderId, line == 0 ? data.partId : data.labourId,
                      line == 0 ? QStringLiteral("Filtre à huile") : QStringLiteral("Main-d'œuvre"), line == 0 ? 5000 : 15000,
                      line == 0 ? 1 : 0, line == 0 && status != QStringLiteral("open") && status != QStringLiteral("quoted") ? 1000 : 0,
                      stamp, stamp });
            // A delivered order has both tasks done; one on the board has the first done and the
            // second still to do, whatever its status.
            for (int task = 0; task < 2; ++task)
                database.customStatement(
                    QStringLiteral("INSERT INTO work_order_tasks (id, work_order_id, description, assigned_user_id, status, "
                                   "sort_order, time_spent_minutes) VALUES (?, ?, ?, ?, ?, ?, 30)"),
                    { newId(), orderId, task == 0 ? QStringLiteral("Vidange") : QStringLiteral("Freins"), session.user.id,
                      status == QStringLiteral("delivered") || task == 0 ? QStringLiteral("done") : QStringLiteral("todo"), task });
            // Lines go in while the order is open; the database holds a closed order's lines.
            database.customStatement(QStringLiteral("UPDATE work_orders SET status = ? WHERE id = ?"), { status, orderId });
        }
    });
    return data;
}
