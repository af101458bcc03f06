#pragma once

// A one-choice segmented control: a row of joined segments, exactly one of them chosen. The
// labels are shown as given (callers translate them when they are words).

#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

class SegmentedControl final : public QWidget
{
    Q_OBJECT

public:
    // `selected` is the index of the segment chosen at first; `labels` holds at least one.
    SegmentedControl(const QStringList& labels, int selected, QWidget* parent = nullptr);

    int selected() const;
    // Chooses the segment without emitting selectedChanged.
    void setSelected(int index);

    QList<QPushButton*> segments() const { return m_segments; }

signals:
    // The user clicked a segment, which is now the chosen one.
    void selectedChanged(int index);

private:
    QButtonGroup* m_group;
    QList<QPushButton*> m_segments;
};
