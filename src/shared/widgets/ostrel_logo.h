#pragma once

// The product's mark: a rounded tile in the main colour holding three rising bars and a spark in
// the brand orange. No letter of the product's name appears in it.

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

// Paints the mark in a 100 × 100 design space scaled into a box.
class OstrelLogoPainter final
{
public:
    explicit OstrelLogoPainter(QColor color)
        : m_color(std::move(color))
    {
    }

    const QColor& color() const { return m_color; }

    // Fills the largest square centred in `box`.
    void paint(QPainter& painter, const QRectF& box) const;

    bool operator==(const OstrelLogoPainter&) const = default;

private:
    QColor m_color;
};

// A square box of `size` logical pixels holding the mark; repainted only when its colour changes.
class OstrelLogo final : public QWidget
{
    Q_OBJECT

public:
    OstrelLogo(int size, QColor color, QWidget* parent = nullptr);

    int logoSize() const { return m_size; }
    QColor color() const { return m_painter.color(); }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    OstrelLogoPainter m_painter;
};
