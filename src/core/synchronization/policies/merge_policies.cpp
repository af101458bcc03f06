#include "core/synchronization/policies/merge_policies.h"

const std::vector<const char*>& mergeRuleNames()
{
    using namespace merge_rules;
    static const std::vector<const char*> names { keyMerges,    openOrderMerge,     ledgerTotals,  returnTakeBack,
                                                  billTakeBack, completionTakeBack, kitchenSends, oneTimeChange,
                                                  bookingClashes, openWorkOrders, closedSessions };
    return names;
}

const std::vector<KeyPolicy>& keyPolicies()
{
    using enum MergePolicy;
    static const std::vector<KeyPolicy> policies {
        { "establishments", "organization_id,code", mergedByRule, merge_rules::keyMerges,
          "two shops given one code apart are two shops: the one with the smaller id keeps the code, the other takes the "
          "next free code on the computer that made it, its first warehouse and register following" },
        { "payment_methods", "establishment_id,code", mergedByRule, merge_rules::keyMerges,
          "two methods of one code made apart in one shop both stay with their payments: the one with the smaller id keeps "
          "the code, the other takes it followed by the end of its id, for the person to rename" },
        { "roles", "organization_id,code", mergedByRule, merge_rules::keyMerges,
          "two roles of one code made apart both stay with their rights and users: the one with the smaller id keeps the "
          "code, the other takes it followed by the end of its id, for the person to rename" },
        { "users", "organization_id,username", mergedByRule, merge_rules::keyMerges,
          "two people given one user name apart are two people: the one with the smaller id keeps the name, the other "
          "signs in with it followed by the end of its id until a person renames it" },
        { "role_permissions", "role_id,permission_id", mergedByRule, merge_rules::keyMerges,
          "a right granted to one role twice apart is one right: the grant with the smaller id stays" },
        { "user_establishments", "user_id,establishment_id", mergedByRule, merge_rules::keyMerges,
          "a user linked to one shop twice apart is one link: the link with the smaller id stays" },
        { "establishment_activities", "establishment_id,activity_type_id", mergedByRule, merge_rules::keyMerges,
          "a trade chosen for one shop twice apart is one trade: the row with the smaller id stays" },
        { "establishment_modules", "establishment_id,module_id", stableId, "stableId(establishment_module, shop/module)",
          "a module switched on for one shop on two computers is one link" },
        { "purchases", "establishment_id,purchase_number", uniqueByConstruction, "the number holds the computer's code",
          "each computer numbers its own purchases" },
        { "sales", "establishment_id,invoice_number", uniqueByConstruction, "the number holds the computer's code",
          "each computer numbers its own sales" },
        { "work_orders", "establishment_id,reference", uniqueByConstruction, "the reference holds the computer's code",
          "each computer numbers its own work orders" },
        { "laundry_items", "tag_code", uniqueByConstruction, "the tag follows its deposit's reference",
          "the deposit's reference holds the computer's code" },
        { "beauty_services", "establishment_id,product_id", uniqueByConstruction, "its product is made with it",
          "a salon service and its product are made together, the product under a new id" },
        { "pharmacy_batches", "establishment_id,product_id,batch_number", mergedByRule, merge_rules::keyMerges,
          "one lot received on two computers: the lot with the smaller id stays and takes the other's ledger" },
        { "pharmacy_products", "product_id", mergedByRule, merge_rules::keyMerges,
          "two records of one medicine: the one with the smaller id stays" },
        { "restaurant_orders", "table_id", mergedByRule, merge_rules::openOrderMerge,
          "two open orders of one table merge into the first opened, which the other names (merged_into)" },
        { "staff_attendance", "employee_id,day", stableId, "stableId(staff_attendance, employee/day)",
          "one attendance row per employee and day on every computer; a different mark is settled with « Comparer »" },
        { "payslips", "employee_id,period", stableId, merge_rules::oneTimeChange,
          "the month's pay is one change of the employee and month: its payslip, expense and payment are one" },
        { "hotel_stays", "reservation_id", stableId, "stableId(hotel_stay, reservation)",
          "a reservation checked in on two computers is one stay" },
        { "restaurant_recipes", "product_id", stableId, "stableId(restaurant_recipe, dish)",
          "a dish has one recipe, revived rather than made again" },
        { "production_boms", "product_id", stableId, "stableId(production_bom, product/n-th bill)",
          "the n-th bill of materials of a product is one row, whichever computer wrote it" },
        { "price_list_items", "price_list_id,product_id,min_quantity", stableId,
          "stableId(price_list_item, list/product/quantity/n-th tier)",
          "a tier of a list rewritten on two computers is one row per quantity" },
        { "service_contract_invoices", "contract_id,period_start", stableId, merge_rules::oneTimeChange,
          "a contract's period is invoiced once: its invoice and sale are one change of the contract and period" },
        { "product_packagings", "barcode", mergedByRule, merge_rules::keyMerges,
          "two packagings given one barcode apart both stay: the one with the smaller id keeps the barcode, the other takes "
          "it followed by the end of its id, for the person to correct" },
    };
    return policies;
}

