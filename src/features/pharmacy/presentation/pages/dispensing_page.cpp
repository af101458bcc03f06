/*
 * Runs the dispensing counter: search a medicine, fill the cart, record the prescription, take
 * payment and deliver. The search field drives a watched query whose rows fill the tile list, and
 * a click, an activation or Return puts a row into m_counter. The counter owns the lines and the
 * prescription, and its changed signal makes refreshCart() redraw the right side, so the handlers
 * alter the counter and leave the widgets alone. checkout() goes through prescription, payment and
 * dispensing in that order, and empties the counter only once the sale is written.
 */
#include "features/pharmacy/presentation/pages/dispensing_page.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/domain/expiry_rule.h"
#include "features/pharmacy/presentation/widgets/equivalents_dialog.h"
#include "features/pharmacy/presentation/widgets/medicine_tiles.h"
#include "features/pharmacy/presentation/widgets/prescription_dialog.h"
#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/prompt_number.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/scaled_font.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor alarmRed = QColor::fromRgba(attentionRed);
const QColor rxBlue = QColor::fromRgba(prescriptionBlue);

QPixmap iconPixmap(AppIconKind kind, const QColor& color, int size = 22) { return appIcon(kind, color).pixmap(size, size); }

// Sends a click on a tile's equivalents button to the page, and any other click to the tile.
class TileClicks final : public QObject
{
public:
    // The filter sits on the viewport because that is the widget of an item view that receives the
    // mouse events. The view is its parent, so it needs no owner elsewhere.
    TileClicks(QListView* view, MedicineListModel* model, DispensingPage* page)
        : QObject(view)
        , m_view(view)
        , m_model(model)
        , m_page(page)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    // The equivalents button is painted, not a widget, so a click has to be compared with its
    // rectangle. A left click on a tile ends in exactly one of two calls, showEquivalents() or
    // addRow().
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        // Clicks beside the tiles and with other buttons are left to the view.
        if (!index.isValid() || mouse->button() != Qt::LeftButton)
            return false;
        // A copy, because showEquivalents() opens a dialog and the model's rows may be replaced
        // while it is up.
        const MedicineRow row = m_model->rows()[index.row()];
        // The button's place depends on the width of the price in bold, so the rectangle is
        // computed with those metrics and the same price text as the model's.
        QFont strong = m_view->font();
        strong.setBold(true);
        const QRect icon = MedicineTileDelegate::equivalentsRect(m_view->visualRect(index), QFontMetrics(strong),
                                                                 m_model->priceOf(row));
        // The target is 4 pixels wider on each side than the icon: an icon 20 pixels wide reacts
        // over 28. A tile that offers no equivalents takes the click as an ordinary one, even at
        // that spot.
        if (MedicineTileDelegate::offersEquivalents(row) && icon.adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint()))
            m_page->showEquivalents(row);
        else
            m_page->addRow(row);
        // The release is consumed here, so the view does not act on it a second time.
        return true;
    }

private:
    QListView* m_view;
    MedicineListModel* m_model;
    DispensingPage* m_page;
};

} // namespace

