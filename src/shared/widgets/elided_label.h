#pragma once

// A one-line label that cuts its text with an ellipsis when it is narrower than the text, instead
// of growing its layout. When cut, the full text shows as its tooltip.

#include <QLabel>

class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as painted at the label's current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
