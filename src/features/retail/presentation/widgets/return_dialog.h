#pragma once

// The return dialog: finds the sale (or opens on a given one), takes the quantity of each line
// brought back and whether it goes back into stock, shows what the return is worth and records
// it through ReturnService. The detail dialog shows one recorded return.
//
// States: searching (no sale; the search can be repeated) ──found──► sale loaded (the search row
// is gone for good, even for a sale that cannot be returned) ──"Valider le retour"──► closed with
// the credit note; "Fermer" closes with nothing, except while recording.

#include "features/retail/data/return_service.h"

#include "core/database/generated/finance_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class ReturnDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ReturnDialog(AppContext& context, const std::optional<QString>& saleId, QWidget* parent);

    // What the lines are worth for the quantities given (thousandths, in the items' order): each
    // quantity held between 0 and what remains of its line, valued at its share of the line's
    // total, rounded half away from zero.
    static qint64 estimate(const std::vector<ReturnableItem>& items, const std::vector<qint64>& quantities);

    // The quantity typed for line `index` (thousandths); what does not read counts as 0.
    qint64 typedQuantity(std::size_t index) const;
    qint64 currentEstimate() const;
    const std::optional<Sale>& sale() const { return m_sale; }
    const std::optional<SaleReturn>& recorded() const { return m_recorded; }

private:
    void search();
    void loadSale(const QString& saleId);
    void buildSale();
    void refresh();
    void record();

    AppContext& m_context;
    std::optional<Sale> m_sale;
    std::vector<ReturnableItem> m_items;
    std::vector<PaymentMethod> m_methods;
    std::optional<QString> m_message;
    bool m_busy = false;
    std::optional<SaleReturn> m_recorded;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_searchRow = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLabel* m_messageLabel = nullptr;
    QWidget* m_saleBox = nullptr;
    QVBoxLayout* m_saleLayout = nullptr;
    std::vector<QLineEdit*> m_quantityFields;
    std::vector<QCheckBox*> m_restockBoxes;
    QLineEdit* m_reason = nullptr;
    QComboBox* m_method = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_deduction = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_validate = nullptr;
};

// Opens the return dialog, on the sale `saleId` when given, and gives the credit note recorded,
// or nothing when it was closed without recording.
std::optional<SaleReturn> showReturnDialog(AppContext& context, QWidget* parent,
                                           const std::optional<QString>& saleId = std::nullopt);

// The credit note's print, supplied by the sale documents through the composition root: the
// detail dialog offers "Imprimer l'avoir" only when `print` is set.
struct CreditNotePrinting {
    std::function<void(QWidget* place, const SaleReturn& saleReturn)> print;
};

// One recorded return: its sale, reason, lines with their stock flag and amounts.
class ReturnDetailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ReturnDetailDialog(AppContext& context, const ReturnView& view, QWidget* parent);
};