DispensingPage::DispensingPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_counter(this)
{
    setObjectName(QStringLiteral("dispensingPage"));

    // Left: the search and its results.
    m_search = new SearchField(QStringLiteral("Nom commercial, DCI ou code-barres"), this);
    m_search->setObjectName(QStringLiteral("medicineSearch"));
    m_search->addAction(appIcon(AppIconKind::scale, palette().color(QPalette::PlaceholderText)), QLineEdit::TrailingPosition);
    // The model asks the page for price texts through this callback, so the tiles and the
    // equivalents dialog format prices the same way.
    m_model = new MedicineListModel([this](const Product& product) { return price(product); }, this);
    m_results = new QListView(this);
    m_results->setObjectName(QStringLiteral("medicineList"));
    m_results->setModel(m_model);
    m_results->setItemDelegate(new MedicineTileDelegate(*m_model, m_results));
    // Tells the view that the tiles share one size, which spares it measuring each row of a long
    // result.
    m_results->setUniformItemSizes(true);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setProperty("role", "card");
    new TileClicks(m_results, m_model, this);
    m_empty = new EmptyState(AppIconKind::search, QStringLiteral("Aucun médicament trouvé."), nullptr, this);
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("failureLabel"));
    m_failure->setProperty("role", "error");
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    // Results, empty state and failure share one place. The current page of the stack is the only
    // record of which one applies, and showsEmptyState() and failureText() read it from there.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_results);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_failure);

    // Right: the prescription line, the cart and its actions.
    m_rxIcon = new QLabel(this);
    m_rxIcon->setObjectName(QStringLiteral("prescriptionIcon"));
    m_rxTitle = new QLabel(this);
    m_rxTitle->setObjectName(QStringLiteral("prescriptionTitle"));
    QFont strong = m_rxTitle->font();
    strong.setBold(true);
    m_rxTitle->setFont(strong);
    m_rxSubtitle = new QLabel(this);
    m_rxSubtitle->setObjectName(QStringLiteral("prescriptionSubtitle"));
    m_rxSubtitle->setProperty("role", "secondary");
    m_rxButton = new QPushButton(this);
    m_rxButton->setObjectName(QStringLiteral("prescriptionButton"));
    auto* rxTexts = new QVBoxLayout;
    rxTexts->setSpacing(2);
    rxTexts->addWidget(m_rxTitle);
    rxTexts->addWidget(m_rxSubtitle);
    auto* rxFrame = new QFrame(this);
    rxFrame->setProperty("role", "card");
    auto* rxLine = new QHBoxLayout(rxFrame);
    rxLine->addWidget(m_rxIcon);
    rxLine->addLayout(rxTexts, 1);
    rxLine->addWidget(m_rxButton);

    auto* linesHolder = new QWidget(this);
    m_lines = new QVBoxLayout(linesHolder);
    m_lines->setContentsMargins(0, 0, 0, 0);
    // This stretch keeps the lines at the top. It has to remain the last item: refreshCart()
    // inserts rows before it and stops removing when one item is left.
    m_lines->addStretch();
    m_linesScroll = new QScrollArea(this);
    m_linesScroll->setWidgetResizable(true);
    m_linesScroll->setFrameShape(QFrame::NoFrame);
    m_linesScroll->setWidget(linesHolder);
    m_noLines = new EmptyState(AppIconKind::pill, QStringLiteral("Aucun produit"), nullptr, this);
    auto* totalCaption = new QLabel(::tr(QStringLiteral("TOTAL")), this);
    totalCaption->setFont(strong);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalLabel"));
    QFont big = strong;
    // A font set in pixels reports a point size of -1 and is enlarged by its pixel size instead,
    // in whole numbers: 15 pixels become 15 × 7 / 5 = 21.
    if (big.pointSizeF() > 0)
        big = scaledFont(big, 1.4);
    else
        big.setPixelSize(big.pixelSize() * 7 / 5);
    m_total->setFont(big);
    m_clear = new QPushButton(::tr(QStringLiteral("Vider")), this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_checkout = new QPushButton(::tr(QStringLiteral("Délivrer et encaisser")), this);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    m_checkout->setProperty("variant", "filled");
    m_prescriptions = new QPushButton(::tr(QStringLiteral("Ordonnances délivrées")), this);
    m_prescriptions->setObjectName(QStringLiteral("prescriptionsButton"));
    m_prescriptions->setProperty("variant", "text");

    auto* left = new QVBoxLayout;
    left->addWidget(m_search);
    left->addWidget(m_stack, 1);
    auto* totalLine = new QHBoxLayout;
    totalLine->addWidget(totalCaption);
    totalLine->addStretch();
    totalLine->addWidget(m_total);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addWidget(m_checkout, 1);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("cartPanel"));
    panel->setProperty("role", "card");
    panel->setFixedWidth(420);
    auto* right = new QVBoxLayout(panel);
    right->addWidget(rxFrame);
    right->addWidget(m_noLines, 1);
    right->addWidget(m_linesScroll, 1);
    right->addLayout(totalLine);
    right->addLayout(buttons);
    right->addWidget(m_prescriptions);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(panel);

    connect(m_search, &SearchField::searched, this, &DispensingPage::search);
    connect(m_search, &QLineEdit::returnPressed, this, &DispensingPage::enter);
    // Covers activation through the view itself, such as from the keyboard; single left clicks
    // arrive through TileClicks.
    connect(m_results, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            addRow(m_model->rows()[index.row()]);
    });
    connect(m_rxButton, &QPushButton::clicked, this, &DispensingPage::editPrescription);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_counter.clear();
        m_search->setFocus();
    });
    connect(m_checkout, &QPushButton::clicked, this, &DispensingPage::checkout);
    // The till's keys, wherever the focus is on the counter: F2 back to the search, F12 to deliver.
    const auto bind = [this](Qt::Key key, std::function<void()> action) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    // The old text is selected, so the next word typed or scanned replaces it.
    bind(Qt::Key_F2, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    // The shortcut does not look at the button's enabled state, so checkout() tests for an empty
    // cart itself.
    bind(Qt::Key_F12, [this] { checkout(); });
    connect(m_prescriptions, &QPushButton::clicked, this,
            [this] { m_context.navigation().go(QStringLiteral("/pharmacy/prescriptions")); });
    // Apart from the first call below, this is the only way the cart gets redrawn. It is connected
    // once the widgets that refreshCart() writes to exist.
    connect(&m_counter, &DispensingCounter::changed, this, &DispensingPage::refreshCart);

    search(QString());
    refreshCart();
    // The focus is set from the event loop, after the constructor has returned. With the field as
    // context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_search, [field = m_search] { field->setFocus(); });
}

