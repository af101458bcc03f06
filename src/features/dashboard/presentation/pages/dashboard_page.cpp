/*
 * Builds the home screen from one DashboardData value and switches between three stacked pages:
 * loading, failure and content. refresh() starts a background load and gives it a number; only the
 * result carrying the latest number is used, and show() then builds a whole new content widget
 * from it. The tiles sit in a grid that placeTiles() fills after each build and rearranges when a
 * resize changes the number of columns. A figure that failed alone is reported on its tile, while
 * the failure page stands for a load that failed as a whole.
 */
#include "features/dashboard/presentation/pages/dashboard_page.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/bar_series.h"
#include "shared/widgets/kpi_tile.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are the page indexes in m_states, so the constructor has to insert the pages in this
// order, and setCurrentIndex() and widget() rely on it.
enum State { loadingState, failureState, contentState };
constexpr int gap = 12;

// Returns the frame and hands its layout back through `inside`, which must not be null. The
// heading is already in that layout, so what the caller adds comes below it.
QFrame* card(const QString& title, const QString& objectName, QWidget* parent, QVBoxLayout** inside)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("role", "card");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(AppTheme::compactCardPadding());
    layout->setSpacing(8);
    auto* heading = new QLabel(title, frame);
    heading->setProperty("role", "heading");
    layout->addWidget(heading);
    *inside = layout;
    return frame;
}

// Takes text that is already translated, as card() does; alertTile() instead translates its label
// itself. Without an object name the label simply stays unnamed.
QLabel* quiet(const QString& text, QWidget* parent, const QString& objectName = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("role", "secondary");
    return label;
}

// A compact row: an icon, a label and, at the right, a count; coloured when there is anything to see.
QWidget* alertTile(AppContext& context, const QString& label, qint64 count, AppIconKind icon, const QColor& colour,
                   const QString& route, const QString& objectName, QWidget* parent)
{
    auto* tile = new QPushButton(parent);
    tile->setObjectName(objectName);
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(6, 4, 6, 4);
    // A count of 0 gives the icon the secondary text colour; from 1 on, the icon and the number
    // both take the alert's colour.
    const QColor ink = count >= 1 ? colour : AppTheme::light().secondaryText();
    auto* mark = new QLabel(tile);
    mark->setPixmap(appIcon(icon, ink).pixmap(20, 20));
    layout->addWidget(mark);
    layout->addWidget(new QLabel(::tr(label), tile), 1);
    auto* number = new QLabel(QString::number(count), tile);
    // Each alert gives its number this same name, so a lookup has to start from the tile, whose
    // own object name differs.
    number->setObjectName(QStringLiteral("alertCount"));
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    if (count >= 1)
        number->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    layout->addWidget(number);
    tile->setMinimumHeight(36);
    // The route is copied into the handler but the context is held by reference, so the context
    // must outlive the tile. With the navigation object as receiver, Qt drops the connection if
    // that object goes first.
    QObject::connect(tile, &QPushButton::clicked, &context.navigation(), [&context, route] { context.navigation().go(route); });
    return tile;
}

} // namespace

// The bound is strict: 1250 still gives three columns and 1251 gives five. With the five tiles of
// show(), that means rows of three and two, or a single row.
int DashboardPage::tilesPerRow(int availableWidth)
{
    return availableWidth > 1250 ? 5 : 3;
}

