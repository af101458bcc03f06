/*
 * Edits a work order, or receives a new one, around three linked pieces of state: the customer,
 * that customer's assets and the chosen asset. A change of customer goes through loadAssets(),
 * which settles the chosen asset, then showAssets(), which rebuilds the combo box from it, then
 * refresh(), which sets what is enabled. The widgets follow the members, so a change is made in
 * the members first. save() gathers the fields into a draft, and the presence of m_order decides
 * between update and creation. The order returned by the service is kept for the caller to read
 * after exec().
 */
#include "features/workshop/presentation/widgets/work_order_dialog.h"

#include "features/customers/presentation/widgets/customer_picker.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/asset_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/app_icons.h"
#include "shared/inputs/typed_days.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace {

// The height lies between the given number of lines and two more, plus 12 pixels for the margins:
// with a line spacing of 16, two lines give 44 to 76 pixels.
QPlainTextEdit* textArea(const QString& name, const QString& text, int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(name);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * lines + 12);
    edit->setMaximumHeight(line * (lines + 2) + 12);
    // Tab moves to the next field instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    return edit;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

WorkOrderDialog::WorkOrderDialog(AppContext& context, const std::optional<WorkOrderDetail>& detail, QWidget* parent)
    : StandardDialog(detail ? ::tr(QStringLiteral("Ordre {a}"), { { QStringLiteral("a"), detail->order.reference } })
                            : ::tr(QStringLiteral("Réception — nouvel ordre de travail")),
                     parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("workOrderDialog"));
    setMinimumWidth(560);
    if (detail) {
        // Filled before any widget is built: the fields below take their first values from
        // m_order, and loadAssets() later needs both the customer and the asset id.
        m_order = detail->order;
        m_customer = detail->customer;
        m_assetId = detail->order.assetId;
    }
    // Points into m_order itself, and is null for a new order, which leaves the fields empty.
    const WorkOrder* order = m_order ? &*m_order : nullptr;

    m_picker = new CustomerPicker(context, this);
    m_asset = new QComboBox(this);
    m_asset->setObjectName(QStringLiteral("assetChoice"));
    m_description = textArea(QStringLiteral("orderDescription"), order ? order->description : QString(), 2, this);
    m_description->setPlaceholderText(::tr(QStringLiteral("Problème signalé, travaux demandés")));
    m_diagnosis = textArea(QStringLiteral("orderDiagnosis"), order ? order->diagnosis.value_or(QString()) : QString(), 1, this);
    m_mileage = new QLineEdit(order && order->mileage ? QString::number(*order->mileage) : QString(), this);
    m_mileage->setObjectName(QStringLiteral("orderMileage"));
    m_mileage->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* km = new QLabel(QStringLiteral("km"), this);
    // Days are offered from 365 days before the service's today, so an order whose promised day
    // has recently passed can still be edited.
    m_promised = new DayField({ .label = ::tr(QStringLiteral("Prévu pour le")),
                                .firstDay = QDate::fromString(context.service<WorkshopService>().today(), Qt::ISODate).addDays(-365) },
                              this);
    if (order && order->expectedEndDate)
        m_promised->setText(CalendarDay::display(*order->expectedEndDate));
    m_notes = new QLineEdit(order ? order->notes.value_or(QString()) : QString(), this);
    m_notes->setObjectName(QStringLiteral("orderNotes"));

    auto* assetRow = new QHBoxLayout;
    assetRow->addWidget(m_asset, 1);
    const AppSession* session = context.currentSession();
    // Without this right the button is not created, which is why refresh() tests m_newAsset before
    // using it.
    if (session && session->can(QStringLiteral("workshop.create"))) {
        m_newAsset = new QToolButton(this);
        m_newAsset->setObjectName(QStringLiteral("newAssetButton"));
        m_newAsset->setIcon(appIcon(AppIconKind::car, AppTheme::light().primary()));
        m_newAsset->setToolTip(::tr(QStringLiteral("Nouveau véhicule ou équipement")));
        assetRow->addWidget(m_newAsset);
        connect(m_newAsset, &QToolButton::clicked, this, &WorkOrderDialog::newAsset);
    }
    auto* mileageColumn = new QVBoxLayout;
    mileageColumn->addWidget(caption(::tr(QStringLiteral("Kilométrage")), this));
    auto* mileageRow = new QHBoxLayout;
    mileageRow->addWidget(m_mileage, 1);
    mileageRow->addWidget(km);
    mileageColumn->addLayout(mileageRow);
    auto* numbers = new QHBoxLayout;
    numbers->addLayout(mileageColumn, 1);
    numbers->addWidget(m_promised, 1);

    body()->addWidget(m_picker);
    body()->addWidget(caption(::tr(QStringLiteral("Véhicule ou équipement")), this));
    body()->addLayout(assetRow);
    body()->addWidget(caption(::tr(QStringLiteral("Demande du client *")), this));
    body()->addWidget(m_description);
    body()->addWidget(caption(::tr(QStringLiteral("Diagnostic")), this));
    body()->addWidget(m_diagnosis);
    body()->addLayout(numbers);
    body()->addWidget(caption(::tr(QStringLiteral("Remarques (objets laissés, état du véhicule…)")), this));
    body()->addWidget(m_notes);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(m_order ? ::tr(QStringLiteral("Enregistrer")) : ::tr(QStringLiteral("Enregistrer la réception")),
                       "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &WorkOrderDialog::submit);
    setSubmit([this] { return save(); });
    connect(m_picker, &CustomerPicker::customerChosen, this, &WorkOrderDialog::chooseCustomer);
    // activated is emitted for a choice made by the user, not when showAssets() sets the index, so
    // rebuilding the list does not come back here.
    connect(m_asset, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_asset->itemData(index);
        chooseAsset(id.isNull() ? std::nullopt : std::optional<QString>(id.toString()));
    });

    const std::optional<std::vector<Customer>> customers = runGuarded(this, [&] {
        return context.service<WorkshopService>().customers(context.requireSession().establishment.id);
    });
    // This is the only place that sets m_loaded. If the customers could not be read, the dialog
    // still opens but Save stays disabled.
    if (customers) {
        m_customers = *customers;
        m_loaded = true;
    }
    m_picker->setCustomers(m_customers);
    m_picker->setSelected(m_customer);
    if (m_customer)
        loadAssets();
    // Runs without a customer too, so that the combo box holds at least its "— Aucun" entry.
    showAssets();
    refresh();
}

