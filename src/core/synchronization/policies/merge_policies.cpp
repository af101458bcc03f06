/*
 * Declares, in four constant tables, how rows written on computers apart come to one result:
 * unique keys, stored totals, changes, and what other rules keep alike. Nothing here merges,
 * recounts or refuses: an entry pairs its subject with a policy, the name of the registry's rule
 * that acts and the reason in words. Each function builds its table on its first call and returns
 * that same table afterwards, so they can be called in any order. A rule that comes to act
 * differently leaves its entry here untrue until the policy and the reason are changed with it.
 */
#include "core/synchronization/policies/merge_policies.h"

// Under mergedByRule a key ends in one of two ways. Where each row is a thing of its own (shop,
// role, user, packaging), both rows stay and the one with the larger id changes its code: of ids
// a1 and b2 under code X, a1 keeps X and b2 takes another. Where the rows say one thing twice (a
// right granted, a shop linked, a medicine's record), a1 stays alone. The using enum is kept
// inside the function because the enumerator stableId shares its name with the function that
// derives ids elsewhere in the program.
const std::vector<KeyPolicy>& keyPolicies()
{
    using enum MergePolicy;
    // Fields are filled by position: table, columns, policy, rule, reason. Neighbouring literals
    // join into one text, so a comma forgotten between rule and reason still compiles, with both
    // texts in the rule and a null reason. Under stableId, equal keys give equal ids: the first
    // tier of list L, product P and quantity 10 is derived from L/P/10/0, and once one row has
    // held that key, the next from L/P/10/1. The restaurant_orders key binds open orders only,
    // which is why its rule cancels one order instead of changing a key.
    static const std::vector<KeyPolicy> policies {
        { "establishments", "organization_id,code", mergedByRule, "key_merges",
          "two shops given one code apart are two shops: the one with the smaller id keeps the code, the other takes the "
          "next free code on the computer that made it, its first warehouse and register following" },
        { "payment_methods", "establishment_id,code", mergedByRule, "key_merges",
          "two methods of one code made apart in one shop both stay with their payments: the one with the smaller id keeps "
          "the code, the other takes it followed by the end of its id, for the person to rename" },
        { "roles", "organization_id,code", mergedByRule, "key_merges",
          "two roles of one code made apart both stay with their rights and users: the one with the smaller id keeps the "
          "code, the other takes it followed by the end of its id, for the person to rename" },
        { "users", "organization_id,username", mergedByRule, "key_merges",
          "two people given one user name apart are two people: the one with the smaller id keeps the name, the other "
          "signs in with it followed by the end of its id until a person renames it" },
        { "role_permissions", "role_id,permission_id", mergedByRule, "key_merges",
          "a right granted to one role twice apart is one right: the grant with the smaller id stays" },
        { "user_establishments", "user_id,establishment_id", mergedByRule, "key_merges",
          "a user linked to one shop twice apart is one link: the link with the smaller id stays" },
        { "establishment_activities", "establishment_id,activity_type_id", mergedByRule, "key_merges",
          "a trade chosen for one shop twice apart is one trade: the row with the smaller id stays" },
        { "establishment_modules", "establishment_id,module_id", stableId, "one_time_rows",
          "its id derived from the shop and the module: a module switched on for one shop on two computers is one link" },
        { "purchases", "establishment_id,purchase_number", uniqueByConstruction, "",
          "the number holds the computer's code: each computer numbers its own purchases" },
        { "sales", "establishment_id,invoice_number", uniqueByConstruction, "",
          "the number holds the computer's code: each computer numbers its own sales" },
        { "work_orders", "establishment_id,reference", uniqueByConstruction, "",
          "the reference holds the computer's code: each computer numbers its own work orders" },
        { "laundry_items", "tag_code", uniqueByConstruction, "",
          "the tag follows its deposit's reference, which holds the computer's code" },
        { "beauty_services", "establishment_id,product_id", uniqueByConstruction, "",
          "a salon service and its product are made together, the product under a new id" },
        { "pharmacy_batches", "establishment_id,product_id,batch_number", mergedByRule, "key_merges",
          "one lot received on two computers: the lot with the smaller id stays and takes the other's ledger" },
        { "pharmacy_products", "product_id", mergedByRule, "key_merges",
          "two records of one medicine: the one with the smaller id stays" },
        { "restaurant_orders", "table_id", mergedByRule, "open_order_merge",
          "two open orders of one table merge into the first opened, which the other names (merged_into)" },
        { "staff_attendance", "employee_id,day", stableId, "one_time_rows",
          "its id derived from the employee and the day: one attendance row per employee and day on every computer; a "
          "different mark is settled with « Comparer »" },
        { "payslips", "employee_id,period", stableId, "one_time_rows",
          "the month's pay is one change of the employee and month: its payslip, expense and payment are one" },
        { "hotel_stays", "reservation_id", stableId, "one_time_rows",
          "its id derived from the reservation: a reservation checked in on two computers is one stay" },
        { "restaurant_recipes", "product_id", stableId, "one_time_rows",
          "its id derived from the dish: a dish has one recipe, revived rather than made again" },
        { "production_boms", "product_id", stableId, "one_time_rows",
          "its id derived from the product and the bill's rank: the n-th bill of materials of a product is one row, "
          "whichever computer wrote it" },
        { "price_list_items", "price_list_id,product_id,min_quantity", stableId, "one_time_rows",
          "its id derived from the list, the product, the quantity and the tier's rank: a tier of a list rewritten on "
          "two computers is one row per quantity" },
        { "service_contract_invoices", "contract_id,period_start", stableId, "one_time_rows",
          "a contract's period is invoiced once: its invoice and sale are one change of the contract and period" },
        { "product_packagings", "barcode", mergedByRule, "key_merges",
          "two packagings given one barcode apart both stay: the one with the smaller id keeps the barcode, the other takes "
          "it followed by the end of its id, for the person to correct" },
    };
    // The vector is static and const, so the reference stays valid for the rest of the program and
    // a caller can keep it without copying. The same holds for the three functions below.
    return policies;
}

