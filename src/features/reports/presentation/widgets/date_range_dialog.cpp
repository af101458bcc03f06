/*
 * Builds two bounded day fields and two buttons on top of StandardDialog, and reads the days back
 * once the modal loop ends. pick() owns the whole life of a dialog: it creates it, runs it, copies
 * the range out and deletes it.
 */
#include "features/reports/presentation/widgets/date_range_dialog.h"

#include "core/i18n/translation.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// Needs firstAllowed no later than lastAllowed, since std::clamp is undefined for reversed bounds.
// With allowed days from 01/01/2020, an initial day of 01/03/2019 opens as 01/01/2020.
QDateEdit* dayEdit(const DateRangeOptions& options, const QDate& initial, const QString& objectName, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDateRange(options.firstAllowed, options.lastAllowed);
    edit->setDate(std::clamp(initial, options.firstAllowed, options.lastAllowed));
    return edit;
}

} // namespace

DateRangeDialog::DateRangeDialog(const DateRangeOptions& options, QWidget* parent)
    : StandardDialog(options.title, parent)
    , m_from(dayEdit(options, options.initialFrom, QStringLiteral("rangeFrom"), this))
    , m_to(dayEdit(options, options.initialTo, QStringLiteral("rangeTo"), this))
{
    auto* form = new QFormLayout;
    form->addRow(::tr(QStringLiteral("Du")), m_from);
    form->addRow(::tr(QStringLiteral("Au")), m_to);
    body()->addLayout(form);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("rangeCancel"));
    QPushButton* confirm = addButton(options.confirmLabel, "filled", QStringLiteral("rangeConfirm"));
    // Makes Enter confirm the days as they stand.
    confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// The days come back as entered: nothing here swaps or rejects a "Du" later than the "Au".
std::pair<QDate, QDate> DateRangeDialog::range() const
{
    return { m_from->date(), m_to->date() };
}

std::optional<std::pair<QDate, QDate>> DateRangeDialog::pick(const DateRangeOptions& options, QWidget* parent)
{
    QPointer<DateRangeDialog> dialog = new DateRangeDialog(options, parent);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // The parent may have gone during the modal loop, taking the dialog with it.
    if (!dialog)
        return std::nullopt;
    // The range must be copied before the delete, because the day fields are children of the
    // dialog and go with it.
    const auto chosen = dialog->range();
    delete dialog;
    if (!confirmed)
        return std::nullopt;
    return chosen;
}
