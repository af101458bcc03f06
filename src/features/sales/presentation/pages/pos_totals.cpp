// The till's figures: the cart lines with the cart pricers' prices and discounts and their
// totals, computed afresh by the sale calculator at every redraw, and the totals block that
// shows them.

#include "features/sales/presentation/pages/pos_page.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/i18n/translation.h"
#include "shared/widgets/session_money.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

std::vector<CartLine> PosPage::effectiveLines() const
{
    std::vector<CartLine> lines = m_cart;
    for (size_t i = 0; i < lines.size() && i < m_pricing.size(); ++i) {
        if (!m_pricing[i])
            continue;
        CartLine& line = lines[i];
        if (m_pricing[i]->unitPrice)
            line.unitPrice = *m_pricing[i]->unitPrice;
        if (m_pricing[i]->discount) {
            // Never beyond what the line is worth: the calculator would refuse the whole cart.
            qint64 gross = 0;
            try {
                gross = saleCalculator.compute({ line.copyWith(std::nullopt, 0) }).gross;
            } catch (...) {
                gross = 0;
            }
            line.discount = std::clamp<qint64>(*m_pricing[i]->discount, 0, gross);
        }
    }
    return lines;
}

SaleTotals PosPage::totals() const
{
    const std::vector<CartLine> lines = effectiveLines();
    try {
        return saleCalculator.compute(lines, m_globalDiscount + m_loyaltyValue);
    } catch (...) {
        return saleCalculator.compute(lines, 0);
    }
}

qint64 PosPage::linesTotal(qint64 globalDiscount) const
{
    return saleCalculator.compute(effectiveLines(), globalDiscount).total;
}

void PosPage::showTotals()
{
    const AppSession* current = session();
    const SaleTotals figures = totals();
    m_gross->setText(formatMoney(current, figures.gross));
    m_discount->setText(figures.discount < 1 ? ::tr(QStringLiteral("Ajouter… (F9)"))
                                             : QStringLiteral("− ") + formatMoney(current, figures.discount));
    m_loyaltyRow->setVisible(m_loyaltyValue > 0);
    m_loyaltyLabel->setText(::tr(QStringLiteral("dont points fidélité (")) + QString::number(m_pointsUsed) + QStringLiteral(")"));
    m_loyalty->setText(QStringLiteral("− ") + formatMoney(current, m_loyaltyValue));
    m_tax->setText(formatMoney(current, figures.tax));
    m_total->setText(formatMoney(current, figures.total));
}
