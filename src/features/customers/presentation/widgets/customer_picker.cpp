/*
 * Proposes customers while the user types and announces the one picked or newly created. Each edit
 * refills `m_proposed`, from the list the caller fed or from the database, then copies the names
 * in the same order into the completer's model, so a popup row leads back to its customer by
 * position. Picking a row and creating a customer both end in `customerChosen`. The picker does
 * not record that choice itself: `m_selectedId` changes only when the owner answers with
 * `setSelected`.
 */
#include "features/customers/presentation/widgets/customer_picker.h"

#include "features/customers/data/customer_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/text_fold.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/standard_dialog.h"
#include "shared/widgets/field_label.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int popupHeight = 200;

// The "Nouveau client" dialog, its name field starting at `typedName`: a name and a phone number
// handed to `write` with the dialog on
// "Créer" (or Enter); a refusal (no value) keeps the dialog open with what was typed. The created customer,
// or nothing when cancelled or when the dialog went away with its parent meanwhile.
std::optional<Customer> askNewCustomer(QWidget* parent, const QString& typedName,
                                       const std::function<std::optional<Customer>(QWidget*, const CustomerDraft&)>& write)
{
    // `exec()` runs its own event loop, during which the parent, and this dialog with it, can be
    // destroyed; the QPointer then turns null instead of dangling.
    QPointer<StandardDialog> dialog = new StandardDialog(::tr(QStringLiteral("Nouveau client")), parent);
    dialog->setObjectName(QStringLiteral("newCustomerDialog"));
    dialog->setFixedWidth(360);
    auto* name = new QLineEdit(typedName, dialog);
    name->setObjectName(QStringLiteral("customerNameField"));
    auto* phone = new QLineEdit(dialog);
    phone->setObjectName(QStringLiteral("customerPhoneField"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    dialog->body()->addWidget(fieldLabel(::tr(QStringLiteral("Nom complet *")), name, dialog));
    dialog->body()->addWidget(name);
    dialog->body()->addSpacing(8);
    dialog->body()->addWidget(fieldLabel(::tr(QStringLiteral("Téléphone")), phone, dialog));
    dialog->body()->addWidget(phone);
    QPushButton* cancel = dialog->addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* create = dialog->addButton(::tr(QStringLiteral("Créer")), "filled", QStringLiteral("createButton"));
    create->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(create, &QPushButton::clicked, dialog, &StandardDialog::submit);
    std::optional<Customer> created;
    dialog->setSubmit([&created, &write, dialog, name, phone] {
        const QString typedPhone = phone->text().trimmed();
        // The name goes to `write` as typed. A phone of spaces only becomes no value rather than
        // an empty text, and the credit limit 0 means no limit.
        created = write(dialog, CustomerDraft { .fullName = name->text(),
                                         .phone = typedPhone.isEmpty() ? std::nullopt : std::optional<QString>(typedPhone),
                                         .creditLimit = 0 });
        return created.has_value();
    });
    name->setFocus();
    const int answer = dialog->exec();
    if (!dialog)
        return std::nullopt;
    // `exec()` only hides the dialog, which stays a child of the picker: without this, each
    // opening would leave one more hidden dialog behind.
    delete dialog;
    return answer == QDialog::Accepted ? created : std::nullopt;
}

} // namespace

CustomerPicker::CustomerPicker(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_field(new QLineEdit(this))
    , m_completer(new QCompleter(this))
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("customerPicker"));
    m_field->setObjectName(QStringLiteral("customerField"));
    m_field->setPlaceholderText(::tr(QStringLiteral("Client *")));
    m_field->setAccessibleName(::tr(QStringLiteral("Client *")));
    m_field->addAction(appIcon(AppIconKind::person, palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);

    // The proposals are computed here; the completer only shows them as they are.
    m_completer->setModel(m_model);
    // Unfiltered, because the completer's own prefix matching would drop good proposals: typing
    // "dupont" must keep "Marie Dupont", and a customer found by phone has a name unlike the text.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(maxProposals);
    m_completer->popup()->setMaximumHeight(popupHeight);
    m_completer->popup()->setObjectName(QStringLiteral("customerProposals"));
    // Attached with `setWidget` rather than the field's `setCompleter`, so the field does not
    // start completions or insert text itself: `propose` alone opens the popup and the handler
    // below writes the name.
    m_completer->setWidget(m_field);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_field, 1);
    // Read once, at construction, so a session must already be open. Without the right `m_create`
    // stays null.
    if (m_context.requireSession().can(QStringLiteral("customers.create"))) {
        m_create = new QToolButton(this);
        m_create->setObjectName(QStringLiteral("newCustomerButton"));
        m_create->setIcon(appIcon(AppIconKind::personAdd, palette().color(QPalette::ButtonText)));
        m_create->setToolTip(::tr(QStringLiteral("Nouveau client")));
        m_create->setAccessibleName(::tr(QStringLiteral("Nouveau client")));
        layout->addWidget(m_create);
        connect(m_create, &QToolButton::clicked, this, &CustomerPicker::createCustomer);
    }

    // `textEdited` fires for the user's typing only; with `textChanged`, the `setText` calls of
    // this class would start a search and reopen the popup.
    connect(m_field, &QLineEdit::textEdited, this, &CustomerPicker::propose);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (row < 0 || row >= int(m_proposed.size()))
            return;
        // Found by row and not by name, so two customers with the same name stay distinct. It is a
        // copy because a listener may cause `m_proposed` to be refilled while the signal is being
        // handled.
        const Customer chosen = m_proposed[std::size_t(row)];
        // Needed even though the owner calls `setSelected` afterwards: when the customer already
        // selected is picked again, that call returns early and the half-typed text would stay.
        m_field->setText(chosen.fullName);
        emit customerChosen(chosen);
    });
}

