/*
 * Keeps a live list of suppliers on screen and sends the user's actions on to the form, the router
 * or the service. The constructor reads the session's rights, builds the widgets and ends in
 * watch(), which makes the query and the model; each search runs watch() again. Model resets lead
 * to showTotal(), while the view asks lineFor() for the text of a row. No action edits the rows
 * here: a change is written through the service and comes back when the watched query re-runs.
 * m_model is null until watch() succeeds, so the click, link and menu handlers test it first.
 */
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
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/watched_table_model.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString bullet = QStringLiteral("  •  ");

// A deep orange for what is owed, a blue for an advance, as the sale statuses colour them.
QColor debtColour() { return AppTheme::saleStatuses().validated; }
// This QColor constructor ignores the alpha byte, so the six-digit value gives an opaque colour.
QColor advanceColour() { return QColor(0x1565C0); }

} // namespace

// The purchase count is added in every case, so the line is never empty. With code "FRN0001", no
// contact, phone "699" and 3 purchases it reads "FRN0001  •  699  •  3 achat(s)"; with none of the
// three texts it is just "3 achat(s)".
QString supplierDetailsLine(const SupplierWithBalance& row)
{
    QStringList parts;
    for (const std::optional<QString>& part : { row.supplier.supplierCode, row.supplier.contactName, row.supplier.phone })
        if (part)
            parts << *part;
    parts << QString::number(row.purchaseCount) + QStringLiteral(" achat(s)");
    return parts.join(bullet);
}