const std::vector<TotalPolicy>& totalPolicies()
{
    using enum MergePolicy;
    const char* recounted = merge_rules::ledgerTotals;
    const char* always = "the ledger is summed again after every pulled page that touched it";
    const char* once = "priced from the document's own lines, written with them by the one computer that makes the document";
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
        { "purchases", "subtotal", writtenWithItsRows, "", once },
        { "purchases", "total_amount", writtenWithItsRows, "", once },
        { "sale_returns", "total_amount", writtenWithItsRows, "", once },
        { "held_tickets", "total_amount", writtenWithItsRows, "", once },
        { "held_tickets", "item_count", writtenWithItsRows, "", once },
        { "laundry_orders", "total_amount", writtenWithItsRows, "", once },
        { "service_quotes", "total_amount", writtenWithItsRows, "", once },
        { "work_orders", "total_amount", writtenWithItsRows, "", "priced again from its lines with every change of them" },
        { "hotel_reservations", "expected_amount", writtenWithItsRows, "",
          "the nights' price worked out when the reservation is written, not a sum of other rows" },
    };
    return policies;
}

const std::vector<ChangePolicy>& changePolicies()
{
    using enum MergePolicy;
    const char* derived = "its rows take ids derived from what it acts on, the same on every computer";
    static const std::vector<ChangePolicy> policies {
        { "sale_return", mergedByRule, merge_rules::returnTakeBack,
          "one unit returned on two computers: the first return stands, the other is taken back" },
        { "restaurant_bill", mergedByRule, merge_rules::billTakeBack,
          "one order's lines billed on two computers: each sale line names the order line it bills, the bill with the "
          "smaller id stands and any computer holding both takes the other back, its stock movements reversed under ids "
          "derived from the movements they reverse, its notice under an id derived from the sale, and a line only it "
          "held opened again to bill with the same values on every computer" },
        { "production_completion", mergedByRule, merge_rules::completionTakeBack,
          "one production order completed on two computers: one completion stands" },
        { "kitchen_send", mergedByRule, merge_rules::kitchenSends,
          "one line sent to the kitchen on two computers: its smaller ticket stands" },
        { "sale_cancellation", stableId, merge_rules::oneTimeChange, derived },
        // What it writes is the purchase's status alone; made apart from a receipt or a payment
        // of the purchase, it does not stand: the status is recounted from the ledger, goods in
        // and money out being what happened, and the person is told (ledger_totals.h).
        { "purchase_cancellation", stableId, merge_rules::oneTimeChange, derived },
        { "expense_cancellation", stableId, merge_rules::oneTimeChange, derived },
        { "transfer_reception", stableId, merge_rules::oneTimeChange,
          "its rows take ids derived from the transfer, and a product it copies one named by the receiving shop and the "
          "product's reference (else barcode, else name); a line booked in on two computers into two products of one "
          "reference follows the account's copy of its movement (rules/received_products.h)" },
        { "quote_invoicing", stableId, merge_rules::oneTimeChange, derived },
        { "work_order_invoicing", stableId, merge_rules::oneTimeChange, derived },
        // Two sales finished from one ticket at two tills apart both stand (goods and money moved);
        // every computer that holds both is told, naming them (rules/held_ticket_sales.h).
        { "held_ticket_take_up", stableId, merge_rules::oneTimeChange, derived },
        { "hotel_charge_billing", stableId, merge_rules::oneTimeChange, derived },
        { "month_pay", stableId, merge_rules::oneTimeChange, derived },
        { "contract_invoicing", stableId, merge_rules::oneTimeChange, derived },
        { "work_order_start", stableId, merge_rules::oneTimeChange, derived },
        { "laundry_delivery", stableId, merge_rules::oneTimeChange, derived },
        // Refused here when one computer is asked twice (the schema's slot rules check this
        // computer's writes); made apart, both bookings are written and the person moves one.
        { "table_booking", keptWithNotice, merge_rules::bookingClashes,
          "one table booked for one slot on two computers: both bookings stay, a notice names them and the later one to move" },
        { "room_reservation", keptWithNotice, merge_rules::bookingClashes,
          "one room reserved for one night on two computers: both reservations stay, a notice names them and the later one to "
          "move" },
        { "salon_appointment", keptWithNotice, merge_rules::bookingClashes,
          "one staff member booked for one slot on two computers: both appointments stay, a notice names them and the later "
          "one to move" },
        { "cash_session_close", mergedByRule, merge_rules::closedSessions,
          "a session closed on its till stays closed with the figures of its close on every computer, whichever version "
          "a person keeps; a movement that reaches it after its close stays beside it, out of its figures, and is told" },
        { "work_order_opening", keptWithNotice, merge_rules::openWorkOrders,
          "one vehicle received on two computers apart: both orders stay, with a notice to deliver or cancel the "
          "duplicate; their parts, deposits, quote and tasks cannot be joined without invoicing the job twice" },
    };
    return policies;
}
