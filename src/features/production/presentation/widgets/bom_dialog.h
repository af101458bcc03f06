#pragma once

// The bill-of-materials dialog: the finished product (fixed when editing), the output of one
// batch, the materials with their quantities, labour, overhead and notes, and the material,
// batch and unit costs with the margin, recomputed at every keystroke. "Enregistrer" sends the
// whole bill to ProductionService::saveBom and is disabled while that call runs.

#include "features/production/domain/production_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class ProductSearchField;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "—" without a margin; else the basis points as a per cent with one decimal and a comma:
// 2537 gives "25,4 %", -1250 "-12,5 %".
QString marginText(const std::optional<qint64>& marginBp);

class BomDialog final : public StandardDialog
{
    Q_OBJECT

public:
    BomDialog(AppContext& context, const std::optional<BomView>& editing, QWidget* parent = nullptr);

    // The bill saved, once the dialog closed after saving.
    const std::optional<ProductionBom>& saved() const { return m_saved; }

    void chooseProduct(const Product& product);
    void addMaterial(const Product& material);
    void removeRow(int index);
    void save();

    QLineEdit* outputField() const { return m_output; }
    QLineEdit* laborField() const { return m_labor; }
    QLineEdit* overheadField() const { return m_overhead; }
    QLineEdit* notesField() const { return m_notes; }
    // The quantity field of the row `index`.
    QLineEdit* rowQuantity(int index) const;
    ProductSearchField* materialSearch() const { return m_materialSearch; }
    QPushButton* saveButton() const { return m_save; }
    // The live totals as shown: materials, batch, unit cost and the price and margin line.
    QStringList totals() const;

private:
    struct Row {
        Product material;
        QLineEdit* quantity;
        QLabel* cost;
    };
    void recompute();
    void rebuildRows();
    ProductSearchField* newMaterialSearch();
    // Past a full list of products, the search asks the establishment's catalogue.
    void lookUpInCatalogue(ProductSearchField* search);

    AppContext& m_context;
    std::optional<Product> m_product;
    std::vector<Product> m_products;
    QLabel* m_productName = nullptr;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_labor = nullptr;
    QLineEdit* m_overhead = nullptr;
    QLineEdit* m_notes = nullptr;
    QVBoxLayout* m_searchSlot = nullptr;
    ProductSearchField* m_materialSearch = nullptr;
    QString m_establishmentId;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_hint = nullptr;
    std::vector<Row> m_rows;
    QLabel* m_materialTotal = nullptr;
    QLabel* m_batchTotal = nullptr;
    QLabel* m_unitTotal = nullptr;
    QLabel* m_marginLine = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
    std::optional<ProductionBom> m_saved;
};
