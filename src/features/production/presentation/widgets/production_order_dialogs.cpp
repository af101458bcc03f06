/*
 * Drives an order from planning to completion through three dialogs that call ProductionService
 * inside runGuarded or a try block. The planning dialog keeps a watched list of bills, recomputes
 * needs on each change and leaves its result in m_created. The detail dialog loads a view and
 * rebuilds its whole content from it, then reloads after an action. Completion works on its own
 * copy of that view and reports back through its accepted result. Since a guarded call or a nested
 * dialog may outlive the widget that began it, QPointer is tested before members are used again.
 */
#include "features/production/presentation/widgets/production_order_dialogs.h"

#include "features/inventory/data/product_units.h"
#include "features/production/data/production_service.h"
#include "features/production/export/production_order_document.h"
#include "features/production/presentation/widgets/production_chip.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/input_bounds.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_days.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prefilled_field.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Turns the std::logic_error of requireSession into a null pointer, so display code can go on
// without a session. Any other exception still reaches the caller.
const AppSession* sessionOf(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// Without a session the answer is no, so the actions that depend on a permission are simply not
// offered.
bool can(AppContext& context, const char* permission)
{
    const AppSession* session = sessionOf(context);
    return session && session->can(QString::fromLatin1(permission));
}

QString filled(const QString& french, const QString& a)
{
    return ::tr(french, { { QStringLiteral("a"), a } });
}

QLabel* bold(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The moment is converted to local time first; the pattern is fixed, whatever the system locale.
QString stamp(const QDateTime& moment)
{
    return QLocale(QStringLiteral("fr_FR")).toString(moment.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

// ---- Planning an order ----

ProductionOrderDialog::ProductionOrderDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouvel ordre de fabrication")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("productionOrderDialog"));
    setMinimumWidth(520);
    m_noBom = new QLabel(::tr(QStringLiteral("Aucune nomenclature : définissez d'abord les matières de vos produits.")), this);
    m_noBom->setWordWrap(true);
    body()->addWidget(m_noBom);
    m_bom = new QComboBox(this);
    m_bom->setObjectName(QStringLiteral("orderBom"));
    m_bom->setPlaceholderText(::tr(QStringLiteral("Produit à fabriquer *")));
    // activated comes from a user's choice only, so the setCurrentIndex calls in choose and
    // reloadBoms do not run choose again.
    connect(m_bom, &QComboBox::activated, this, &ProductionOrderDialog::choose);
    body()->addWidget(m_bom);
    auto* row = new QHBoxLayout;
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("orderQuantity"));
    m_quantity->setPlaceholderText(::tr(QStringLiteral("Quantité à produire *")));
    // textChanged also fires for setText, so the quantity proposed by choose refreshes the needs
    // just as typing does.
    connect(m_quantity, &QLineEdit::textChanged, this, &ProductionOrderDialog::recompute);
    row->addWidget(m_quantity);
    m_day = new DayField({ .label = ::tr(QStringLiteral("Prévu le *")) }, this);
    m_day->setText(CalendarDay::display(CalendarDay::of(SystemClock().now().date())));
    row->addWidget(m_day);
    body()->addLayout(row);
    m_notes = new QLineEdit(this);
    m_notes->setPlaceholderText(::tr(QStringLiteral("Notes")));
    body()->addWidget(m_notes);
    // The needs take a room of their own from the start, scrolled when long: choosing the
    // product neither grows the dialog nor moves its fields and buttons.
    auto* needsScroll = new QScrollArea(this);
    needsScroll->setObjectName(QStringLiteral("orderNeeds"));
    needsScroll->setWidgetResizable(true);
    needsScroll->setFrameShape(QFrame::NoFrame);
    needsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for seven text lines plus 16 pixels: with a line spacing of 18 that is 7 * 18 + 16 =
    // 142.
    needsScroll->setFixedHeight(needsScroll->fontMetrics().lineSpacing() * 7 + 16);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_needsBox = new QWidget;
    m_needsLayout = new QVBoxLayout(m_needsBox);
    m_needsLayout->setContentsMargins(0, 0, 0, 0);
    needsScroll->setWidget(m_needsBox);
    body()->addWidget(needsScroll);

    connect(addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("orderCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    // Always pressable: what is missing is said when it is pressed, not by a silent grey.
    m_create = addButton(::tr(QStringLiteral("Créer l'ordre")), "filled", QStringLiteral("orderCreate"));
    setMainButton(m_create);
    connect(m_create, &QPushButton::clicked, this, &ProductionOrderDialog::create);
    selectWhenFocused(m_quantity);

    // If the session or the service throws, m_query stays null, and reloadBoms reads that as an
    // empty list.
    try {
        m_query = m_context.service<ProductionService>().watchBoms(m_context.requireSession().establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &ProductionOrderDialog::reloadBoms);
    } catch (...) {
        // Without bills the dialog says there are none.
    }
    // Must come after the fields, the needs layout and m_create exist, since it ends in recompute,
    // which uses them all.
    reloadBoms();
    // The keyboard starts on the product: arrows choose it, Tab or the choice goes on.
    m_bom->setFocus(Qt::OtherFocusReason);
}

// Refills the combo box from the watched query, at opening and on each change of its results.
// Items are added in the order of m_views, so a combo index is also an index into m_views, as
// choose relies on. The choice is kept by bill id, not by row: a chosen bill that moves from row 2
// to row 0 stays chosen.
void ProductionOrderDialog::reloadBoms()
{
    try {
        m_views = m_query ? m_context.service<ProductionService>().bomViewsOf(*m_query) : std::vector<BomView> {};
    } catch (...) {
        // A failed read leaves an empty list, so the notice shows and no outdated bill can be
        // chosen.
        m_views.clear();
    }
    m_bom->clear();
    int current = -1;
    for (const BomView& view : m_views) {
        if (m_chosenId == view.bom.id)
            current = m_bom->count();
        m_bom->addItem(view.product.name, view.bom.id);
    }
    // Set explicitly even when it is -1, because filling an empty combo box may select its first
    // item by itself; -1 brings back the placeholder.
    m_bom->setCurrentIndex(current);
    // The chosen bill is gone from the list: its id is forgotten, so it does not become selected
    // again unasked if it returns later.
    if (current < 0)
        m_chosenId.reset();
    m_noBom->setVisible(m_views.empty());
    recompute();
}

// The pointer leads into m_views and is good only until the next reloadBoms; do not store it. Null
// means nothing is chosen.
const BomView* ProductionOrderDialog::chosen() const
{
    for (const BomView& view : m_views)
        if (m_chosenId == view.bom.id)
            return &view;
    return nullptr;
}

// Serves both the combo box signal and direct calls, hence the range check and the
// setCurrentIndex, which changes nothing when the user has just picked that row.
void ProductionOrderDialog::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(m_views.size()))
        return;
    m_bom->setCurrentIndex(index);
    // Set before the quantity, because setText runs recompute at once through textChanged and that
    // reads the chosen bill.
    m_chosenId = m_views[index].bom.id;
    // Only a blank quantity receives the bill's batch size; a figure already typed survives a
    // change of product.
    if (m_quantity->text().trimmed().isEmpty())
        m_quantity->setText(Qty::format(m_views[index].bom.outputQuantity));
    // Needed when the quantity was already filled: its text has not changed, so no signal has
    // refreshed the needs for the new product.
    recompute();
    // The keyboard goes on to the quantity, selected: typing replaces the proposed batch.
    m_quantity->setFocus(Qt::TabFocusReason);
    m_quantity->selectAll();
}

// Empties the needs block and builds it again from the chosen bill and the typed quantity. With no
// bill, or a quantity that is unreadable, not positive or out of bounds, the block is hidden and
// m_needs stays empty.
void ProductionOrderDialog::recompute()
{
    // takeAt gives up ownership of the layout item, so it is deleted here. Its widget goes later
    // through the event loop and is hidden now, or old rows would show among the new ones until
    // then.
    while (QLayoutItem* item = m_needsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_needs.clear();
    const BomView* view = chosen();
    const std::optional<qint64> quantity = Qty::parse(m_quantity->text());
    // Depends on m_busy alone, never on the fields, and comes before the early return so that
    // create can switch the button in every case.
    m_create->setEnabled(!m_busy);
    const bool shown = view && quantity && *quantity > 0 && Bounds::isQuantity(*quantity);
    m_needsBox->setVisible(shown);
    if (!shown)
        return;
    const AppSession* session = sessionOf(m_context);
    const qint64 output = view->bom.outputQuantity;
    m_needsLayout->addWidget(bold(::tr(QStringLiteral("Besoins en matières")), m_needsBox));
    for (const auto& [item, material] : view->lines) {
        // Scales the bill's line from its batch to the typed quantity, rounding once at the end.
        // With 2000 of a material for an output of 10000, a typed quantity held as 5000 needs 5000
        // * 2000 / 10000 = 1000.
        const QString need = Qty::format(divRoundHalfUp(*quantity * item.quantity, output));
        auto* row = new QWidget(m_needsBox);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(material.name, row), 1);
        layout->addWidget(new QLabel(need, row));
        m_needsLayout->addWidget(row);
        m_needs << material.name + QStringLiteral(": ") + need;
    }
    // The cost of one whole batch, that is of outputQuantity. Quantities are held in thousandths,
    // hence the factor 1000 for one unit. With a batch cost of 12000 and an output of 10000 (10
    // units), an order of 5000 costs 5000 * 12000 / 10000 = 6000 and one unit 12000 * 1000 / 10000
    // = 1200. Each figure is rounded from the batch, not from the other.
    const qint64 batch = view->bom.laborCost + view->materialCost() + view->bom.overheadCost;
    const QString cost = ::tr(QStringLiteral("Coût estimé {a} ({b} l'unité)"),
                              { { QStringLiteral("a"), formatMoney(session, divRoundHalfUp(*quantity * batch, output)) },
                                { QStringLiteral("b"), formatMoney(session, divRoundHalfUp(batch * 1000, output)) } });
    m_needsLayout->addWidget(bold(cost, m_needsBox));
    m_needs << cost;
}

QStringList ProductionOrderDialog::needs() const
{
    // isVisibleTo tells whether the block would show once the dialog does, so the answer holds
    // even before the dialog is on screen. It takes a non-const widget, hence the cast.
    return m_needsBox->isVisibleTo(const_cast<ProductionOrderDialog*>(this)) ? m_needs : QStringList {};
}

void ProductionOrderDialog::create()
{
    // m_created also blocks a further call after success, so one dialog yields at most one order.
    if (m_busy || m_created)
        return;
    const BomView* view = chosen();
    // Copied out as a value, since the view points into m_views, which reloadBoms may replace.
    // Empty when nothing is chosen, which the guarded call refuses.
    const QString productId = view ? view->product.id : QString();
    m_busy = true;
    recompute();
    QPointer<ProductionOrderDialog> self(this);
    // Each missing or unreadable field is refused over the dialog with its reason, the typing
    // kept. No success notice: the order's own dialog opens next and says it.
    const std::optional<ProductionOrder> created = runGuarded(this, [&] {
        // The product is checked first because reading the quantity needs that product's unit.
        // With several fields wrong, the user hears of the product, then the quantity, then the
        // day.
        if (productId.isEmpty())
            throw ValidationException(::tr(QStringLiteral("Choisissez le produit à fabriquer.")));
        const qint64 quantity = requireTypedQuantityIn(m_quantity->text(), productUnit(m_context.database(), productId));
        const QString day = requireTypedDay(m_day->text(), ::tr(QStringLiteral("Prévu le")));
        return m_context.service<ProductionService>().createOrder(m_context.requireSession(), m_notes->text(), day, productId,
                                                                   quantity);
    });
    if (!self)
        return;
    // Cleared before recompute, which enables the button again from this flag.
    m_busy = false;
    recompute();
    if (created) {
        // Stored before accept, so the caller finds the order in created() as soon as the dialog
        // closes.
        m_created = created;
        accept();
    }
}

// ---- One order ----

ProductionOrderDetailDialog::ProductionOrderDetailDialog(AppContext& context, QString orderId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Ordre de fabrication")), parent)
    , m_context(context)
    , m_orderId(std::move(orderId))
{
    setObjectName(QStringLiteral("productionOrderDetail"));
    setMinimumWidth(620);
    load();
}

// Reads the order again and redraws, at construction and after the actions below. Success fills
// m_view and empties m_failure; a failure does the reverse, and rebuild tells the two apart by
// m_view.
void ProductionOrderDetailDialog::load()
{
    try {
        m_view = m_context.service<ProductionService>().detail(m_context.requireSession(), m_orderId);
        m_failure.clear();
    } catch (...) {
        // Stale figures would mislead: show the failure alone.
        m_view.reset();
        m_failure = guardedFailureText(std::current_exception());
    }
    rebuild();
}

QString ProductionOrderDetailDialog::failureMessage() const
{
    return m_failure;
}

void ProductionOrderDetailDialog::rebuild()
{
    // Everything shown is rebuilt from the last view: the old content goes as a whole.
    if (m_content) {
        // Deleted later, not at once: the reload may come from a click on a button inside this
        // content, whose signal is still being delivered. Hiding it keeps the old and new content
        // from showing together.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_content);
    // These pointers belong to the content just discarded and must not outlive it.
    m_buttons.clear();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Buttons are children of m_content, so each rebuild drops them with their connections. The
    // lambda captures locals by reference and is for use within this call only.
    const auto addAction = [&](const QString& text, const char* variant, auto&& action) {
        auto* button = new QPushButton(text, m_content);
        button->setProperty("variant", variant);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        m_buttons << button;
    };

    if (!m_view) {
        if (m_failure.isEmpty()) {
            auto* progress = new QProgressBar(m_content);
            // An equal minimum and maximum of zero makes the bar a moving busy indicator without a
            // percentage.
            progress->setRange(0, 0);
            m_contentLayout->addWidget(progress);
        } else {
            auto* failure = new QLabel(m_failure, m_content);
            failure->setObjectName(QStringLiteral("detailFailure"));
            failure->setWordWrap(true);
            failure->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
            m_contentLayout->addWidget(failure);
        }
        addAction(::tr(QStringLiteral("Fermer")), "text", [this] { reject(); });
        m_contentLayout->addLayout(buttons);
        return;
    }

    const AppSession* session = sessionOf(m_context);
    const ProductionOrder& order = m_view->order;
    // done decides between recorded figures and the plan; open decides on the shortage warning and
    // on cancelling or completing. An order that is not done, a cancelled one included, gets the
    // planned and stock columns.
    const bool done = order.status == ProductionStatus::done;
    const bool open = ProductionStatus::isOpen(order.status);
    setWindowTitle(order.reference + QStringLiteral(" — ") + m_view->product.name);

    auto* title = new QHBoxLayout;
    title->addWidget(bold(order.reference + QStringLiteral(" — ") + m_view->product.name, m_content), 1);
    title->addWidget(productionChip(order.status, m_content));
    m_contentLayout->addLayout(title);

    QStringList info { ::tr(QStringLiteral("Prévu le ")) + CalendarDay::display(order.plannedDay),
                       ::tr(QStringLiteral("à produire ")) + Qty::format(order.plannedQuantity) };
    if (done)
        info << ::tr(QStringLiteral("produit ")) + Qty::format(order.producedQuantity);
    if (order.startedAt)
        info << ::tr(QStringLiteral("démarré le ")) + stamp(*order.startedAt);
    if (order.completedAt)
        info << ::tr(QStringLiteral("terminé le ")) + stamp(*order.completedAt);
    m_contentLayout->addWidget(new QLabel(info.join(QStringLiteral(" · ")), m_content));
    const QString errorColour = AppTheme::light().error().name();
    if (order.status == ProductionStatus::cancelled)
        m_contentLayout->addWidget(new QLabel(filled(QStringLiteral("Annulé : {a}"), order.cancelReason.value_or(QString())), m_content));
    if (open && m_view->hasShortage()) {
        auto* warning = new QLabel(::tr(QStringLiteral("Stock de matières insuffisant : réapprovisionnez avant de terminer l'ordre.")), m_content);
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: %1;").arg(errorColour));
        m_contentLayout->addWidget(warning);
    }

    auto* table = new QGridLayout;
    QStringList headers { ::tr(QStringLiteral("Matière")), ::tr(QStringLiteral("Prévu")) };
    if (done)
        headers << ::tr(QStringLiteral("Consommé")) << ::tr(QStringLiteral("Coût"));
    else
        headers << ::tr(QStringLiteral("En stock"));
    for (int c = 0; c < headers.size(); ++c)
        table->addWidget(bold(headers[c], m_content), 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    // Sums planned quantities at each material's present purchase price. It is shown only while
    // the order is not done; afterwards the order's recorded material cost takes its place.
    qint64 estimate = 0;
    // Row 0 holds the headers, so materials start at row 1.
    int r = 1;
    for (const OrderLine& line : m_view->lines) {
        table->addWidget(new QLabel(line.component.name, m_content), r, 0);
        table->addWidget(new QLabel(Qty::format(line.item.plannedQuantity), m_content), r, 1, Qt::AlignRight);
        if (done) {
            table->addWidget(new QLabel(Qty::format(line.item.consumedQuantity), m_content), r, 2, Qt::AlignRight);
            table->addWidget(new QLabel(formatMoney(session, lineValue(line.item.consumedQuantity, line.item.unitCost)), m_content),
                             r, 3, Qt::AlignRight);
        } else {
            // Short means strictly less than planned: 4000 in stock for 4000 planned is enough,
            // 3999 is shown bold in the error colour.
            QLabel* stock = line.available < line.item.plannedQuantity ? bold(Qty::format(line.available), m_content)
                                                                        : new QLabel(Qty::format(line.available), m_content);
            if (line.available < line.item.plannedQuantity)
                stock->setStyleSheet(QStringLiteral("color: %1;").arg(errorColour));
            table->addWidget(stock, r, 2, Qt::AlignRight);
        }
        estimate += lineValue(line.item.plannedQuantity, line.component.purchasePrice);
        ++r;
    }
    table->setColumnStretch(0, 1);
    m_contentLayout->addLayout(table);

    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(done ? filled(QStringLiteral("Matières {a}"), formatMoney(session, order.materialCost))
                                      : ::tr(QStringLiteral("Matières (estimé) ")) + formatMoney(session, estimate),
                                 m_content));
    totals->addWidget(new QLabel(filled(QStringLiteral("Main-d'œuvre {a}"), formatMoney(session, order.laborCost)), m_content));
    totals->addWidget(new QLabel(filled(QStringLiteral("Frais {a}"), formatMoney(session, order.overheadCost)), m_content));
    if (done)
        totals->addWidget(bold(filled(QStringLiteral("Coût de revient {a} / unité"), formatMoney(session, order.unitCost)), m_content));
    totals->addStretch(1);
    m_contentLayout->addLayout(totals);
    if (order.notes)
        m_contentLayout->addWidget(new QLabel(*order.notes, m_content));

    // The sheet and the closing button are there for any loaded order. The others need both a
    // fitting status and the matching permission; starting asks for the planned status exactly,
    // while cancelling and completing go by isOpen.
    addAction(::tr(QStringLiteral("Fiche")), "", [this] { printSheet(); });
    if (open && can(m_context, "production.cancel"))
        addAction(::tr(QStringLiteral("Annuler l'ordre")), "text", [this] { cancelOrder(); });
    if (order.status == ProductionStatus::planned && can(m_context, "production.update"))
        addAction(::tr(QStringLiteral("Démarrer")), "", [this] { startOrder(); });
    if (open && can(m_context, "production.validate"))
        addAction(::tr(QStringLiteral("Terminer")), "filled", [this] { completeOrder(); });
    addAction(::tr(QStringLiteral("Fermer")), "text", [this] { reject(); });
    m_contentLayout->addLayout(buttons);
}

QStringList ProductionOrderDetailDialog::buttonTexts() const
{
    QStringList texts;
    for (const QPushButton* button : m_buttons)
        texts << button->text();
    return texts;
}

QStringList ProductionOrderDetailDialog::texts() const
{
    QStringList all;
    // The search goes through nested widgets too. Content awaiting deletion is left out, because
    // m_content already points to the new one.
    for (const QLabel* label : m_content->findChildren<QLabel*>())
        all << label->text();
    return all;
}

void ProductionOrderDetailDialog::startOrder()
{
    QPointer<ProductionOrderDetailDialog> self(this);
    runGuarded(this, [&] { m_context.service<ProductionService>().start(m_context.requireSession(), m_orderId); },
               ::tr(QStringLiteral("Fabrication démarrée.")));
    // Reloads whether or not the start succeeded, so the dialog shows the order as it is stored
    // now.
    if (self)
        load();
}

void ProductionOrderDetailDialog::cancelOrder()
{
    QPointer<ProductionOrderDetailDialog> self(this);
    // The prompt runs before anything is changed. Dismissing it or giving only spaces leaves the
    // order alone, without a notice; trimming serves this test, and the reason is passed on as
    // typed.
    const std::optional<QString> reason = promptText(this, QStringLiteral("Annuler l'ordre"), QStringLiteral("Motif *"),
                                                     { .ok = QStringLiteral("Valider"), .destroys = true });
    if (!self || !reason || reason->trimmed().isEmpty())
        return;
    runGuarded(this, [&] { m_context.service<ProductionService>().cancel(m_context.requireSession(), m_orderId, *reason); },
               ::tr(QStringLiteral("Ordre annulé.")));
    if (self)
        load();
}

void ProductionOrderDetailDialog::completeOrder()
{
    if (!m_view)
        return;
    QPointer<ProductionOrderDetailDialog> self(this);
    // The dialog receives a copy of the view, so its lines stay the same while it is open.
    CompleteDialog dialog(m_context, *m_view, this);
    // The order is read again only after an accepted completion; a dismissed dialog has recorded
    // nothing.
    if (dialog.exec() == QDialog::Accepted && self)
        load();
}

std::optional<QString> ProductionOrderDetailDialog::printSheet()
{
    if (!m_view)
        return std::nullopt;
    // Prints from the view already loaded, without reading the order again; with no view there is
    // nothing to print and the result is empty.
    return printProductionOrder(this, m_context, *m_view);
}

// ---- Completion ----

CompleteDialog::CompleteDialog(AppContext& context, ProductionOrderView view, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Fin de fabrication")), parent)
    , m_context(context)
    , m_view(std::move(view))
{
    setObjectName(QStringLiteral("completeDialog"));
    setMinimumWidth(480);
    const AppSession* session = sessionOf(m_context);
    body()->addWidget(new QLabel(filled(QStringLiteral("Quantité produite ({a}) *"), m_view.product.name), this));
    // Produced quantity, consumption and costs all start from the order's own figures, so
    // validating untouched fields records the order as planned.
    m_produced = new QLineEdit(Qty::format(m_view.order.plannedQuantity), this);
    m_produced->setObjectName(QStringLiteral("completeProduced"));
    body()->addWidget(m_produced);
    body()->addWidget(bold(::tr(QStringLiteral("Consommation réelle")), this));
    for (const OrderLine& line : m_view.lines) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(::tr(QStringLiteral("{a} (stock {b})"), { { QStringLiteral("a"), line.component.name },
                                                                            { QStringLiteral("b"), Qty::format(line.available) } }),
                                  this),
                       1);
        auto* consumed = new QLineEdit(Qty::format(line.item.plannedQuantity), this);
        consumed->setPlaceholderText(::tr(QStringLiteral("Consommé")));
        consumed->setMaximumWidth(110);
        row->addWidget(consumed);
        // Keyed by the line's item id, which validate uses to find the field of each line. Both
        // loops run over the same m_view.lines, so each lookup there finds its field.
        m_consumed.insert(line.item.id, consumed);
        body()->addLayout(row);
    }
    const QString symbol = currentCurrency(session).symbol;
    auto* costs = new QGridLayout;
    costs->addWidget(new QLabel(::tr(QStringLiteral("Main-d'œuvre")), this), 0, 0);
    costs->addWidget(new QLabel(::tr(QStringLiteral("Frais")), this), 0, 2);
    m_labor = new QLineEdit(moneyInput(session, m_view.order.laborCost), this);
    m_overhead = new QLineEdit(moneyInput(session, m_view.order.overheadCost), this);
    costs->addWidget(m_labor, 1, 0);
    costs->addWidget(new QLabel(symbol, this), 1, 1);
    costs->addWidget(m_overhead, 1, 2);
    costs->addWidget(new QLabel(symbol, this), 1, 3);
    body()->addLayout(costs);
    auto* hint = new QLabel(::tr(QStringLiteral("Les matières sortent du stock à leur coût d'achat ; le produit fini entre en stock à son "
                                                "coût de revient, qui devient son nouveau prix d'achat.")),
                            this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    body()->addWidget(hint);
    connect(addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("completeCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    m_validate = addButton(::tr(QStringLiteral("Valider la production")), "filled", QStringLiteral("completeValidate"));
    connect(m_validate, &QPushButton::clicked, this, &CompleteDialog::validate);
}

// Reads all the fields before calling the service, and the first bad one stops with a notice, the
// typing kept. Materials are checked in line order, before the produced quantity and the costs.
void CompleteDialog::validate()
{
    // The accepted result is tested as well because the button is enabled again before accept.
    if (m_busy || result() == QDialog::Accepted)
        return;
    const AppSession* session = sessionOf(m_context);
    const std::optional<qint64> produced = Qty::parse(m_produced->text());
    const std::optional<qint64> labor = parseMoney(session, m_labor->text());
    const std::optional<qint64> overhead = parseMoney(session, m_overhead->text());
    std::vector<ConsumptionInput> consumption;
    for (const OrderLine& line : m_view.lines) {
        const std::optional<qint64> quantity = Qty::parse(m_consumed.value(line.item.id)->text());
        // Zero is a valid consumption, for a material that was not used; only unreadable or
        // negative figures are refused.
        if (!quantity || *quantity < 0) {
            showNotice(this, filled(QStringLiteral("Consommation invalide pour « {a} »."), line.component.name),
                       { .kind = NoticeKind::error });
            return;
        }
        consumption.push_back({ line.item.id, *quantity });
    }
    // Unlike consumption, the produced quantity cannot be zero: the least accepted is 1, a
    // thousandth of a unit.
    if (!produced || *produced < 1 || !labor || !overhead) {
        showNotice(this, ::tr(QStringLiteral("Quantité produite ou coûts invalides.")), { .kind = NoticeKind::error });
        return;
    }
    m_busy = true;
    m_validate->setEnabled(false);
    QPointer<CompleteDialog> self(this);
    const QString orderId = m_view.order.id;
    // The result is empty when the call failed; the dialog then stays open with its fields as
    // typed, ready for another try.
    const auto completed = runGuarded(
        this,
        [&] {
            return m_context.service<ProductionService>().complete(m_context.requireSession(), orderId, consumption, *labor,
                                                                    *overhead, *produced);
        },
        ::tr(QStringLiteral("Production enregistrée en stock.")));
    if (!self)
        return;
    m_busy = false;
    m_validate->setEnabled(true);
    if (completed)
        accept();
}
