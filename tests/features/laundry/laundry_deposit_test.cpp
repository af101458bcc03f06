// Taking a deposit: the sale sold at drop-off, the tagged pieces, the refusals and what they leave
// behind, the references of two shops on one computer, the tag lookup and the deposit list.

#include "laundry_test.h"

#include "support/taken_back.h"

#include "core/database/watched_query.h"

#include <QRegularExpression>

namespace {

// Adds nothing to LaundryTest but the name under which these tests run. They share one pattern: a
// draft goes to createOrder, then the returned order, its sale, its pieces or the whole database
// snapshot are read back and compared, so both the answer and what was stored are checked.
class LaundryDepositTest : public LaundryTest
{
};

// Follows one deposit through the order, its sale, its sale lines, its pieces and the audit entry.
// The four draft lines hold 2 + 1 + 1 + 1 = 5 garments, which become five pieces but only three
// sale lines.
TEST_F(LaundryDepositTest, DepositIsSoldAtOnceWithOneTaggedPiecePerGarment)
{
    // The draft pays in cash, and createOrder refuses cash while no cash session is open.
    openCash();
    // Two shirt lines at the catalogue price become one sale line; a shirt at another price and
    // the suit get their own.
    const LaundryDraft draft { .customerId = m_customer, .promisedDay = QStringLiteral("2026-03-12"),
                               .items = { { .productId = m_shirt, .quantity = 2, .color = QStringLiteral(" Bleu "),
                                            .remarks = QStringLiteral("Tache au col") },
                                          { .productId = m_suit, .quantity = 1 },
                                          { .productId = m_shirt, .quantity = 1, .color = QStringLiteral("Blanc") },
                                          { .productId = m_shirt, .quantity = 1, .unitPrice = 1500 } },
                               .deliveryMode = DeliveryMode::pickup, .deliveryAddress = QStringLiteral("Rue 12"),
                               .notes = QStringLiteral("  "), .payments = { cash(4000) } };
    const LaundryOrder created = m_service->createOrder(m_session, draft);

    EXPECT_EQ(created.reference, QStringLiteral("PR-2026-P01-000001"));
    EXPECT_EQ(created.status, LaundryStatus::received);
    // The receipt time is the fixture's fixed clock, so it can be compared exactly.
    EXPECT_EQ(created.receivedAt, m_now);
    EXPECT_EQ(created.deliveryAddress, std::nullopt); // a pick-up never keeps an address
    // The draft's notes are two blanks: text that is empty once trimmed is stored as no value, not
    // as an empty string.
    EXPECT_EQ(created.notes, std::nullopt);
    // 2 x 1000 + 5000 + 1000 + 1500 = 9500, the price given on the last line replacing the
    // catalogue's 1000.
    EXPECT_EQ(created.totalAmount, 9500);

    const Sale sale = saleOf(created.id);
    EXPECT_EQ(sale.totalAmount, 9500);
    EXPECT_EQ(sale.paidAmount, 4000);
    // 9500 less the 4000 paid at drop-off. A balance above zero with something paid gives the
    // partially paid status.
    EXPECT_EQ(sale.balanceDue, 5500);
    EXPECT_EQ(sale.status, QStringLiteral("partially_paid"));
    EXPECT_EQ(sale.customerId, std::optional<QString>(m_customer));
    EXPECT_EQ(sale.notes, std::optional<QString>(QStringLiteral("Dépôt pressing PR-2026-P01-000001")));
    // Ordered by rowid to get the lines in the order they were inserted; without it SQL promises
    // no order and the indexes below would mean nothing.
    const std::vector<SaleItem> lines =
        m_database->saleItems().select(QStringLiteral("sale_id = ?"), { sale.id }, QStringLiteral("rowid"));
    // An assertion rather than an expectation, since the lines are then read by index and a
    // shorter list would be read past its end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].productId, m_shirt);
    // Sale quantities are stored in thousandths: the 2 blue shirts and the white one make 3, hence
    // 3000. Colour does not keep lines apart, only product and price do here.
    EXPECT_EQ(lines[0].quantity, 3000);
    EXPECT_EQ(lines[0].unitPrice, 1000);
    EXPECT_EQ(lines[1].productId, m_suit);
    EXPECT_EQ(lines[1].taxRateBp, 1800);
    EXPECT_EQ(lines[2].unitPrice, 1500);

    // One row per piece, compared field by field below. An empty colour or remark must come back
    // as no value.
    struct Expected {
        QString tag;
        QString product;
        std::optional<QString> color;
        std::optional<QString> remarks;
        qint64 price;
        qint64 tax;
    };
    const QString ref = created.reference;
    // Pieces follow the draft line by line, not the merged sale lines: the white shirt is -04,
    // after the suit, though its sale line is the first. Both shirts of the first line repeat its
    // trimmed colour and its remarks, and each piece keeps its own unit price and tax rate.
    const std::vector<Expected> expected {
        { ref + QStringLiteral("-01"), m_shirt, QStringLiteral("Bleu"), QStringLiteral("Tache au col"), 1000, 0 },
        { ref + QStringLiteral("-02"), m_shirt, QStringLiteral("Bleu"), QStringLiteral("Tache au col"), 1000, 0 },
        { ref + QStringLiteral("-03"), m_suit, std::nullopt, std::nullopt, 5000, 1800 },
        { ref + QStringLiteral("-04"), m_shirt, QStringLiteral("Blanc"), std::nullopt, 1000, 0 },
        { ref + QStringLiteral("-05"), m_shirt, std::nullopt, std::nullopt, 1500, 0 },
    };
    const std::vector<LaundryItem> pieces = piecesOf(created.id);
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(expected[i].tag.toStdString());
        EXPECT_EQ(pieces[i].tagCode, expected[i].tag);
        EXPECT_EQ(pieces[i].productId, expected[i].product);
        EXPECT_EQ(pieces[i].color, expected[i].color);
        EXPECT_EQ(pieces[i].remarks, expected[i].remarks);
        EXPECT_EQ(pieces[i].unitPrice, expected[i].price);
        EXPECT_EQ(pieces[i].taxRateBp, expected[i].tax);
        // Sort order counts from 1, as the tag's suffix does, so piece 0 of the vector has sort
        // order 1 and tag -01.
        EXPECT_EQ(pieces[i].sortOrder, static_cast<qint64>(i + 1));
        EXPECT_EQ(pieces[i].status, LaundryStatus::received);
    }
    EXPECT_EQ(pieces[2].description, QStringLiteral("Costume"));
    // The audit entry is compared as text, so the order of its keys counts too. Its items are the
    // 5 garments, not the 4 draft lines.
    EXPECT_EQ(auditValues(QStringLiteral("laundry_received"), created.id),
              QStringLiteral(R"({"reference":"PR-2026-P01-000001","customer":"Awa Ndiaye","items":5,"total":9500,"paid":4000})"));
}

