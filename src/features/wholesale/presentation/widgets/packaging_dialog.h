#pragma once

// Creates a packaging of a stockable product, or edits one (its product stays): the name, the
// number of units in one pack, the pack's own barcode and whether it is proposed first.

#include "features/wholesale/domain/wholesale_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class ProductSearchField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class PackagingDialog final : public StandardDialog
{
    Q_OBJECT

public:
    PackagingDialog(AppContext& context, std::vector<Product> products, const std::optional<ProductPackaging>& packaging,
                    QWidget* parent);

    void chooseProduct(const Product& product);
    ProductSearchField* productSearch() const { return m_search; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* unitsField() const { return m_units; }
    QLineEdit* barcodeField() const { return m_barcode; }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* saveButton() const { return m_save; }
    // After an accepted dialog: the packaging saved.
    const std::optional<ProductPackaging>& saved() const { return m_saved; }
    bool save();

private:
    AppContext& m_context;
    std::optional<ProductPackaging> m_packaging;
    std::optional<Product> m_product;
    ProductSearchField* m_search = nullptr;
    QLabel* m_productName = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_units = nullptr;
    QLineEdit* m_barcode = nullptr;
    QCheckBox* m_default = nullptr;
    QPushButton* m_save = nullptr;
    std::optional<ProductPackaging> m_saved;
};
