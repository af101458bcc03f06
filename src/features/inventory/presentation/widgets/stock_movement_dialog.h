#pragma once

// The dialog of one stock keeper's operation on one product: an entry, a loss or a count. It
// only collects the typed texts; the page parses them and calls the service, so a refused
// quantity or a refusal of the service never leaves a half-done operation behind.

#include "shared/widgets/standard_dialog.h"

#include <QString>

class QLineEdit;

enum class StockOperation { entry, loss, count };

class StockMovementDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `current` is the "Stock actuel" shown; `prefilled` the count's starting quantity (used for
    // a count only), both in thousandths.
    StockMovementDialog(StockOperation operation, const QString& productName, qint64 current, qint64 prefilled,
                        QWidget* parent);

    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* textField() const { return m_text; }

private:
    QLineEdit* m_quantity;
    QLineEdit* m_text;
};
