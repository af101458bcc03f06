/*
 * Turns the icon names that modules give their navigation entries into icons the application can
 * draw. A table reduces many names to a few drawn kinds, and navigationIcon paints the kind found
 * in the colour the caller asks for.
 */
#include "features/shell/presentation/navigation_icon.h"

#include "shared/widgets/app_icons.h"

#include <QHash>

namespace {

// Names are compared exactly, case included. An unknown name is no error: it gets an arrow, so a
// module may name an icon that the table lacks.
AppIconKind kindOf(const IconName& name)
{
    // Built once, on the first call, and only read afterwards. Keep each name unique: of two equal
    // keys the later one would win.
    static const QHash<QString, AppIconKind> kinds {
        {QStringLiteral("dashboard"), AppIconKind::barChart},
        {QStringLiteral("space_dashboard"), AppIconKind::barChart},
        {QStringLiteral("bar_chart"), AppIconKind::barChart},
        {QStringLiteral("analytics"), AppIconKind::barChart},
        {QStringLiteral("assessment"), AppIconKind::barChart},
        {QStringLiteral("point_of_sale"), AppIconKind::payments},
        {QStringLiteral("payments"), AppIconKind::payments},
        {QStringLiteral("account_balance_wallet"), AppIconKind::payments},
        {QStringLiteral("account_balance"), AppIconKind::payments},
        {QStringLiteral("receipt_long"), AppIconKind::receipt},
        {QStringLiteral("receipt"), AppIconKind::receipt},
        {QStringLiteral("request_quote"), AppIconKind::receipt},
        {QStringLiteral("description"), AppIconKind::receipt},
        {QStringLiteral("history"), AppIconKind::receipt},
        {QStringLiteral("inventory"), AppIconKind::inventory},
        {QStringLiteral("inventory_2"), AppIconKind::inventory},
        {QStringLiteral("warehouse"), AppIconKind::inventory},
        {QStringLiteral("category"), AppIconKind::inventory},
        {QStringLiteral("local_shipping"), AppIconKind::inventory},
        {QStringLiteral("shopping_cart"), AppIconKind::inventory},
        {QStringLiteral("people"), AppIconKind::people},
        {QStringLiteral("group"), AppIconKind::people},
        {QStringLiteral("groups"), AppIconKind::people},
        {QStringLiteral("badge"), AppIconKind::people},
        {QStringLiteral("manage_accounts"), AppIconKind::people},
        {QStringLiteral("person"), AppIconKind::people},
        {QStringLiteral("storefront"), AppIconKind::storefront},
        {QStringLiteral("store"), AppIconKind::storefront},
        {QStringLiteral("local_grocery_store"), AppIconKind::storefront},
        {QStringLiteral("restaurant"), AppIconKind::storefront},
        {QStringLiteral("hotel"), AppIconKind::storefront},
        {QStringLiteral("local_pharmacy"), AppIconKind::storefront},
        {QStringLiteral("lock"), AppIconKind::lock},
        {QStringLiteral("admin_panel_settings"), AppIconKind::lock},
        {QStringLiteral("security"), AppIconKind::lock},
        {QStringLiteral("sync"), AppIconKind::cloudOff},
        {QStringLiteral("cloud_sync"), AppIconKind::cloudOff},
        {QStringLiteral("backup"), AppIconKind::download},
        {QStringLiteral("settings"), AppIconKind::infoCircle},
        {QStringLiteral("calendar_month"), AppIconKind::calendar},
        {QStringLiteral("event"), AppIconKind::calendar},
        {QStringLiteral("search"), AppIconKind::search},
    };
    // In the settings module, "settings" is listed and gives infoCircle, while "extension", the
    // icon of its "Modules" entry, is not listed and gives arrowRight.
    return kinds.value(name, AppIconKind::arrowRight);
}

} // namespace

// The result depends only on the two arguments, so the same name can be asked for in several
// colours.
QIcon navigationIcon(const IconName& name, const QColor& color)
{
    return appIcon(kindOf(name), color);
}
