/*
 * Turns chip clicks into periods and passes them to the callback without storing them. The held
 * period changes only in setPeriod, which also redraws chips and label, so a callback that ignores
 * a click leaves the row as it was.
 */
#include "features/reports/presentation/widgets/period_selector.h"

#include "core/i18n/translation.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/period_picker_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

PeriodSelector::PeriodSelector(const ReportPeriod& period, OnChanged onChanged, QWidget* parent)
    : QWidget(parent)
    , m_period(period)
    , m_onChanged(std::move(onChanged))
    , m_label(new QLabel(this))
{
    auto* row = new FlowLayout(this, 8);
    row->setContentsMargins(0, 0, 0, 0);
    for (const PeriodKind kind : periodKinds()) {
        const QString text = kind == PeriodKind::custom ? ::tr(QStringLiteral("Personnalisée…")) : periodKindLabel(kind);
        auto* chip = new QPushButton(text, this);
        chip->setCheckable(true);
        chip->setProperty("variant", "chip");
        m_chips.insert(kind, chip);
        row->addWidget(chip);
        // Listens to clicked, not toggled: setChecked in showPeriod emits toggled but not clicked,
        // so redrawing the chips cannot trigger another choice.
        connect(chip, &QPushButton::clicked, this, [this, kind] { choose(kind); });
    }
    m_label->setObjectName(QStringLiteral("periodLabel"));
    m_label->setProperty("role", "caption");
    m_label->setContentsMargins(8, 0, 0, 0);
    row->addWidget(m_label);
    showPeriod();
}

void PeriodSelector::setPeriod(const ReportPeriod& period)
{
    m_period = period;
    showPeriod();
}

void PeriodSelector::choose(PeriodKind kind)
{
    // A click toggles the chip; the checked chip stays the held period's until setPeriod.
    showPeriod();
    if (kind == PeriodKind::custom) {
        chooseRange();
        return;
    }
    if (m_onChanged)
        m_onChanged(ReportPeriod::of(kind, m_clock.now()));
}

// Opens on the held period, its end cut to today: on 15 May a period ending 31 May opens with 15
// May as last day. The earliest day offered is 1 January five years back, so 01/01/2019 throughout
// 2024.
void PeriodSelector::chooseRange()
{
    const QDate today = m_clock.today();
    // The selector can be destroyed while the modal dialog runs; the guarded pointer is tested
    // before any member is touched again.
    QPointer<PeriodSelector> self(this);
    const std::optional<DayPeriod> chosen = PeriodPickerDialog::ask(
        this, { m_period.firstDay(), std::min(m_period.lastDay(), today) }, QDate(today.year() - 5, 1, 1), today,
        { .title = QStringLiteral("Période du rapport"), .confirm = QStringLiteral("Valider") });
    if (!self || !chosen)
        return;
    if (m_onChanged)
        m_onChanged(ReportPeriod::custom(chosen->first, chosen->last));
}

// Sets every chip, not just the new one, so that the chip left behind is unchecked too.
void PeriodSelector::showPeriod()
{
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setChecked(it.key() == m_period.kind());
    m_label->setText(periodLabel(m_period));
}