// Called when the picker reports a choice. The asset is dropped first because it belonged to the
// previous customer; loadAssets() may then pick a new one.
void WorkOrderDialog::chooseCustomer(const Customer& customer)
{
    m_customer = customer;
    m_assetId.reset();
    // A customer that is not in the loaded list yet is added once, so that the picker can show it
    // and newAsset() can find it by id.
    if (std::none_of(m_customers.begin(), m_customers.end(), [&](const Customer& c) { return c.id == customer.id; })) {
        m_customers.push_back(customer);
        m_picker->setCustomers(m_customers);
    }
    m_picker->setSelected(customer);
    loadAssets();
    showAssets();
    refresh();
}

// The list of assets is unchanged, so only the combo box has to be brought in line with the new
// id.
void WorkOrderDialog::chooseAsset(const std::optional<QString>& assetId)
{
    m_assetId = assetId;
    showAssets();
}

void WorkOrderDialog::loadAssets()
{
    if (!m_customer)
        return;
    const QString customerId = m_customer->id;
    std::optional<std::vector<WorkshopAsset>> assets = runGuarded(this, [&] {
        return m_context.service<WorkshopService>().assets(m_context.requireSession().establishment.id, customerId);
    });
    if (!assets)
        return;
    m_assets = std::move(*assets);
    const bool listed = m_assetId && std::any_of(m_assets.begin(), m_assets.end(),
                                                 [&](const WorkshopAsset& a) { return a.id == *m_assetId; });
    // An asset that is still listed is kept. Otherwise a customer with exactly one asset gets it
    // preselected, while with none or several the choice is left empty for the user.
    if (!listed)
        m_assetId = m_assets.size() == 1 ? std::optional<QString>(m_assets.front().id) : std::nullopt;
}

void WorkOrderDialog::showAssets()
{
    // Clearing and refilling the combo box changes its current index several times; the blocker
    // holds back those signals until the function returns.
    const QSignalBlocker blocker(m_asset);
    m_asset->clear();
    m_asset->addItem(::tr(QStringLiteral("— Aucun")), QVariant());
    for (const WorkshopAsset& asset : m_assets) {
        // The asset id travels as item data, and "— Aucun" carries a null QVariant, which the
        // activated handler turns back into an empty optional.
        m_asset->addItem(assetDisplay(asset), asset.id);
        if (m_assetId && asset.id == *m_assetId)
            m_asset->setCurrentIndex(m_asset->count() - 1);
    }
    if (!m_assetId)
        m_asset->setCurrentIndex(0);
}

