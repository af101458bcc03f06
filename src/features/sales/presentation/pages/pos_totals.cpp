// The till's figures: the cart lines with their promotion discounts and their totals, computed
// afresh by the sale calculator at every redraw, and the totals block that shows them.

#include "features/sales/presentation/pages/pos_page.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/i18n/translation.h"
#include "shared/widgets/session_money.h"

#include <QLabel>
#include <QWidget>

std::vector<CartLine> PosPage::effectiveLines() const
{
    std::vector<CartLine> lines = m_cart;
    for (size_t i = 0; i < lines.size() && i < m_promoDiscounts.size(); ++i) {
        if (m_promoDiscounts[i])
            lines[i] = lines[i].copyWith(std::nullopt, *m_promoDiscounts[i]);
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
