/*
 * Supplies the settings area's own cards as a list of builders with their order. Nothing is built
 * when the list is made: the settings page later calls each builder with the context and a parent
 * widget. The company and computer cards turn session data into label and value pairs and hand
 * them to rowsCard for a common layout, while the language and logo cards are classes of their
 * own. The values are copied into labels, so these two cards show the session as it was when they
 * were built.
 */
#include "features/settings/presentation/pages/settings_cards.h"

#include "features/settings/presentation/pages/language_card.h"
#include "features/settings/presentation/pages/logo_card.h"

#include "core/theme/app_theme.h"
#include "core/constants/app_info.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/ostrel_wordmark.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// A value made only of spaces counts as unset and gives the dash; any other is returned as stored,
// outer spaces included.
QString orDash(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty() ? *value : QStringLiteral("—");
}

// A card of label–value rows: labels French (translated here), values as stored.
QFrame* rowsCard(const QString& objectName, const QString& title, const std::vector<std::pair<QString, QString>>& rows,
                 QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setProperty("role", "card");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(10);
    // Outside a QObject class, plain tr finds the application's own translation function; the
    // widget classes have to write ::tr, because QObject::tr would hide it.
    auto* heading = new QLabel(tr(title), card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setProperty("role", "heading");
    layout->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // The value column takes all the spare width, which leaves the labels at their natural size.
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const auto& [label, value] : rows) {
        auto* name = new QLabel(tr(label), card);
        name->setProperty("role", "secondary");
        auto* shown = new QLabel(value, card);
        // The name is the same for every value; the property below tells the rows apart and holds
        // the French label, so it does not vary with the interface language.
        shown->setObjectName(QStringLiteral("settingValue"));
        shown->setProperty("settingLabel", label);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Lets the user select and copy a value, such as the data folder or the tax number.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        grid->addWidget(name, line, 0);
        grid->addWidget(shown, line, 1);
        ++line;
    }
    layout->addLayout(grid);
    return card;
}

QWidget* companyCard(AppContext& context, QWidget* screen)
{
    // requireSession throws when no session is open; the settings page catches that while it
    // builds its cards. The reference is used only during this call.
    const Organization& organization = context.requireSession().organization;
    // The session holds just the currency code; the lookup adds the symbol, so a code EUR with the
    // symbol € would read "EUR (€)".
    const Currency currency = Currency::of(organization.currencyCode);
    return rowsCard(QStringLiteral("companyCard"), QStringLiteral("Entreprise"),
                    {
                        {QStringLiteral("Nom commercial"), organization.name},
                        {QStringLiteral("Raison sociale"), orDash(organization.legalName)},
                        {QStringLiteral("Identifiant fiscal"), orDash(organization.taxId)},
                        {QStringLiteral("Devise"), QStringLiteral("%1 (%2)").arg(currency.code, currency.symbol)},
                        {QStringLiteral("Pays"), orDash(organization.country)},
                    },
                    screen);
}

QWidget* computerCard(AppContext& context, QWidget* screen)
{
    const AppSession& session = context.requireSession();
    const Establishment& shop = session.establishment;
    // Name and code go into the text through one two-argument arg call, which replaces both
    // markers in a single pass; a shop name that itself contains "%2" stays intact.
    return rowsCard(QStringLiteral("computerCard"), QStringLiteral("Établissement et poste"),
                    {
                        {QStringLiteral("Établissement"), QStringLiteral("%1 (%2)").arg(shop.name, shop.code)},
                        {QStringLiteral("Adresse"), shopAddressLine(shop.address, shop.city)},
                        {QStringLiteral("Fuseau horaire"), shop.timezone},
                        {QStringLiteral("Code du poste"), session.deviceShortCode},
                        {QStringLiteral("Données locales"), context.directories().root()},
                    },
                    screen);
}

// The context is unused but must stay in the signature, which has to match the other builders.
QWidget* versionBlock(AppContext&, QWidget* screen)
{
    auto* block = new QWidget(screen);
    block->setObjectName(QStringLiteral("versionBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(6);
    layout->addWidget(new OstrelWordmark(40, std::nullopt, block), 0, Qt::AlignHCenter);
    auto* version = new QLabel(tr(QStringLiteral("Version {a}"), {{QStringLiteral("a"), AppInfo::version()}}), block);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setProperty("role", "secondary");
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    return block;
}

} // namespace

SettingsCardList settingsAreaCards()
{
    // The order values rise through the list, with gaps where cards of other areas can stand. The
    // three entries written out set neither permission nor module, so they leave those conditions
    // at their defaults.
    return {
        { .order = 10, .build = companyCard },
        settingsCardOf<LanguageCard>(20),
        settingsCardOf<LogoCard>(60),
        { .order = 140, .build = computerCard },
        { .order = 150, .build = versionBlock },
    };
}

QString shopAddressLine(const std::optional<QString>& address, const std::optional<QString>& city)
{
    QStringList parts;
    // The address comes before the city, and blank parts are dropped before joining so that no
    // stray comma appears: a blank address with the city "Lyon" gives "Lyon", and "3 rue Haute"
    // with "Lyon" gives "3 rue Haute, Lyon".
    for (const std::optional<QString>& part : {address, city}) {
        if (part && !part->trimmed().isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(", "));
}
