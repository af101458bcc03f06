#include "features/settings/presentation/pages/settings_page.h"

#include "features/loyalty/presentation/loyalty_settings_card.h"
#include "features/messaging/message_templates_card.h"
#include "features/mobile_money/mobile_money_settings_card.h"

#include "features/establishments/establishments_card.h"
#include "features/settings/presentation/pages/email_settings_card.h"
#include "features/settings/presentation/pages/language_card.h"
#include "features/settings/presentation/pages/logo_card.h"
#include "features/settings/presentation/widgets/print_settings_card.h"
#include "features/settings/presentation/widgets/receipt_printer_card.h"

#include "core/constants/app_info.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "shared/widgets/page_scaffold.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using CardFactory = std::function<QWidget*(AppContext&, SettingsPage*)>;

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
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    auto* heading = new QLabel(tr(title), card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setProperty("role", "heading");
    layout->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const auto& [label, value] : rows) {
        auto* name = new QLabel(tr(label), card);
        name->setProperty("role", "secondary");
        auto* shown = new QLabel(value, card);
        shown->setObjectName(QStringLiteral("settingValue"));
        shown->setProperty("settingLabel", label);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        grid->addWidget(name, line, 0);
        grid->addWidget(shown, line, 1);
        ++line;
    }
    layout->addLayout(grid);
    return card;
}

QWidget* companyCard(AppContext& context, SettingsPage* page)
{
    const Organization& organization = context.requireSession().organization;
    const Currency currency = Currency::of(organization.currencyCode);
    return rowsCard(QStringLiteral("companyCard"), QStringLiteral("Entreprise"),
                    {
                        {QStringLiteral("Nom commercial"), organization.name},
                        {QStringLiteral("Raison sociale"), orDash(organization.legalName)},
                        {QStringLiteral("Identifiant fiscal"), orDash(organization.taxId)},
                        {QStringLiteral("Devise"), QStringLiteral("%1 (%2)").arg(currency.code, currency.symbol)},
                        {QStringLiteral("Pays"), orDash(organization.country)},
                    },
                    page);
}

QWidget* establishmentsCard(AppContext& context, SettingsPage* page)
{
    auto* card = new EstablishmentsCard(context, page);
    QObject::connect(card, &EstablishmentsCard::routeRequested, page, &SettingsPage::routeRequested);
    QObject::connect(card, &EstablishmentsCard::routeRequested, &context.navigation(), &NavigationRequests::go);
    return card;
}

QWidget* computerCard(AppContext& context, SettingsPage* page)
{
    const AppSession& session = context.requireSession();
    const Establishment& shop = session.establishment;
    return rowsCard(QStringLiteral("computerCard"), QStringLiteral("Établissement et poste"),
                    {
                        {QStringLiteral("Établissement"), QStringLiteral("%1 (%2)").arg(shop.name, shop.code)},
                        {QStringLiteral("Adresse"), shopAddressLine(shop.address, shop.city)},
                        {QStringLiteral("Fuseau horaire"), shop.timezone},
                        {QStringLiteral("Code du poste"), session.deviceShortCode},
                        {QStringLiteral("Données locales"), context.directories().root()},
                    },
                    page);
}

QWidget* versionBlock(AppContext&, SettingsPage* page)
{
    auto* block = new QWidget(page);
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

// The cards in their order. The cards of the other areas each take one line at their place.
const std::vector<CardFactory>& cardFactories()
{
    static const std::vector<CardFactory> factories = {
        companyCard,
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new LanguageCard(c, p); },
        establishmentsCard,
        // the updates card
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new LogoCard(c, p); },
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new PrintSettingsCard(c, p); },
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new ReceiptPrinterCard(c, p); },
        // the till scale card
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new EmailSettingsCard(c, p); },
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new MobileMoneySettingsCard(c, p); },
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new MessageTemplatesCard(c, p); },
        [](AppContext& c, SettingsPage* p) -> QWidget* { return new LoyaltySettingsCard(c, p); },
        computerCard,
        versionBlock,
    };
    return factories;
}

} // namespace

QString shopAddressLine(const std::optional<QString>& address, const std::optional<QString>& city)
{
    QStringList parts;
    for (const std::optional<QString>& part : {address, city}) {
        if (part && !part->trimmed().isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(", "));
}

SettingsPage::SettingsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Queued: a card may change the session from inside one of its own handlers (the switch to
    // another shop), and must not be deleted under it.
    connect(&context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &SettingsPage::rebuild,
            Qt::QueuedConnection);
    rebuild();
}

QList<QWidget*> SettingsPage::cards() const
{
    QList<QWidget*> shown;
    if (!m_column)
        return shown;
    for (int i = 0; i < m_column->count(); ++i) {
        if (QWidget* widget = m_column->itemAt(i)->widget())
            shown << widget;
    }
    return shown;
}

void SettingsPage::rebuild()
{
    if (m_scaffold)
        m_scaffold->deleteLater();
    m_scaffold = nullptr;
    m_column = nullptr;

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 8, 0);
    m_column->setSpacing(14);
    try {
        for (const CardFactory& factory : cardFactories())
            m_column->addWidget(factory(m_context, this));
    } catch (...) {
        // Shown only after sign-in; without a session nothing but the reason is shown.
        while (QLayoutItem* item = m_column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* failure = new QLabel(failureText(std::current_exception()), content);
        failure->setObjectName(QStringLiteral("settingsFailure"));
        failure->setAlignment(Qt::AlignCenter);
        m_column->addWidget(failure);
    }
    m_column->addStretch(1);
    scroll->setWidget(content);

    m_scaffold = new PageScaffold(QStringLiteral("Paramètres"), std::nullopt, {}, scroll, this);
    m_layout->addWidget(m_scaffold);
}