// A promotional price replaces the sale price when there is one: 1000 with a promotion at 800
// shows 800.
QString DispensingPage::price(const Product& product) const
{
    return formatMoney(m_context.currentSession(), product.promoPrice.value_or(product.salePrice));
}

const std::vector<MedicineRow>& DispensingPage::results() const { return m_model->rows(); }

bool DispensingPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

// As a member, this name hides the free function of the same name, which is why the handlers below
// call ::failureText.
QString DispensingPage::failureText() const { return m_stack->currentWidget() == m_failure ? m_failure->text() : QString(); }

// Replaces the running query by one for the new text. The old one is deleted first, so its signals
// cannot bring outdated rows into the list, and the pointer is cleared at once in case the code
// below throws.
void DispensingPage::search(const QString& text)
{
    delete m_query;
    m_query = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        PharmacyService& pharmacy = m_context.service<PharmacyService>();
        m_query = pharmacy.watchMedicines(session.establishment.id, true, text, this);
        // Set only after the query was obtained. When that fails it keeps the earlier text, so
        // enter() sees a difference and reads again.
        m_listedText = text;
        connect(m_query, &WatchedQuery::resultsChanged, this, &DispensingPage::showResults);
        connect(m_query, &WatchedQuery::failed, this, [this] { showFailure(m_query->errorText()); });
    } catch (...) {
        showFailure(::failureText(std::current_exception()));
        return;
    }
    // Shows what the query holds now; the signal connected above brings the later changes.
    showResults();
}

// Runs after a search and on each change in the database. A good read also brings the list back
// after a failure, because it chooses the page of the stack anew.
void DispensingPage::showResults()
{
    if (!m_query)
        return;
    try {
        m_model->setRows(m_context.service<PharmacyService>().medicineRowsOf(*m_query),
                         m_context.service<PharmacyService>().today());
    } catch (...) {
        showFailure(::failureText(std::current_exception()));
        return;
    }
    // The two branches have different pointer types, so one is cast to their common base for the
    // conditional to compile.
    m_stack->setCurrentWidget(m_model->rows().empty() ? m_empty : static_cast<QWidget*>(m_results));
}

