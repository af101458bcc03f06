#include "core/synchronization/rules/key_merges.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/utils/ids.h"
#include "core/utils/shop_codes.h"

namespace {

const QString lots = QStringLiteral("pharmacy_batches");
const QString lotLedger = QStringLiteral("pharmacy_batch_movements");
const QString records = QStringLiteral("pharmacy_products");
const QString products = QStringLiteral("products");

bool isNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

// The key a product yields: the same on every computer, since it comes from the row alone.
QString yieldedKey(const QString& key, const QString& rowId)
{
    return key + u'-' + rowId.right(4).toUpper();
}

// The key a set-up row yields: the same on every computer, since it comes from the row alone,
// its end in small letters after a key written in small letters (a user name, a method's code).
QString renamedKey(const QString& key, const QString& rowId)
{
    const QString tail = rowId.right(4);
    const bool small = key.toLower() == key && key.toUpper() != key;
    return key + u'-' + (small ? tail.toLower() : tail.toUpper());
}

const KeyMerges::SetUpKey* setUpKeyOf(const QString& table)
{
    for (const KeyMerges::SetUpKey& key : KeyMerges::setUpKeys()) {
        if (key.table == table)
            return &key;
    }
    return nullptr;
}

const KeyMerges::SetUpKey* setUpKeyOfEntity(const QString& entity)
{
    for (const KeyMerges::SetUpKey& key : KeyMerges::setUpKeys()) {
        if (key.entity == entity)
            return &key;
    }
    return nullptr;
}

// The key of a notice's local version that holds the made-up key its row carries.
const QString madeUpKey = QStringLiteral("_made_up_key");

// What the person reads about the row `id` of `table` that yielded `key` and now carries
// `madeUp`: which row, and that it wants a key of its own.
QString renamedReason(AppDatabase& database, const QString& table, const QString& id, const QString& key, const QString& madeUp)
{
    const auto label = [&](const QString& sql) {
        const SqlRows rows = database.customSelect(sql, { id });
        return rows.empty() ? QString() : rows.front().at(0).toString();
    };
    const TranslationArguments args { { QStringLiteral("a"), key }, { QStringLiteral("c"), madeUp } };
    if (table == u"users")
        return tr(QStringLiteral("Le nom d'utilisateur « {a} » a été donné sur deux postes à la fois : l'utilisateur « {b} » "
                                 "se connecte désormais avec « {c} ». Donnez-lui un nom d'utilisateur de votre choix."),
                  args + TranslationArguments { { QStringLiteral("b"), label(QStringLiteral("SELECT full_name FROM users WHERE id = ?")) } });
    if (table == u"payment_methods")
        return tr(QStringLiteral("Le code de moyen de paiement « {a} » a été donné sur deux postes à la fois : le moyen de "
                                 "paiement « {b} » porte désormais le code « {c} ». Donnez-lui un code de votre choix."),
                  args + TranslationArguments {
                             { QStringLiteral("b"), label(QStringLiteral("SELECT name FROM payment_methods WHERE id = ?")) } });
    if (table == u"roles")
        return tr(QStringLiteral("Le code de rôle « {a} » a été donné sur deux postes à la fois : le rôle « {b} » porte "
                                 "désormais le code « {c} ». Donnez-lui un code de votre choix."),
                  args + TranslationArguments { { QStringLiteral("b"), label(QStringLiteral("SELECT name FROM roles WHERE id = ?")) } });
    return tr(QStringLiteral("Le code-barres « {a} » a été donné sur deux postes à la fois : le conditionnement « {b} » de "
                             "« {d} » porte désormais le code-barres « {c} ». Donnez-lui un code-barres de votre choix."),
              args + TranslationArguments {
                         { QStringLiteral("b"), label(QStringLiteral("SELECT name FROM product_packagings WHERE id = ?")) },
                         { QStringLiteral("d"), label(QStringLiteral("SELECT p.name FROM product_packagings k JOIN products p "
                                                                     "ON p.id = k.product_id WHERE k.id = ?")) } });
}

} // namespace

