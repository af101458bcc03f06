#pragma once

// A whole number with a minus and a plus button under a caption, for a party of guests. It keeps
// no value of its own beyond what it shows: the owner sets the value and hears each step asked
// for. Minus is enabled only above the minimum; plus always is (no maximum).

#include <QWidget>

class QLabel;
class QToolButton;

class Stepper final : public QWidget
{
    Q_OBJECT

public:
    // `label` is shown as given (already translated).
    Stepper(const QString& label, int value, int minimum, QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);

    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    QLabel* valueLabel() const { return m_shown; }

signals:
    // The value asked for: the shown value minus or plus one.
    void stepped(int value);

private:
    int m_value;
    int m_minimum;
    QLabel* m_shown;
    QToolButton* m_minus;
    QToolButton* m_plus;
};
