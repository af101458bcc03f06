#pragma once

// "Réception avec lots": the lines of a purchase still expected, one row per batch delivered
// (quantity, batch number, expiry), with "+" to add a second batch of the same line right under
// it. "Réceptionner" receives everything in one operation (PharmacyService::receivePurchase) and
// closes the dialog accepted; a refusal leaves it open with the rows as typed.
//
// Saving reads the rows in order: a blank or 0 quantity skips its row whatever else it holds; a
// quantity that does not read stops the save with "Quantité invalide pour « {a} »."; a kept row
// without a batch number or a readable expiry stops it with "Numéro de lot et péremption
// obligatoires pour « {a} ».". Nothing kept: "Aucune quantité à réceptionner.". These messages
// stand under the rows; nothing is sent.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "features/purchases/domain/purchase_values.h"

#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <optional>
#include <vector>

class AppContext;
class DayField;
class QGridLayout;
class QLabel;
class QLineEdit;

class PurchaseBatchesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    PurchaseBatchesDialog(AppContext& context, PurchaseDetail detail, QWidget* parent);

    // One row of the dialog: a purchase line and its three fields.
    struct LotRow {
        PurchaseItem item;
        QLineEdit* quantity = nullptr;
        QLineEdit* number = nullptr;
        DayField* expiry = nullptr;
    };
    const std::vector<LotRow>& rows() const { return m_rows; }
    QLabel* messageLabel() const { return m_message; }

    // Adds an empty row for the same line right after row `index` (its "+").
    void addRowAfter(int index);
    // The entries of the rows, or the message that stops the save.
    struct Collected {
        std::vector<ReceiptBatchLine> lines;
        QString message;
    };
    Collected collect() const;
    // Saves: collects, then receives through the service; true when recorded.
    bool save();

private:
    LotRow makeRow(const PurchaseItem& item, std::optional<qint64> quantity);
    void layoutRows();

    AppContext& m_context;
    PurchaseDetail m_detail;
    std::vector<LotRow> m_rows;
    QGridLayout* m_grid;
    QLabel* m_message;
};

// Opens the dialog for `detail`; true when a receipt was recorded.
bool openPurchaseBatches(AppContext& context, QWidget* parent, const PurchaseDetail& detail);
