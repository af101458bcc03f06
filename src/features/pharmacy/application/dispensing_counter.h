#pragma once

// The dispensing counter's cart, held in memory while the counter is shown: its lines in the
// order products were first added, the products that needed a prescription or were narcotics
// when added, and the prescription entry. No database access: the page reads and sells.
//
//   - Adding a product already in the cart raises its line by one unit (1000).
//   - The minus of a line of one unit or less removes it; otherwise it lowers it by one unit.
//   - A typed quantity that does not read changes nothing; 0 or below removes the line.
//   - Removing a line takes its product out of both sets; the entry stays until cleared, so a
//     cart emptied of its listed products still dispenses with its prescription.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "features/sales/domain/sale_values.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DispensingCounter final : public QObject
{
    Q_OBJECT

public:
    explicit DispensingCounter(QObject* parent = nullptr);

    // A cart line of one unit of `product` at its promotional price when it has one.
    static CartLine lineOf(const Product& product);
    // The row Enter adds: the only one of `rows`, or none.
    static std::optional<MedicineRow> single(const std::vector<MedicineRow>& rows);

    const std::vector<CartLine>& lines() const { return m_lines; }
    const QSet<QString>& prescriptionOnly() const { return m_prescriptionOnly; }
    const QSet<QString>& narcotics() const { return m_narcotics; }
    const std::optional<PrescriptionDraft>& entry() const { return m_entry; }
    bool empty() const { return m_lines.empty(); }

    // The names of the lines whose product is prescription-only, in cart order.
    QStringList rxNames() const;
    bool hasNarcotic() const { return !m_narcotics.isEmpty(); }
    // The cart's total as the sale engine prices it; 0 for an empty cart.
    qint64 total() const;

    void add(const MedicineRow& row);
    void increment(int index);
    void decrement(int index);
    // Applies a typed quantity; false when the text does not read (nothing changes).
    bool setQuantityText(int index, const QString& text);
    void remove(int index);
    void clear();
    void setEntry(const std::optional<PrescriptionDraft>& entry);

signals:
    void changed();

private:
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(m_lines.size()); }

    std::vector<CartLine> m_lines;
    QSet<QString> m_prescriptionOnly;
    QSet<QString> m_narcotics;
    std::optional<PrescriptionDraft> m_entry;
};