const std::vector<KeyMerges::SetUpKey>& KeyMerges::setUpKeys()
{
    using enum Meeting;
    static const std::vector<SetUpKey> keys {
        { QStringLiteral("establishments"), QStringLiteral("establishment"),
          { QStringLiteral("organization_id"), QStringLiteral("code") }, nextCode },
        { QStringLiteral("payment_methods"), QStringLiteral("payment_method"),
          { QStringLiteral("establishment_id"), QStringLiteral("code") }, renamed },
        { QStringLiteral("roles"), QStringLiteral("role"), { QStringLiteral("organization_id"), QStringLiteral("code") }, renamed },
        { QStringLiteral("users"), QStringLiteral("user"), { QStringLiteral("organization_id"), QStringLiteral("username") },
          renamed },
        { QStringLiteral("product_packagings"), QStringLiteral("product_packaging"), { QStringLiteral("barcode") }, renamed, true },
        { QStringLiteral("role_permissions"), QStringLiteral("role_permission"),
          { QStringLiteral("role_id"), QStringLiteral("permission_id") }, merged },
        { QStringLiteral("user_establishments"), QStringLiteral("user_establishment"),
          { QStringLiteral("user_id"), QStringLiteral("establishment_id") }, merged },
        { QStringLiteral("establishment_activities"), QStringLiteral("establishment_activity"),
          { QStringLiteral("establishment_id"), QStringLiteral("activity_type_id") }, merged },
    };
    return keys;
}

KeyMerges::KeyMerges(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool KeyMerges::concerns(const Table& table) const
{
    const QString& name = table.actualTableName();
    return name == lots || name == lotLedger || name == records || name == products || setUpKeyOf(name);
}

RowStep KeyMerges::beforeWrite(PulledPage&, PulledRow& row)
{
    // Two rows of one key (a lot number, a medicine's record, a product's reference) merge.
    m_step = merge(row.table, row.change.entityId, row.values, row.stored);
    return m_step.write ? RowStep::write : RowStep::skip;
}

KeyMerges::Step KeyMerges::merge(const Table& table, const QString& rowId, ColumnValues& values, const SqlRow* stored)
{
    Step step;
    const QString& name = table.actualTableName();
    // A new row meets a key here; a row stored here already holds its key alone, since no service
    // changes a lot's number nor the medicine a record is of: an update meets a key only as a lot
    // merged here comes again, or a product's reference or barcode changes (looked up again).
    if (name == lots) {
        // A live lot here holds its number alone (the unique key); a merged one yields again.
        if (!stored || !isNull(stored->value(QStringLiteral("merged_into"))))
            _lot(rowId, values, step);
    } else if (name == lotLedger) {
        _ledgerRow(values, stored);
    } else if (name == records) {
        if (!stored)
            _record(rowId, values, step);
    } else if (name == products && isNull(valueIn(values, QStringLiteral("deleted_at")))) {
        _productKey(QStringLiteral("sku"), rowId, values, stored);
        _productKey(QStringLiteral("barcode"), rowId, values, stored);
    } else if (const SetUpKey* key = setUpKeyOf(name)) {
        _setUpKey(*key, table, rowId, values, stored, step);
    }
    return step;
}

// What a merged lot is said to have received: its receipts now count in the lot that stays, and
// what it held when it yielded differs from computer to computer (each saw a different version
// of it), so it holds one figure everywhere, the least the schema allows.
constexpr int mergedLotReceived = 1;

void KeyMerges::_lot(const QString& rowId, ColumnValues& values, Step& step)
{
    const QVariant establishment = valueIn(values, QStringLiteral("establishment_id"));
    const QVariant product = valueIn(values, QStringLiteral("product_id"));
    const QVariant number = valueIn(values, QStringLiteral("batch_number"));
    if (isNull(establishment) || isNull(product) || isNull(number))
        return;
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id FROM pharmacy_batches WHERE establishment_id = ? AND product_id = ? AND batch_number = ? "
                       "AND id <> ? AND merged_into IS NULL LIMIT 1"),
        { establishment, product, number, rowId });
    if (other.empty())
        return;
    const QString localId = other.front().at(0).toString();
    if (localId < rowId) {
        // The pulled lot yields: ended as of its creation, its ledger led to the one that stays.
        setIn(values, QStringLiteral("merged_into"), localId);
        setIn(values, QStringLiteral("deleted_at"), valueIn(values, QStringLiteral("created_at")));
        setIn(values, QStringLiteral("quantity"), qint64(0));
        setIn(values, QStringLiteral("initial_quantity"), qint64(mergedLotReceived));
        step.movedFrom = rowId;
        step.survivor = localId;
        return;
    }
    // The local lot yields to the pulled one, and so do the lots that had yielded to it.
    setIn(values, QStringLiteral("merged_into"), QVariant());
    m_database.customStatement(QStringLiteral("UPDATE pharmacy_batches SET merged_into = ?1, deleted_at = created_at, "
                                              "quantity = 0, initial_quantity = ?3 WHERE id = ?2"),
                               { rowId, localId, qint64(mergedLotReceived) });
    m_database.customStatement(QStringLiteral("UPDATE pharmacy_batches SET merged_into = ?1 WHERE merged_into = ?2"),
                               { rowId, localId });
    step.movedFrom = localId;
    step.survivor = rowId;
}

