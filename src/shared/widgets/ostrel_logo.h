#pragma once

#include <QColor>
#include <QWidget>

// The product's mark, square, its main shape in the given colour.
class OstrelLogo final : public QWidget
{
    Q_OBJECT

public:
    OstrelLogo(int size, const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