// The one place that derives the enabled states; call it after changing m_customer, m_loaded or
// m_saving, or the buttons keep their old state.
void WorkOrderDialog::refresh()
{
    m_asset->setEnabled(m_customer.has_value());
    if (m_newAsset)
        m_newAsset->setEnabled(m_customer.has_value());
    m_save->setEnabled(m_loaded && !m_saving);
}

void WorkOrderDialog::newAsset()
{
    if (!m_customer)
        return;
    // The new asset is proposed for the current customer, but the dialog can hand back one with
    // another owner, which is handled below.
    AssetDialog dialog(m_context, std::nullopt, m_customer->id, this);
    QPointer<WorkOrderDialog> self(this);
    // exec() runs its own event loop, in which this dialog may be destroyed; self is tested before
    // any member is used again.
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.saved())
        return;
    const WorkshopAsset asset = *dialog.saved();
    if (asset.customerId != m_customer->id) {
        // The owner was changed in the asset dialog: the order follows it when it is listed.
        for (const Customer& customer : m_customers)
            if (customer.id == asset.customerId) {
                m_customer = customer;
                m_picker->setSelected(customer);
            }
    }
    // Set before the reload so that loadAssets() finds the id in the fresh list and keeps it. For
    // a customer with three assets, the reverse order would leave nothing selected.
    m_assetId = asset.id;
    loadAssets();
    showAssets();
    refresh();
}

bool WorkOrderDialog::save()
{
    // The button's state also guards calls that do not come from a click, so a second save cannot
    // start while m_saving is set.
    if (!m_save->isEnabled())
        return false;
    if (!m_customer) {
        showNotice(this, ::tr(QStringLiteral("Choisissez le client.")), { .kind = NoticeKind::info });
        return false;
    }
    // Two levels of optional: the outer one is empty when the typed day was refused, which stops
    // the save, and the inner one is empty when there is no promised day, which is accepted.
    const std::optional<std::optional<QString>> promisedDay
        = runGuarded(this, [&] { return optionalTypedDay(m_promised->text(), ::tr(QStringLiteral("Prévu pour le"))); });
    if (!promisedDay)
        return false;
    const std::optional<QString>& promised = *promisedDay;
    const WorkOrderDraft draft { .customerId = m_customer->id,
                                 .assetId = m_assetId,
                                 .description = m_description->toPlainText(),
                                 .diagnosis = m_diagnosis->toPlainText(),
                                 .mileage = mileageFromText(m_mileage->text()),
                                 .promisedDay = promised,
                                 .notes = m_notes->text() };
    // Set only after the checks above, so their early returns never leave Save disabled.
    m_saving = true;
    refresh();
    QPointer<WorkOrderDialog> self(this);
    WorkshopService& service = m_context.service<WorkshopService>();
    std::optional<WorkOrder> saved = runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        // m_order is set only when the dialog was opened on an existing order; its id then selects
        // the order to update.
        return m_order ? service.updateOrder(session, m_order->id, draft) : service.createOrder(session, draft);
    });
    // The dialog may have been destroyed during the guarded call, so this test comes before any
    // member is touched.
    if (!self)
        return false;
    // Reset before looking at the result: after a refusal the user must be able to correct the
    // fields and save again.
    m_saving = false;
    refresh();
    if (!saved)
        return false;
    // Filled only on success, so saved() tells newWorkOrder() which order to open.
    m_saved = std::move(saved);
    return true;
}

void newWorkOrder(AppContext& context, QWidget* place)
{
    QPointer<QWidget> screen(place);
    WorkOrderDialog dialog(context, std::nullopt, place);
    // Cancelling, losing the page while the dialog was open, or having no saved order all end here
    // without navigating.
    if (dialog.exec() != QDialog::Accepted || !screen || !dialog.saved())
        return;
    context.navigation().go(QStringLiteral("/workshop/order/") + dialog.saved()->id);
}

// Returns null without a session or without the creation right, so the caller has to test the
// result before placing it in a layout.
QPushButton* newWorkOrderButton(AppContext& context, QWidget* screen)
{
    const AppSession* session = context.currentSession();
    if (!session || !session->can(QStringLiteral("workshop.create")))
        return nullptr;
    auto* button = new QPushButton(::tr(QStringLiteral("Réception")), screen);
    button->setObjectName(QStringLiteral("receptionButton"));
    button->setProperty("variant", "filled");
    button->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
    // The screen is the receiver of the connection, so the connection ends with it and the
    // captured pointer is not used afterwards. The context is captured by reference and must
    // outlive the button.
    QObject::connect(button, &QPushButton::clicked, screen, [&context, screen] { newWorkOrder(context, screen); });
    return button;
}
