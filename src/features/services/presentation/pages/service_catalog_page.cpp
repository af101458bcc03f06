/*
 * Shows the service products in a table fed by one watched query, opened in the constructor and
 * kept for the page's life. The model maps each Product to five text columns, and a separate
 * callback adds the looks that text cannot carry: a strong price and a coloured state chip. The
 * button only starts the quick creation; the new product comes back through the query, not through
 * the button's handler. Errors, at the start or later, are shown in the table itself.
 */
#include "features/services/presentation/pages/service_catalog_page.h"

#include "features/services/data/services_service.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Zero-based positions in the column list given to the model in the constructor. Inserting or
// moving a column there means changing these too, or the strong text and the chip land on the
// wrong cells.
constexpr int priceColumn = 3;
constexpr int stateColumn = 4;

} // namespace

// The rate is in hundredths of a percent. A whole percentage is divided as an integer and shows no
// decimals; any other keeps exactly two, so 550 gives 5.5 and then "5,50 %". QString::number
// writes a point whatever the locale, hence the replacement by a comma.
QString taxRateText(qint64 rateBp)
{
    if (rateBp % 100 == 0)
        return QString::number(rateBp / 100) + QStringLiteral(" %");
    return QString::number(static_cast<double>(rateBp) / 100.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

ServiceCatalogPage::ServiceCatalogPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("serviceCatalogPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    // Tested for null because the page can be built without a session; the button then stays null,
    // and requireSession() below is left to report the problem.
    if (session && session->can(QStringLiteral("catalog.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouvelle prestation")));
        m_newButton->setObjectName(QStringLiteral("newServiceButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        // The watched list shows the new product: the result is not needed here.
        connect(m_newButton, &QPushButton::clicked, this, [this] { quickServiceProduct(m_context, this); });
        actions << m_newButton;
    }
    // Created and placed in the page before the query is opened, so that the catch below has a
    // table in which to show its message.
    m_table = new ListTable(AppIconKind::handshake, QStringLiteral("Aucune prestation."));
    m_table->setObjectName(QStringLiteral("serviceCatalogTable"));
    layout->addWidget(new PageScaffold(QStringLiteral("Catalogue de prestations"),
                                       QStringLiteral("Les prestations se modifient aussi depuis la liste des produits."), actions,
                                       m_table, this));
    try {
        m_query = m_context.service<ServicesService>().watchCatalog(m_context.requireSession().establishment.id, this);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        // The order of these entries fixes the column numbers used by the looks below. A product
        // without a reference gives an empty cell.
        m_model = new WatchedTableModel<Product>(
            *m_query,
            { { ::tr(QStringLiteral("Prestation")), [](const Product& p) { return p.name; } },
              { ::tr(QStringLiteral("Référence")), [](const Product& p) { return p.sku.value_or(QString()); } },
              { ::tr(QStringLiteral("Taxe")), [](const Product& p) { return taxRateText(p.taxRateBp); }, right },
              { ::tr(QStringLiteral("Prix TTC")), [session](const Product& p) { return formatMoney(session, p.salePrice); }, right },
              { ::tr(QStringLiteral("État")),
                [](const Product& p) { return p.isActive ? ::tr(QStringLiteral("Active")) : ::tr(QStringLiteral("Inactive")); } } },
            &ServicesService::productsOf, m_query);
        m_table->setModel(m_model);
        m_table->setCellLooks([this](int row, int column) -> CellLook {
            if (column == priceColumn)
                return { .strong = true };
            // The chip's colour follows the same isActive flag as the column's text, so the two
            // agree.
            if (column == stateColumn)
                return { .chip = m_model->lineAt(row).isActive ? QColor(0xFF4CAF50) : QColor(0xFF9E9E9E) };
            return {};
        });
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_table->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
        });
    } catch (...) {
        // When starting the query throws, m_model is still null and model() returns null, so
        // callers must check it.
        m_table->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
    }
}
