/*
 * Builds the purchases list and keeps it tied to the database. The constructor lays out the
 * actions, search box, status segments and table, then calls watch(), which reads the current
 * filters, opens a query and wraps it in a table model. A new search text or status runs watch()
 * again, so query and model are replaced together. Cell colours and the supplier chip read m_model
 * when they need it and have to cope with it being null.
 */
#include "features/purchases/presentation/pages/purchases_page.h"

#include "features/purchases/data/purchase_service.h"
#include "features/purchases/presentation/widgets/purchase_detail_dialog.h"
#include "features/purchases/presentation/widgets/purchase_status_chip.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Positions in the column list built by watch(), counted from 0: "Statut" is the fourth column and
// "Reste dû" the eighth. Inserting or moving a column there means changing these too, or the chip
// and the highlight land on the wrong cells.
constexpr int statusColumn = 3;
constexpr int remainderColumn = 7;

// Indexed by the selected segment, so the order has to match the labels given to the
// SegmentedControl in the constructor. The first entry, nullopt, asks for no status filter;
// cancelled purchases have no segment of their own.
const std::optional<QString> statusOfSegment[] = { std::nullopt, PurchaseStatus::ordered,
                                                   PurchaseStatus::partiallyReceived, PurchaseStatus::received };

} // namespace

QString purchaseRemainderText(const AppSession* session, const Purchase& purchase)
{
    const qint64 received = purchase.receivedAmount - purchase.returnedAmount;
    if (purchase.status == PurchaseStatus::cancelled || received == purchase.paidAmount)
        return QStringLiteral("—");
    // With 10 000 received, 2 000 returned and 5 000 paid, this is 8 000 - 5 000 = 3 000, shown as
    // owed. With 9 000 paid it is -1 000, which the last line turns positive and shows as an
    // advance of 1 000.
    const qint64 remainder = received - purchase.paidAmount;
    if (remainder > 0)
        return formatMoney(session, remainder);
    return ::tr(QStringLiteral("Avance {a}"), { { QStringLiteral("a"), formatMoney(session, -remainder) } });
}

PurchasesPage::PurchasesPage(AppContext& context, std::optional<QString> supplierId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_supplierId(std::move(supplierId))
{
    setObjectName(QStringLiteral("purchasesPage"));
    connect(this, &PurchasesPage::navigationRequested, &context.navigation(), &NavigationRequests::go);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const AppSession* session = m_context.currentSession();

    QList<QWidget*> actions;
    m_reorderButton = new QPushButton(::tr(QStringLiteral("Réapprovisionnement suggéré")));
    m_reorderButton->setObjectName(QStringLiteral("reorderButton"));
    m_reorderButton->setIcon(appIcon(AppIconKind::barChart, AppTheme::light().primary()));
    connect(m_reorderButton, &QPushButton::clicked, this,
            [this] { emit navigationRequested(QStringLiteral("/purchases/reorder")); });
    actions << m_reorderButton;
    // Without a session or the right, m_newButton stays null and newButton() returns null. The
    // reorder button is added either way.
    if (session && session->can(QStringLiteral("purchases.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouvel achat")));
        m_newButton->setObjectName(QStringLiteral("newPurchaseButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::shoppingCart, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this,
                [this] { emit navigationRequested(QStringLiteral("/purchases/new")); });
        actions << m_newButton;
    }

    auto* body = new ListPanel(AppIconKind::shoppingCart, QStringLiteral("Aucun achat."));
    body->setSpacing(12);
    body->bar()->setSpacing(-1);
    m_search = body->addSearch(QStringLiteral("N° d'achat, fournisseur ou référence facture"), QStringLiteral("purchaseSearch"));
    m_search->setClearButtonEnabled(false);
    m_status = new SegmentedControl({ ::tr(QStringLiteral("Tous")), ::tr(QStringLiteral("À recevoir")),
                                      ::tr(QStringLiteral("Partiels")), ::tr(QStringLiteral("Reçus")) },
                                    0, body);
    m_status->setObjectName(QStringLiteral("purchaseStatusFilter"));
    body->addFilter(m_status);

    // The chip is built empty; showState() or the failure branch of watch() writes its text. Its
    // close button does not clear m_supplierId, it asks for the plain "/purchases" location.
    if (m_supplierId) {
        auto* chipRow = new QHBoxLayout;
        auto* chip = new QFrame(body);
        chip->setObjectName(QStringLiteral("supplierFilterChip"));
        chip->setStyleSheet(QStringLiteral("#supplierFilterChip { border: 1px solid %1; border-radius: 14px; }")
                                .arg(AppTheme::light().outline().name()));
        auto* chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(12, 2, 4, 2);
        m_chip = new QLabel(chip);
        chipLayout->addWidget(m_chip);
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("supplierFilterRemove"));
        remove->setAutoRaise(true);
        remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
        connect(remove, &QToolButton::clicked, this, [this] { emit navigationRequested(QStringLiteral("/purchases")); });
        chipLayout->addWidget(remove);
        chipRow->addWidget(chip);
        chipRow->addStretch(1);
        body->addRow(chipRow);
    }

    m_list = body->list();
    m_list->usePlainTable();
    m_list->view()->setProperty("role", "card");
    m_list->failureLabel()->setObjectName(QStringLiteral("purchasesFailure"));
    m_list->view()->setObjectName(QStringLiteral("purchasesTable"));
    // The model is read through the member at each call because watch() replaces it, and a pointer
    // captured here would dangle. Without a model, or for a row past its end, the plain look is
    // returned.
    m_list->setCellLooks([this](int row, int column) {
        CellLook look;
        if (!m_model || row >= m_model->rowCount())
            return look;
        const Purchase& purchase = m_model->lineAt(row).purchase;
        if (column == statusColumn)
            look.chip = purchaseStatusLook(purchase.status).color;
        // Same difference as in purchaseRemainderText(): money still owed stands out, while an
        // advance, a settled purchase and a cancelled one keep the plain look.
        if (column == remainderColumn && purchase.status != PurchaseStatus::cancelled
            && purchase.receivedAmount - purchase.returnedAmount - purchase.paidAmount > 0) {
            look.text = AppTheme::saleStatuses().validated;
            look.strong = true;
        }
        return look;
    });
    connect(m_list, &ListTable::activated, this, &PurchasesPage::openRow);
    connect(m_list, &ListTable::rowCountChanged, this, &PurchasesPage::showState);

    layout->addWidget(new PageScaffold(QStringLiteral("Achats"),
                                       QStringLiteral("Commandes fournisseurs, réceptions (entrées de stock), paiements et retours."),
                                       actions, body, this));
    connect(body->search(), &SearchField::searched, this, &PurchasesPage::watch);
    connect(m_status, &SegmentedControl::selectedChanged, this, &PurchasesPage::watch);
    watch();
}

