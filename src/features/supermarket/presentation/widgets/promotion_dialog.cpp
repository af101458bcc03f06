/*
 * Shows a form for one promotion and hands a PromotionDraft to SupermarketService when the user
 * saves. The constructor sets the codes, target id and dates first, then builds the widgets from
 * them, and ends with chooseKind, which leads to chooseTargetType and fillTargets. The kind,
 * target and days live in members that the handlers update, while the name, amounts and weekday
 * chips are read from their widgets only when draft is called. Saving goes through
 * StandardDialog::submit to save, which checks the order of the days before it builds the draft.
 */
#include "features/supermarket/presentation/widgets/promotion_dialog.h"

#include "features/supermarket/data/supermarket_service.h"
#include "features/supermarket/presentation/widgets/screen_states.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/inputs/typed_days.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// 1000 bp shows 10, 1250 shows 12,5, 1005 shows 10,05.
QString rateText(qint64 bp)
{
    // A basis point is a hundredth of a percent, so the whole percents are the quotient and the
    // decimals the remainder: 1250 gives 12 and 50.
    QString text = QString::number(bp / 100);
    if (bp % 100 != 0) {
        // Padding to two digits keeps the place of a small remainder: for 1005 the remainder 5
        // becomes "05", where a bare "5" would read as 10,5. One trailing zero is then cut, so
        // 1250 goes from "50" to "5". Both digits can't be zero here, as the test above leaves
        // those rates out.
        QString fraction = QStringLiteral("%1").arg(bp % 100, 2, 10, QLatin1Char('0'));
        if (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char(',') + fraction;
    }
    return text;
}

// The stored price in major units, with a decimal comma when the currency has decimals.
QString priceText(const AppSession* session, qint64 minor)
{
    return moneyInput(session, minor).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Gives nothing for a blank field, for text such as "2,5" or "3 x", and for a number too large for
// qint64. Zero and negative numbers do come through, so a result means "a whole number was typed",
// not that it suits a promotion.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    return label;
}

} // namespace