void DispensingPage::showFailure(const QString& text)
{
    m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
    m_stack->setCurrentWidget(m_failure);
}

// Return adds a medicine only when DispensingCounter::single settles on one row. Otherwise the
// text stays in the field to be refined.
void DispensingPage::enter()
{
    const QString text = m_search->text();
    std::optional<MedicineRow> chosen;
    // Return can come before the search has caught up with the typing, as with a scanned code.
    // Picking from the list on view would then add a product of the previous text.
    if (text == m_listedText) {
        chosen = DispensingCounter::single(m_model->rows());
    } else {
        // The list on view is for an older text: read the one the field holds now.
        const std::optional<std::vector<MedicineRow>> rows = runGuarded(this, [&] {
            return m_context.service<PharmacyService>().medicines(m_context.requireSession().establishment.id, true, text);
        });
        if (rows)
            chosen = DispensingCounter::single(*rows);
    }
    if (chosen) {
        m_counter.add(*chosen);
        // Cleared only after an addition, ready for the next product.
        m_search->clear();
    }
    m_search->setFocus();
}

// The focus goes back to the search, so that products can be added one after another without the
// mouse.
void DispensingPage::addRow(const MedicineRow& row)
{
    m_counter.add(row);
    m_search->setFocus();
}

// The index is a position in the counter's lines. Rows are rebuilt on each change of the counter,
// so a button's index fits the cart on view.
void DispensingPage::minus(int index) { m_counter.decrement(index); }

void DispensingPage::plus(int index) { m_counter.increment(index); }

void DispensingPage::editQuantity(int index)
{
    if (index < 0 || index >= static_cast<int>(m_counter.lines().size()))
        return;
    // A copy, since the cart may change while the prompt is open and a reference into it could
    // then dangle.
    const CartLine line = m_counter.lines()[index];
    QPointer<DispensingPage> self(this);
    const std::optional<qint64> quantity =
        promptNumber(this, ::tr(QStringLiteral("Quantité — {a}"), { { QStringLiteral("a"), line.name } }),
                     QStringLiteral("Quantité"), requireTypedQuantity,
                     { .initial = Qty::format(line.quantity), .keyboard = Qt::ImhFormattedNumbersOnly });
    if (!self || !quantity)
        return;
    // The counter takes the quantity as text, so the number is formatted again, the way the
    // prompt's initial value was.
    m_counter.setQuantityText(index, Qty::format(*quantity));
}

// Opens the dialog with the current entry, the names of the medicines that need a prescription and
// whether a narcotic is among them. Cancelling keeps an earlier entry as it was.
void DispensingPage::editPrescription()
{
    QPointer<DispensingPage> self(this);
    PrescriptionDialog dialog(m_counter.entry(), m_counter.rxNames(), m_counter.hasNarcotic(),
                              m_context.service<PharmacyService>().today(), this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!self)
        return;
    if (accepted && dialog.result())
        m_counter.setEntry(dialog.result());
}

