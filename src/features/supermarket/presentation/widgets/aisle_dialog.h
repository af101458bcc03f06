#pragma once

// The aisle dialog: name, code (alley) and order. It only collects what was typed; the screen
// saves it once the dialog has closed.

#include "core/database/generated/retail_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>

class QLineEdit;

struct AisleInput {
    QString code;                   // as typed
    QString name;                   // as typed
    std::optional<qint64> position; // absent when the order is not a whole number

    bool operator==(const AisleInput&) const = default;
};

class AisleDialog final : public StandardDialog
{
    Q_OBJECT

public:
    AisleDialog(const std::optional<Aisle>& aisle, QWidget* parent);

    AisleInput input() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* codeField() const { return m_code; }
    QLineEdit* orderField() const { return m_order; }

    // Modal: the input when "Enregistrer" was pressed, else nothing.
    static std::optional<AisleInput> ask(const std::optional<Aisle>& aisle, QWidget* parent);

private:
    QLineEdit* m_name;
    QLineEdit* m_code;
    QLineEdit* m_order;
};