// The policy belongs to the column, not to the table: a purchase's paid_amount grows with payments
// that any computer may record later, so it is recounted, while its total_amount is fixed by lines
// written along with it. A new stored total belongs with the first kind as soon as two computers
// can add to it apart, since keeping either row's figure would then lose what the other computer
// added.
const std::vector<TotalPolicy>& totalPolicies()
{
    using enum MergePolicy;
    // One name for every recounted column, which must stay equal to the name the registry gives
    // its rule. These shared texts are plain pointers to literals, which live as long as the
    // program, so the static table can keep them after the function returns.
    const char* recounted = "ledger_totals";
    // Summing again, rather than adding to the stored figure, gives one result whatever the order
    // of arrival: payments of 30 and 50 recorded apart leave 30 on one computer and 50 on the
    // other, and once both hold the two payments each finds 80. Doing it again over the same
    // ledger changes nothing.
    const char* always = "the ledger is summed again after every pulled page that touched it";
    // Holds only for a document that a single computer writes together with its lines. A total
    // that is priced again later, such as that of work_orders, or that sums no rows, such as the
    // expected amount of a hotel reservation, needs a reason of its own below.
    const char* once = "priced from the document's own lines, written with them by the one computer that makes the document";
    // A status is listed beside the amounts because it too is worked out from the ledger: left to
    // travel as an ordinary value, it could call a sale unpaid next to a paid amount that covers
    // it. The columns written with their rows name no rule, since nothing has to act on them when
    // they arrive. The two parts of a return go together: of a return of 100 with 60 paid back, 40
    // is credited, and both figures arrive in the same row.
    static const std::vector<TotalPolicy> policies {
        { "cash_sessions", "expected_balance", recountedFromLedger, recounted, always },
        { "cash_sessions", "difference", recountedFromLedger, recounted, "follows the expected balance once the drawer is counted" },
        { "sales", "paid_amount", recountedFromLedger, recounted, always },
        { "sales", "balance_due", recountedFromLedger, recounted, always },
        { "sales", "status", recountedFromLedger, recounted, "while the sale is open, paid or not as its ledger says" },
        { "invoices", "status", recountedFromLedger, recounted, "follows its sale's recount" },
        { "purchases", "paid_amount", recountedFromLedger, recounted, always },
        { "purchases", "received_amount", recountedFromLedger, recounted, always },
        { "purchases", "returned_amount", recountedFromLedger, recounted, always },
        { "purchases", "status", recountedFromLedger, recounted,
          "received or not as its lines' quantities say; cancelled only while nothing came in and nothing was paid" },
        { "purchase_items", "quantity_received", recountedFromLedger, recounted, always },
        { "purchase_items", "quantity_returned", recountedFromLedger, recounted, always },
        { "work_order_items", "issued_quantity", recountedFromLedger, recounted, always },
        { "production_order_items", "consumed_quantity", recountedFromLedger, recounted, always },
        { "production_orders", "produced_quantity", recountedFromLedger, recounted, always },
        { "pharmacy_batches", "quantity", recountedFromLedger, recounted, always },
        { "pharmacy_batches", "initial_quantity", recountedFromLedger, recounted, always },
        { "sales", "subtotal", writtenWithItsRows, "", once },
        { "sales", "total_amount", writtenWithItsRows, "", once },
        { "sales", "tax_amount", writtenWithItsRows, "", once },
        { "purchases", "subtotal", writtenWithItsRows, "", once },
        { "purchases", "total_amount", writtenWithItsRows, "", once },
        { "sale_returns", "total_amount", writtenWithItsRows, "", once },
        { "purchases", "tax_amount", writtenWithItsRows, "", once },
        { "sale_returns", "tax_amount", writtenWithItsRows, "", once },
        { "sale_returns", "credited_amount", writtenWithItsRows, "", "what of the return's total is credited rather than "
          "refunded, written with the return, which travels whole" },
        { "sale_returns", "refunded_amount", writtenWithItsRows, "", "what of the return's total is paid back, written "
          "with the return and its refund, which travel whole" },
        { "held_tickets", "total_amount", writtenWithItsRows, "", once },
        { "held_tickets", "item_count", writtenWithItsRows, "", once },
        { "laundry_orders", "total_amount", writtenWithItsRows, "", once },
        { "service_quotes", "total_amount", writtenWithItsRows, "", once },
        { "work_orders", "total_amount", writtenWithItsRows, "", "priced again from its lines with every change of them" },
        { "hotel_reservations", "expected_amount", writtenWithItsRows, "",
          "the nights' price worked out when the reservation is written, not a sum of other rows" },
        { "payslips", "advances", writtenWithItsRows, "",
          "the advances the month's pay deducts, written with the payslip by the one change of the employee and month" },
    };
    return policies;
}