// The counterpart of the pick-up above: with delivery the address is kept, without its outer
// blanks.
TEST_F(LaundryDepositTest, DeliveryKeepsItsTrimmedAddressAndTodayIsAccepted)
{
    LaundryDraft draft = shirts(1);
    // The fixture's today. The 9th is refused as past in the refusals test, so this is the
    // earliest day accepted.
    draft.promisedDay = QStringLiteral("2026-03-10");
    draft.deliveryMode = DeliveryMode::delivery;
    draft.deliveryAddress = QStringLiteral("  Bastos, villa 4 ");
    draft.notes = QStringLiteral(" Fragile ");
    const LaundryOrder created = m_service->createOrder(m_session, draft);
    EXPECT_EQ(created.deliveryMode, DeliveryMode::delivery);
    EXPECT_EQ(created.deliveryAddress, std::optional<QString>(QStringLiteral("Bastos, villa 4")));
    EXPECT_EQ(created.notes, std::optional<QString>(QStringLiteral("Fragile")));
    // Nothing paid: the whole deposit stays due on the customer's account.
    EXPECT_EQ(saleOf(created.id).status, QStringLiteral("validated"));
    EXPECT_EQ(saleOf(created.id).balanceDue, 1000);
}

// The limit counts garments over the whole deposit, not lines: 99 + 101 = 200 passes.
TEST_F(LaundryDepositTest, TwoHundredPiecesAreTheLimit)
{
    const LaundryOrder created = m_service->createOrder(
        m_session, { .customerId = m_customer, .promisedDay = QStringLiteral("2026-03-12"),
                     .items = { { .productId = m_shirt, .quantity = 99 }, { .productId = m_suit, .quantity = 101 } } });
    const std::vector<LaundryItem> pieces = piecesOf(created.id);
    ASSERT_EQ(pieces.size(), 200u);
    // Pairs of a vector index and the tag suffix expected there. Numbering runs on from one line
    // to the next, so the last shirt is -99 and the first suit -100; suffixes are padded to two
    // digits and simply grow to three after that.
    for (const auto& [index, suffix] : std::vector<std::pair<int, QString>> {
             { 0, QStringLiteral("-01") }, { 8, QStringLiteral("-09") }, { 98, QStringLiteral("-99") },
             { 99, QStringLiteral("-100") }, { 199, QStringLiteral("-200") } })
        EXPECT_EQ(pieces[index].tagCode, created.reference + suffix);

    // Taken after the accepted deposit, so that only what the refused one might leave behind would
    // show.
    const DatabaseSnapshot before = snapshot();
    // Here one line alone passes the limit; the refusals test reaches 201 by adding two lines, 2 +
    // 199.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createOrder(m_session, shirts(201)); }),
              QStringLiteral("200 articles au plus par dépôt."));
    EXPECT_EQ(snapshot(), before);
}