// The word carries the direction, so the amount is shown without a sign: 1500 minor units give
// "Dette" with 1500, -1500 give "Avance" with 1500, and 0 gives "À jour" with no amount.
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

    // Without "suppliers.create" the button is not made and m_newButton stays null, which is then
    // what newButton() returns.
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("suppliers.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau fournisseur")));
        m_newButton->setObjectName(QStringLiteral("newSupplierButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, [this] { showSupplierForm(this, m_context); });
        actions << m_newButton;
    }
    // The rights are read once, for the life of the page; without a session the three flags stay
    // false. They must be set before watch(), because lineFor() reads them to paint the rows.
    if (session) {
        m_canUpdate = session->can(QStringLiteral("suppliers.update"));
        m_canDelete = session->can(QStringLiteral("suppliers.delete"));
        m_canViewPurchases = session->can(QStringLiteral("purchases.view"));
    }

    auto* body = new ListPanel(AppIconKind::truck, QStringLiteral("Aucun fournisseur."));
    body->setSpacing(12);
    m_search = body->addSearch(QStringLiteral("Rechercher par nom ou téléphone"), QStringLiteral("supplierSearch"));
    m_search->setClearButtonEnabled(false);

    m_total = new QLabel(body);
    m_total->setObjectName(QStringLiteral("suppliersTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setStyleSheet(QStringLiteral("font-weight: 600;"));
    body->addRow(m_total);

    m_listView = body->list();
    m_listView->setObjectName(QStringLiteral("suppliersList"));
    m_listView->failureLabel()->setObjectName(QStringLiteral("suppliersFailure"));
    // The callback reads m_model when it is called instead of capturing it, so it follows each
    // replacement made by watch().
    m_listView->showCardLines([this](int row) { return lineFor(m_model->lineAt(row)); }, { .titleChips = false });
    body->fitListToLines();
    // The row number comes from the view; it is compared with the current row count before the
    // model is read.
    connect(m_listView, &ListTable::activated, this, [this](int row) {
        if (m_canUpdate && m_model && row < m_model->rowCount())
            edit(m_model->lineAt(row));
    });
    connect(m_listView, &ListTable::linkClicked, this, [this](int row) {
        if (m_canViewPurchases && m_model && row < m_model->rowCount())
            emit navigationRequested(QStringLiteral("/purchases?supplier=") + m_model->lineAt(row).supplier.id);
    });
    connect(m_listView, &ListTable::menuRequested, this, &SuppliersPage::popMenu);

    layout->addWidget(new PageScaffold(QStringLiteral("Fournisseurs"), std::nullopt, actions, body, this));
    connect(body->search(), &SearchField::searched, this, &SuppliersPage::watch);
    // Must stay last: watch() uses the search field, the list and the total label made above.
    watch();
}

const std::vector<SupplierWithBalance>& SuppliersPage::rows() const
{
    return linesOf(m_model);
}

CardLine SuppliersPage::lineOf(const QString& supplierId) const
{
    const SupplierWithBalance* row =
        lineWhere(m_model, [&](const SupplierWithBalance& listed) { return listed.supplier.id == supplierId; });
    return row ? lineFor(*row) : CardLine {};
}

// Starts the list afresh for the current search text. The view lets go of the model before the
// query is deleted, and both pointers are cleared so that a failure further down leaves no
// dangling pointer behind.
void SuppliersPage::watch()
{
    m_listView->setModel(nullptr);
    delete m_query;
    m_query = nullptr;
    m_model = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<SupplierService>().watchSuppliers(session.establishment.id, m_search->text(), this);
        // The single column holds the name only; the rest of a painted line comes from lineFor(),
        // which works on the whole row.
        m_model = new WatchedTableModel<SupplierWithBalance>(
            *m_query,
            { { ::tr(QStringLiteral("Fournisseur")), [](const SupplierWithBalance& row) { return row.supplier.name; } } },
            &SupplierService::rowsOf, m_query);
    } catch (...) {
        // Reached when there is no session or the query cannot be set up. The total is hidden,
        // since it would describe the earlier list.
        m_listView->showFailure(failureText(std::current_exception()));
        m_total->hide();
        return;
    }
    // Deleting the query in a later watch() also drops this connection, so the handler reads
    // m_query only while it is the query that failed.
    connect(m_query, &WatchedQuery::failed, this, [this] { m_listView->showFailure(m_query->errorText()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &SuppliersPage::showTotal);
    m_listView->setModel(m_model);
    // Covers the rows the model may already hold; modelReset covers the later results.
    showTotal();
}

// Adds up debts only, so one supplier's advance does not lower what is owed to another: balances
// 5000, -2000 and 0 give 5000, not 3000. The rows are those of the current search, inactive
// suppliers included, and the total follows that selection.
void SuppliersPage::showTotal()
{
    const AppSession* session = &m_context.requireSession();
    qint64 debts = 0;
    for (const SupplierWithBalance& row : rows())
        if (row.balance > 0)
            debts += row.balance;
    m_total->setText(::tr(QStringLiteral("Total des dettes fournisseurs : {a}"),
                          { { QStringLiteral("a"), formatMoney(session, debts) } }));
    // Also brings the label back after a failure has hidden it.
    m_total->setVisible(!rows().empty());
}

CardLine SuppliersPage::lineFor(const SupplierWithBalance& row) const
{
    CardLine line;
    line.title = row.supplier.name;
    if (!row.supplier.isActive)
        line.titleChips.push_back({ ::tr(QStringLiteral("Inactif")), AppTheme::saleStatuses().draft });
    line.details = supplierDetailsLine(row);
    line.amount = supplierBalanceText(m_context.currentSession(), row.balance);
    line.amountPixelSize = 0;
    line.amountWeight = row.balance != 0 ? QFont::DemiBold : QFont::Normal;
    // At zero the colour is left unset, so the line keeps its default one.
    if (row.balance != 0)
        line.amountColor = row.balance > 0 ? debtColour() : advanceColour();
    if (m_canViewPurchases)
        line.link = ::tr(QStringLiteral("Achats"));
    // The menu and tap flags follow the same rights that menuEntriesOf() and the click handler
    // test.
    line.menu = m_canDelete;
    line.tappable = m_canUpdate;
    return line;
}

QStringList SuppliersPage::menuEntriesOf(const SupplierWithBalance& row) const
{
    if (!m_canDelete)
        return {};
    return { row.supplier.isActive ? ::tr(QStringLiteral("Désactiver")) : ::tr(QStringLiteral("Réactiver")) };
}

void SuppliersPage::popMenu(int line, const QPoint& at)
{
    if (!m_model || line < 0 || line >= m_model->rowCount())
        return;
    // Copied, because popup() returns at once and the list may change while the menu is open; the
    // same line number could then mean another supplier.
    const SupplierWithBalance row = m_model->lineAt(line);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& entry : menuEntriesOf(row)) {
        QAction* toggle = menu->addAction(entry);
        toggle->setObjectName(QStringLiteral("supplierToggleAction"));
        connect(toggle, &QAction::triggered, this, [this, row] { toggleActive(row); });
    }
    menu->popup(at);
}

// The target state comes from the row as it was when the menu opened. It is passed as an explicit
// value, so asking for a state already reached does not flip it back.
void SuppliersPage::toggleActive(const SupplierWithBalance& row)
{
    runGuarded(this, [&] {
        m_context.service<SupplierService>().setActive(m_context.requireSession(), row.supplier.id,
                                                       !row.supplier.isActive);
    });
}

// The saved row that the form returns is not needed here: the watched query brings the change into
// the list.
void SuppliersPage::edit(const SupplierWithBalance& row)
{
    showSupplierForm(this, m_context, row.supplier);
}
