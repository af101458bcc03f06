#pragma once

// "Équivalents — {dci}{ dosage}": the other medicines of the same DCI and dosage, each with its
// stock (red at 0 or less) and its price; choosing one closes the dialog with it.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "shared/widgets/standard_dialog.h"

#include <functional>
#include <optional>
#include <vector>

class QListWidget;

class EquivalentsDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `source` is the record of the medicine asked about; `priceText` formats a product's price.
    EquivalentsDialog(const PharmacyProduct& source, std::vector<Equivalent> equivalents,
                      const std::function<QString(const Product&)>& priceText, QWidget* parent);

    static QString titleFor(const PharmacyProduct& source);

    // The choice, once the dialog closed accepted.
    const std::optional<Equivalent>& chosen() const { return m_chosen; }
    // Null when there is nothing to choose.
    QListWidget* list() const { return m_list; }
    void choose(int row);

private:
    std::vector<Equivalent> m_equivalents;
    QListWidget* m_list = nullptr;
    std::optional<Equivalent> m_chosen;
};
