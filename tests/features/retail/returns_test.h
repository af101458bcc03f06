#pragma once

// A shop ready to sell and take goods back: the sale fixture with the right to record returns,
// and a return service over the same database and clock.

#include "../sales/sales_test.h"

#include "features/retail/data/return_service.h"

class ReturnsTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        m_session.permissions.insert(QStringLiteral("retail.validate"));
        m_returns = std::make_unique<ReturnService>(*m_database);
    }

    SaleItem onlyItem(const Sale& sold) const
    {
        return *m_database->saleItems().selectOne(QStringLiteral("sale_id = ?"), { sold.id });
    }

    SaleReturn giveBack(const Sale& sold, const QString& itemId, qint64 quantity, std::optional<QString> method = std::nullopt,
                        bool restock = true)
    {
        return m_returns->createReturn(m_session, { { .saleItemId = itemId, .quantity = quantity, .restock = restock } },
                                       QStringLiteral("Défaut constaté"), method, sold.id);
    }

    std::unique_ptr<ReturnService> m_returns;
};