// Each case starts from a valid draft of two shirts and spoils it. Two cases spoil two things at
// once to fix the order of the checks: the right comes before the draft's content, and the lines
// before the promised day.
TEST_F(LaundryDepositTest, EveryRefusalLeavesTheDatabaseAsItWas)
{
    // A second shop in the same database, so its customer and product do exist there and are
    // refused for their shop alone.
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
    const QString foreignCustomer = addCustomer(QStringLiteral("Paul Eto"), QStringLiteral("699"), 0, otherShop.establishment.id);
    const QString foreignProduct = addService(QStringLiteral("Veste"), 2000, 0, otherShop.establishment.id);
    // His credit limit is 1500: the two shirts left unpaid make 2000 and pass it.
    const QString limited = addCustomer(QStringLiteral("Marc Biya"), QStringLiteral("677"), 1500);
    // A copy, so that the other cases keep the right removed here.
    AppSession noRight = m_session;
    noRight.permissions.remove(QStringLiteral("laundry.create"));
    deposit(1); // a counter already moved, so that a refusal giving its number back shows

    // Builds a fresh draft at each call, so a change made for one case never reaches another. The
    // changes run while the table is being built, before the snapshot is taken.
    const auto with = [&](const std::function<void(LaundryDraft&)>& change) {
        LaundryDraft draft = shirts(2);
        change(draft);
        return draft;
    };
    // The session is part of the case because the first one needs a user without the right; the
    // message is the exact text shown to the user.
    struct Case {
        const char* name;
        AppSession session;
        LaundryDraft draft;
        QString message;
    };
    // The less obvious inputs: 2026-02-30 is well formed but no day of the calendar, an address of
    // three blanks counts as none, and a line of zero is refused even beside a valid line. Foreign
    // and unknown ids give the same message, so a refusal does not reveal that the id exists in
    // another shop.
    const std::vector<Case> cases {
        { "no right", noRight, with([](LaundryDraft& d) { d.items.clear(); }), QStringLiteral("Action non autorisée (laundry.create).") },
        { "no line", m_session, with([](LaundryDraft& d) { d.items.clear(); }), QStringLiteral("Ajoutez au moins un article.") },
        { "a line of zero", m_session, with([&](LaundryDraft& d) { d.items.push_back({ .productId = m_suit, .quantity = 0 }); d.promisedDay = QStringLiteral("x"); }),
          QStringLiteral("Ajoutez au moins un article.") },
        { "no such day", m_session, with([](LaundryDraft& d) { d.promisedDay = QStringLiteral("2026-02-30"); }), QStringLiteral("Date de retrait invalide.") },
        { "yesterday", m_session, with([](LaundryDraft& d) { d.promisedDay = QStringLiteral("2026-03-09"); }), QStringLiteral("La date de retrait est passée.") },
        { "delivery without address", m_session,
          with([](LaundryDraft& d) { d.deliveryMode = DeliveryMode::delivery; d.deliveryAddress = QStringLiteral("   "); }),
          QStringLiteral("Indiquez l'adresse de livraison.") },
        { "201 pieces", m_session, with([&](LaundryDraft& d) { d.items.push_back({ .productId = m_suit, .quantity = 199 }); }),
          QStringLiteral("200 articles au plus par dépôt.") },
        { "unknown customer", m_session, with([](LaundryDraft& d) { d.customerId = newId(); }), QStringLiteral("Client introuvable.") },
        { "another shop's customer", m_session, with([&](LaundryDraft& d) { d.customerId = foreignCustomer; }), QStringLiteral("Client introuvable.") },
        { "unknown product", m_session, with([](LaundryDraft& d) { d.items.push_back({ .productId = newId(), .quantity = 1 }); }),
          QStringLiteral("Article inconnu.") },
        { "another shop's product", m_session, with([&](LaundryDraft& d) { d.items.push_back({ .productId = foreignProduct, .quantity = 1 }); }),
          QStringLiteral("Article inconnu.") },
        { "negative price", m_session, with([&](LaundryDraft& d) { d.items.push_back({ .productId = m_suit, .quantity = 1, .unitPrice = -1 }); }),
          QStringLiteral("Prix invalide.") },
        { "credit limit", m_session, with([&](LaundryDraft& d) { d.customerId = limited; }), QStringLiteral("Plafond de crédit dépassé pour Marc Biya.") },
        { "cash without a session", m_session, with([&](LaundryDraft& d) { d.payments = { cash(2000) }; }),
          QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
    };
    // One snapshot serves all the cases: as no refusal may write, the state must still be this one
    // after each of them.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->createOrder(c.session, c.draft); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // The free price of zero is accepted, and the next number follows the first deposit.
    LaundryDraft free = shirts(1);
    free.items.front().unitPrice = 0;
    // The deposit made before the cases took 000001. Getting 000002 here shows that none of the
    // refusals used up a number.
    EXPECT_EQ(m_service->createOrder(m_session, free).reference, QStringLiteral("PR-2026-P01-000002"));
}

// The two shops keep separate counters but share the PR-2026-P01 prefix, so createOrder has to
// pass over references that the other shop already holds.
TEST_F(LaundryDepositTest, TwoShopsOnOneComputerTakeDepositsWithDistinctTags)
{
    const AppSession other = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
    // Needed here because this second shop takes deposits itself; in the refusals test it only
    // owns a customer and a product.
    equipShop(other.establishment.id);
    const QString otherCustomer = addCustomer(QStringLiteral("Paul Eto"), QStringLiteral("699"), 0, other.establishment.id);
    // The other shop needs a shirt of its own, since a product of another shop is refused as
    // unknown.
    const QString otherShirt = addService(QStringLiteral("Chemise"), 1200, 0, other.establishment.id);
    // Two pieces, so that each of these deposits has a -02 tag for the lookup below.
    const auto otherDeposit = [&] {
        return m_service->createOrder(other, { .customerId = otherCustomer, .promisedDay = QStringLiteral("2026-03-12"),
                                               .items = { { .productId = otherShirt, .quantity = 2 } } });
    };

    // The order of the four calls makes the collisions. This shop's counter stands at 1 after the
    // first, while the other shop goes on to take 000002 and 000003; the fourth call must
    // therefore pass over both and give 000004.
    const LaundryOrder first = deposit();
    const LaundryOrder second = otherDeposit();   // its counter also gives 000001, already tagged
    const LaundryOrder third = otherDeposit();
    const LaundryOrder fourth = deposit();        // this shop's 000002 was taken by the other shop
    EXPECT_EQ(first.reference, QStringLiteral("PR-2026-P01-000001"));
    EXPECT_EQ(second.reference, QStringLiteral("PR-2026-P01-000002"));
    EXPECT_EQ(third.reference, QStringLiteral("PR-2026-P01-000003"));
    EXPECT_EQ(fourth.reference, QStringLiteral("PR-2026-P01-000004"));
    EXPECT_EQ(piecesOf(second.id).front().tagCode, QStringLiteral("PR-2026-P01-000002-01"));

    // A tag is found in its own shop only, typed in lower case with spaces around it.
    const QString tag = QStringLiteral("  pr-2026-p01-000002-02 ");
    // The lookup trims the text and ignores its case, so it finds PR-2026-P01-000002-02.
    const std::optional<LaundryItem> found = m_service->findTag(other.establishment.id, tag);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->orderId, second.id);
    // The same tag asked from this shop gives no value, just as the number never given on the next
    // line does.
    EXPECT_EQ(m_service->findTag(m_shop, tag), std::nullopt);
    EXPECT_EQ(m_service->findTag(m_shop, QStringLiteral("PR-2026-P01-000009-01")), std::nullopt);

    // Nor can this shop read, move, hand back or cancel the other shop's deposit.
    const DatabaseSnapshot before = snapshot();
    // Reading gives an empty result where the changes below throw a refusal.
    EXPECT_EQ(m_service->orderView(m_shop, second.id), std::nullopt);
    // The piece's real id is used, so only the shop check can refuse it. A piece and a deposit
    // have their own messages.
    EXPECT_EQ(businessRefusalOf([&] { m_service->setItemStatus(m_session, found->id, LaundryStatus::ready); }),
              QStringLiteral("Article introuvable."));
    // The three actions on a whole deposit must refuse alike, as if the deposit did not exist.
    for (const auto& action : std::vector<std::function<void()>> {
             [&] { m_service->setAllItems(m_session, second.id); },
             [&] { m_service->deliver(m_session, second.id, true, QString(), {}); },
             [&] { m_service->cancel(m_session, second.id, QStringLiteral("Erreur")); } })
        EXPECT_EQ(businessRefusalOf(action), QStringLiteral("Dépôt introuvable."));
    EXPECT_EQ(snapshot(), before);
}

