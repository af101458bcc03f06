#pragma once

// The wizard's left pane, on the dark brand colour: the wordmark, "Configuration initiale",
// then the five steps, each with a round marker (a tick for the steps passed, the step's number
// for the current one and those to come) and the current step emphasised.

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

class StepsPane final : public QWidget
{
    Q_OBJECT

public:
    // `names` are the steps' French names, in order.
    explicit StepsPane(const QStringList& names, QWidget* parent = nullptr);

    void setCurrentStep(int step);
    int currentStep() const { return m_current; }

    // The name label of a step, as shown.
    QLabel* stepLabel(int step) const { return m_names.value(step); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QWidget*> m_markers;
    QList<QLabel*> m_names;
    int m_current = 0;
};
