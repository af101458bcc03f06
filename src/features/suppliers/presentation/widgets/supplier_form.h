#pragma once

// The supplier form, shared by the suppliers screen and the new purchase screen: a dialog that
// creates a supplier (no supplier given) or edits one. The form validates nothing itself; the
// service refuses an empty or too long name, shown as an error notice.

#include "features/suppliers/domain/supplier_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class QLineEdit;

class SupplierFormDialog final : public StandardDialog
{
    Q_OBJECT

public:
    explicit SupplierFormDialog(const std::optional<Supplier>& supplier, QWidget* parent = nullptr);

    SupplierDraft draft() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* contactField() const { return m_contact; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* taxNumberField() const { return m_taxNumber; }

private:
    QLineEdit* m_name;
    QLineEdit* m_contact;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QLineEdit* m_taxNumber;
};

// Opens the form over `place`; on "Enregistrer" (or Enter), creates or updates through
// SupplierService under runGuarded over the form: a refusal keeps the form open with what was
// typed; success closes it and "Fournisseur enregistré." shows on `place`. The saved row, or
// nothing when cancelled, dismissed or when `place` went away.
std::optional<Supplier> showSupplierForm(QWidget* place, AppContext& context,
                                         const std::optional<Supplier>& supplier = std::nullopt);
