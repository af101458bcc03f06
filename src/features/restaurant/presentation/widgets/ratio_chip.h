#pragma once

// The cost-to-price ratio of a dish: "—" for a price below 1, else the whole percentage in a chip,
// green up to 35 %, orange up to 50 %, red above (compared on the exact ratio, so 35,01 % is
// orange though shown "35 %").

#include <QWidget>
#include <QtGlobal>

#include <optional>

class QColor;

// The ratio's text and colour; absent for a price below 1.
struct RatioLook {
    QString text;
    int band = 0;  // 0 green, 1 orange, 2 red
};
std::optional<RatioLook> ratioLook(qint64 cost, qint64 price);

class Ratio final : public QWidget
{
    Q_OBJECT

public:
    Ratio(qint64 cost, qint64 price, QWidget* parent = nullptr);

    QString text() const { return m_text; }

private:
    QString m_text;
};