// An entry names either a one-time change or an event that a rule looks after, such as a table
// booked. For a one-time change the name has to be the one its OneTimeChangeKind carries, which is
// also part of the ids it writes: renaming the kind changes those ids, and two computers that use
// different names would no longer write the same rows. Ids alone settle only changes that write
// alike; where the two computers may have written different rows, as with two returns or two
// bills, a rule takes one back or merges them.
const std::vector<ChangePolicy>& changePolicies()
{
    using enum MergePolicy;
    // For example, a sale S cancelled on two computers: each derives its first id from
    // once/sale_cancellation and S/0, the second from S/1, and so on, so the second computer to
    // send meets its own rows already there instead of restocking twice.
    const char* derived = "its rows take ids derived from what it acts on, the same on every computer";
    static const std::vector<ChangePolicy> policies {
        { "sale_return", mergedByRule, "return_take_back",
          "one unit returned on two computers: the first return stands, the other is taken back" },
        { "restaurant_bill", mergedByRule, "bill_take_back",
          "one order's lines billed on two computers: each sale line names the order line it bills, the bill with the "
          "smaller id stands and any computer holding both takes the other back, its stock movements reversed under ids "
          "derived from the movements they reverse, its notice under an id derived from the sale, and a line only it "
          "held opened again to bill with the same values on every computer" },
        { "production_completion", mergedByRule, "completion_take_back",
          "one production order completed on two computers: one completion stands" },
        { "kitchen_send", mergedByRule, "kitchen_sends",
          "one line sent to the kitchen on two computers: its smaller ticket stands" },
        { "sale_cancellation", stableId, "one_time_rows", derived },
        // What it writes is the purchase's status alone; made apart from a receipt or a payment
        // of the purchase, it does not stand: the status is recounted from the ledger, goods in
        // and money out being what happened, and the person is told (ledger_totals.h).
        { "purchase_cancellation", stableId, "one_time_rows", derived },
        { "expense_cancellation", stableId, "one_time_rows", derived },
        { "transfer_reception", stableId, "one_time_rows",
          "its rows take ids derived from the transfer, and a product it copies one named by the receiving shop and the "
          "product's reference (else barcode, else name); a line booked in on two computers into two products of one "
          "reference follows the account's copy of its movement (rules/received_products.h)" },
        { "quote_invoicing", stableId, "one_time_rows", derived },
        { "work_order_invoicing", stableId, "one_time_rows", derived },
        // Two sales finished from one ticket at two tills apart both stand (goods and money moved);
        // every computer that holds both is told, naming them (rules/held_ticket_sales.h).
        { "held_ticket_take_up", stableId, "one_time_rows", derived },
        { "hotel_charge_billing", stableId, "one_time_rows", derived },
        { "month_pay", stableId, "one_time_rows", derived },
        { "contract_invoicing", stableId, "one_time_rows", derived },
        { "work_order_start", stableId, "one_time_rows", derived },
        { "laundry_delivery", stableId, "one_time_rows", derived },
        // Refused here when one computer is asked twice (the schema's slot rules check this
        // computer's writes); made apart, both bookings are written and the person moves one.
        { "table_booking", keptWithNotice, "booking_clashes",
          "one table booked for one slot on two computers: both bookings stay, a notice names them and the later one to move" },
        { "room_reservation", keptWithNotice, "booking_clashes",
          "one room reserved for one night on two computers: both reservations stay, a notice names them and the later one to "
          "move" },
        { "salon_appointment", keptWithNotice, "booking_clashes",
          "one staff member booked for one slot on two computers: both appointments stay, a notice names them and the later "
          "one to move" },
        { "work_order_opening", keptWithNotice, "open_work_orders",
          "one vehicle received on two computers apart: both orders stay, with a notice to deliver or cancel the "
          "duplicate; their parts, deposits, quote and tasks cannot be joined without invoicing the job twice" },
    };
    return policies;
}

