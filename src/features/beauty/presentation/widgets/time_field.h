#pragma once

// A time-of-day entry: a one-line field with the caller's label, the hint "HH:MM" and a clock
// button that opens a time picker. The field accepts any text; the salon's dialogs read it with
// combine().

#include <QTime>
#include <QWidget>

class QLineEdit;

class TimeField final : public QWidget
{
    Q_OBJECT

public:
    // `label` is French, translated here.
    TimeField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    // The time the picker opens on: what parseTime reads in the text, else 09:00.
    static QTime pickerStartTime(const QString& text);
    // Opens the picker (modal); a picked time replaces the text as "HH:mm".
    void openPicker();

private:
    QLineEdit* m_edit;
};
