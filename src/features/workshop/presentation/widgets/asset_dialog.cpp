/*
 * Edits one asset in a form and hands the result to the service as a draft. The constructor builds
 * the fields, loads the customers, preselects the owner and then lets relabel() word the captions
 * for the current kind. The kind and the owner live in m_kind and m_owner, which chooseKind() and
 * chooseOwner() keep in step with their controls, while the other values are read from the fields
 * only when save() runs. save() does not close the dialog itself; it returns whether it succeeded
 * to the submit mechanism of the base dialog.
 */
#include "features/workshop/presentation/widgets/asset_dialog.h"

#include "features/customers/presentation/widgets/customer_picker.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Keeps the order of AssetKind::kinds(), because the segment's index is used to look the key up
// again in that same list.
QStringList kindNames()
{
    QStringList names;
    for (const auto& [key, name] : AssetKind::kinds())
        names << name;
    return names;
}

// The inverse of the index lookup made when a segment is selected: the second kind in the list
// gives 1. A key that is not in the list gives 0, so the control has a valid selection in every
// case.
int kindIndex(const QString& kind)
{
    const auto& kinds = AssetKind::kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].first == kind)
            return int(i);
    return 0;
}

QLineEdit* field(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

AssetDialog::AssetDialog(AppContext& context, const std::optional<WorkshopAsset>& asset,
                         const std::optional<QString>& ownerId, QWidget* parent)
    : StandardDialog(asset ? assetDisplay(*asset) : ::tr(QStringLiteral("Nouveau véhicule ou équipement")), parent)
    , m_context(context)
    , m_asset(asset)
{
    setObjectName(QStringLiteral("assetDialog"));
    setMinimumWidth(480);
    // An unknown stored kind is not taken over; the dialog then stays on the default kind,
    // vehicle.
    if (asset && AssetKind::isKnown(asset->kind))
        m_kind = asset->kind;
    // The kinds' names are shown as written in both languages.
    m_kinds = new SegmentedControl(kindNames(), kindIndex(m_kind), this);
    m_picker = new CustomerPicker(context, this);
    // The captions that depend on the kind are created empty and get their words from relabel().
    m_labelCaption = new QLabel(this);
    m_label = field(QStringLiteral("assetLabel"), asset ? asset->label : QString(), this);
    m_identifierCaption = new QLabel(this);
    m_identifier = field(QStringLiteral("assetIdentifier"), asset ? asset->identifier.value_or(QString()) : QString(), this);
    // Input hints guide on-screen keyboards only; they neither convert nor reject what a physical
    // keyboard types.
    m_identifier->setInputMethodHints(Qt::ImhUppercaseOnly);
    m_year = field(QStringLiteral("assetYear"), asset && asset->year ? QString::number(*asset->year) : QString(), this);
    m_year->setInputMethodHints(Qt::ImhDigitsOnly);
    m_year->setFixedWidth(110);
    m_serialCaption = new QLabel(this);
    m_serial = field(QStringLiteral("assetSerial"), asset ? asset->serialNumber.value_or(QString()) : QString(), this);
    m_serial->setInputMethodHints(Qt::ImhUppercaseOnly);
    m_notes = field(QStringLiteral("assetNotes"), asset ? asset->notes.value_or(QString()) : QString(), this);

    auto* row = new QGridLayout;
    row->addWidget(m_identifierCaption, 0, 0);
    row->addWidget(new QLabel(::tr(QStringLiteral("Année")), this), 0, 1);
    row->addWidget(m_identifier, 1, 0);
    row->addWidget(m_year, 1, 1);
    row->setColumnStretch(0, 1);
    body()->addWidget(m_kinds);
    body()->addWidget(m_picker);
    body()->addWidget(m_labelCaption);
    body()->addWidget(m_label);
    body()->addLayout(row);
    body()->addWidget(m_serialCaption);
    body()->addWidget(m_serial);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Remarques")), this));
    body()->addWidget(m_notes);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AssetDialog::submit);
    setSubmit([this] { return save(); });
    // The index is valid because the control was filled from this same list, in the same order.
    connect(m_kinds, &SegmentedControl::selectedChanged, this, [this](int index) {
        chooseKind(AssetKind::kinds()[std::size_t(index)].first);
    });
    connect(m_picker, &CustomerPicker::customerChosen, this, &AssetDialog::chooseOwner);

    // An owner given by the caller comes before the asset's own customer; a new asset without
    // either starts with no owner.
    const std::optional<QString> wanted = ownerId ? ownerId : (asset ? std::optional<QString>(asset->customerId) : std::nullopt);
    const std::optional<std::vector<Customer>> customers = runGuarded(this, [&] {
        return context.service<WorkshopService>().customers(context.requireSession().establishment.id);
    });
    // Without the customer list there is no owner to pick, so a failed read leaves the form
    // visible but not savable.
    m_save->setEnabled(customers.has_value());
    if (customers)
        m_customers = *customers;
    // When the wanted customer is not among those read, m_owner stays empty and save() will ask
    // for one.
    for (const Customer& customer : m_customers)
        if (wanted && customer.id == *wanted)
            m_owner = customer;
    m_picker->setCustomers(m_customers);
    m_picker->setSelected(m_owner);
    relabel();
}

