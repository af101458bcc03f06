/*
 * Turns a menu entry's icon name into something drawable in two steps: a lookup in one constant
 * table gives the kind of drawing, then the icon is built from that kind in the caller's colour.
 * The lookup reports an unknown name as an empty optional, and the icon step replaces that with a
 * fallback kind, so the choice of fallback stays out of the table. The table is the sole state and
 * nothing changes it after it is built, so calls may come in any order and equal names give equal
 * kinds.
 */
#include "shared/widgets/navigation_icon.h"

#include <QHash>

// The name has to match a key exactly, case and underscores included: "bed" is found, while "Bed"
// or an empty name gives nullopt. No nearest match is tried, so a new name needs its own line in
// the table.
std::optional<AppIconKind> navigationIconKind(const IconName& name)
{
    // Built once, on the first call, then shared by later ones; being local to the function, it is
    // ready even if that call comes during static initialisation. Several keys may share a kind,
    // but a key should stand once: QHash keeps the last value given for a repeated key, without
    // any warning, so a second "receipt" line further down would silently replace the first.
    static const QHash<QString, AppIconKind> kinds {
        // The names of the module catalogue, each with its own drawing.
        {QStringLiteral("account_balance_wallet"), AppIconKind::wallet},
        {QStringLiteral("account_tree"), AppIconKind::boxTree},
        {QStringLiteral("assignment"), AppIconKind::clipboard},
        {QStringLiteral("assignment_return"), AppIconKind::returnForm},
        {QStringLiteral("autorenew"), AppIconKind::autorenew},
        {QStringLiteral("badge"), AppIconKind::badge},
        {QStringLiteral("bar_chart"), AppIconKind::barChart},
        {QStringLiteral("bed"), AppIconKind::bed},
        {QStringLiteral("build"), AppIconKind::wrench},
        {QStringLiteral("calendar_month"), AppIconKind::calendar},
        {QStringLiteral("calendar_today"), AppIconKind::calendarToday},
        {QStringLiteral("checklist"), AppIconKind::checklist},
        {QStringLiteral("cloud_sync"), AppIconKind::cloudSync},
        {QStringLiteral("cloud_upload"), AppIconKind::cloudUpload},
        {QStringLiteral("content_cut"), AppIconKind::scissors},
        {QStringLiteral("dashboard"), AppIconKind::dashboard},
        {QStringLiteral("description"), AppIconKind::document},
        {QStringLiteral("directions_car"), AppIconKind::car},
        {QStringLiteral("event_busy"), AppIconKind::eventBusy},
        {QStringLiteral("event_note"), AppIconKind::eventNote},
        {QStringLiteral("event_seat"), AppIconKind::armchair},
        {QStringLiteral("extension"), AppIconKind::extension},
        {QStringLiteral("groups"), AppIconKind::groups},
        {QStringLiteral("handshake"), AppIconKind::handshake},
        {QStringLiteral("inventory_2"), AppIconKind::inventory},
        {QStringLiteral("local_grocery_store"), AppIconKind::basket},
        {QStringLiteral("local_laundry_service"), AppIconKind::washingMachine},
        {QStringLiteral("local_offer"), AppIconKind::priceTag},
        {QStringLiteral("local_pharmacy"), AppIconKind::pharmacyCross},
        {QStringLiteral("local_shipping"), AppIconKind::truck},
        {QStringLiteral("manage_accounts"), AppIconKind::manageAccounts},
        {QStringLiteral("medication"), AppIconKind::pill},
        {QStringLiteral("medication_liquid"), AppIconKind::medicineBottle},
        {QStringLiteral("menu_book"), AppIconKind::openBook},
        {QStringLiteral("payments"), AppIconKind::payments},
        {QStringLiteral("people"), AppIconKind::people},
        {QStringLiteral("percent"), AppIconKind::percent},
        {QStringLiteral("point_of_sale"), AppIconKind::pointOfSale},
        {QStringLiteral("policy"), AppIconKind::policy},
        {QStringLiteral("precision_manufacturing"), AppIconKind::robotArm},
        {QStringLiteral("price_change"), AppIconKind::priceChange},
        {QStringLiteral("receipt_long"), AppIconKind::receipt},
        {QStringLiteral("request_quote"), AppIconKind::quote},
        {QStringLiteral("restaurant"), AppIconKind::forkAndKnife},
        {QStringLiteral("room_service"), AppIconKind::roomService},
        {QStringLiteral("scale"), AppIconKind::scale},
        {QStringLiteral("settings"), AppIconKind::settings},
        {QStringLiteral("shopping_cart"), AppIconKind::shoppingCart},
        {QStringLiteral("shopping_cart_checkout"), AppIconKind::cartCheckout},
        {QStringLiteral("soup_kitchen"), AppIconKind::soupPot},
        {QStringLiteral("storefront"), AppIconKind::storefront},
        {QStringLiteral("table_restaurant"), AppIconKind::table},
        {QStringLiteral("view_column"), AppIconKind::shelves},
        {QStringLiteral("warehouse"), AppIconKind::warehouse},

        // Other names a descriptor may reach for, drawn as their nearest neighbour.
        {QStringLiteral("space_dashboard"), AppIconKind::dashboard},
        {QStringLiteral("analytics"), AppIconKind::barChart},
        {QStringLiteral("assessment"), AppIconKind::barChart},
        {QStringLiteral("account_balance"), AppIconKind::wallet},
        {QStringLiteral("receipt"), AppIconKind::receipt},
        {QStringLiteral("history"), AppIconKind::receipt},
        {QStringLiteral("inventory"), AppIconKind::inventory},
        {QStringLiteral("category"), AppIconKind::inventory},
        {QStringLiteral("group"), AppIconKind::people},
        {QStringLiteral("person"), AppIconKind::people},
        {QStringLiteral("store"), AppIconKind::storefront},
        {QStringLiteral("hotel"), AppIconKind::bed},
        {QStringLiteral("lock"), AppIconKind::lock},
        {QStringLiteral("admin_panel_settings"), AppIconKind::lock},
        {QStringLiteral("security"), AppIconKind::lock},
        {QStringLiteral("sync"), AppIconKind::cloudSync},
        {QStringLiteral("backup"), AppIconKind::cloudUpload},
        {QStringLiteral("event"), AppIconKind::calendar},
        {QStringLiteral("search"), AppIconKind::search},
    };
    // One search answers both whether the name is known and what it maps to. QHash::value() would
    // return a default-made kind for an unknown name, which the caller could not tell from a real
    // entry.
    const auto found = kinds.constFind(name);
    // The end iterator points at no entry, so this test must come before the dereference below.
    if (found == kinds.constEnd())
        return std::nullopt;
    // Copies the kind out of the table: "hotel" and "bed" both come back as AppIconKind::bed.
    return *found;
}

QIcon navigationIcon(const IconName& name, const QColor& color)
{
    // No table entry maps to arrowRight, so the arrow appears just for names the lookup rejects. A
    // caller that must know whether a drawing exists has to ask navigationIconKind, since the icon
    // returned here does not tell.
    return appIcon(navigationIconKind(name).value_or(AppIconKind::arrowRight), color);
}