// With no promotion given, the form starts as a percent discount on a product, from today, with no
// last day and no target. With one, every field starts from PromotionDraft::of, the same type that
// draft returns, so loading and saving share one shape.
PromotionDialog::PromotionDialog(AppContext& context, Targets targets, const std::optional<Promotion>& promotion,
                                 QWidget* parent)
    : StandardDialog(promotion ? ::tr(QStringLiteral("Promotion {a}"), { { QStringLiteral("a"), promotion->name } })
                               : ::tr(QStringLiteral("Nouvelle promotion")),
                     parent)
    , m_context(context)
    , m_session(context.currentSession())
    , m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("promotionDialog"));
    setMinimumWidth(520);
    const std::optional<PromotionDraft> stored = promotion ? std::optional(PromotionDraft::of(*promotion)) : std::nullopt;
    if (promotion)
        m_promotionId = promotion->id;
    // These codes are the form's real state and the boxes only display them. They are set before
    // the widgets because the chooseKind call at the end of the constructor reads them to fill the
    // boxes.
    m_kindCode = stored ? stored->kind : QStringLiteral("percent");
    m_targetTypeCode = stored ? stored->targetType : QStringLiteral("product");
    m_targetId = stored ? stored->targetId : std::nullopt;
    // The stored moment is turned to local time before its date is taken: a promotion starting at
    // local midnight may fall on the previous day in UTC.
    m_start = stored ? stored->startsAt.toLocalTime().date() : SystemClock().today();
    // The last day is the calendar day before the end's local date.
    if (stored && stored->endsAt)
        m_lastDay = stored->endsAt->toLocalTime().addMSecs(-1).date();

    m_name = new QLineEdit(stored ? stored->name : QString(), this);
    m_name->setObjectName(QStringLiteral("promotionName"));
    m_name->setPlaceholderText(::tr(QStringLiteral("Fêtes de fin d'année, Huile 3 pour 2…")));

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("promotionKind"));
    for (const PromotionChoice& kind : promotionKinds())
        m_kind->addItem(QString::fromUtf8(kind.label), QString::fromLatin1(kind.code));
    // findData gives -1 for a code that isn't listed; the max turns that into the first entry, so
    // the box isn't left blank.
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(m_kindCode)));

    m_values = new QStackedWidget(this);
    auto* percentPage = new QWidget(m_values);
    auto* percentLayout = new QVBoxLayout(percentPage);
    percentLayout->setContentsMargins(0, 0, 0, 0);
    percentLayout->addWidget(new QLabel(::tr(QStringLiteral("Remise (%)")), percentPage));
    auto* percentRow = new QHBoxLayout;
    m_percent = new QLineEdit(stored && stored->percentBp ? rateText(*stored->percentBp) : QString(), percentPage);
    m_percent->setObjectName(QStringLiteral("promotionPercent"));
    percentRow->addWidget(m_percent, 1);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), percentPage));
    percentLayout->addLayout(percentRow);
    auto* pricePage = new QWidget(m_values);
    auto* priceLayout = new QVBoxLayout(pricePage);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    priceLayout->addWidget(new QLabel(::tr(QStringLiteral("Prix promotionnel ({a})"),
                                           { { QStringLiteral("a"), currentCurrency(m_session).symbol } }),
                                      pricePage));
    m_price = new QLineEdit(stored && stored->price ? priceText(m_session, *stored->price) : QString(), pricePage);
    m_price->setObjectName(QStringLiteral("promotionPrice"));
    priceLayout->addWidget(m_price);
    auto* lotPage = new QWidget(m_values);
    auto* lotLayout = new QHBoxLayout(lotPage);
    lotLayout->setContentsMargins(0, 0, 0, 0);
    // A new promotion proposes 3 bought for 2 paid. These fields are filled whatever the kind, so
    // draft finds numbers in them even when their page was never shown.
    m_buy = new QLineEdit(QString::number(stored && stored->buyQuantity ? *stored->buyQuantity : 3), lotPage);
    m_buy->setObjectName(QStringLiteral("promotionBuy"));
    m_pay = new QLineEdit(QString::number(stored && stored->payQuantity ? *stored->payQuantity : 2), lotPage);
    m_pay->setObjectName(QStringLiteral("promotionPay"));
    for (auto [label, field] : { std::pair { QStringLiteral("Articles achetés"), m_buy },
                                 std::pair { QStringLiteral("Articles payés"), m_pay } }) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(::tr(label), lotPage));
        column->addWidget(field);
        lotLayout->addLayout(column, 1);
    }
    // The order of these three calls fixes the page numbers that chooseKind uses: 0 for the
    // percent, 1 for the price, 2 for the lot. A page added in between would shift them.
    m_values->addWidget(percentPage);
    m_values->addWidget(pricePage);
    m_values->addWidget(lotPage);

    m_targetType = new QComboBox(this);
    m_targetType->setObjectName(QStringLiteral("promotionTargetType"));
    m_targetLabel = new QLabel(this);
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("promotionTarget"));
    // Typing filters the entries (every active product for a product target).
    m_target->setEditable(true);
    // By default an editable box adds the typed text as a new entry on Enter. Such an entry would
    // carry no id, so insertion is turned off and the list holds only what fillTargets put there.
    m_target->setInsertPolicy(QComboBox::NoInsert);
    // The completer exists only once the box is editable, so this has to stay after setEditable.
    // Matching anywhere in the name needs the popup mode set next, since a match in the middle
    // can't be completed inline.
    m_target->completer()->setFilterMode(Qt::MatchContains);
    m_target->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // The width follows a fixed count of characters rather than the longest name, so a long
    // product name doesn't widen the dialog.
    m_target->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_target->setMinimumContentsLength(20);

    m_startButton = new QPushButton(this);
    m_startButton->setObjectName(QStringLiteral("promotionStart"));
    m_startButton->setIcon(appIcon(AppIconKind::calendar, AppTheme::light().primary()));
    m_endButton = new QPushButton(this);
    m_endButton->setObjectName(QStringLiteral("promotionEnd"));
    m_endButton->setIcon(appIcon(AppIconKind::calendar, AppTheme::light().primary()));
    m_clearEnd = new QToolButton(this);
    m_clearEnd->setObjectName(QStringLiteral("promotionNoEnd"));
    m_clearEnd->setToolTip(::tr(QStringLiteral("Sans fin")));
    m_clearEnd->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));

    auto* daysRow = new QHBoxLayout;
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("promotionDay%1").arg(day));
        chip->setText(weekdayShortName(day));
        chip->setCheckable(true);
        chip->setChecked(stored && stored->daysOfWeek.contains(day));
        chip->setMinimumSize(40, 32);
        // Chips are stored in day order, so day 1 sits at index 0 and day 7 at index 6. dayChip
        // and draft both rely on it when they read index day - 1.
        m_days.push_back(chip);
        daysRow->addWidget(chip);
    }
    daysRow->addStretch(1);

    QVBoxLayout* form = body();
    form->addWidget(new QLabel(::tr(QStringLiteral("Nom *")), this));
    form->addWidget(m_name);
    form->addWidget(new QLabel(::tr(QStringLiteral("Type")), this));
    form->addWidget(m_kind);
    form->addWidget(m_values);
    auto* targetRow = new QHBoxLayout;
    auto* typeColumn = new QVBoxLayout;
    typeColumn->addWidget(new QLabel(::tr(QStringLiteral("S'applique à")), this));
    typeColumn->addWidget(m_targetType);
    auto* targetColumn = new QVBoxLayout;
    targetColumn->addWidget(m_targetLabel);
    targetColumn->addWidget(m_target);
    targetRow->addLayout(typeColumn, 1);
    targetRow->addLayout(targetColumn, 2);
    form->addLayout(targetRow);
    auto* datesRow = new QHBoxLayout;
    datesRow->addWidget(m_startButton);
    datesRow->addWidget(m_endButton);
    datesRow->addWidget(m_clearEnd);
    datesRow->addStretch(1);
    form->addLayout(datesRow);
    form->addWidget(caption(::tr(QStringLiteral("Jours (aucun coché : tous les jours)")), this));
    form->addLayout(daysRow);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* saveButton = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &StandardDialog::submit);
    // The save button goes through submit, which is given this function to run; save's result
    // tells it whether the promotion was recorded.
    setSubmit([this] { return save(); });

    // QComboBox::activated fires on a user's choice and not on setCurrentIndex. That is why
    // chooseKind and chooseTargetType can set the boxes themselves without being called again.
    connect(m_kind, &QComboBox::activated, this, [this](int index) { chooseKind(m_kind->itemData(index).toString()); });
    connect(m_targetType, &QComboBox::activated, this,
            [this](int index) { chooseTargetType(m_targetType->itemData(index).toString()); });
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_target->itemData(index);
        // The target is taken from the entry's data, where fillTargets stored the id, since two
        // entries may show the same name. An index without data gives an invalid QVariant and so
        // no target.
        m_targetId = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<QDate> day = pickDay(m_start))
            setStartDay(*day);
    });
    connect(m_endButton, &QPushButton::clicked, this, [this] {
        // With no last day yet, the calendar opens on the start day. Closing it without a choice
        // changes nothing; removing the end is left to the clear button.
        if (const std::optional<QDate> day = pickDay(m_lastDay.value_or(m_start)))
            setLastDay(*day);
    });
    connect(m_clearEnd, &QToolButton::clicked, this, [this] { setLastDay(std::nullopt); });

    // Kept to the end because it touches the value pages, both target boxes and the target label,
    // which must all exist. It passes the target type already held, so a stored target id normally
    // survives this first fill.
    chooseKind(m_kindCode);
    showDays();
    m_name->setFocus();
}