// Serves both the control and callers in code, hence the setSelected() call, which brings the
// control along in the second case. The kind should be a key of AssetKind::kinds().
void AssetDialog::chooseKind(const QString& kind)
{
    m_kind = kind;
    m_kinds->setSelected(kindIndex(kind));
    relabel();
}

void AssetDialog::chooseOwner(const Customer& customer)
{
    m_owner = customer;
    // A customer the loaded list lacks is added to it first, so the picker knows the entry before
    // it is told to select it.
    if (std::none_of(m_customers.begin(), m_customers.end(), [&](const Customer& c) { return c.id == customer.id; })) {
        m_customers.push_back(customer);
        m_picker->setCustomers(m_customers);
    }
    m_picker->setSelected(customer);
}

void AssetDialog::relabel()
{
    // Only captions and the placeholder change, so text already typed survives a switch of kind.
    // Every kind other than vehicle gets the equipment wording.
    const bool vehicle = m_kind == AssetKind::vehicle;
    m_labelCaption->setText(vehicle ? ::tr(QStringLiteral("Marque et modèle *")) : ::tr(QStringLiteral("Désignation *")));
    m_label->setPlaceholderText(vehicle ? ::tr(QStringLiteral("ex. Toyota Corolla"))
                                        : ::tr(QStringLiteral("ex. Groupe électrogène 5 kVA")));
    m_identifierCaption->setText(vehicle ? ::tr(QStringLiteral("Immatriculation")) : ::tr(QStringLiteral("Référence")));
    m_serialCaption->setText(vehicle ? ::tr(QStringLiteral("N° de châssis (VIN)")) : ::tr(QStringLiteral("N° de série")));
}

bool AssetDialog::save()
{
    // This check must precede the draft, which dereferences m_owner.
    if (!m_owner) {
        showNotice(this, ::tr(QStringLiteral("Choisissez le propriétaire.")), { .kind = NoticeKind::info });
        return false;
    }
    // The texts go to the service exactly as typed, without trimming; only the year is converted
    // first.
    const AssetDraft draft { .customerId = m_owner->id,
                             .kind = m_kind,
                             .label = m_label->text(),
                             .identifier = m_identifier->text(),
                             .serialNumber = m_serial->text(),
                             .year = yearFromText(m_year->text()),
                             .notes = m_notes->text() };
    WorkshopService& service = m_context.service<WorkshopService>();
    std::optional<WorkshopAsset> saved = runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        // The asset given at opening decides between update and creation, and the chosen kind and
        // owner are part of the draft in both cases.
        return m_asset ? service.updateAsset(session, m_asset->id, draft) : service.createAsset(session, draft);
    });
    // After a refusal m_saved is left as it was, so saved() never reports a failed attempt.
    if (!saved)
        return false;
    m_saved = std::move(saved);
    return true;
}
