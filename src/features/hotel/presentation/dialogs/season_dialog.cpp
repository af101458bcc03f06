/*
 * Shows the form of one hotel season and hands what was entered to the hotel service. The
 * constructor puts the season, or the defaults of a new one, into the fields and into `m_first`,
 * `m_last` and `m_roomType`. The type box and the period picker then update those members, while
 * name and price stay in their line edits until the save. `submit` runs `save`, whose result
 * decides whether the dialog closes, and `m_saved` keeps what the service returned.
 */
#include "features/hotel/presentation/dialogs/season_dialog.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/domain/hotel_models.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/period_picker_dialog.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SeasonDialog::SeasonDialog(AppContext& context, const std::optional<HotelSeason>& season, QWidget* parent)
    : StandardDialog(season ? ::tr(QStringLiteral("Modifier la saison")) : ::tr(QStringLiteral("Nouvelle saison")), parent)
    , m_context(context)
    , m_season(season)
{
    setObjectName(QStringLiteral("seasonDialog"));
    setFixedWidth(420);
    const AppSession* session = m_context.currentSession();
    HotelService& service = m_context.service<HotelService>();
    const QDate today = HotelDay::toDate(service.today());
    // Days are QDate here and hotel day strings in the season and the service. A new season opened
    // on the 1st of March runs to the 31st, 30 days later, both ends included.
    m_first = season ? HotelDay::toDate(season->startDay) : today;
    m_last = season ? HotelDay::toDate(season->endDay) : today.addDays(30);
    m_roomType = season ? season->roomType : std::nullopt;

    m_name = new QLineEdit(season ? season->name : QString(), this);
    m_name->setObjectName(QStringLiteral("seasonNameField"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("seasonTypeField"));
    m_type->addItem(::tr(QStringLiteral("Tous les types")), QString());
    // The types in use now: those of the rooms that are neither deleted nor withdrawn.
    QStringList types;
    // Without a session, or when the rooms can't be read, the list stays empty and "Tous les
    // types" is the sole entry.
    if (session) {
        const auto rooms = runGuarded(this, [&] { return service.rooms(session->establishment.id); });
        for (const HotelRoom& room : rooms.value_or(std::vector<HotelRoom> {}))
            if (!types.contains(room.roomType))
                types << room.roomType;
    }
    types.sort();
    for (const QString& type : types)
        m_type->addItem(type, type);
    // `findData` gives -1 for a type that no listed room has. The box then shows entry 0, but
    // `m_roomType` still holds the season's own type, and that is what gets saved.
    const int shown = m_roomType ? m_type->findData(*m_roomType) : 0;
    m_type->setCurrentIndex(shown > 0 ? shown : 0);
    // `activated` answers a choice by the user, not the `setCurrentIndex` above, so opening the
    // dialog leaves the type alone. The first entry carries an empty string, turned here into no
    // type.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const QString type = m_type->itemData(index).toString();
        m_roomType = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
    });
    m_days = new QPushButton(this);
    m_days->setObjectName(QStringLiteral("seasonDaysButton"));
    m_days->setIcon(appIcon(AppIconKind::calendar, AppTheme::light().primary()));
    connect(m_days, &QPushButton::clicked, this, &SeasonDialog::pickDays);
    m_price = new QLineEdit(season ? moneyInput(session, season->pricePerNight) : QString(), this);
    m_price->setObjectName(QStringLiteral("seasonPriceField"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* symbol = new QLabel(currentCurrency(session).symbol, this);
    symbol->setProperty("role", "secondary");

    body()->addWidget(fieldLabel(::tr(QStringLiteral("Nom (Fêtes, haute saison…) *")), m_name, this));
    body()->addWidget(m_name);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Type de chambre")), m_type, this));
    body()->addWidget(m_type);
    body()->addWidget(m_days);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Prix par nuit *")), m_price, this));
    auto* price = new QHBoxLayout;
    price->addWidget(m_price, 1);
    price->addWidget(symbol);
    body()->addLayout(price);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    setSubmit([this] { return save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
    // Writes the label of `m_days`, which has no text before this call, so the button has to exist
    // by now.
    setDays(m_first, m_last);
    m_name->setFocus();
}

void SeasonDialog::setDays(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last;
    m_days->setText(::tr(QStringLiteral("Du {a} au {b} inclus"),
                         { { QStringLiteral("a"), HotelDay::display(HotelDay::fromDate(first)) },
                           { QStringLiteral("b"), HotelDay::display(HotelDay::fromDate(last)) } }));
}

void SeasonDialog::pickDays()
{
    // A picker closed without a choice leaves the days and the label as they were.
    const std::optional<DayPeriod> chosen =
        PeriodPickerDialog::ask(this, { m_first, m_last }, QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (chosen)
        setDays(chosen->first, chosen->last);
}

bool SeasonDialog::save()
{
    const AppSession session = m_context.requireSession();
    // Text that doesn't parse becomes -1, which stays distinct from a typed price of 0 when it
    // reaches the service.
    const qint64 price = parseMoney(&session, m_price->text()).value_or(-1);
    HotelService& service = m_context.service<HotelService>();
    // Replaced at each attempt, so it is empty again after a refusal. The id goes along when a
    // season is edited and is absent for a new one.
    m_saved = runGuarded(this, [&] {
        return service.saveSeason(session, m_season ? std::optional<QString>(m_season->id) : std::nullopt, m_name->text(),
                                  m_roomType, HotelDay::fromDate(m_first), HotelDay::fromDate(m_last), price);
    });
    return m_saved.has_value();
}
