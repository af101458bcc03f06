#pragma once

// The product form: creates a product, or edits one. It keeps what the user types as raw texts
// and reads them only on "Enregistrer": amounts in the form's currency, the tax rate in basis
// points (two decimals at most), quantities in thousandths. A text that does not read sets the
// form's error line and sends nothing; the catalogue's own refusals come back as error notices
// and keep the form open with what was typed. A new or changed barcode whose last digit is not
// its EAN check digit is asked about first: kept when the user says so, else the form stays
// open on the code.

#include "core/database/generated/catalog_tables.h"
#include "core/utils/money.h"
#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WatchedQuery;

// Minor units as the form shows them: exactly the currency's decimals, "," as the decimal mark,
// no grouping ("4500" in XAF, "12,50" in EUR).
QString productMoneyText(qint64 amountMinor, const Currency& currency);
// Basis points as the form shows them: two decimals with "," and the trailing zeros (and a
// then bare comma) dropped: 1925 "19,25", 1950 "19,5", 1800 "18", 5 "0,05".
QString productPercentText(qint64 rateBp);

// The product type codes with their labels, shown as written in both languages.
const std::vector<std::pair<QString, QString>>& productTypeLabels();
// The label of `code`, or the code itself when unknown.
QString productTypeLabel(const QString& code);

class ProductFormDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // Without `product` the form creates one.
    ProductFormDialog(AppContext& context, std::optional<Product> product, QWidget* parent);

    // Reads the texts and, when they read, creates or updates the product; the form closes
    // (accepted) on success.
    void save();

    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeField() const { return m_type; }
    QLineEdit* skuField() const { return m_sku; }
    QLineEdit* barcodeField() const { return m_barcode; }
    QComboBox* categoryField() const { return m_category; }
    QLineEdit* saleField() const { return m_sale; }
    QLineEdit* purchaseField() const { return m_purchase; }
    QLineEdit* promoField() const { return m_promo; }
    QLineEdit* taxField() const { return m_tax; }
    QLineEdit* minStockField() const { return m_min; }
    QLineEdit* initialStockField() const { return m_initial; }
    QLineEdit* descriptionField() const { return m_desc; }
    QCheckBox* activeField() const { return m_active; }
    // The error line's text, or "" while it is not set.
    QString errorLine() const;

private:
    void fillCategories();
    void updateVisibility();
    // True when the barcode may be sent: no wrong check digit, or the user keeps it anyway.
    bool confirmCheckDigit();

    AppContext& m_context;
    std::optional<Product> m_product;
    Currency m_currency;
    WatchedQuery* m_categories = nullptr;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLineEdit* m_sku;
    QLineEdit* m_barcode;
    QComboBox* m_category;
    QLineEdit* m_sale;
    QLineEdit* m_purchase;
    QLineEdit* m_promo;
    QLineEdit* m_tax;
    QLineEdit* m_min;
    QLabel* m_minLabel;
    QLineEdit* m_initial;
    QLabel* m_initialLabel;
    QLineEdit* m_desc;
    QCheckBox* m_active;
    QLabel* m_error;
};
