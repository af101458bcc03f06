// The production order sheet, read back with poppler's pdftotext: planned and completed orders.

#include "production_test.h"

#include "features/production/export/production_order_document.h"

#include "shared/documents/document_readers.h"
#include "shared/documents/pdf_assets.h"

#include <gtest/gtest.h>

namespace {

// Prints production orders to PDF and searches the text that pdftotext reads back, which covers
// the path from the service's detail view to the finished page. The set-up checks for the reader,
// then saves the standard bill and stocks both materials so that orders can be planned and
// completed. Expected strings are fragments, because the layout decides the spacing around them.
class ProductionDocumentTest : public ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        SKIP_WITHOUT_READER("pdftotext");
        saveStandardBom();
        addStock(m_m, 7000);
        addStock(m_n, 2000);
    }

    // The sheet of the order as its detail reads it, as laid out text.
    QString sheetText(const QString& orderId)
    {
        const ProductionOrderView view = m_service->detail(m_session, orderId);
        const QByteArray pdf = businessDocumentPdf(productionOrderDocument(view, m_session.currency()),
                                                   loadPdfAssets(std::nullopt, m_session.organization.name),
                                                   m_session.establishment, m_session.organization);
        const QString path = DocumentReaders::written(m_folder, QStringLiteral("OF.pdf"), pdf);
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
        // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value; the error output of the reader goes into the message.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.out;
    }
};

TEST_F(ProductionDocumentTest, PlannedOrderShowsStockUnderEachMaterial)
{
    // 25 units are 2.5 batches of the 10-unit bill, so 0.5 of sugar per batch becomes the 1,25
    // looked for below.
    const ProductionOrder order = m_service->createOrder(m_session, QStringLiteral("Lot du marché"), QStringLiteral("2026-03-10"),
                                                         m_finished, 25000);
    const QString text = sheetText(order.id);
    for (const QString& expected :
         { QStringLiteral("ORDRE DE FABRICATION"), order.reference, QStringLiteral("Prévu le 10/03/2026"),
           QStringLiteral("Statut : Plani"), QStringLiteral("Jus de bissap 1 L"), QStringLiteral("À produire : 25"),
           QStringLiteral("Fleurs de bissap"), QStringLiteral("En stock 7"), QStringLiteral("Sucre"), QStringLiteral("En stock 2"),
           QStringLiteral("1,25"), QStringLiteral("Lot du marché"), QStringLiteral("Responsable de production"),
           QStringLiteral("Contrôle qualité") })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Produit : ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Coût unitaire")));
}

TEST_F(ProductionDocumentTest, CompletedOrderShowsConsumptionAndCosts)
{
    const ProductionOrder order = planStandard();
    // With no reported consumption the planned 5 and 1.25 are used: 5 × 1500 + 1.25 × 300 = 7875
    // of materials. Adding 12500 and 2500 gives 22875, and over 24 units that is 953.
    m_service->complete(m_session, order.id, {}, 12500, 2500, 24000);
    const QString text = sheetText(order.id);
    // The amounts stop before the thousands separator: "7" begins 7 875 and "12" begins 12 500.
    for (const QString& expected :
         { order.reference, QStringLiteral("Statut : Terminé"), QStringLiteral("Produit : 24"), QStringLiteral("Consommé 5"),
           QStringLiteral("Consommé 1,25"), QStringLiteral("Coût unitaire : 953"), QStringLiteral("Matières : 7"),
           QStringLiteral("Main-d'œuvre : 12") })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Notes")));
}

} // namespace
