#pragma once

// A small dialog that picks a range of days: a "Du" and an "Au" day with calendar pop-ups,
// bounded by the caller's first and last allowed days. It returns the range; the caller decides
// what a range given backwards means.

#include "shared/widgets/standard_dialog.h"

#include <QDate>

#include <optional>
#include <utility>

class QDateEdit;

struct DateRangeOptions {
    QString title;        // the heading, shown as given (already translated)
    QString confirmLabel; // the confirm button, shown as given
    QDate firstAllowed;
    QDate lastAllowed;
    QDate initialFrom;    // clamped into the allowed days
    QDate initialTo;
};

class DateRangeDialog final : public StandardDialog
{
    Q_OBJECT

public:
    DateRangeDialog(const DateRangeOptions& options, QWidget* parent);

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    std::pair<QDate, QDate> range() const;

    // Runs the dialog; the chosen (from, to) days, or nothing when it is dismissed.
    static std::optional<std::pair<QDate, QDate>> pick(const DateRangeOptions& options, QWidget* parent);

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
};