// Three deposits are set up to differ in customer, phone, state and promised day, so each search
// below can tell them apart: 000001 for Awa Ndiaye, 000002 for Paul Eto, 000003 for the accented
// name.
TEST_F(LaundryDepositTest, ListSearchCrossesTheTabsAndMatchesEveryKey)
{
    const QString other = addCustomer(QStringLiteral("Paul Eto"), QStringLiteral("+237 677 00 00 00"));
    const LaundryOrder open = deposit();
    const LaundryOrder ready = m_service->createOrder(
        m_session, { .customerId = other, .promisedDay = QStringLiteral("2026-03-11"), .items = { { .productId = m_suit, .quantity = 1 } } });
    // Moves every piece on, which brings the deposit from the open tab to the ready one.
    m_service->setAllItems(m_session, ready.id);
    const QString guest = addCustomer(QStringLiteral("Élodie Ça"), QStringLiteral("+237 699 11 11 11"));
    const LaundryOrder accented = m_service->createOrder(
        m_session, { .customerId = guest, .promisedDay = QStringLiteral("2026-03-20"), .items = { { .productId = m_suit, .quantity = 1 } } });

    // Runs a new query per call and returns the references in list order, so order is checked as
    // well as content. The query comes back as a raw pointer without a parent, hence the
    // unique_ptr; no statuses means every tab.
    const auto listed = [&](const QString& search, std::optional<QStringList> statuses) {
        std::unique_ptr<WatchedQuery> query(m_service->watchOrders(m_shop, search, statuses, nullptr));
        QStringList references;
        for (const LaundryOrderView& view : m_service->ordersOf(*query))
            references << view.order.reference;
        return references;
    };
    const QStringList openTab = laundryTabStatuses(LaundryTab::open);
    EXPECT_EQ(listed(QString(), openTab), (QStringList { open.reference, accented.reference }));
    // A search of blanks filters nothing and leaves just the tab's own filter.
    EXPECT_EQ(listed(QStringLiteral("   "), laundryTabStatuses(LaundryTab::ready)), QStringList { ready.reference });
    EXPECT_EQ(listed(QString(), std::nullopt), (QStringList { ready.reference, open.reference, accented.reference })); // by promised day
    struct Case {
        QString search;
        QStringList expected;
    };
    // The keys are the reference, the customer's name and phone, and the tags: 000001-02 matches a
    // tag, since only the first deposit has two pieces. 03 finds 000003 alone although all the
    // days are in March, so the promised day is no key. In e%o the percent sign stands for any run
    // of characters, which fits both Eto and Élo.
    for (const Case& c : std::vector<Case> {
             { QStringLiteral("pr-2026"), { ready.reference, open.reference, accented.reference } },
             { QStringLiteral("000002"), { ready.reference } },
             { QStringLiteral("eto"), { ready.reference } },
             { QStringLiteral("NDIAYE"), { open.reference } },
             { QStringLiteral("677 00"), { ready.reference } },
             { QStringLiteral("000001-02"), { open.reference } },
             // Capitals and accents folded alike; one and two characters read in the indexes.
             { QStringLiteral("élodie"), { accented.reference } },
             { QStringLiteral("ELODIE"), { accented.reference } },
             { QStringLiteral("Élo"), { accented.reference } },
             { QStringLiteral("ça"), { accented.reference } },
             { QStringLiteral("ç"), { accented.reference } },
             { QStringLiteral("z"), {} },
             { QStringLiteral("zq"), {} },
             { QStringLiteral("03"), { accented.reference } },
             { QStringLiteral("e%o"), { ready.reference, accented.reference } },
             { QStringLiteral("zzz"), {} } }) {
        SCOPED_TRACE(c.search.toStdString());
        EXPECT_EQ(listed(c.search, std::nullopt), c.expected);
    }

    // The view carries the customer, the pieces and the sale.
    std::unique_ptr<WatchedQuery> query(m_service->watchOrdersById(m_shop, ready.id, nullptr));
    // This query is limited to one deposit, so a single optional view is read from it instead of a
    // list.
    const std::optional<LaundryOrderView> view = m_service->orderOf(*query);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->customer.fullName, QStringLiteral("Paul Eto"));
    EXPECT_EQ(view->readyCount(), 1);
    // The suit costs 5000 and nothing was paid at drop-off.
    EXPECT_EQ(view->balanceDue(), 5000);
}