// m_states and m_failure are created without a parent: the stack adopts the label when it is
// inserted, and the stack itself is handed to the scaffold below.
DashboardPage::DashboardPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_states(new QStackedWidget)
    , m_failure(new QLabel)
{
    setObjectName(QStringLiteral("dashboardPage"));
    const AppSession& session = m_context.requireSession();
    const QLocale locale(I18n::localeName());
    const QString today = locale.toString(SystemClock().now().date(), QLocale::LongFormat);

    QList<QWidget*> actions;
    auto* refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setIcon(appIcon(AppIconKind::autorenew, AppTheme::light().onSurface()));
    refreshButton->setToolTip(::tr(QStringLiteral("Actualiser")));
    refreshButton->setAutoRaise(true);
    connect(refreshButton, &QToolButton::clicked, this, &DashboardPage::refresh);
    actions << refreshButton;
    // The permission is looked up once, while the page is built; refresh() does not add or remove
    // this button.
    if (session.can(QStringLiteral("sales.create"))) {
        auto* sell = new QPushButton(::tr(QStringLiteral("Nouvelle vente")));
        sell->setObjectName(QStringLiteral("newSaleButton"));
        sell->setProperty("variant", "filled");
        sell->setIcon(appIcon(AppIconKind::pointOfSale, AppTheme::light().onPrimary()));
        connect(sell, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/sales")); });
        actions << sell;
    }

    auto* loading = quiet(::tr(QStringLiteral("Chargement…")), m_states, QStringLiteral("dashboardLoading"));
    loading->setAlignment(Qt::AlignCenter);
    m_states->insertWidget(loadingState, loading);
    m_failure->setObjectName(QStringLiteral("dashboardFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_states->insertWidget(failureState, m_failure);
    auto* scroll = new QScrollArea(m_states);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area stays empty until the first show(), which finds it again by this index.
    m_states->insertWidget(contentState, scroll);

    auto* scaffold = new PageScaffold(QStringLiteral("Tableau de bord"), today, actions, m_states, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    // Comes last because refresh() selects a page of the stack, and its callbacks need the failure
    // label and the scroll area in place.
    refresh();
}

void DashboardPage::refresh()
{
    // Empties data() at once, so that nobody reads the former figures as current while the new
    // ones are computed. The old content widget stays in the hidden scroll area until show()
    // replaces it.
    m_data.reset();
    m_states->setCurrentIndex(loadingState);
    // Numbers this load so that a late answer can be recognised. After two quick refreshes from 0,
    // the loads carry 1 and 2; the answer of load 1 finds m_generation at 2 and is ignored,
    // whichever arrives first.
    const int generation = ++m_generation;
    // The id is copied and the service looked up before the work starts, so the background
    // function uses neither the page nor the context.
    const QString establishmentId = m_context.requireSession().establishment.id;
    DashboardService* service = &m_context.service<DashboardService>();
    // A reading: a page opened from here does not wait for figures nobody will see.
    readInBackground(
        this, [service, establishmentId] { return service->load(establishmentId); },
        [this, generation](const DashboardData& data) {
            // Compared when the answer arrives, not when the load starts, since a refresh may have
            // been asked for in between.
            if (generation == m_generation)
                show(data);
        },
        [this, generation](const QString& text) {
            if (generation != m_generation)
                return;
            // Reached when load() itself throws; a single failed figure comes back inside the data
            // and goes through show() instead.
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
            m_states->setCurrentIndex(failureState);
        });
}

// Rebuilds all the content instead of updating widgets in place, so pointers to tiles or rows from
// an earlier call do not survive this one.
void DashboardPage::show(const DashboardData& data)
{
    m_data = data;
    const AppSession& session = m_context.requireSession();
    // One formatter for the tiles, the chart and both lists, so that an amount looks the same
    // wherever it appears.
    const auto money = [&session](qint64 amount) { return formatMoney(&session, amount); };
    const AppTheme::AccentColours accents = AppTheme::accents();

    // The cast is unchecked and holds because the constructor puts a QScrollArea at this index.
    auto* scroll = static_cast<QScrollArea*>(m_states->widget(contentState));
    // Has no parent until setWidget() at the end hands it to the scroll area. The former content
    // lives until then, while the members already point to the new widgets.
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);

    // A figure whose read failed shows its error on its own tile; the others still show.
    const auto tile = [&](const QString& name, const QString& label, const QString& value, const QString& caption,
                          AppIconKind icon, const QColor& accent, const QStringList& figures) {
        // A tile names all the figures it shows, caption included, and one failure among them
        // replaces both value and caption. If monthExpenses fails, the month's revenue also gives
        // way to a dash. When several fail, the text of the last one listed is kept.
        QString failure;
        for (const QString& figure : figures)
            if (data.failures.contains(figure))
                failure = data.failures.value(figure);
        // The dash matters because a failed figure keeps the value 0, which would otherwise read
        // as a real amount of zero.
        auto* widget = new KpiTile({ .label = label,
                                     .value = failure.isEmpty() ? value : QStringLiteral("—"),
                                     .caption = failure.isEmpty()
                                         ? caption
                                         : ::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failure } }),
                                     .icon = icon, .accent = accent, .valueColor = std::nullopt, .trend = std::nullopt },
                                   m_content);
        widget->setObjectName(name);
        if (!failure.isEmpty())
            widget->setToolTip(failure);
        return widget;
    };
    // The order of this list is the order on screen: placeTiles() derives row and column from the
    // index.
    m_tileWidgets = {
        tile(QStringLiteral("todayTile"), QStringLiteral("CA du jour"), money(data.todayRevenue),
             ::tr(QStringLiteral("{a} vente(s)"), { { QStringLiteral("a"), QString::number(data.todaySalesCount) } }),
             AppIconKind::calendarToday, accents.orange, { DashboardFigure::todayRevenue, DashboardFigure::todaySalesCount }),
        tile(QStringLiteral("monthTile"), QStringLiteral("CA du mois"), money(data.monthRevenue),
             ::tr(QStringLiteral("Dépenses : {a}"), { { QStringLiteral("a"), money(data.monthExpenses) } }),
             AppIconKind::calendar, accents.blue, { DashboardFigure::monthRevenue, DashboardFigure::monthExpenses }),
        tile(QStringLiteral("marginTile"), QStringLiteral("Marge brute estimée"), money(data.monthMargin),
             QStringLiteral("Mois en cours, hors taxes, retours déduits"), AppIconKind::arrowUp, accents.green,
             { DashboardFigure::monthMargin }),
        tile(QStringLiteral("receivablesTile"), QStringLiteral("Créances clients"), money(data.receivables),
             QStringLiteral("Ventes à crédit non soldées"), AppIconKind::wallet, accents.red, { DashboardFigure::receivables }),
        tile(QStringLiteral("supplierDebtTile"), QStringLiteral("Dettes fournisseurs"), money(data.supplierDebt),
             QStringLiteral("Marchandises reçues non payées"), AppIconKind::truck, accents.amber,
             { DashboardFigure::supplierDebt }),
    };
    auto* tiles = new QWidget(m_content);
    m_tiles = new QGridLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setHorizontalSpacing(gap);
    m_tiles->setVerticalSpacing(gap);
    // tilesPerRow() never returns 0, so this forces placeTiles() to fill the new grid. With the
    // former count kept, an unchanged width would make it return early and leave the tiles out of
    // the grid.
    m_columns = 0;
    column->addWidget(tiles);
    placeTiles();

    auto* middle = new QHBoxLayout;
    middle->setSpacing(gap);
    QVBoxLayout* chartLayout = nullptr;
    QFrame* chartCard = card(::tr(QStringLiteral("Chiffre d'affaires — 14 derniers jours")), QStringLiteral("chartCard"),
                             m_content, &chartLayout);
    // Keeps the order of dailyRevenue, oldest day first, and reduces each local midnight to its
    // date.
    std::vector<BarPoint> points;
    for (const auto& [start, total] : data.dailyRevenue)
        points.push_back({ .day = start.date(), .value = total });
    auto* chart = new BarSeries(points, money, std::nullopt, std::nullopt, chartCard);
    chart->setObjectName(QStringLiteral("dailyChart"));
    chart->setFixedHeight(220);
    chartLayout->addWidget(chart);
    // As high as its chart, not stretched to the height of the alerts beside it.
    middle->addWidget(chartCard, 3, Qt::AlignTop);

    QVBoxLayout* alertsLayout = nullptr;
    QFrame* alertsCard = card(::tr(QStringLiteral("Alertes")), QStringLiteral("alertsCard"), m_content, &alertsLayout);
    alertsLayout->addWidget(alertTile(m_context, QStringLiteral("Produits en rupture"), data.outOfStockCount,
                                      AppIconKind::shoppingCart, accents.red, QStringLiteral("/inventory"),
                                      QStringLiteral("outOfStockAlert"), alertsCard));
    // Shares its route with the alert above: both stock alerts open the inventory.
    alertsLayout->addWidget(alertTile(m_context, QStringLiteral("Sous le seuil d'alerte"), data.lowStockCount,
                                      AppIconKind::errorCircle, accents.amber, QStringLiteral("/inventory"),
                                      QStringLiteral("lowStockAlert"), alertsCard));
    alertsLayout->addWidget(alertTile(m_context, QStringLiteral("Opérations à synchroniser"), data.pendingSyncCount,
                                      AppIconKind::cloudUpload, accents.blue, QStringLiteral("/sync"),
                                      QStringLiteral("pendingSyncAlert"), alertsCard));
    auto* divider = new QFrame(alertsCard);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::light().outlineVariant().name()));
    alertsLayout->addWidget(divider);
    auto* bestTitle = new QLabel(::tr(QStringLiteral("Meilleures ventes du mois")), alertsCard);
    bestTitle->setProperty("role", "heading");
    alertsLayout->addWidget(bestTitle);
    if (data.topProducts.empty())
        alertsLayout->addWidget(quiet(::tr(QStringLiteral("Aucune vente ce mois-ci.")), alertsCard, QStringLiteral("noTopProducts")));
    // Rows appear in the order the service delivers; nothing is sorted here.
    for (const TopProduct& product : data.topProducts) {
        auto* row = new QWidget(alertsCard);
        row->setObjectName(QStringLiteral("topProductRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new QLabel(product.name, row));
        // The quantity is in thousandths, so 2500 stands for 2.5 units; Qty::format receives it
        // unscaled.
        texts->addWidget(quiet(::tr(QStringLiteral("{a} vendu(s)"), { { QStringLiteral("a"), Qty::format(product.quantity) } }), row));
        layout->addLayout(texts, 1);
        auto* amount = new QLabel(money(product.amount), row);
        QFont semiBold = amount->font();
        semiBold.setWeight(QFont::DemiBold);
        amount->setFont(semiBold);
        layout->addWidget(amount);
        alertsLayout->addWidget(row);
    }
    // This card does fill the height of the row, so the stretch takes up the spare space below the
    // products instead of spreading the rows apart.
    alertsLayout->addStretch(1);
    // Against the factor 3 of the chart, this shares the width at about three fifths to two
    // fifths, as far as the minimum widths allow.
    middle->addWidget(alertsCard, 2);
    column->addLayout(middle);

    QVBoxLayout* recentLayout = nullptr;
    QFrame* recentCard = card(::tr(QStringLiteral("Activité récente")), QStringLiteral("recentCard"), m_content, &recentLayout);
    if (data.recentSales.empty())
        recentLayout->addWidget(quiet(::tr(QStringLiteral("Aucune vente enregistrée.")), recentCard, QStringLiteral("noRecentSales")));
    const QLocale locale(I18n::localeName());
    for (const Sale& sale : data.recentSales) {
        auto* row = new QWidget(recentCard);
        row->setObjectName(QStringLiteral("recentSaleRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* mark = new QLabel(row);
        mark->setPixmap(appIcon(AppIconKind::receipt, AppTheme::light().secondaryText()).pixmap(20, 20));
        layout->addWidget(mark);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new QLabel(sale.invoiceNumber, row));
        // The pattern is fixed, so day, month and year keep this order in each language.
        texts->addWidget(quiet(locale.toString(sale.saleDate, QStringLiteral("dd/MM/yyyy HH:mm")), row));
        layout->addLayout(texts, 1);
        layout->addWidget(saleStatusChip(sale.status, row));
        auto* amount = new QLabel(money(sale.totalAmount), row);
        // The fixed width lines up the amounts, and also the right edges of the status chips
        // before them, whatever the length of the figures.
        amount->setFixedWidth(120);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont semiBold = amount->font();
        semiBold.setWeight(QFont::DemiBold);
        amount->setFont(semiBold);
        layout->addWidget(amount);
        recentLayout->addWidget(row);
    }
    column->addWidget(recentCard);
    // Keeps the cards at their own height at the top when the window is taller than the content.
    column->addStretch(1);

    // The scroll area takes ownership and deletes the content of the previous call, with its tiles
    // and grid. Qt wants the layout set on the widget before this call, and the page is switched
    // only afterwards, so a half-built screen never shows.
    scroll->setWidget(m_content);
    m_states->setCurrentIndex(contentState);
}

// Called by show() for a new grid and by resizeEvent() for an existing one; it does nothing unless
// the column count changes.
void DashboardPage::placeTiles()
{
    // A resize can come before the first load has finished, when there is no grid yet.
    if (!m_tiles)
        return;
    // Uses the width of the whole page, not that of the scroll area or the grid.
    const int columns = tilesPerRow(width());
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Removing a widget from the layout neither deletes nor hides it; it stays a child of the
    // content. For a new grid this loop has no effect.
    for (QWidget* widget : m_tileWidgets)
        m_tiles->removeWidget(widget);
    // The tile at index 3 goes to row 1, column 0 with three columns, and to row 0, column 3 with
    // five.
    for (int index = 0; index < m_tileWidgets.size(); ++index)
        m_tiles->addWidget(m_tileWidgets[index], index / columns, index % columns);
    // Runs over all five possible columns, not just those in use. Going from five to three,
    // columns 3 and 4 would otherwise keep their stretch and reserve empty space at the right. A
    // larger result of tilesPerRow() needs a larger bound here.
    for (int c = 0; c < 5; ++c)
        m_tiles->setColumnStretch(c, c < columns ? 1 : 0);
}

// Runs for each resize, but the tiles move only when the width crosses the bound of tilesPerRow().
void DashboardPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}