// Takes effect at the next keystroke; an open popup keeps its proposals. Once `searchDatabase` has
// been called this list is no longer consulted.
void CustomerPicker::setCustomers(std::vector<Customer> customers)
{
    m_customers = std::move(customers);
}

// `keptId` is stored and called again at each keystroke, so it can follow a changing choice, and
// whatever it captures must stay valid as long as the picker uses it.
void CustomerPicker::searchDatabase(bool withInactive, std::function<std::optional<QString>()> keptId)
{
    m_searchesDatabase = true;
    m_withInactive = withInactive;
    m_keptId = std::move(keptId);
    m_customers.clear();
}

void CustomerPicker::setSelected(const std::optional<Customer>& customer)
{
    const std::optional<QString> id = customer ? std::optional<QString>(customer->id) : std::nullopt;
    // Compared by id only: with a customer selected and "mar" being typed, an owner that passes
    // the same customer again does not wipe the text.
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    m_field->setText(customer ? customer->fullName : QString());
}

std::vector<Customer> CustomerPicker::proposals(const std::vector<Customer>& customers, const QString& text)
{
    // The phone is searched as stored, without normalising it: "77 123" is not found by typing
    // "77123".
    const QString query = foldedText(text.trimmed());
    std::vector<Customer> found;
    for (const Customer& customer : customers) {
        if (int(found.size()) == maxProposals)
            break;
        if (foldedContains(customer.fullName, query)
            || customer.phone.value_or(QString()).contains(query))
            found.push_back(customer);
    }
    return found;
}

void CustomerPicker::propose(const QString& text)
{
    if (!m_searchesDatabase) {
        m_proposed = proposals(m_customers, text);
    } else {
        try {
            m_proposed = m_context.service<CustomerService>().search(
                m_context.requireSession().establishment.id,
                { .text = text, .withInactive = m_withInactive, .keptId = m_keptId ? m_keptId() : std::nullopt,
                  .limit = maxProposals });
        } catch (...) {
            // An unreadable database gives an empty proposal list; the exception must not leave a
            // slot called by Qt, and a message at each keystroke would block typing.
            m_proposed.clear();
        }
    }
    // Rebuilt in the order of `m_proposed`: the `activated` handler relies on row n of the model
    // being `m_proposed[n]`.
    m_model->clear();
    for (const Customer& customer : m_proposed)
        m_model->appendRow(new QStandardItem(customer.fullName));
    if (m_proposed.empty())
        m_completer->popup()->hide();
    else
        m_completer->complete();
}

void CustomerPicker::createCustomer()
{
    // The picker can be destroyed while the dialog is open, so `self` is tested before the signal
    // is emitted.
    const QPointer<CustomerPicker> self(this);
    // The name typed in the field, found nowhere, is the new customer's: not typed twice.
    const QString typed = m_selectedId ? QString() : m_field->text().trimmed();
    // When `create` is refused, `runGuarded` gives no value, which keeps the dialog open for a
    // correction.
    const std::optional<Customer> created = askNewCustomer(this, typed, [this](QWidget* dialog, const CustomerDraft& draft) {
        return runGuarded(dialog, [&] {
            return m_context.service<CustomerService>().create(m_context.requireSession(), draft);
        });
    });
    if (self && created)
        emit customerChosen(*created);
}

void offerActiveCustomers(CustomerPicker* picker, std::function<std::optional<QString>()> keptId)
{
    picker->searchDatabase(false, std::move(keptId));
}
