#pragma once

// The two painted lines of a workshop board card, each one label however many parts it shows,
// so that a column of hundreds of cards lays out as fast as plain labels:
//   - CardTitleLine: the title in bold, cut with an ellipsis, and the asset's identifier in a
//     small framed badge at its right end;
//   - CardBottomLine: the promised day and month after a calendar icon (an alarm icon, in red
//     and bold, when late), the tasks done out of all after a checklist icon, and the
//     technicians, cut with an ellipsis.
// Their text() is what they show, as plain text (the parts joined by two spaces).

#include <QLabel>

class CardTitleLine final : public QLabel
{
public:
    CardTitleLine(const QString& title, const QString& badge, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int badgeWidth() const;

    QString m_badge;
};

class CardBottomLine final : public QLabel
{
public:
    CardBottomLine(const QString& due, bool late, const QString& tasks, const QString& technicians, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_due;
    bool m_late;
    QString m_tasks;
    QString m_technicians;
};