// Two deposits, the sale of one taken back: the list and the deposit's own view carry the sale
// that stands alone.
TEST_F(LaundryDepositTest, ADepositWhoseSaleIsTakenBackIsListedWithoutIt)
{
    // Paid by card, which needs no open cash session.
    const LaundryOrder kept = deposit(2, { card(2000) });
    const LaundryOrder yielding = deposit(1, { card(1000) });
    // Works on the sale's id and leaves the deposit's own row in place.
    storeTakenBack(*m_database, *yielding.saleId);

    std::unique_ptr<WatchedQuery> query(m_service->watchOrders(m_shop, {}, std::nullopt, nullptr));
    QStringList sold;
    // Keeps the references of the views that carry a sale, so the deposit whose sale was taken
    // back must not be among them.
    for (const LaundryOrderView& view : m_service->ordersOf(*query))
        if (view.sale)
            sold << view.order.reference;
    EXPECT_EQ(sold, QStringList { kept.reference });
    // The view is still found and read through; only the sale inside it is empty.
    EXPECT_FALSE(m_service->orderView(m_shop, yielding.id)->sale);
}

// One row more than the list may hold, to see both that it stops and which row it drops.
TEST_F(LaundryDepositTest, ListStopsAtThreeHundredDepositsByPromisedDay)
{
    // Rows written directly: the limit is the list's, not the drop-off's.
    const QString later = QStringLiteral("2026-04-01");
    // The references run from PR-X-000 to PR-X-300, padded to three digits. Only the last row has
    // the later day; the others share one, so the row to be cut is certain whatever the order
    // among equals. The rows have neither pieces nor a sale, and are listed all the same.
    for (int i = 0; i < 301; ++i) {
        LaundryOrdersCompanion values = LaundryOrdersCompanion::insert(
            newId(), m_shop, QStringLiteral("PR-X-%1").arg(i, 3, 10, QLatin1Char('0')), m_customer, m_now,
            i == 300 ? later : QStringLiteral("2026-03-20"), m_session.user.id);
        m_database->laundryOrders().insertReturning(values);
    }
    std::unique_ptr<WatchedQuery> query(m_service->watchOrders(m_shop, QStringLiteral("pr-x"), std::nullopt, nullptr));
    const std::vector<LaundryOrderView> views = m_service->ordersOf(*query);
    ASSERT_EQ(views.size(), static_cast<std::size_t>(maxLaundryListed));
    // Fails if the limit were applied before the sort by day, or to an order other than the
    // promised day.
    EXPECT_TRUE(std::none_of(views.begin(), views.end(), [&](const LaundryOrderView& v) { return v.order.promisedDay == later; }));
}

} // namespace
