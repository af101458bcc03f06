#pragma once

// The product's wordmark: the logo, a gap of a quarter of its size, and the name "OStrel" set at
// 0.62 × size in extra-bold type, its first two letters in the mark's colour and the others in the
// brand orange.

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class OstrelLogo;

class OstrelWordmark final : public QWidget
{
    Q_OBJECT

public:
    // `color` defaults to the light theme's colour for text on surfaces.
    explicit OstrelWordmark(int size, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    int markSize() const { return m_size; }
    QColor color() const { return m_color; }
    // Logical pixels: 24.8 and 10 for a mark of 40.
    qreal nameFontSize() const { return 0.62 * m_size; }
    qreal gap() const { return 0.25 * m_size; }

    OstrelLogo* logo() const { return m_logo; }
    QLabel* nameLabel() const { return m_name; }

private:
    int m_size;
    QColor m_color;
    OstrelLogo* m_logo;
    QLabel* m_name;
};
