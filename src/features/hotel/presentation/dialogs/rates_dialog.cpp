/*
 * Shows and edits the tourist tax and the seasonal prices of the current session's establishment.
 * The constructor builds the controls according to the session's rights, reads the tax once and
 * opens a watched query on the seasons. Each change of that query calls redraw, which refills the
 * list from scratch. Edits go through the service and do not touch the list themselves; a stored
 * change comes back through the query. The lookup methods find a line's controls by the season id
 * that redraw stored on them as a property.
 */
#include "features/hotel/presentation/dialogs/rates_dialog.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/presentation/dialogs/season_dialog.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The label belongs to `parent`. The "role" property is a hook for style rules, while the bold
// weight is set on a copy of the label's font that must be handed back with setFont.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "sectionTitle");
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// For a season "Été" without a room type, from 2025-07-01 to 2025-08-31 at "90 €", the texts are
// "Été — tous types", "Du 01/07/2025 au 31/08/2025 inclus" and "90 € / nuit". The end day is
// printed as stored, with no day taken off, because it counts as part of the season.
SeasonLineTexts seasonLineTexts(const HotelSeason& season, const QString& formattedPrice)
{
    return { season.name + QStringLiteral(" — ") + (season.roomType ? *season.roomType : ::tr(QStringLiteral("tous types"))),
             ::tr(QStringLiteral("Du {a} au {b} inclus"),
                  { { QStringLiteral("a"), HotelDay::display(season.startDay) },
                    { QStringLiteral("b"), HotelDay::display(season.endDay) } }),
             ::tr(QStringLiteral("{a} / nuit"), { { QStringLiteral("a"), formattedPrice } }) };
}

// ::tr names the global translation function; a plain tr in a member of this class would resolve
// to QObject::tr instead.
RatesDialog::RatesDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Tarifs de l'hôtel")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ratesDialog"));
    setFixedWidth(620);
    // The session may be null. Both rights then come out false, so the tax cannot be edited and
    // the button for a new season is not created.
    const AppSession* session = m_context.currentSession();
    const bool canTax = session && session->can(QStringLiteral("settings.update"));
    const bool canSeasons = session && session->can(QStringLiteral("hotel.update"));
    const AppTheme& theme = AppTheme::light();

    body()->addWidget(heading(::tr(QStringLiteral("Taxe de séjour")), this));
    m_tax = new QLineEdit(this);
    m_tax->setObjectName(QStringLiteral("touristTaxField"));
    m_tax->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_tax->setReadOnly(!canTax);
    m_tax->setEnabled(canTax);
    auto* symbol = new QLabel(currentCurrency(session).symbol, this);
    symbol->setProperty("role", "secondary");
    m_saveTax = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
    m_saveTax->setObjectName(QStringLiteral("saveTaxButton"));
    m_saveTax->setProperty("variant", "tonal");
    m_saveTax->setEnabled(canTax);
    connect(m_saveTax, &QPushButton::clicked, this, &RatesDialog::saveTax);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Par adulte et par nuit (0 : non appliquée)")), m_tax, this));
    auto* taxRow = new QHBoxLayout;
    taxRow->addWidget(m_tax, 1);
    taxRow->addWidget(symbol);
    taxRow->addWidget(m_saveTax);
    body()->addLayout(taxRow);
    body()->addSpacing(10);

    auto* seasonsRow = new QHBoxLayout;
    seasonsRow->addWidget(heading(::tr(QStringLiteral("Saisons")), this));
    seasonsRow->addStretch(1);
    // Without the right the button is left out, not disabled, and m_newSeason stays null.
    if (canSeasons) {
        m_newSeason = new QPushButton(::tr(QStringLiteral("Saison")), this);
        m_newSeason->setObjectName(QStringLiteral("newSeasonButton"));
        m_newSeason->setProperty("variant", "text");
        m_newSeason->setIcon(appIcon(AppIconKind::add, theme.primary()));
        connect(m_newSeason, &QPushButton::clicked, this, [this] { editSeason(std::nullopt); });
        seasonsRow->addWidget(m_newSeason);
    }
    body()->addLayout(seasonsRow);
    auto* explanation = new QLabel(
        ::tr(QStringLiteral("Les réservations au tarif standard sont facturées nuit par nuit au prix de la saison ; une "
                            "saison propre à un type de chambre l'emporte sur une saison « tous types ».")),
        this);
    explanation->setWordWrap(true);
    explanation->setProperty("role", "secondary");
    body()->addWidget(explanation);
    // m_list is the widget that owns the lines and m_lines the layout that arranges them. Both
    // must exist before the first redraw at the end of this constructor.
    m_list = new QWidget(this);
    m_lines = new QVBoxLayout(m_list);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(2);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("seasonsList"));
    scroll->setWidget(m_list);
    // Lets the content widget follow the scroll area and its own layout as redraw adds or removes
    // lines.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(320);
    scroll->setMinimumHeight(120);
    body()->addWidget(scroll);

    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    HotelService& service = m_context.service<HotelService>();
    if (session) {
        const QString establishment = session->establishment.id;
        // The condition tests whether the read gave a result, not its amount: a tax of 0 is shown,
        // while a failed read leaves the field empty.
        if (const auto tax = runGuarded(this, [&] { return service.touristTax(establishment); }))
            m_tax->setText(moneyInput(session, *tax));
        // The query gets the dialog as its parent. Without a session m_query stays null, a case
        // redraw handles.
        m_query = service.watchSeasons(establishment, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &RatesDialog::redraw);
    }
    // Called directly as well, so that the list has content before the first signal, and also when
    // no query exists to send one.
    redraw();
}

