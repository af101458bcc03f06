/*
 * Shows an asset's facts and its past orders, all laid out by the constructor from a single read
 * of the service. Each displayed line is also kept in m_facts or m_history, and the loops use
 * those lists to style and separate the entries. The three actions share one order: accept()
 * first, then the navigation, the edit dialog or the change of state. Nothing is refreshed in
 * place, so a new dialog has to be opened to see the result of a change.
 */
#include "features/workshop/presentation/widgets/asset_history_dialog.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/asset_dialog.h"
#include "features/workshop/presentation/widgets/tappable_row.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AssetHistoryDialog::AssetHistoryDialog(AppContext& context, const WorkshopAsset& asset, const Customer& owner, QWidget* parent)
    : StandardDialog(assetDisplay(asset), parent)
    , m_context(context)
    , m_asset(asset)
{
    setObjectName(QStringLiteral("assetHistoryDialog"));
    setMinimumWidth(560);
    // A missing and an empty phone are treated alike: nothing follows the owner's name, not even
    // the dash.
    const QString phone = owner.phone && !owner.phone->isEmpty() ? QStringLiteral(" — ") + *owner.phone : QString();
    m_facts << ::tr(QStringLiteral("Propriétaire : {a}{b}"), { { QStringLiteral("a"), owner.fullName }, { QStringLiteral("b"), phone } });
    if (asset.year)
        m_facts << ::tr(QStringLiteral("Année : {a}"), { { QStringLiteral("a"), QString::number(*asset.year) } });
    if (asset.serialNumber)
        m_facts << ::tr(QStringLiteral("N° de série : {a}"), { { QStringLiteral("a"), *asset.serialNumber } });
    // This fact must be added last, since the loop below recognises it as the back of the list in
    // order to grey it.
    if (!asset.isActive)
        m_facts << ::tr(QStringLiteral("Désactivé"));
    auto* facts = new QHBoxLayout;
    for (const QString& fact : m_facts) {
        auto* label = new QLabel(fact, this);
        if (!asset.isActive && fact == m_facts.back())
            label->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
        facts->addWidget(label);
    }
    facts->addStretch(1);
    body()->addLayout(facts);
    if (asset.notes) {
        auto* notes = new QLabel(*asset.notes, this);
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
        body()->addWidget(notes);
    }
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    body()->addWidget(divider);

    // A failed read is told by its notice, never as an asset without orders.
    const std::optional<std::vector<WorkOrderView>> read
        = runGuarded(this, [&] { return context.service<WorkshopService>().assetHistory(asset.id); });
    // A failed read becomes an empty list so the loop has nothing to draw; the test on read below
    // keeps that case apart from an asset that really has no orders.
    const std::vector<WorkOrderView> history = read.value_or(std::vector<WorkOrderView> {});
    if (read && history.empty())
        body()->addWidget(new QLabel(::tr(QStringLiteral("Aucune intervention.")), this));
    const QLocale locale(I18n::localeName());
    // The session may be null here, unlike with requireSession(), so it is tested before its
    // rights are asked for.
    const AppSession* session = context.currentSession();
    const QString muted = QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name());
    for (const WorkOrderView& view : history) {
        // The conversion to local time comes before the date is taken. An order received at 23:30
        // UTC is dated the next day in a zone one hour ahead.
        QStringList facts { locale.toString(view.order.receivedAt.toLocalTime().date(), QStringLiteral("dd/MM/yyyy")) };
        if (view.order.mileage)
            facts << locale.toString(*view.order.mileage) + QStringLiteral(" km");
        if (view.sale)
            facts << QStringLiteral("Facture ") + view.sale->invoiceNumber;
        const QString title = view.order.reference + QStringLiteral(" — ") + view.order.description;
        // m_history is filled at the end of each pass, so it is empty only for the first entry.
        // Lines therefore fall between entries and not above the first: three orders get two
        // lines.
        if (!m_history.isEmpty()) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            body()->addWidget(line);
        }
        // The row outlives the local history list, so its callback holds its own copy of the id.
        const QString id = view.order.id;
        auto* entry = new TappableRow([this, id] { openOrder(id); }, this);
        entry->setObjectName(QStringLiteral("historyEntry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(4, 4, 4, 4);
        auto* texts = new QVBoxLayout;
        auto* titleLabel = new QLabel(title, entry);
        // With its width hint ignored, a long description cannot widen the dialog; the title is
        // cut instead, and the tooltip gives it in full.
        titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titleLabel->setToolTip(title);
        texts->addWidget(titleLabel);
        auto* factsLabel = new QLabel(facts.join(QStringLiteral("  ·  ")), entry);
        factsLabel->setStyleSheet(muted);
        texts->addWidget(factsLabel);
        row->addLayout(texts, 1);
        row->addWidget(new QLabel(formatMoney(session, listedAmount(view)), entry));
        row->addWidget(workOrderChip(view.order.status, entry));
        body()->addWidget(entry);
        m_history << title + QStringLiteral(" — ") + facts.join(QStringLiteral("  ·  "));
    }

    // Without the right neither button is created, and editButton() and activeButton() return
    // null.
    if (session && session->can(QStringLiteral("workshop.update"))) {
        m_edit = addButton(::tr(QStringLiteral("Modifier")), "", QStringLiteral("editButton"));
        connect(m_edit, &QPushButton::clicked, this, &AssetHistoryDialog::edit);
        m_active = addButton(asset.isActive ? ::tr(QStringLiteral("Désactiver")) : ::tr(QStringLiteral("Réactiver")), "",
                             QStringLiteral("activeButton"));
        connect(m_active, &QPushButton::clicked, this, &AssetHistoryDialog::toggleActive);
    }
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void AssetHistoryDialog::openOrder(const QString& orderId)
{
    // accept() hides the dialog and ends its exec() without destroying it on the spot, so
    // m_context can still be used on the next line.
    accept();
    m_context.navigation().go(QStringLiteral("/workshop/order/") + orderId);
}

void AssetHistoryDialog::edit()
{
    // The edit dialog is placed on this dialog's parent, because this one is hidden by the time
    // the other opens.
    QWidget* place = parentWidget();
    accept();
    // No owner is passed, so the edit dialog preselects the customer recorded on the asset.
    AssetDialog dialog(m_context, m_asset, std::nullopt, place);
    dialog.exec();
}

void AssetHistoryDialog::toggleActive()
{
    // runGuarded() needs a widget to work on; without a parent this dialog itself serves.
    QWidget* place = parentWidget() ? parentWidget() : this;
    // The target is the opposite of the state held since opening, the same state that chose the
    // button's label. An active asset is therefore sent false, with the message "Désactivé.".
    const bool active = !m_asset.isActive;
    accept();
    runGuarded(
        place, [&] { m_context.service<WorkshopService>().setAssetActive(m_context.requireSession(), m_asset.id, active); },
        active ? ::tr(QStringLiteral("Réactivé.")) : ::tr(QStringLiteral("Désactivé.")));
}