void KeyMerges::_ledgerRow(ColumnValues& values, const SqlRow* stored)
{
    const QVariant lot = valueIn(values, QStringLiteral("batch_id"));
    if (isNull(lot) || (stored && stored->value(QStringLiteral("batch_id")).toString() == lot.toString()))
        return;
    const QVariant survivor =
        m_database.connection().selectValue(QStringLiteral("SELECT merged_into FROM pharmacy_batches WHERE id = ?"), { lot });
    if (!isNull(survivor))
        setIn(values, QStringLiteral("batch_id"), survivor.toString());
}

void KeyMerges::_record(const QString& rowId, const ColumnValues& values, Step& step)
{
    const QVariant product = valueIn(values, QStringLiteral("product_id"));
    if (isNull(product))
        return;
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id FROM pharmacy_products WHERE product_id = ? AND id <> ? LIMIT 1"), { product, rowId });
    if (other.empty())
        return;
    const QString localId = other.front().at(0).toString();
    if (localId < rowId)
        step.write = false;
    else
        m_database.customStatement(QStringLiteral("DELETE FROM pharmacy_products WHERE id = ?"), { localId });
}

void KeyMerges::_productKey(const QString& column, const QString& rowId, ColumnValues& values, const SqlRow* stored)
{
    const QString key = valueIn(values, column).toString();
    const QVariant establishment = valueIn(values, QStringLiteral("establishment_id"));
    if (key.trimmed().isEmpty() || isNull(establishment))
        return;
    // A key the row already holds here is its own (a product that yielded holds its new key).
    if (stored && stored->value(column).toString() == key && isNull(stored->value(QStringLiteral("deleted_at"))))
        return;
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id FROM products WHERE \"%1\" = ? AND establishment_id = ? AND id <> ? AND deleted_at IS NULL "
                       "ORDER BY id LIMIT 1")
            .arg(column),
        { key, establishment, rowId });
    if (other.empty())
        return;
    const QString localId = other.front().at(0).toString();
    if (localId < rowId)
        setIn(values, column, yieldedKey(key, rowId));
    else
        m_database.customStatement(QStringLiteral("UPDATE products SET \"%1\" = ? WHERE id = ?").arg(column),
                                   { yieldedKey(key, localId), localId });
}

void KeyMerges::_setUpKey(const SetUpKey& key, const Table& table, const QString& rowId, ColumnValues& values,
                          const SqlRow* stored, Step& step)
{
    const auto live = [](const QVariant& deletedAt) { return isNull(deletedAt); };
    if (key.liveOnly && !live(valueIn(values, QStringLiteral("deleted_at"))))
        return;
    // A key the row already holds here is its own (a row that yielded holds its new key).
    if (stored && (!key.liveOnly || live(stored->value(QStringLiteral("deleted_at"))))) {
        bool same = true;
        for (const QString& column : key.columns)
            same = same && stored->value(column).toString() == valueIn(values, column).toString();
        if (same)
            return;
    }
    const QString& column = key.columns.back();
    const QString holder =
        keyHolder(m_database, table, key.columns, values, rowId,
                  key.liveOnly ? QStringLiteral("\"%1\" IS NOT NULL AND deleted_at IS NULL").arg(column) : QString());
    if (holder.isEmpty())
        return;
    const QString name = table.actualTableName();
    const QString held = valueIn(values, column).toString();
    const auto renamed = [&](const QString& id) {
        // A shop's code followed by the end of its id lasts only until its next code comes.
        if (key.meeting == Meeting::renamed)
            step.renamedKey = &key;
        step.renamedRow = id;
        step.key = held;
        step.madeUp = renamedKey(held, id);
        return step.madeUp;
    };
    if (holder < rowId) {
        // The pulled row yields.
        if (key.meeting == Meeting::merged)
            step.write = false;
        else
            setIn(values, column, renamed(rowId));
        return;
    }
    // The row here yields to the pulled one.
    switch (key.meeting) {
    case Meeting::merged:
        m_database.customStatement(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(name), { holder });
        return;
    case Meeting::nextCode:
        if (madeHere(m_database, holder)) {
            _nextShopCode(holder);
            return;
        }
        break;
    case Meeting::renamed:
        break;
    }
    m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE id = ?").arg(name, column),
                               { renamed(holder), holder });
}

