#pragma once

// The card of one activity on the wizard's activity step: its label in bold over its
// description, on a surface card; the card of the chosen activity is edged and tinted with the
// primary colour and shows a check mark. Both texts are French, translated here.

#include <QAbstractButton>

class ActivityCard final : public QAbstractButton
{
    Q_OBJECT

public:
    ActivityCard(const QString& label, const QString& description, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    const QString& description() const { return m_description; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    QString m_description;
    bool m_hovered = false;
};