// Here the rule's name comes first, before the policy, unlike in the three tables above. Both
// leading fields are texts, so an entry written in the wrong order still compiles and would name a
// rule that does not exist. No entry may leave the rule empty, as the rule itself is what the
// entry is about.
const std::vector<RulePolicy>& rulePolicies()
{
    using enum MergePolicy;
    // Some cases in numbers. With version 5 held, a pulled row at 4 or 5 is not written and one at
    // 6 goes on. Of 3 units sold with a standing return of 2, a further return of 2 is refused
    // whole, not cut down to the 1 that is left. A balance made of movements +4, -3 and -2 is -1
    // on every computer that holds all three: it is not raised to zero, and shortfall_notices
    // tells the person. The stock balances are listed here, not among the totals, because they
    // never travel.
    static const std::vector<RulePolicy> policies {
        { "newer_version", "a row changed on two computers apart", decidedByRule,
          "a pulled row at or below the version held here is not written: every computer keeps the higher version, and "
          "the account refuses a push below the one it holds, a conflict the person settles with « Comparer »" },
        { "till_money_twice", "the cash a one-time change moved at two tills", keptWithNotice,
          "each cashier handed over or took in the money: the second till keeps its movement in its own session under "
          "an id of its own, each drawer's expected cash stays what it holds, and that till is told what to get or give "
          "back" },
        { "typed_reasons", "the reasons two persons typed for one change made apart", mergedByRule,
          "a document cancelled on two computers with two reasons ends cancelled once with both reasons in its notes" },
        { "whole_documents", "a bill made twice by one one-time change", decidedByRule,
          "header, lines and invoice row are taken whole from the account's copy, never column by column, so that the "
          "bill adds up and keeps one number; this computer is told what its own version said" },
        { "returns_beyond_sold", "a return beyond what is left of its sale line", refusedWhole,
          "once the take-backs settled which returns stand, a return still beyond what was sold comes in with neither "
          "its refund nor its stock, one conflict with its reason" },
        { "billed_order_cancellation", "a table's order billed at one till and cancelled at another", decidedByRule,
          "the bill stands whatever the versions (its money was taken, its stock went out), the cancellation yields "
          "and the person is told; cancelling the sale undoes it" },
        { "received_products", "a transfer's line booked in on two computers into two products", decidedByRule,
          "the account's copy of the movement stands: the goods are moved into the account's product, in once, and "
          "the product left empty is the person's to merge or rename" },
        { "stock_balances", "each computer's stock balances, which never travel", recountedFromLedger,
          "every stock movement a computer writes, pulled or written by a rule (a take-back's reversal, the account's "
          "copy of a movement), is added to its balance in the movement's own savepoint: the balance is the sum of the "
          "movements it holds" },
        { "closed_sessions", "a cash session closed on its till", decidedByRule,
          "a session closed on its till stays closed with the figures of its close on every computer, whichever version "
          "a person keeps; a movement that reaches it after its close stays beside it, out of its figures, and is told" },
        { "service_rules", "cash_sessions: one open session per cashier and register", keptAsConflict,
          "a second open session made apart is written all the same, since both hold money taken at a till, and is a "
          "conflict until a person closes one of the two, which closes it on every computer" },
        { "held_ticket_sales", "two sales finished from one held ticket at two tills apart", keptWithNotice,
          "both sales stand, each moved goods and took money; every computer that holds both names them in one notice, "
          "which closes itself once one is cancelled" },
        { "shortfall_notices", "a stock or a lot taken below zero by two counters apart", keptWithNotice,
          "nothing is refused or undone, the goods left; every computer whose figure falls below zero says so once, "
          "naming the article or the lot" },
    };
    return policies;
}
