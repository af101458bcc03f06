#pragma once

// Prepares a delivery note for one sale: the day, address, carrier and vehicle, and for each
// goods line what was sold, what its notes already hold and what is left, with the quantity to
// deliver now (what is left, at first).

#include "features/wholesale/domain/wholesale_values.h"

#include "shared/widgets/standard_dialog.h"

#include <QHash>

#include <optional>
#include <vector>

class AppContext;
class DayField;
class QLineEdit;
class QPushButton;

class DeliveryNoteDialog final : public StandardDialog
{
    Q_OBJECT

public:
    DeliveryNoteDialog(AppContext& context, const Sale& sale, const Customer& customer, QWidget* parent);

    DayField* dayField() const { return m_day; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* carrierField() const { return m_carrier; }
    // The quantity field of a sale line, or null.
    QLineEdit* quantityField(const QString& saleItemId) const { return m_quantities.value(saleItemId); }
    QPushButton* prepareButton() const { return m_prepare; }
    const std::vector<DeliverableItem>& items() const { return m_items; }
    // The line under each product name, in the items' order.
    const QStringList& lineTexts() const { return m_lineTexts; }
    // After an accepted dialog: the note prepared.
    const std::optional<DeliveryNote>& note() const { return m_note; }

    // Reads the fields and prepares the note; false when refused (a notice says why).
    bool prepare();

private:
    AppContext& m_context;
    Sale m_sale;
    std::vector<DeliverableItem> m_items;
    QHash<QString, QLineEdit*> m_quantities;
    QStringList m_lineTexts;
    DayField* m_day = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_carrier = nullptr;
    QLineEdit* m_vehicle = nullptr;
    QLineEdit* m_notes = nullptr;
    QPushButton* m_prepare = nullptr;
    std::optional<DeliveryNote> m_note;
};
