/*
 * Turns a cost and a price into a rounded percentage and a colour band, then shows them as a chip,
 * or as a plain dash label when there is no ratio.
 */
#include "features/restaurant/presentation/widgets/ratio_chip.h"

#include "features/restaurant/presentation/widgets/restaurant_colors.h"

#include "shared/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

std::optional<RatioLook> ratioLook(qint64 cost, qint64 price)
{
    if (price < 1)
        return std::nullopt;
    const double ratio = double(cost) * 100.0 / double(price);
    // The text is rounded but the band is not: 101 over 200 is 50.5, shown "51 %" in band 2.
    return RatioLook { QString::number(qint64(std::llround(ratio))) + QStringLiteral(" %"), ratio <= 35 ? 0 : ratio <= 50 ? 1 : 2 };
}

Ratio::Ratio(qint64 cost, qint64 price, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ratio"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<RatioLook> look = ratioLook(cost, price);
    if (!look) {
        m_text = QStringLiteral("—");
        layout->addWidget(new QLabel(m_text, this));
        return;
    }
    m_text = look->text;
    // Indexed by RatioLook::band, so the order must follow its values 0 to 2.
    const QColor colours[] = { RestaurantColors::free, RestaurantColors::occupied, RestaurantColors::overdue };
    layout->addWidget(new StatusChip(m_text, colours[look->band], this));
}
