#pragma once

// "Lot {a} — {b}": the facts of one batch and every movement of it in date order, each with its
// label, its date-time and the sale, customer and prescription it belongs to. Read once when
// it opens; it does not follow later changes.

#include "features/pharmacy/domain/batch_rules.h"
#include "features/pharmacy/domain/pharmacy_models.h"

#include "shared/widgets/card_line.h"
#include "shared/widgets/standard_dialog.h"

#include <QStringList>

#include <vector>

class AppContext;
class ListTable;
class QStandardItemModel;

class BatchTraceDialog final : public StandardDialog
{
    Q_OBJECT

public:
    BatchTraceDialog(AppContext& context, const BatchView& view, QWidget* parent);

    // The facts shown above the movements, as shown.
    const QStringList& facts() const { return m_facts; }
    // The line of movement `index` as the list paints it: the arrow, the label, the date-time
    // with the details, and the quantity ("+" in green for what came in, "−" for what went out).
    CardLine cardLine(int index) const;
    // Each movement as "title\nsubtitle\nquantity", as shown.
    QStringList lineTexts() const;
    ListTable* list() const { return m_list; }

private:
    QStringList m_facts;
    std::vector<BatchTraceLine> m_lines;
    QStandardItemModel* m_rows = nullptr;
    ListTable* m_list = nullptr;
};