// Each step can end the delivery, and until the dispensing succeeds the cart and the prescription
// stay in the counter, so the user can correct something and start again.
void DispensingPage::checkout()
{
    if (m_counter.empty())
        return;
    QPointer<DispensingPage> self(this);
    // The prescription comes before the payment, so no money is taken for a cart that still lacks
    // one. The dialog is offered once, and leaving it without an entry stops here.
    if (!m_counter.rxNames().isEmpty() && !m_counter.entry()) {
        editPrescription();
        if (!self || !m_counter.entry())
            return;
    }
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    // Both reads are guarded and come before the payment dialog, which needs the amount and the
    // methods. If either fails, nothing has been paid or written.
    const std::optional<qint64> total = runGuarded(this, [&] { return m_counter.total(); });
    const std::optional<std::vector<PaymentMethod>> methods =
        runGuarded(this, [&] { return m_context.service<SalesService>().paymentMethods(session->establishment.id); });
    if (!total || !methods)
        return;
    PaymentDialog payment(m_context, *total, *methods, false, ::tr(QStringLiteral("Valider la délivrance")), this);
    const bool paid = payment.exec() == QDialog::Accepted;
    if (!self)
        return;
    if (!paid || !payment.result()) {
        m_search->setFocus();
        return;
    }
    // Copies, so that the dispensing works on fixed values whatever happens to the counter or the
    // dialog.
    const std::vector<CartLine> lines = m_counter.lines();
    const std::optional<PrescriptionDraft> entry = m_counter.entry();
    const std::vector<PaymentInput> inputs = *payment.result();
    const std::optional<DispenseResult> result = runGuarded(
        this, [&] { return m_context.service<PharmacyService>().dispense(*session, lines, inputs, entry); });
    if (!result)
        return;
    // Only reached after success; a failed dispensing returned above with the cart intact.
    m_counter.clear();
    // This dialog lives on the heap and is shown with open(), which returns at once, unlike the
    // exec() calls before it. It deletes itself on closing, and the focus then returns to the
    // search.
    auto* detail = new SaleDetailDialog(m_context, result->checkout.sale.id, result->checkout.settlement.change, true, this);
    detail->setAttribute(Qt::WA_DeleteOnClose);
    connect(detail, &QDialog::finished, this, [this] { m_search->setFocus(); });
    detail->open();
}