void RatesDialog::saveTax()
{
    const AppSession session = m_context.requireSession();
    // Text that parseMoney cannot read becomes -1, which keeps it apart from 0, the amount that
    // the field's label defines as "no tax". The service receives the -1 like any other amount.
    const qint64 amount = parseMoney(&session, m_tax->text()).value_or(-1);
    HotelService& service = m_context.service<HotelService>();
    runGuarded(this, [&] { service.setTouristTax(session, amount); }, ::tr(QStringLiteral("Taxe de séjour enregistrée.")));
}

void RatesDialog::editSeason(const std::optional<HotelSeason>& season)
{
    // exec blocks until the season dialog closes, so it can live on the stack. Its outcome is not
    // examined, because a stored season reaches the list through m_query.
    SeasonDialog dialog(m_context, season, this);
    dialog.exec();
}

ActiveSwitch* RatesDialog::switchOf(const QString& seasonId) const
{
    // The parent tested is the season's line. isHidden, unlike isVisible, does not depend on the
    // dialog itself being on screen; it passes over a line that is hidden but still a child of
    // m_list.
    for (ActiveSwitch* toggle : m_list->findChildren<ActiveSwitch*>())
        if (toggle->property("seasonId").toString() == seasonId && !toggle->parentWidget()->isHidden())
            return toggle;
    return nullptr;
}

QToolButton* RatesDialog::editButtonOf(const QString& seasonId) const
{
    for (QToolButton* button : m_list->findChildren<QToolButton*>())
        if (button->property("seasonId").toString() == seasonId && !button->parentWidget()->isHidden())
            return button;
    return nullptr;
}

QStringList RatesDialog::lineTexts() const
{
    // These must equal the object names that redraw gives to the three labels of a line; renaming
    // one there without changing it here loses its text.
    return shownLineTexts(m_lines, { QStringLiteral("seasonTitle"), QStringLiteral("seasonDays"), QStringLiteral("seasonPrice") });
}

void RatesDialog::redraw()
{
    // Taken anew on each call, so seasons() and the lines below come from the same read of the
    // query.
    m_seasons = m_query ? HotelService::seasonsOf(*m_query) : std::vector<HotelSeason> {};
    clearLayout(m_lines);
    const AppSession* session = m_context.currentSession();
    // The right is read again instead of being kept from the constructor, so the line controls
    // follow the session as it is at this redraw.
    const bool canSeasons = session && session->can(QStringLiteral("hotel.update"));
    const AppTheme& theme = AppTheme::light();
    if (m_seasons.empty()) {
        auto* none = new QLabel(::tr(QStringLiteral("Aucune saison : le prix de chaque chambre s'applique.")), m_list);
        none->setObjectName(QStringLiteral("noSeason"));
        none->setProperty("role", "secondary");
        m_lines->addWidget(none);
    }
    for (const HotelSeason& season : m_seasons) {
        const SeasonLineTexts texts = seasonLineTexts(season, formatMoney(session, season.pricePerNight));
        auto* line = new QFrame(m_list);
        line->setObjectName(QStringLiteral("seasonLine"));
        auto* title = new QLabel(texts.title, line);
        title->setObjectName(QStringLiteral("seasonTitle"));
        QFont strong = title->font();
        strong.setWeight(QFont::DemiBold);
        auto* days = new QLabel(texts.days, line);
        days->setObjectName(QStringLiteral("seasonDays"));
        days->setProperty("role", "secondary");
        auto* price = new QLabel(texts.price, line);
        price->setObjectName(QStringLiteral("seasonPrice"));
        price->setFont(strong);
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        words->addWidget(title);
        words->addWidget(days);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(4, 6, 4, 6);
        layout->addLayout(words, 1);
        layout->addWidget(price);
        // An inactive season reads dimmed; its controls still work.
        for (QLabel* label : { title, days, price })
            label->setEnabled(season.isActive);
        if (canSeasons) {
            auto* edit = new QToolButton(line);
            edit->setObjectName(QStringLiteral("editSeasonButton"));
            edit->setProperty("seasonId", season.id);
            edit->setToolTip(::tr(QStringLiteral("Modifier")));
            edit->setAutoRaise(true);
            edit->setIcon(appIcon(AppIconKind::document, theme.primary()));
            // `season` is captured by value: the loop variable refers to an element of m_seasons,
            // which the next redraw replaces while this line's button may still exist.
            connect(edit, &QToolButton::clicked, this, [this, season] { editSeason(season); });
            auto* toggle = new ActiveSwitch(season.isActive, line);
            toggle->setProperty("seasonId", season.id);
            // The id alone is enough here, and the session is fetched at the click, not when the
            // line was built. The handler does not set the switch; the stored state arrives with
            // the next redraw.
            connect(toggle, &ActiveSwitch::toggleRequested, this, [this, id = season.id](bool wanted) {
                const AppSession current = m_context.requireSession();
                HotelService& service = m_context.service<HotelService>();
                runGuarded(this, [&] { service.setSeasonActive(current, id, wanted); });
            });
            layout->addWidget(edit);
            layout->addWidget(toggle);
        }
        m_lines->addWidget(line);
        // A new child widget counts as hidden until it is shown. Showing it here lets switchOf and
        // editButtonOf find the line at once, without waiting for the event loop or for the dialog
        // to open.
        line->show();
    }
    // Takes up the spare height below the lines, so a short list stays at the top.
    m_lines->addStretch(1);
}

QPushButton* RatesDialog::mainButton() const
{
    // The button must also be enabled: without "settings.update" it is not, and the base class's
    // choice applies. The null test covers a call made before the field is created.
    if (m_tax && m_tax->hasFocus() && m_saveTax->isEnabled())
        return m_saveTax;
    return StandardDialog::mainButton();
}