void KeyMerges::_nextShopCode(const QString& shopId)
{
    const SqlRows shop = m_database.customSelect(
        QStringLiteral("SELECT organization_id, code FROM establishments WHERE id = ?"), { shopId });
    if (shop.empty())
        return;
    // Codes of deleted shops stay taken, as when a shop is added; the pulled shop holds the old one.
    QStringList codes;
    for (const SqlRow& row : m_database.customSelect(QStringLiteral("SELECT code FROM establishments WHERE organization_id = ?"),
                                                     { shop.front().at(0) }))
        codes.append(row.at(0).toString());
    const QString before = shop.front().at(1).toString();
    const QString code = nextShopCode(codes);
    SyncQueueWriter queue(m_database, m_clock);
    const QVariant now = row_codec::toSql(m_clock.now());
    const auto change = [&](const QString& table, const QString& entity, const QString& id, const QString& value) {
        m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET code = ?, version = version + 1, updated_at = ?, "
                                                  "sync_status = 'pending' WHERE id = ?")
                                       .arg(table),
                                   { value, now, id });
        queue.enqueueStoredHere(table, entity, id, SyncOperation::update);
    };
    change(QStringLiteral("establishments"), QStringLiteral("establishment"), shopId, code);
    // Its first warehouse and register, named after the shop's code, follow it.
    const auto following = [&](const QString& table, const QString& entity, const QString& was, const QString& becomes) {
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT id FROM \"%1\" WHERE establishment_id = ? AND code = ?").arg(table), { shopId, was }))
            change(table, entity, row.at(0).toString(), becomes);
    };
    following(QStringLiteral("warehouses"), QStringLiteral("warehouse"), warehouseCodeFor(before), warehouseCodeFor(code));
    following(QStringLiteral("cash_registers"), QStringLiteral("cash_register"), cashRegisterCodeFor(before),
           cashRegisterCodeFor(code));
}

void KeyMerges::afterWrite(PulledPage& page, PulledRow& row)
{
    if (row.writtenBy)  // a row a rule wrote itself was merged by none
        return;
    follow(m_step, page.totals);
    _tellRenamed(m_step);
}

void KeyMerges::_tellRenamed(const Step& step)
{
    // Its id comes from the row and the key it took: told once here, and again only if it ever
    // yields another key.
    if (!step.renamedKey)
        return;
    const SetUpKey& key = *step.renamedKey;
    const QString reason = renamedReason(m_database, key.table, step.renamedRow, step.key, step.madeUp);
    writeTakeBackNotice(m_database, m_clock.now(), key.table, key.entity, step.renamedRow, reason,
                        stableId(QStringLiteral("key_merges"), key.table + u'/' + step.renamedRow + u'/' + step.madeUp), madeUpKey,
                        step.madeUp);
}

void KeyMerges::finishPull(const QDateTime& now)
{
    // A row renamed by a person (or deleted) no longer carries its made-up key.
    settlePairNotices(m_database, now, madeUpKey, [&](const QString& entity, const QString& row, const QString& madeUp) {
        const SetUpKey* key = setUpKeyOfEntity(entity);
        if (!key)
            return true;
        return !m_database
                    .customSelect(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ? AND \"%2\" = ? AND deleted_at IS NULL")
                                      .arg(key->table, key->columns.back()),
                                  { row, madeUp })
                    .empty();
    });
}

void KeyMerges::follow(const Step& step, LedgerTotalsToRecount& totals)
{
    if (step.movedFrom.isEmpty())
        return;
    m_database.customStatement(QStringLiteral("UPDATE pharmacy_batch_movements SET batch_id = ? WHERE batch_id = ?"),
                               { step.survivor, step.movedFrom });
    totals.note(lots, step.survivor, ColumnValues {});
}
