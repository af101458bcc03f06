/*
 * Rows of texts become workbook bytes, which go to the service together with m_session, so a test
 * that alters the session alters what the next analysis sees. addProduct() and count() go round
 * the service, straight to the database, to prepare conflicts and to check what was written.
 */
#pragma once

// A shop with a session allowed to create products, a default warehouse and the starter units,
// over the real encrypted database, for the product import's tests. Workbooks are built in
// memory from rows of texts.

#include "support/database_test.h"
#include "support/sessions.h"

#include "features/catalog/data/product_import_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/utils/ids.h"
#include "core/utils/xlsx_writer.h"

#include <QStringList>

#include <memory>

class ProductImportTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // Must come first: the lines below already use m_database.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("catalog.create"), QStringLiteral("catalog.update") });
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse =
            WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Magasin"), QStringLiteral("MAG"));
        // The sheet names no warehouse, so opening stock goes to the default one, which the import
        // test looks up by m_warehouse.
        warehouse.isDefault = true;
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
        // The message for an unknown unit lists these symbols, so a change here changes the text
        // that tests expect.
        const std::pair<const char*, const char*> units[] = { { "Pièce", "pce" }, { "Kilogramme", "kg" },
                                                              { "Litre", "L" }, { "Boîte", "bte" } };
        for (const auto& [name, symbol] : units)
            m_database->units().insert(
                UnitsCompanion::insert(newId(), QString::fromUtf8(name), QString::fromUtf8(symbol)));
        m_service = std::make_unique<ProductImportService>(*m_database);
    }

    // A "Produits" sheet holding `rows`; an empty text is an absent cell.
    static QByteArray workbook(const QList<QStringList>& rows)
    {
        XlsxSheet sheet;
        sheet.name = QStringLiteral("Produits");
        for (const QStringList& row : rows) {
            QList<QVariant> cells;
            // A null QVariant stands for the absent cell. It keeps its place in the row, so the
            // cells after it stay under their headers.
            for (const QString& cell : row)
                cells << (cell.isEmpty() ? QVariant() : QVariant(cell));
            sheet.rows << cells;
        }
        return buildXlsx({ sheet });
    }

    ImportPreview analyze(const QList<QStringList>& rows) { return m_service->analyze(m_session, workbook(rows)); }

    // The single data row under a header of name and sale price plus `column`.
    ImportRow analyzeOne(const QString& column, const QString& cell, const QString& name = QStringLiteral("Savon"))
    {
        const ImportPreview preview = analyze({ { QStringLiteral("Nom"), QStringLiteral("Prix"), column },
                                                { name, QStringLiteral("500"), cell } });
        // Returned by copy, since the preview ends with this function.
        return preview.rows.at(0);
    }

    // Inserts without the checks of the product form, so a test can store just the name and keys
    // it needs.
    QString addProduct(const QString& name, const std::optional<QString>& sku = std::nullopt,
                       const std::optional<QString>& barcode = std::nullopt)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.sku = sku;
        values.barcode = barcode;
        return m_database->products().insertReturning(values).id;
    }

    // The table and condition are pasted into the SQL text, while values belong in `params` for
    // each "?". The default condition "1" is true for all rows.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    // Tests may change it, as the currency cases do. The fixture is built anew for each test, so
    // the change ends there.
    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    std::unique_ptr<ProductImportService> m_service;
};
