#pragma once

// A day entry: a one-line field with the caller's label and helper text (both shown as given),
// the hint "JJ/MM/AAAA", and a calendar button at its end that opens a date picker. The field
// accepts any text; callers read it with CalendarDay::fromInput.

#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLabel;
class QLineEdit;

struct DayFieldOptions {
    QString label;
    std::optional<QString> helper;
    // The calendar's bounds; by default 1 January of the current year − 10 and + 15.
    std::optional<QDate> firstDay;
    std::optional<QDate> lastDay;
};

class DayField final : public QWidget
{
    Q_OBJECT

public:
    explicit DayField(DayFieldOptions options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

    QDate firstDay() const;
    QDate lastDay() const;

    // The day the picker opens on: the one the text reads as, else `today`.
    static QDate pickerStartDay(const QString& text, const QDate& today);

    // Opens the date picker (modal). A picked day replaces the text with its "DD/MM/YYYY" form;
    // cancelling leaves the text as it was.
    void openPicker();

private:
    DayFieldOptions m_options;
    QLineEdit* m_edit;
};
