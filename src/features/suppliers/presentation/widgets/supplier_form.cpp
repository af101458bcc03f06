/*
 * Runs the supplier dialog from the first text to the saved row. showSupplierForm() is the way in:
 * it builds the dialog, limits its fields to the column lengths, installs the save step and blocks
 * in exec(). The dialog only holds the texts and hands them out through draft(); creating or
 * updating happens in the save step, which can run several times before the form closes.
 */
#include "features/suppliers/presentation/widgets/supplier_form.h"

#include "features/suppliers/data/supplier_service.h"

#include "core/i18n/translation.h"
#include "core/database/app_database.h"
#include "core/providers/app_context.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adding the field to the layout moves it under the box, so the box owns it from then on, whatever
// parent it was created with. The buddy link ties the label to its field for shortcuts.
QWidget* labelled(const QString& label, QLineEdit* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* text = new QLabel(label, box);
    text->setProperty("role", "fieldLabel");
    text->setBuddy(field);
    layout->addWidget(text);
    layout->addWidget(field);
    return box;
}

// An absent value shows as an empty field.
QLineEdit* field(const QString& name, const std::optional<QString>& value, QWidget* parent)
{
    auto* edit = new QLineEdit(value.value_or(QString()), parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// The name is wrapped in an optional because, unlike the other five values, it is a plain text,
// and field() takes an optional.
SupplierFormDialog::SupplierFormDialog(const std::optional<Supplier>& supplier, QWidget* parent)
    : StandardDialog(supplier ? ::tr(QStringLiteral("Modifier le fournisseur")) : ::tr(QStringLiteral("Nouveau fournisseur")),
                     parent)
    , m_name(field(QStringLiteral("supplierName"), supplier ? std::optional(supplier->name) : std::nullopt, this))
    , m_contact(field(QStringLiteral("supplierContact"), supplier ? supplier->contactName : std::nullopt, this))
    , m_phone(field(QStringLiteral("supplierPhone"), supplier ? supplier->phone : std::nullopt, this))
    , m_email(field(QStringLiteral("supplierEmail"), supplier ? supplier->email : std::nullopt, this))
    , m_address(field(QStringLiteral("supplierAddress"), supplier ? supplier->address : std::nullopt, this))
    , m_taxNumber(field(QStringLiteral("supplierTaxNumber"), supplier ? supplier->taxNumber : std::nullopt, this))
{
    setObjectName(QStringLiteral("supplierForm"));
    setFixedWidth(460);
    QVBoxLayout* form = body();
    form->setSpacing(10);
    form->addWidget(labelled(::tr(QStringLiteral("Raison sociale *")), m_name, this));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(labelled(::tr(QStringLiteral("Contact")), m_contact, this));
    pair->addWidget(labelled(::tr(QStringLiteral("Téléphone")), m_phone, this));
    form->addLayout(pair);
    form->addWidget(labelled(::tr(QStringLiteral("E-mail")), m_email, this));
    form->addWidget(labelled(::tr(QStringLiteral("Adresse")), m_address, this));
    form->addWidget(labelled(::tr(QStringLiteral("Identifiant fiscal (NIU)")), m_taxNumber, this));

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    // Makes Enter press this button. It leads to submit() and not to accept(), so the save step
    // decides whether the form closes.
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &StandardDialog::submit);
    m_name->setFocus(Qt::OtherFocusReason);
}

// The designated initialisers must follow the order in which SupplierDraft declares its fields;
// reordering that struct stops this from compiling.
SupplierDraft SupplierFormDialog::draft() const
{
    return { .name = m_name->text(), .contactName = m_contact->text(), .phone = m_phone->text(),
             .email = m_email->text(), .address = m_address->text(), .taxNumber = m_taxNumber->text() };
}

std::optional<Supplier> showSupplierForm(QWidget* place, AppContext& context, const std::optional<Supplier>& supplier)
{
    // exec() runs an event loop in which `place` may be destroyed; the QPointer then becomes null,
    // where the raw pointer would dangle.
    QPointer<QWidget> alive(place);
    std::optional<Supplier> saved;
    SupplierFormDialog dialog(supplier, place ? place->window() : nullptr);
    // Each text takes at most its column's length as it is typed or pasted.
    const Table& suppliers = context.database().suppliers();
    // The third argument is the column's name in the suppliers table and has to match its
    // definition.
    limitToColumn(dialog.nameField(), suppliers, "name");
    limitToColumn(dialog.contactField(), suppliers, "contact_name");
    limitToColumn(dialog.phoneField(), suppliers, "phone");
    limitToColumn(dialog.emailField(), suppliers, "email");
    limitToColumn(dialog.addressField(), suppliers, "address");
    limitToColumn(dialog.taxNumberField(), suppliers, "tax_number");
    // A refusal shows over the form, which stays open with what was typed.
    dialog.setSubmit([&] {
        // Read anew at each attempt, so a retry after a refusal sends the corrected texts.
        const SupplierDraft draft = dialog.draft();
        // `saved` lives outside the step so that the row outlasts it. The captures by reference
        // hold because exec() blocks this function while the step can run.
        saved = runGuarded(&dialog, [&] {
            SupplierService& service = context.service<SupplierService>();
            const AppSession& session = context.requireSession();
            return supplier ? service.update(session, supplier->id, draft) : service.create(session, draft);
        });
        return saved.has_value();
    });
    // If `place` has gone after a successful save, the supplier stays written, but the caller gets
    // nothing and no notice is shown.
    if (dialog.exec() != QDialog::Accepted || !alive)
        return std::nullopt;
    showNotice(place, ::tr(QStringLiteral("Fournisseur enregistré.")));
    return saved;
}
