/*
 * Shows a shop's batches as a filtered, searchable list under five figures, and starts the actions
 * on one batch. The tiles, the chips and the search field all end in watch(), which replaces the
 * list's model with one for the current filter and text. The figures run on their own watched
 * query, read by readSummary(). The flows ask the user first, then write through PharmacyService
 * and reload nothing, since both queries follow the database. The tiles and chips are tied to
 * their meaning by position, so the parallel arrays here must keep the same order.
 */
#include "features/pharmacy/presentation/pages/batches_page.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/presentation/pages/list_page_support.h"
#include "features/pharmacy/presentation/widgets/batch_dialog.h"
#include "features/pharmacy/presentation/widgets/batch_trace_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/kpi_tile.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/search_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same purple is written again for the blocked tile, in its specification and in
// readSummary(). The first byte is the alpha, here opaque.
const QColor blockedPurple = QColor::fromRgba(0xFF9C27B0);

// Sends a click on a figure tile to its filter.
class TileClick final : public QObject
{
public:
    // The tile becomes the parent, so the filter is destroyed with it and the caller keeps no
    // pointer.
    TileClick(QWidget* tile, std::function<void()> onClick)
        : QObject(tile)
        , m_onClick(std::move(onClick))
    {
        tile->installEventFilter(this);
        tile->setCursor(Qt::PointingHandCursor);
    }

protected:
    // A release runs the callback and is consumed, so the tile does not handle it as well. Other
    // events go on as if no filter were installed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// The position of a key is the index of its chip: the constructor pairs this list with the chip
// labels, and selectedChip() looks the index up here. A new key needs a label at the same place
// and a larger m_chips.
const QStringList& BatchesPage::filterKeys()
{
    static const QStringList keys { BatchFilter::stock, BatchFilter::expiring, BatchFilter::expired, BatchFilter::blocked,
                                    BatchFilter::all };
    return keys;
}

// The widgets are built before any data is read, because readSummary() writes into the tiles and
// selectFilter() checks the chips and sets the list's model.
BatchesPage::BatchesPage(AppContext& context, const QString& filter, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_filter(filter)
{
    setObjectName(QStringLiteral("batchesPage"));
    const AppSession* session = context.currentSession();
    PharmacyService& pharmacy = context.service<PharmacyService>();
    m_today = pharmacy.today();

    QList<QWidget*> actions;
    // Without a session neither button exists and the pointers stay null. The receipt button is
    // nested, so it needs "pharmacy.create" and "inventory.create" together.
    if (session && session->can(QStringLiteral("pharmacy.create"))) {
        m_assign = new QPushButton(appIcon(AppIconKind::handshake, palette().color(QPalette::ButtonText)),
                                   ::tr(QStringLiteral("Affecter un lot")), this);
        m_assign->setObjectName(QStringLiteral("assignButton"));
        connect(m_assign, &QPushButton::clicked, this, [this] {
            BatchDialog dialog(m_context, BatchDialog::Mode::assignment, this);
            dialog.exec();
        });
        actions << m_assign;
        if (session->can(QStringLiteral("inventory.create"))) {
            m_receive = new QPushButton(appIcon(AppIconKind::add, Qt::white), ::tr(QStringLiteral("Entrée par lot")), this);
            m_receive->setObjectName(QStringLiteral("receiveButton"));
            m_receive->setProperty("variant", "filled");
            connect(m_receive, &QPushButton::clicked, this, [this] {
                BatchDialog dialog(m_context, BatchDialog::Mode::receipt, this);
                dialog.exec();
            });
            actions << m_receive;
        }
    }

    auto* panel = new ListPanel(AppIconKind::inventory, QStringLiteral("Aucun lot."));
    auto* scaffold = new PageScaffold(QStringLiteral("Lots et péremptions"),
                                      QStringLiteral("Sorties au plus proche de la péremption (FEFO) ; un lot périmé ou bloqué "
                                                     "n'est jamais délivré."),
                                      actions, panel, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    struct TileSpec {
        const char* label;
        const char* caption;
        AppIconKind icon;
        QRgb colour;
        QString filter;
    };
    // The order must match the counts and colours in readSummary(), which fill the tiles by index.
    // Five tiles do not mean five filters: the 30-day and 90-day tiles both open the expiring one,
    // and the tile of stock without batches opens the plain stock list.
    const std::array<TileSpec, 5> specs { {
        { "Périmés en stock", "à retirer du stock", AppIconKind::errorCircle, 0xFFF2231F, BatchFilter::expired },
        { "Sous 30 jours", "péremption proche", AppIconKind::infoCircle, 0xFFFF5722, BatchFilter::expiring },
        { "Sous 90 jours", "à écouler en priorité", AppIconKind::calendarToday, 0xFFFF8F00, BatchFilter::expiring },
        { "Lots bloqués", "rappel ou quarantaine", AppIconKind::lock, 0xFF9C27B0, BatchFilter::blocked },
        { "Stock sans lot", "produits à affecter", AppIconKind::pill, 0xFF0A7CFF, BatchFilter::stock },
    } };
    auto* tiles = new QHBoxLayout;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // The ellipsis stands until readSummary() has a figure, so a failed read does not look
        // like a zero.
        m_tiles[i] = new KpiTile({ .label = QString::fromUtf8(specs[i].label), .value = QStringLiteral("…"),
                                   .caption = QString::fromUtf8(specs[i].caption), .icon = specs[i].icon,
                                   .accent = QColor::fromRgba(specs[i].colour) },
                                 this);
        m_tiles[i]->setObjectName(QStringLiteral("figureTile%1").arg(i));
        // The key is copied for the callback, as specs is gone once the constructor returns.
        const QString key = specs[i].filter;
        new TileClick(m_tiles[i], [this, key] { selectFilter(key); });
        tiles->addWidget(m_tiles[i], 1);
    }
    panel->addRow(tiles);

    m_search = panel->addSearch(QStringLiteral("Produit ou n° de lot"), QStringLiteral("batchSearch"));
    m_search->setFixedWidth(300);
    const QStringList chipLabels { QStringLiteral("En stock"), QStringLiteral("Péremption ≤ 90 j"), QStringLiteral("Périmés"),
                                   QStringLiteral("Bloqués"), QStringLiteral("Tous") };
    auto* chips = new QWidget(this);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < chipLabels.size(); ++i) {
        m_chips[static_cast<std::size_t>(i)] = new QPushButton(::tr(chipLabels[i]), chips);
        QPushButton* chip = m_chips[static_cast<std::size_t>(i)];
        chip->setObjectName(QStringLiteral("filterChip_") + filterKeys()[i]);
        chip->setCheckable(true);
        chip->setProperty("variant", "chip");
        // A click has already toggled the checkable chip when this runs. selectFilter() sets each
        // chip again, so clicking the selected chip leaves it checked.
        connect(chip, &QPushButton::clicked, this, [this, i] { selectFilter(filterKeys()[i]); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    panel->addFilter(chips, 1);

    m_list = panel->list();
    m_list->setObjectName(QStringLiteral("batchesList"));
    m_list->showCardLines([this](int row) {
        const BatchView& view = m_model->lineAt(row);
        CardLine line;
        line.title = view.product.name;
        if (view.batch.status == QStringLiteral("blocked"))
            line.titleChips.push_back({ ::tr(QStringLiteral("Bloqué")), blockedPurple });
        QStringList details { QStringLiteral("%1 %2").arg(::tr(QStringLiteral("Lot")), view.batch.batchNumber),
                              CalendarDay::display(view.batch.expiryDate), remainingText(view.batch),
                              view.supplierName.value_or(QStringLiteral("—")) };
        line.details = details.join(QStringLiteral("  ·  "));
        // The state is worked out against m_today, the same day the removal flow uses.
        const ChipLook state = batchStateLook(view.batch, m_today);
        line.chips.push_back({ ::tr(state.label), state.color });
        line.menu = true;
        line.tappable = true;
        return line;
    });
    panel->fitListToLines();
    connect(m_list, &ListTable::activated, this, [this](int row) {
        // The dialog is opened from the event loop, after the list has finished handling the
        // click. The row is copied now, because the model may have been replaced by then, and the
        // queued call is dropped if the page is destroyed first.
        if (m_model && row < m_model->rowCount())
            QMetaObject::invokeMethod(this, [this, view = m_model->lineAt(row)] { openTrace(view); }, Qt::QueuedConnection);
    });
    connect(m_list, &ListTable::menuRequested, this, &BatchesPage::showMenu);
    connect(m_search, &SearchField::searched, this, [this](const QString& text) {
        m_search_text = text;
        watch();
    });

    // Without a session the failure is shown in the list and construction stops before
    // selectFilter(). The page then exists with no model, which is why the handlers test m_model.
    try {
        const AppSession& current = context.requireSession();
        m_figures = pharmacy.watchSummary(current.establishment.id, this);
        connect(m_figures, &WatchedQuery::resultsChanged, this, &BatchesPage::readSummary);
        // The signal reports later changes only, so the first figures are read directly.
        readSummary();
    } catch (...) {
        showListFailure(m_list, failureText(std::current_exception()));
        return;
    }
    // Checks the chip of the initial filter and starts the first list query; m_filter alone would
    // do neither.
    selectFilter(filter);
}

// indexOf gives -1 for a key outside the list, which becomes no selection. BatchFilter::expired
// gives 2.
std::optional<int> BatchesPage::selectedChip() const
{
    const int index = static_cast<int>(filterKeys().indexOf(m_filter));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

void BatchesPage::selectFilter(const QString& key)
{
    m_filter = key;
    const std::optional<int> selected = selectedChip();
    // With no chip found, this unchecks them all, so no label claims a filter that is not its own.
    for (int i = 0; i < static_cast<int>(m_chips.size()); ++i)
        m_chips[static_cast<std::size_t>(i)]->setChecked(selected && *selected == i);
    watch();
}

const std::vector<BatchView>& BatchesPage::batches() const { return modelRows(m_model); }

// Runs on each change of filter or search text. A new model is built each time instead of altering
// the old one, so rows of two filters never mix.
void BatchesPage::watch()
{
    try {
        const QString shop = m_context.requireSession().establishment.id;
        PharmacyService& pharmacy = m_context.service<PharmacyService>();
        // The list is read a page at a time as the view scrolls.
        auto* model = new WatchedTableModel<BatchView>(
            [&pharmacy, shop, filter = m_filter, search = m_search_text](int rows) {
                // The shop, filter and text are copies, so a model keeps asking for what it was
                // built for even after the fields change. The service is held by reference and has
                // to outlive the model.
                return pharmacy.watchBatches(shop, filter, search, nullptr, rows);
            },
            pageRows, { { ::tr(QStringLiteral("Produit")), [](const BatchView& view) { return view.product.name; } } },
            &PharmacyService::batchViewsOf, this);
        model->onFailed([this](const QString& failure) { showListFailure(m_list, failure); });
        m_list->setModel(model);
        // The list must leave the old model before that model is destroyed. On the first call
        // m_model is null and the delete does nothing.
        delete m_model;
        m_model = model;
    } catch (...) {
        showListFailure(m_list, failureText(std::current_exception()));
    }
}

void BatchesPage::readSummary()
{
    if (!m_figures)
        return;
    // If the read fails, the guard returns nothing and the last good figures stay on the tiles.
    const std::optional<ExpirySummary> read = runGuarded(this, [&] {
        return m_context.service<PharmacyService>().summaryOf(*m_figures, m_context.requireSession().establishment.id);
    });
    if (!read)
        return;
    m_summary = *read;
    // Same order as the tile specifications: expired, under 30 days, under 90 days, blocked,
    // without batch.
    const std::array<qint64, 5> counts { m_summary.expired, m_summary.critical, m_summary.warning, m_summary.blocked,
                                         m_summary.unbatched };
    const std::array<QRgb, 5> colours { 0xFFF2231F, 0xFFFF5722, 0xFFFF8F00, 0xFF9C27B0, 0xFF0A7CFF };
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // The count takes the tile's colour only from 1 on.
        m_tiles[i]->valueLabel()->setText(QString::number(counts[i]));
        // An empty style sheet takes back a colour set earlier, for instance when a count falls
        // from 1 to 0.
        m_tiles[i]->valueLabel()->setStyleSheet(
            counts[i] >= 1 ? QStringLiteral("color: %1;").arg(QColor::fromRgba(colours[i]).name()) : QString());
    }
}

// The French labels also serve as identifiers: showMenu() translates them for display but compares
// them untranslated. For a blocked batch of quantity 0, a user with both rights gets the history
// and "Débloquer", but no removal.
QStringList BatchesPage::actionsOf(const BatchView& view) const
{
    const AppSession* session = m_context.currentSession();
    QStringList actions { QStringLiteral("Historique du lot") };
    if (session && session->can(QStringLiteral("pharmacy.update")))
        actions << (view.batch.status == QStringLiteral("blocked") ? QStringLiteral("Débloquer")
                                                                    : QStringLiteral("Bloquer (rappel, quarantaine)"));
    if (session && session->can(QStringLiteral("pharmacy.delete")) && view.batch.quantity > 0)
        actions << QStringLiteral("Retirer du stock");
    return actions;
}

void BatchesPage::showMenu(int row, const QPoint& where)
{
    // The list can shrink between the request and this call, so the row is checked again.
    if (!m_model || row >= m_model->rowCount())
        return;
    const BatchView view = m_model->lineAt(row);
    QMenu menu(this);
    for (const QString& action : actionsOf(view)) {
        QAction* item = menu.addAction(::tr(action));
        // The last branch serves both blocking and unblocking, since blockBatchFlow() chooses by
        // the batch's status. A new action needs its own test above it, or it would land there.
        connect(item, &QAction::triggered, this, [this, action, view] {
            if (action == QStringLiteral("Historique du lot"))
                openTrace(view);
            else if (action == QStringLiteral("Retirer du stock"))
                destroyBatchFlow(view);
            else
                blockBatchFlow(view);
        });
    }
    menu.exec(where);
}

void BatchesPage::openTrace(const BatchView& view)
{
    BatchTraceDialog dialog(m_context, view, this);
    dialog.exec();
}

// One flow for both directions, chosen from the status in the copy of the row taken when the menu
// opened. Unblocking asks for a confirmation, blocking for a reason.
void BatchesPage::blockBatchFlow(const BatchView& view)
{
    // The prompts run their own event loop, during which the page may be destroyed. The guarded
    // pointer then turns null, and it is tested before any member is used.
    QPointer<BatchesPage> self(this);
    PharmacyService& pharmacy = m_context.service<PharmacyService>();
    if (view.batch.status == QStringLiteral("blocked")) {
        const bool yes = confirm(this, ::tr(QStringLiteral("Débloquer le lot {a}"), { { QStringLiteral("a"), view.batch.batchNumber } }),
                                 ::tr(QStringLiteral("Le lot pourra de nouveau être délivré.")), ::tr(QStringLiteral("Débloquer")), ConfirmDefault::ok);
        if (!self || !yes)
            return;
        runGuarded(this, [&] { pharmacy.setBatchBlocked(m_context.requireSession(), view.batch.id, false, std::nullopt); },
                   ::tr(QStringLiteral("Lot débloqué.")));
        return;
    }
    const std::optional<QString> reason =
        promptText(this, ::tr(QStringLiteral("Bloquer le lot {a}"), { { QStringLiteral("a"), view.batch.batchNumber } }),
                   QStringLiteral("Motif (rappel, quarantaine, contrôle…)"), { .ok = QStringLiteral("Bloquer") });
    if (!self || !reason)
        return;
    runGuarded(this, [&] { pharmacy.setBatchBlocked(m_context.requireSession(), view.batch.id, true, *reason); },
               ::tr(QStringLiteral("Lot bloqué : il ne sera plus délivré.")));
}

void BatchesPage::destroyBatchFlow(const BatchView& view)
{
    QPointer<BatchesPage> self(this);
    // The comparison is strict, so a batch whose expiry day is today does not count as expired.
    // The result only prefills the reason; it neither allows nor prevents the removal.
    const bool expired = view.batch.expiryDate < m_today;
    const std::optional<QString> reason = promptText(
        this,
        ::tr(QStringLiteral("Retirer du stock — lot {a} ({b})"),
             { { QStringLiteral("a"), view.batch.batchNumber }, { QStringLiteral("b"), Qty::format(view.batch.quantity) } }),
        QStringLiteral("Motif (périmé, rappel, casse…)"),
        { .initial = expired ? ::tr(QStringLiteral("Périmé")) : QString(), .ok = QStringLiteral("Retirer du stock"), .destroys = true });
    if (!self || !reason)
        return;
    // The whole batch is removed: no quantity is asked for or passed on, and the prompt shows the
    // one held when the menu opened.
    runGuarded(this, [&] { m_context.service<PharmacyService>().destroyBatch(m_context.requireSession(), view.batch.id, *reason); },
               ::tr(QStringLiteral("Lot retiré du stock (perte enregistrée).")));
}