// Switches the value page, rebuilds the list of target types and then the targets. It can be
// called again with the same kind: a target that still fits is kept.
void PromotionDialog::chooseKind(const QString& kind)
{
    m_kindCode = kind;
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(kind)));
    m_values->setCurrentIndex(kind == u"price" ? 1 : kind == u"multibuy" ? 2 : 0);
    // A promotional price is for one product only.
    m_targetType->clear();
    // For "price" the loop leaves only the product entry; for the other kinds it adds them all.
    // The clear above also dropped the selection, which chooseTargetType restores.
    for (const PromotionChoice& target : promotionTargets())
        if (kind != u"price" || QLatin1String(target.code) == u"product")
            m_targetType->addItem(QString::fromUtf8(target.label), QString::fromLatin1(target.code));
    // The id must be dropped here: once the type code reads "product", chooseTargetType sees no
    // change and would keep it. Going from aisle "a1" to a price would otherwise leave "a1" as the
    // product's id.
    if (kind == u"price" && m_targetTypeCode != u"product") {
        m_targetTypeCode = QStringLiteral("product");
        m_targetId.reset();
    }
    chooseTargetType(m_targetTypeCode);
}

// An id has meaning only within its own type, so a change of type forgets it, while choosing the
// same type again keeps it. The comparison has to come before the new code is stored.
void PromotionDialog::chooseTargetType(const QString& type)
{
    if (type != m_targetTypeCode)
        m_targetId.reset();
    m_targetTypeCode = type;
    m_targetType->setCurrentIndex(std::max(0, m_targetType->findData(type)));
    fillTargets();
}

// Refills the target box from the list for the current type. "all" needs no target, so the label
// and box are hidden; any code other than category or aisle uses the products.
void PromotionDialog::fillTargets()
{
    const bool all = m_targetTypeCode == u"all";
    m_targetLabel->setVisible(!all);
    m_target->setVisible(!all);
    m_targetLabel->setText(promotionChoiceLabel(promotionTargets(), m_targetTypeCode));
    const std::vector<std::pair<QString, QString>>& entries = m_targetTypeCode == u"category" ? m_targets.categories
        : m_targetTypeCode == u"aisle"                                                     ? m_targets.aisles
                                                                                           : m_targets.products;
    // Clearing comes first so the entries of the previous type don't mix with the new ones. Adding
    // to an empty box selects its first entry, so the index is set again after the loop, to -1
    // when nothing is chosen. m_targetId isn't changed here: a stored target absent from the list
    // shows as blank but stays in the draft.
    m_target->clear();
    for (const auto& [id, name] : entries)
        m_target->addItem(name, id);
    // The chosen target shows only when it is among the entries.
    m_target->setCurrentIndex(m_targetId ? m_target->findData(*m_targetId) : -1);
    if (m_target->currentIndex() < 0)
        m_target->setEditText(QString());
}