// Lets the user take another product in place of the one on the tile. The choice is added to the
// cart like a search result; nothing already in the cart is removed.
void DispensingPage::showEquivalents(const MedicineRow& row)
{
    // The dialog is built from the medicine record, so a product without one has nothing to open.
    if (!row.record)
        return;
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    const std::optional<std::vector<Equivalent>> found = runGuarded(
        this, [&] { return m_context.service<PharmacyService>().equivalents(session->establishment.id, row.product.id); });
    if (!found)
        return;
    QPointer<DispensingPage> self(this);
    EquivalentsDialog dialog(*row.record, *found, [this](const Product& product) { return price(product); }, this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (!self || !chosen || !dialog.chosen())
        return;
    // The reference points into the dialog, which lives until the end of this method.
    const Equivalent& equivalent = *dialog.chosen();
    // An equivalent comes with a single stock figure, which fills the three quantities of the row.
    // Its next expiry is left unset.
    m_counter.add({ .product = equivalent.product, .record = equivalent.record, .stock = equivalent.stock,
                    .deliverable = equivalent.stock, .batched = equivalent.stock, .nextExpiry = std::nullopt });
}

// The same condition makes checkout() ask for the prescription, so the red icon announces what the
// button will do.
bool DispensingPage::prescriptionAlarm() const { return !m_counter.rxNames().isEmpty() && !m_counter.entry(); }

QStringList DispensingPage::lineTexts() const { return m_lineTexts; }

// Redraws the right side from the counter alone: the prescription line, one row per cart line, the
// total and the buttons. Rows are rebuilt, not updated, so nothing of an older cart can remain.
void DispensingPage::refreshCart()
{
    const QStringList names = m_counter.rxNames();
    const std::optional<PrescriptionDraft>& entry = m_counter.entry();
    // An entry is shown even when no product in the cart needs it. Without one, the texts depend
    // on whether some product does.
    if (entry) {
        m_rxTitle->setText(entry->patient + QStringLiteral(" — ") + entry->prescriber);
        m_rxSubtitle->setText(::tr(QStringLiteral("Ordonnance du {a}"), { { QStringLiteral("a"), CalendarDay::display(entry->date) } }));
    } else {
        m_rxTitle->setText(names.isEmpty() ? ::tr(QStringLiteral("Sans ordonnance")) : ::tr(QStringLiteral("Ordonnance requise")));
        m_rxSubtitle->setText(names.isEmpty() ? ::tr(QStringLiteral("Aucun produit sur liste dans le panier"))
                                              : names.join(QStringLiteral(", ")));
    }
    m_rxIcon->setPixmap(iconPixmap(AppIconKind::document, prescriptionAlarm() ? alarmRed : rxBlue));
    m_rxButton->setText(entry ? ::tr(QStringLiteral("Modifier")) : ::tr(QStringLiteral("Saisir")));

    // Takes items from the front until the closing stretch is left alone.
    while (m_lines->count() > 1) {
        QLayoutItem* item = m_lines->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // The deletion comes later, so the row is hidden now, or it would stay visible under
            // the new ones.
            widget->hide();
            // This code may be running inside the click of a button of this very row, which must
            // not be destroyed before its handler has returned.
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from the widget and has no other
        // owner.
        delete item;
    }
    m_lineTexts.clear();
    const std::vector<CartLine>& lines = m_counter.lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        // Quantities are in thousandths: a unit price of 1250 and a quantity of 2500 give 1250 × 2
        // + 1250 × 500 / 1000 = 3125.
        const CartLine& line = lines[i];
        // Price × quantity / 1000, truncated toward zero, without forming the whole product.
        const qint64 amount = line.unitPrice * (line.quantity / 1000) + line.unitPrice * (line.quantity % 1000) / 1000;
        const QString detail = formatMoney(m_context.currentSession(), line.unitPrice) + QStringLiteral(" × ")
            + Qty::format(line.quantity);
        const QString amountText = formatMoney(m_context.currentSession(), amount);
        // Keeps the three texts of the line as shown, name, detail and amount, for lineTexts().
        m_lineTexts << line.name + QStringLiteral("\n") + detail + QStringLiteral("\n") + amountText;

        // Created without a parent; inserting it into the layout below gives it to the widget that
        // holds the lines.
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("cartLine"));
        auto* name = new QPushButton(line.name + QStringLiteral("\n") + detail, row);
        name->setObjectName(QStringLiteral("lineButton"));
        name->setProperty("variant", "text");
        name->setStyleSheet(QStringLiteral("text-align: left;"));
        if (m_counter.prescriptionOnly().contains(line.productId))
            name->setIcon(appIcon(AppIconKind::document, rxBlue));
        auto* minusButton = new QToolButton(row);
        minusButton->setObjectName(QStringLiteral("minusButton"));
        minusButton->setText(QStringLiteral("−"));
        auto* plusButton = new QToolButton(row);
        plusButton->setObjectName(QStringLiteral("plusButton"));
        plusButton->setText(QStringLiteral("+"));
        auto* amountLabel = new QLabel(amountText, row);
        QFont strongFont = amountLabel->font();
        strongFont.setBold(true);
        amountLabel->setFont(strongFont);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(name, 1);
        layout->addWidget(minusButton);
        layout->addWidget(plusButton);
        layout->addWidget(amountLabel);
        // The index is captured by value, as i changes with the loop.
        connect(name, &QPushButton::clicked, this, [this, i] { editQuantity(i); });
        connect(minusButton, &QToolButton::clicked, this, [this, i] { minus(i); });
        connect(plusButton, &QToolButton::clicked, this, [this, i] { plus(i); });
        // Position i is always before the stretch: with two lines the rows take 0 and 1 and the
        // stretch ends at 2.
        m_lines->insertWidget(i, row);
    }
    // The list and the empty state share the same space in the panel, so exactly one of them is
    // visible.
    m_linesScroll->setVisible(!lines.empty());
    m_noLines->setVisible(lines.empty());

    // The counter's lines are whole and priced from the catalogue, so the calculator accepts them.
    m_total->setText(formatMoney(m_context.currentSession(), m_counter.total()));
    m_clear->setEnabled(!lines.empty());
    m_checkout->setEnabled(!lines.empty());
}