void PurchasesPage::watch()
{
    // The view lets go of the model first, then the model is deleted before the query it was built
    // on, so neither is left holding a deleted object. Both members are nulled so that a failure
    // below leaves no stale pointer behind.
    m_list->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_query;
    m_query = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        // A copy: the cells outlive a session change until the page is rebuilt.
        const auto held = std::make_shared<const AppSession>(session);
        m_query = m_context.service<PurchaseService>().watchPurchases(
            session.establishment.id, m_search->text(), statusOfSegment[m_status->selected()], m_supplierId, this);
        const QLocale locale(I18n::localeName());
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        // The order matters elsewhere: statusColumn, remainderColumn and the two resize modes
        // below use these positions. The money cells share the session copy, which lives as long
        // as the last of them.
        std::vector<WatchedColumn<PurchaseListRow>> columns {
            { QStringLiteral("N°"), [](const PurchaseListRow& r) { return r.purchase.purchaseNumber; } },
            { ::tr(QStringLiteral("Date")),
              [locale](const PurchaseListRow& r) {
                  return locale.toString(r.purchase.purchaseDate.toLocalTime(), QStringLiteral("dd/MM/yyyy"));
              } },
            { ::tr(QStringLiteral("Fournisseur")), [](const PurchaseListRow& r) { return r.supplierName; } },
            { ::tr(QStringLiteral("Statut")),
              [](const PurchaseListRow& r) { return ::tr(purchaseStatusLook(r.purchase.status).label); } },
            { ::tr(QStringLiteral("Commandé")),
              [held](const PurchaseListRow& r) { return formatMoney(held.get(), r.purchase.totalAmount); }, right },
            { ::tr(QStringLiteral("Reçu")),
              [held](const PurchaseListRow& r) {
                  return formatMoney(held.get(), r.purchase.receivedAmount - r.purchase.returnedAmount);
              },
              right },
            { ::tr(QStringLiteral("Payé")),
              [held](const PurchaseListRow& r) { return formatMoney(held.get(), r.purchase.paidAmount); }, right },
            { ::tr(QStringLiteral("Reste dû")),
              [held](const PurchaseListRow& r) { return purchaseRemainderText(held.get(), r.purchase); }, right },
        };
        m_model = new WatchedTableModel<PurchaseListRow>(*m_query, std::move(columns), &PurchaseService::rowsOf, this);
    } catch (...) {
        // m_model is still null here, so there is no row to name the supplier from. The chip is
        // written on the spot because this branch returns before showState().
        m_list->showFailure(failureText(std::current_exception()));
        if (m_chip)
            m_chip->setText(::tr(QStringLiteral("Fournisseur : {a}"), { { QStringLiteral("a"), QStringLiteral("…") } }));
        return;
    }
    m_list->setModel(m_model);
    // Resize modes for single sections need those sections to exist, which they do only once the
    // model is set; hence after setModel() and again on each rebuild.
    m_list->view()->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_list->view()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    showState();
}

void PurchasesPage::showState()
{
    const bool empty = !m_model || m_model->rowCount() == 0;
    if (m_chip) {
        // The list is narrowed to one supplier, so the first row's name stands for all rows. When
        // a search or status leaves no rows, the chip falls back to "…".
        const QString name = empty ? QStringLiteral("…") : m_model->lineAt(0).supplierName;
        m_chip->setText(::tr(QStringLiteral("Fournisseur : {a}"), { { QStringLiteral("a"), name } }));
    }
}

QString PurchasesPage::supplierChipText() const
{
    return m_chip ? m_chip->text() : QString();
}

std::vector<PurchaseListRow> PurchasesPage::rows() const
{
    return linesOf(m_model);
}

bool PurchasesPage::showsEmptyState() const
{
    return m_list->showsEmptyState();
}

QString PurchasesPage::failureMessage() const
{
    return m_list->failureMessage();
}

QTableView* PurchasesPage::table() const
{
    return m_list->view();
}

void PurchasesPage::openRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // exec() runs its own event loop, so the table goes on following the database while the dialog
    // is open. The row may then show another purchase, which is why the dialog works from the id.
    PurchaseDetailDialog dialog(m_context, m_model->lineAt(row).purchase.id, window());
    dialog.exec();
}
