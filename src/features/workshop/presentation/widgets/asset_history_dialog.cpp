#include "features/workshop/presentation/widgets/asset_history_dialog.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/asset_dialog.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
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
    const QString phone = owner.phone && !owner.phone->isEmpty() ? QStringLiteral(" — ") + *owner.phone : QString();
    m_facts << ::tr(QStringLiteral("Propriétaire : {a}{b}"), { { QStringLiteral("a"), owner.fullName }, { QStringLiteral("b"), phone } });
    if (asset.year)
        m_facts << ::tr(QStringLiteral("Année : {a}"), { { QStringLiteral("a"), QString::number(*asset.year) } });
    if (asset.serialNumber)
        m_facts << ::tr(QStringLiteral("N° de série : {a}"), { { QStringLiteral("a"), *asset.serialNumber } });
    if (!asset.isActive)
        m_facts << ::tr(QStringLiteral("Désactivé"));
    auto* facts = new QHBoxLayout;
    for (const QString& fact : m_facts)
        facts->addWidget(new QLabel(fact, this));
    facts->addStretch(1);
    body()->addLayout(facts);
    if (asset.notes)
        body()->addWidget(new QLabel(*asset.notes, this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    body()->addWidget(divider);

    // A failed read is told by its notice, never as an asset without orders.
    const std::optional<std::vector<WorkOrderView>> read
        = runGuarded(this, [&] { return context.service<WorkshopService>().assetHistory(asset.id); });
    const std::vector<WorkOrderView> history = read.value_or(std::vector<WorkOrderView> {});
    if (read && history.empty())
        body()->addWidget(new QLabel(::tr(QStringLiteral("Aucune intervention.")), this));
    const QLocale locale(I18n::localeName());
    const AppSession* session = context.currentSession();
    for (const WorkOrderView& view : history) {
        QStringList muted { locale.toString(view.order.receivedAt.toLocalTime().date(), QStringLiteral("dd/MM/yyyy")) };
        if (view.order.mileage)
            muted << locale.toString(*view.order.mileage) + QStringLiteral(" km");
        if (view.sale)
            muted << QStringLiteral("Facture ") + view.sale->invoiceNumber;
        const QString title = view.order.reference + QStringLiteral(" — ") + view.order.description;
        auto* entry = new QPushButton(this);
        entry->setFlat(true);
        entry->setObjectName(QStringLiteral("historyEntry"));
        auto* row = new QHBoxLayout(entry);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(title, entry));
        texts->addWidget(new QLabel(muted.join(QStringLiteral("  ·  ")), entry));
        row->addLayout(texts, 1);
        row->addWidget(new QLabel(formatMoney(session, listedAmount(view)), entry));
        row->addWidget(workOrderChip(view.order.status, entry));
        entry->setMinimumHeight(52);
        const QString id = view.order.id;
        connect(entry, &QPushButton::clicked, this, [this, id] { openOrder(id); });
        body()->addWidget(entry);
        m_history << title + QStringLiteral(" — ") + muted.join(QStringLiteral("  ·  "));
    }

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
    accept();
    m_context.navigation().go(QStringLiteral("/workshop/order/") + orderId);
}

void AssetHistoryDialog::edit()
{
    QWidget* place = parentWidget();
    accept();
    AssetDialog dialog(m_context, m_asset, std::nullopt, place);
    dialog.exec();
}

void AssetHistoryDialog::toggleActive()
{
    QWidget* place = parentWidget() ? parentWidget() : this;
    const bool active = !m_asset.isActive;
    accept();
    runGuarded(
        place, [&] { m_context.service<WorkshopService>().setAssetActive(m_context.requireSession(), m_asset.id, active); },
        active ? ::tr(QStringLiteral("Réactivé.")) : ::tr(QStringLiteral("Désactivé.")));
}
