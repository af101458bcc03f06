#pragma once

// The batch entry: in receipt mode ("Entrée de stock par lot") a new quantity enters stock as a
// batch (PharmacyService::receiveBatch); in assignment mode ("Affecter un lot") stock already on
// hand is attached to a batch (assignBatch). It checks, in this order, showing the first failure
// inside the dialog and sending nothing: "Choisissez le produit.", "Date de péremption invalide
// (JJ/MM/AAAA ou MM/AAAA).", "Date de fabrication invalide.", "Quantité invalide.", and in
// receipt mode "Coût invalide." for a cost that is typed and does not read (a blank cost takes
// the product's purchase price). A refusal of the service leaves it open as typed.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "core/database/generated/partner_tables.h"
#include "core/utils/money.h"
#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <optional>
#include <vector>

class AppContext;
class DayField;
class QComboBox;
class QLabel;
class QLineEdit;

class BatchDialog final : public StandardDialog
{
    Q_OBJECT

public:
    enum class Mode { receipt, assignment };

    BatchDialog(AppContext& context, Mode mode, QWidget* parent);

    // The product's purchase price as the cost field shows it: major units with exactly the
    // currency's decimals and a point ("2500", "12.34").
    static QString costText(qint64 purchasePrice, const Currency& currency);

    // Selects the product of that id (as choosing it in the list does).
    void chooseProduct(const QString& productId);
    // The draft the fields give, or the message that refuses it.
    std::optional<BatchDraft> read(QString* message) const;
    bool save();

    QComboBox* productBox() const { return m_product; }
    QComboBox* supplierBox() const { return m_supplier; }
    QLineEdit* numberField() const { return m_number; }
    QLineEdit* quantityField() const { return m_quantity; }
    DayField* expiryField() const { return m_expiry; }
    DayField* manufacturingField() const { return m_manufacturing; }
    // Null in assignment mode.
    QLineEdit* costField() const { return m_cost; }
    QLabel* unbatchedLabel() const { return m_unbatched; }
    QLabel* messageLabel() const { return m_message; }

private:
    AppContext& m_context;
    Mode m_mode;
    Currency m_currency;
    std::vector<Product> m_products;
    std::vector<Supplier> m_suppliers;
    std::optional<QString> m_productId;
    QComboBox* m_product;
    QComboBox* m_supplier;
    QLineEdit* m_number;
    QLineEdit* m_quantity;
    DayField* m_expiry;
    DayField* m_manufacturing;
    QLineEdit* m_cost = nullptr;
    QLabel* m_unbatched;
    QLabel* m_message;
};
