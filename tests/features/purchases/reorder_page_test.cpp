// The reorder screen: groups by usual supplier, ticks and quantities, ordering a group or a line
// without supplier, the exported table, and the screenshots.

#include "purchases_ui_test.h"

#include "support/screenshots.h"
#include "shared/documents/document_readers.h"
#include "support/widget_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/purchases/presentation/pages/reorder_page.h"

#include "core/database/generated/purchase_tables.h"
#include "shared/widgets/session_money.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ReorderPageTest : public PurchasesUiTest
{
protected:
    void SetUp() override
    {
        PurchasesUiTest::SetUp();
        // Rice bought from the supplier and nearly sold out; oil and salt never bought.
        orderOfTenThousand(true);
        sell(m_rice, 3500);
        setMinStock(m_oil, 2000);
        m_salt = addProduct(QStringLiteral("Sel 1 kg"), 150);
        setMinStock(m_salt, 1000);
    }

    void sell(const QString& productId, qint64 quantity)
    {
        InventoryService inventory(db());
        const QString warehouse = inventory.defaultWarehouse(session().establishment.id).id;
        db().transaction([&] {
            inventory.applyMovement(session(), { .warehouseId = warehouse, .productId = productId, .movementType = MovementType::sale,
                                                 .referenceType = ReferenceType::sale, .quantityOut = quantity });
        });
    }

    void setMinStock(const QString& productId, qint64 minStock)
    {
        ProductsCompanion values;
        values.minStock = minStock;
        db().products().update(values, QStringLiteral("id = ?"), { productId });
    }

    QString money(qint64 amount) { return formatMoney(&session(), amount); }

    QString m_salt;
};

TEST_F(ReorderPageTest, GroupsOrdersAndExportsAndScreenshots)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        auto* page = showPage(new ReorderPage(context()));
        ASSERT_TRUE(page->suggestions().has_value());
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("reorder_fr.png") : QStringLiteral("reorder_en.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    auto* page = showPage(new ReorderPage(context()));
    ASSERT_EQ(page->suggestions()->size(), 3u);
    EXPECT_EQ(page->groupTitles(), (QStringList { QStringLiteral("Brasseries du Cameroun"), QStringLiteral("Articles sans fournisseur habituel") }));
    // Rice: 500 left, 3 500 sold over 30 days (117 a day): 117 × 21 − 500 rounded up to 2 units at 2 500.
    EXPECT_EQ(page->quantityOf(m_rice), 2000);
    EXPECT_EQ(page->groupSubtitles().value(0), QStringLiteral("1 article(s) · ") + money(5000));

    // A quantity typed with a comma, an unticked line, a parameter that is not a number.
    page->setQuantity(m_rice, 2500);
    EXPECT_EQ(page->groupSubtitles().value(0), QStringLiteral("1 article(s) · ") + money(6250));
    page->setTicked(m_oil, false);
    EXPECT_EQ(page->groupSubtitles().value(1), QStringLiteral("1 article(s) · ") + money(300));
    page->analysisField()->setText(QStringLiteral("abc"));
    EXPECT_EQ(page->params().analysisDays, 30);

    const ReportDocument exported = page->document();
    ASSERT_EQ(exported.tables.size(), 1);
    EXPECT_EQ(exported.tables[0].rows.size(), 2); // the unticked oil is left out
    EXPECT_EQ(exported.tables[0].rows[0][0].text, std::optional<QString>(QStringLiteral("Brasseries du Cameroun")));
    EXPECT_EQ(exported.tables[0].rows[0][8].value, std::optional<qint64>(6250));

    // Ordering the supplier's group creates one purchase and reloads the suggested quantities.
    const std::vector<ReorderSuggestion> group { page->suggestions()->front() };
    page->order(m_supplier, group);
    const std::vector<Purchase> created = db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") });
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(db().purchaseItems().selectOne(QStringLiteral("purchase_id = ?"), { created.front().id })->quantityOrdered, 2500);
    EXPECT_EQ(page->quantityOf(m_rice), 2000);

    // A product without supplier is ordered alone once a supplier is chosen, then comes back
    // under that supplier; a quantity of 0 orders nothing.
    const ReorderSuggestion salt = *std::find_if(page->suggestions()->begin(), page->suggestions()->end(),
                                                 [&](const ReorderSuggestion& s) { return s.productId == m_salt; });
    page->chooseSupplier(m_salt, m_supplier);
    page->setQuantity(m_salt, 0);
    page->order(m_supplier, { salt });
    EXPECT_EQ(db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") }).size(), 1u);
    page->setQuantity(m_salt, 1000);
    page->order(m_supplier, { salt });
    EXPECT_EQ(db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") }).size(), 2u);
    EXPECT_EQ(page->groupTitles(), (QStringList { QStringLiteral("Brasseries du Cameroun"), QStringLiteral("Articles sans fournisseur habituel") }));
    EXPECT_EQ(page->groupSubtitles().value(0).left(12), QStringLiteral("2 article(s)"));
}

TEST_F(ReorderPageTest, TheListIsExportedAsAWorkbook)
{
    const std::optional<QString> python = DocumentReaders::pythonWithOpenpyxl();
    if (!python)
        GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed: the workbook cannot be checked";
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    auto* page = showPage(new ReorderPage(context()));
    ASSERT_TRUE(page->exportButton()->isEnabled());
    page->exportButton()->click();
    const QString notice = noticeText();
    qputenv("HOME", home);
    ASSERT_TRUE(notice.startsWith(QStringLiteral("Excel enregistré : "))) << notice.toStdString();
    const QString path = notice.mid(QStringLiteral("Excel enregistré : ").size());
    EXPECT_TRUE(path.contains(QStringLiteral("reapprovisionnement")));
    const auto read = DocumentReaders::run(*python, { QStringLiteral("-c"),
                                                      QStringLiteral("import sys, openpyxl\n"
                                                                     "rows = list(openpyxl.load_workbook(sys.argv[1]).worksheets[0].values)\n"
                                                                     "print('|'.join(str(v) for row in rows for v in row if v is not None))\n"),
                                                      path });
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    for (const char* expected : { "Fournisseur", "À commander", "Montant", "Brasseries du Cameroun", "Riz 25 kg", "Sel 1 kg" })
        EXPECT_TRUE(read.out.contains(QString::fromUtf8(expected))) << expected << "\n" << read.out.toStdString();
}

} // namespace
