#include "features/suppliers/presentation/pages/suppliers_page.h"

#include "features/suppliers/data/supplier_service.h"
#include "features/suppliers/presentation/widgets/supplier_form.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/card_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString bullet = QStringLiteral("  •  ");

// A line that reports clicks on its free area.
class ClickableLine final : public QWidget
{
public:
    ClickableLine(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        if (m_onClick)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// A deep orange for what is owed, a blue for an advance, as the sale statuses colour them.
QColor debtColour() { return AppTheme::saleStatuses().validated; }
QColor advanceColour() { return QColor(0x1565C0); }

} // namespace

QString supplierDetailsLine(const SupplierWithBalance& row)
{
    QStringList parts;
    for (const std::optional<QString>& part : { row.supplier.supplierCode, row.supplier.contactName, row.supplier.phone })
        if (part)
            parts << *part;
    parts << QString::number(row.purchaseCount) + QStringLiteral(" achat(s)");
    return parts.join(bullet);
}

QString supplierBalanceText(const AppSession* session, qint64 balance)
{
    if (balance >= 1)
        return ::tr(QStringLiteral("Dette : {a}"), { { QStringLiteral("a"), formatMoney(session, balance) } });
    if (balance < 0)
        return ::tr(QStringLiteral("Avance : {a}"), { { QStringLiteral("a"), formatMoney(session, -balance) } });
    return ::tr(QStringLiteral("À jour"));
}

SuppliersPage::SuppliersPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("suppliersPage"));
    connect(this, &SuppliersPage::navigationRequested, &context.navigation(), &NavigationRequests::go);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const AppSession* session = m_context.currentSession();

    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("suppliers.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau fournisseur")));
        m_newButton->setObjectName(QStringLiteral("newSupplierButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, [this] { showSupplierForm(this, m_context); });
        actions << m_newButton;
    }
    if (session) {
        m_canUpdate = session->can(QStringLiteral("suppliers.update"));
        m_canDelete = session->can(QStringLiteral("suppliers.delete"));
        m_canViewPurchases = session->can(QStringLiteral("purchases.view"));
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("supplierSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Rechercher par nom ou téléphone")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    bodyLayout->addWidget(m_search);

    m_failure = new QLabel(body);
    m_failure->setObjectName(QStringLiteral("suppliersFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->hide();
    bodyLayout->addWidget(m_failure);

    m_total = new QLabel(body);
    m_total->setObjectName(QStringLiteral("suppliersTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setStyleSheet(QStringLiteral("font-weight: 600;"));
    bodyLayout->addWidget(m_total);

    const CardList list = makeCardList(QStringLiteral("suppliersList"), body);
    QScrollArea* scroll = list.scroll;
    m_list = list.card;
    m_listLayout = list.rows;
    bodyLayout->addWidget(scroll, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Fournisseurs"), std::nullopt, actions, body, this));
    connect(m_search, &QLineEdit::textChanged, this, &SuppliersPage::watch);
    watch();
}

QWidget* SuppliersPage::lineOf(const QString& supplierId) const
{
    for (QWidget* line : m_list->findChildren<QWidget*>(QStringLiteral("supplierLine"), Qt::FindDirectChildrenOnly))
        if (line->property("supplierId").toString() == supplierId)
            return line;
    return nullptr;
}

void SuppliersPage::watch()
{
    delete m_query;
    m_query = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<SupplierService>().watchSuppliers(session.establishment.id, m_search->text(), this);
    } catch (...) {
        m_failure->setText(failureText(std::current_exception()));
        m_failure->show();
        m_list->hide();
        m_total->hide();
        return;
    }
    connect(m_query, &WatchedQuery::resultsChanged, this, &SuppliersPage::showRows);
    connect(m_query, &WatchedQuery::failed, this, [this] {
        m_failure->setText(m_query->errorText());
        m_failure->show();
    });
    showRows();
}

void SuppliersPage::showRows()
{
    m_failure->hide();
    m_list->show();
    m_rows = SupplierService::rowsOf(*m_query);
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppSession* session = &m_context.requireSession();
    qint64 debts = 0;
    for (const SupplierWithBalance& row : m_rows)
        if (row.balance > 0)
            debts += row.balance;
    m_total->setText(::tr(QStringLiteral("Total des dettes fournisseurs : {a}"),
                          { { QStringLiteral("a"), formatMoney(session, debts) } }));
    m_total->setVisible(!m_rows.empty());
    if (m_rows.empty()) {
        auto* empty = new EmptyState(AppIconKind::truck, QStringLiteral("Aucun fournisseur."), nullptr, m_list);
        empty->setMinimumHeight(160);
        m_listLayout->addWidget(empty);
        return;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(m_list);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::light().outlineVariant().name()));
            m_listLayout->addWidget(line);
        }
        m_listLayout->addWidget(lineWidget(m_rows[i]));
    }
}

QWidget* SuppliersPage::lineWidget(const SupplierWithBalance& row)
{
    std::function<void()> onClick;
    if (m_canUpdate)
        onClick = [this, row] { edit(row); };
    auto* line = new ClickableLine(onClick, m_list);
    line->setObjectName(QStringLiteral("supplierLine"));
    line->setProperty("supplierId", row.supplier.id);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(18, 10, 12, 10);
    layout->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* name = new QLabel(row.supplier.name, line);
    name->setObjectName(QStringLiteral("supplierNameLabel"));
    name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    title->addWidget(name);
    if (!row.supplier.isActive) {
        auto* chip = new StatusChip(QStringLiteral("Inactif"), AppTheme::saleStatuses().draft, line);
        chip->setObjectName(QStringLiteral("inactiveChip"));
        title->addWidget(chip);
    }
    title->addStretch(1);
    texts->addLayout(title);
    auto* details = new QLabel(supplierDetailsLine(row), line);
    details->setObjectName(QStringLiteral("supplierDetails"));
    details->setProperty("role", "secondary");
    texts->addWidget(details);
    layout->addLayout(texts, 1);

    const AppSession* session = &m_context.requireSession();
    auto* balance = new QLabel(supplierBalanceText(session, row.balance), line);
    balance->setObjectName(QStringLiteral("supplierBalance"));
    if (row.balance != 0)
        balance->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;")
                                   .arg((row.balance > 0 ? debtColour() : advanceColour()).name()));
    layout->addWidget(balance);

    if (m_canViewPurchases) {
        auto* purchases = new QPushButton(::tr(QStringLiteral("Achats")), line);
        purchases->setObjectName(QStringLiteral("supplierPurchasesButton"));
        purchases->setProperty("variant", "text");
        const QString location = QStringLiteral("/purchases?supplier=") + row.supplier.id;
        connect(purchases, &QPushButton::clicked, this, [this, location] { emit navigationRequested(location); });
        layout->addWidget(purchases);
    }
    if (m_canDelete) {
        auto* more = new QToolButton(line);
        more->setObjectName(QStringLiteral("supplierMenuButton"));
        more->setText(QStringLiteral("⋮"));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setAutoRaise(true);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        auto* menu = new QMenu(more);
        QAction* toggle = menu->addAction(row.supplier.isActive ? ::tr(QStringLiteral("Désactiver"))
                                                                 : ::tr(QStringLiteral("Réactiver")));
        toggle->setObjectName(QStringLiteral("supplierToggleAction"));
        connect(toggle, &QAction::triggered, this, [this, row] { toggleActive(row); });
        more->setMenu(menu);
        layout->addWidget(more);
    }
    return line;
}

void SuppliersPage::toggleActive(const SupplierWithBalance& row)
{
    runGuarded(this, [&] {
        m_context.service<SupplierService>().setActive(m_context.requireSession(), row.supplier.id,
                                                       !row.supplier.isActive);
    });
}

void SuppliersPage::edit(const SupplierWithBalance& row)
{
    showSupplierForm(this, m_context, row.supplier);
}