void PromotionDialog::setStartDay(const QDate& day)
{
    m_start = day;
    showDays();
}

void PromotionDialog::setLastDay(const std::optional<QDate>& day)
{
    m_lastDay = day;
    showDays();
}

// Rewrites both date buttons from m_start and m_lastDay, and offers the clear button only when
// there is an end to remove. Every change of day passes through here, so the texts can't lag
// behind the members.
void PromotionDialog::showDays()
{
    m_startButton->setText(::tr(QStringLiteral("Du {a}"), { { QStringLiteral("a"), shownDay(m_start) } }));
    m_endButton->setText(m_lastDay ? ::tr(QStringLiteral("Au {a} inclus"), { { QStringLiteral("a"), shownDay(*m_lastDay) } })
                                   : ::tr(QStringLiteral("Sans date de fin")));
    m_clearEnd->setVisible(m_lastDay.has_value());
}

// Runs a modal calendar and returns the chosen day, or nothing when it is closed. The picker is on
// the stack and owns its layout and calendar, so the date is read before the function returns.
std::optional<QDate> PromotionDialog::pickDay(const QDate& from)
{
    QDialog picker(this);
    picker.setWindowTitle(::tr(QStringLiteral("Choisir un jour")));
    auto* layout = new QVBoxLayout(&picker);
    auto* calendar = new QCalendarWidget(&picker);
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    calendar->setSelectedDate(from);
    layout->addWidget(calendar);
    // A single click only moves the selection; a double click or Enter activates the day and
    // accepts the picker, which has no button of its own.
    connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

// Reads the form as it stands, without judging it. Amounts are taken from all the value pages, not
// just the visible one: a percent promotion left at the defaults still carries 3 bought and 2
// paid. An empty set of days stands for every day.
PromotionDraft PromotionDialog::draft() const
{
    QSet<int> days;
    for (int day = 1; day <= 7; ++day)
        if (m_days.at(day - 1)->isChecked())
            days.insert(day);
    // A blank rate is no rate: the service asks for one.
    const std::optional<qint64> rate = m_percent->text().trimmed().isEmpty() ? std::nullopt : parsePercentBp(m_percent->text());
    // The end is exclusive: a last day of 10 May is sent as 11 May at 00:00 local time. On
    // reopening, the constructor takes one millisecond off, lands on 10 May and shows the same
    // day. Adding a calendar day rather than 24 hours keeps midnight right when the clocks change.
    return PromotionDraft {
        .name = m_name->text(),
        .kind = m_kindCode,
        .targetType = m_targetTypeCode,
        .targetId = m_targetId,
        .percentBp = rate,
        .price = parseMoney(m_session, m_price->text()),
        .buyQuantity = wholeNumber(m_buy->text()),
        .payQuantity = wholeNumber(m_pay->text()),
        .startsAt = QDateTime(m_start, QTime(0, 0)),
        .endsAt = m_lastDay ? std::optional<QDateTime>(QDateTime(m_lastDay->addDays(1), QTime(0, 0))) : std::nullopt,
        .daysOfWeek = days,
    };
}

// Returns true only when the service call went through. Without a session nothing is attempted,
// and days out of order stop the save before the service is reached.
bool PromotionDialog::save()
{
    if (!m_session)
        return false;
    // The last day may be the first one, never before it: said over the dialog with the days' names.
    const bool inOrder = runGuarded(this, [&] {
        requireDaysInOrder(m_start.toString(Qt::ISODate),
                           m_lastDay ? std::optional<QString>(m_lastDay->toString(Qt::ISODate)) : std::nullopt,
                           ::tr(QStringLiteral("Premier jour")), ::tr(QStringLiteral("Dernier jour")));
    });
    if (!inOrder)
        return false;
    // The draft and the session are copied before the call, so the lambda works on fixed values.
    // m_promotionId is empty for a new promotion and holds the id of the one being edited
    // otherwise.
    const PromotionDraft values = draft();
    const AppSession session = *m_session;
    return runGuarded(
        this, [&] { m_context.service<SupermarketService>().savePromotion(session, values, m_promotionId); },
        ::tr(QStringLiteral("Promotion enregistrée.")));
}
