/*
 * Shows a shop's transfers to and from other shops, sends goods through a dialog and receives
 * those that have arrived. The page reads the list on a worker and rebuilds its rows from the
 * result; a successful send or receipt starts that reading again. In the dialog, typed quantities
 * go straight into a lines model, seen through a search filter, and the counter and the send
 * button follow that model. Checks and stock movements stay with ShopTransferService, whose
 * refusals reach the user through runGuarded.
 */
#include "features/establishments/shop_transfers_page.h"

#include "features/establishments/establishment_service.h"
#include "features/establishments/transfer_lines_model.h"
#include "features/inventory/data/inventory_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/status_chip.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The same right that the service demands for both sending and receiving. Here it only decides
// which buttons exist.
const QString createRight = QStringLiteral("inventory.create");

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(AppTheme::light().outlineVariant())));
    return line;
}

} // namespace

// Joins the local date and time to the lines, for example "05/03/2025 14:30 · Riz × 2, Sucre × 1"
// for quantities of 2000 and 1000 thousandths. The pattern is fixed, so the locale does not change
// the order of day and month.
QString transferDetailsLine(const ShopTransfer& transfer)
{
    QStringList lines;
    for (const ShopTransferLine& line : transfer.lines)
        lines << line.productName + QStringLiteral(" × ") + Qty::format(line.quantity);
    return QLocale(I18n::localeName()).toString(transfer.transferDate.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"))
           + QStringLiteral(" · ") + lines.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------------

namespace {

// The quantity cells: "Qté" in the placeholder's colour while empty; edited in a line edit whose
// every change reaches the model at once (the counter follows the typing).
class QuantityDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The other overrides cast the editor to QLineEdit without a check, which holds because this
    // is the only kind of editor made here.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("quantityField"));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setPlaceholderText(::tr(QStringLiteral("Qté")));
        // By default a delegate commits when editing ends; emitting commitData on each change
        // makes the view call setModelData at once. The cast is needed because this method is
        // const while signals are not.
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            emit const_cast<QuantityDelegate*>(this)->commitData(field);
        });
        return field;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* field = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // The view calls this again when the model reports a change, including one that came from
        // this very field. Setting an equal text would throw the cursor to the end in the middle
        // of typing, so only a different text is written.
        if (field->text() != text)
            field->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the painted text changes: the model's value stays empty, so the placeholder is
        // never read as a quantity.
        if (option->text.isEmpty()) {
            option->text = ::tr(QStringLiteral("Qté"));
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
        }
    }
};

constexpr int quantityWidth = 110;

} // namespace

// Builds the dialog around one lines model, the only holder of the typed quantities; the table
// shows it through a filter. The stock may be empty here and come later through setStock. The
// first shop is the destination until another is chosen.
SendTransferDialog::SendTransferDialog(std::vector<Establishment> shops, std::vector<StockRow> stock, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Envoyer à une autre boutique")), parent)
    , m_shops(std::move(shops))
    , m_to(m_shops.empty() ? QString() : m_shops.front().id)
    , m_destination(new QComboBox(this))
    , m_search(new QLineEdit(this))
    , m_counter(new QLabel(this))
    , m_lines(new TransferLinesModel(std::move(stock), this))
    , m_shown(new QSortFilterProxyModel(this))
    , m_view(new QTableView(this))
{
    setObjectName(QStringLiteral("sendTransferDialog"));
    auto* content = new QWidget(this);
    content->setFixedSize(560, 480);
    // The word-wrapped heading lets the frame shrink below its content; 24 px margins each side.
    setMinimumWidth(560 + 48);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* destinationLabel = new QLabel(::tr(QStringLiteral("Boutique de destination")), content);
    m_destination->setObjectName(QStringLiteral("destinationField"));
    for (const Establishment& shop : m_shops)
        m_destination->addItem(shop.name, shop.id);
    // Connected after the items are added, so the combo box's own selection of the first shop is
    // not signalled; the constructor has already put that shop in m_to.
    connect(m_destination, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString id = m_destination->itemData(index).toString();
        // An index of -1 yields an empty id, and the last real destination is then kept.
        if (!id.isEmpty())
            m_to = id;
    });
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Rechercher")));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &SendTransferDialog::applySearch);
    layout->addWidget(destinationLabel);
    layout->addWidget(m_destination);
    layout->addWidget(m_search);

    // Names only, not SKU or barcode.
    m_shown->setSourceModel(m_lines);
    m_shown->setFilterKeyColumn(TransferLinesModel::nameColumn);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_view->setObjectName(QStringLiteral("stockLines"));
    // The view works on the filter's indexes, not the model's: rows must be mapped between the
    // two, as viewIndexOf does.
    m_view->setModel(m_shown);
    m_view->setItemDelegateForColumn(TransferLinesModel::quantityColumn, new QuantityDelegate(m_view));
    // Includes the trigger on a change of current cell, so a quantity opens for typing as soon as
    // the keyboard or a click reaches it.
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // Every line as tall: the view lays out 50,000 lines as cheaply as 50.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(44);
    m_view->horizontalHeader()->setSectionResizeMode(TransferLinesModel::nameColumn, QHeaderView::Stretch);
    m_view->horizontalHeader()->setSectionResizeMode(TransferLinesModel::stockColumn, QHeaderView::ResizeToContents);
    m_view->horizontalHeader()->setSectionResizeMode(TransferLinesModel::quantityColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(TransferLinesModel::quantityColumn, quantityWidth);
    layout->addWidget(m_view, 1);
    body()->addWidget(content);
    connect(m_lines, &TransferLinesModel::quantitiesChanged, this, &SendTransferDialog::updateCounter);

    m_counter->setObjectName(QStringLiteral("itemCounter"));
    m_counter->setProperty("role", "secondary");
    // The counter sits at the left of the buttons' row, which the frame keeps to itself.
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_counter);
    footer->addStretch(1);
    body()->addLayout(footer);
    addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    // Must be set before the first updateCounter, which enables or disables this button.
    m_send = addButton(::tr(QStringLiteral("Envoyer")), "filled", QStringLiteral("sendButton"));
    connect(findChild<QPushButton*>(QStringLiteral("cancelButton")), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &StandardDialog::submit);
    updateCounter();
    // The dialog chooses its first field: the search, where a product is found by typing.
    m_search->installEventFilter(this);
    m_search->setFocus(Qt::OtherFocusReason);
}

// Makes the dialog usable from the keyboard alone: Down leaves the search for the first shown
// quantity, Up and Down move between quantities, and Enter in a quantity sends. Anything else goes
// on to StandardDialog.
bool SendTransferDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QModelIndex target;
        if (watched == m_search && key == Qt::Key_Down) {
            // With no line shown this index is invalid, and the key is handled as usual.
            target = m_shown->index(0, TransferLinesModel::quantityColumn);
        } else if (qobject_cast<QLineEdit*>(watched) && watched != m_search) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The view would keep Enter for its editor: the typed quantity is already the
                // model's (every change reaches it), so Enter sends as it does in any field.
                if (m_send->isEnabled())
                    m_send->click();
                // Consumed even when sending is disabled, so that Enter does not reach the view's
                // own handling and close the editor.
                return true;
            }
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                const QModelIndex current = m_view->currentIndex();
                // Rows are those of the filtered view, so hidden products are skipped. At either
                // end the sibling is invalid, for example row -1 when Up is pressed on row 0, and
                // the key passes to the base class.
                target = current.siblingAtRow(current.row() + (key == Qt::Key_Down ? 1 : -1));
            }
        }
        if (target.isValid()) {
            m_view->scrollTo(target);
            m_view->setCurrentIndex(target);  // opens its editor: every change of line edits
            // When the target was already the current cell, setting it again changes nothing and
            // opens no editor, so it is opened explicitly. The test avoids asking for a second
            // editor on a cell that has one.
            if (!m_view->indexWidget(target))
                m_view->edit(target);
            if (QWidget* editor = m_view->indexWidget(target)) {
                // Qt runs the filter installed last first, so this dialog sees Enter and the
                // arrows before the delegate does. Installing it again on the same editor only
                // moves it to the front.
                editor->installEventFilter(this);
                editor->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    return StandardDialog::eventFilter(watched, event);
}

SendTransferDialog::~SendTransferDialog()
{
    // The view commits an open quantity editor as the children go, when this dialog is no longer
    // itself: its counter is not to be told.
    m_lines->disconnect(this);
}

// A reference to the model's live map, which changes with each keystroke; a caller that needs a
// stable set copies it, as startSending does.
const TransferQuantities& SendTransferDialog::quantities() const
{
    return m_lines->quantities();
}

// Finds the line in the model, then maps it to the view. The result is invalid both for an unknown
// product and for one the search hides, and quantityField and isListed rely on this.
QModelIndex SendTransferDialog::viewIndexOf(const QString& productId, int column) const
{
    const int line = m_lines->lineOf(productId);
    if (line < 0)
        return {};
    return m_shown->mapFromSource(m_lines->index(line, column));
}

// Opens the product's editor as a side effect, making its cell the current one. Returns null when
// the product is unknown or filtered out.
QLineEdit* SendTransferDialog::quantityField(const QString& productId)
{
    const QModelIndex index = viewIndexOf(productId, TransferLinesModel::quantityColumn);
    if (!index.isValid())
        return nullptr;
    m_view->scrollTo(index);
    m_view->setCurrentIndex(index);
    m_view->edit(index);
    return qobject_cast<QLineEdit*>(m_view->indexWidget(index));
}

// Reads the model rather than the view, so it also answers for a product that the search hides. An
// unknown product gives an empty text.
QString SendTransferDialog::quantityText(const QString& productId) const
{
    const int line = m_lines->lineOf(productId);
    return line < 0 ? QString() : m_lines->index(line, TransferLinesModel::quantityColumn).data(Qt::EditRole).toString();
}

bool SendTransferDialog::isListed(const QString& productId) const
{
    return viewIndexOf(productId, TransferLinesModel::nameColumn).isValid();
}

// Only the filter changes, so quantities typed on lines now hidden stay in the model and are still
// counted and sent. The text is matched literally, without wildcards, and an empty search shows
// every line.
void SendTransferDialog::applySearch(const QString& text)
{
    m_shown->setFilterFixedString(text.trimmed());
}

void SendTransferDialog::setStock(std::vector<StockRow> stock)
{
    // Cleared before the model changes, so that a counter update set off by the new stock no
    // longer stops at the loading text.
    m_loading = false;
    m_lines->setStock(std::move(stock));
    updateCounter();
}

// Blocks sending until setStock brings the lines; nothing else here lifts the state.
void SendTransferDialog::setLoading()
{
    m_loading = true;
    updateCounter();
}

void SendTransferDialog::updateCounter()
{
    if (m_loading) {
        m_counter->setText(::tr(QStringLiteral("Chargement…")));
        m_send->setEnabled(false);
        return;
    }
    // Counts products, not units: 3000 thousandths of one and 500 of another read as 2.
    m_counter->setText(::tr(QStringLiteral("{a} article(s)"),
                            { { QStringLiteral("a"), QString::number(quantities().size()) } }));
    m_send->setEnabled(!quantities().empty());
}

// ---------------------------------------------------------------------------------------------

ShopTransfersPage::ShopTransfersPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("shopTransfersPage"));
    connect(this, &ShopTransfersPage::routeRequested, &m_context.navigation(), &NavigationRequests::go);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppTheme theme = AppTheme::light();

    // Without a session the page is still built and shows the reason in its body. The text is kept
    // aside because the layout that will hold it does not exist yet.
    std::optional<AppSession> session;
    QString failure;
    try {
        session = m_context.requireSession();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Read once with the shop's id when the page is built. Without the right there is no send
    // button, and rowWidget adds no receive button either.
    m_canCreate = session && session->can(createRight);
    if (session)
        m_shopId = session->establishment.id;

    QList<QWidget*> actions;
    m_stockButton = new QPushButton(::tr(QStringLiteral("Stocks")));
    m_stockButton->setObjectName(QStringLiteral("stockButton"));
    m_stockButton->setIcon(appIcon(AppIconKind::inventory, theme.primary()));
    connect(m_stockButton, &QPushButton::clicked, this, [this] { emit routeRequested(QStringLiteral("/inventory")); });
    actions.append(m_stockButton);
    if (m_canCreate) {
        m_sendButton = new QPushButton(::tr(QStringLiteral("Envoyer")));
        m_sendButton->setObjectName(QStringLiteral("sendTransferButton"));
        m_sendButton->setProperty("variant", "filled");
        m_sendButton->setIcon(appIcon(AppIconKind::send, theme.onPrimary()));
        connect(m_sendButton, &QPushButton::clicked, this, &ShopTransfersPage::startSending);
        actions.append(m_sendButton);
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from the page's buttons to the rows' « Réceptionner », not to the list's frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_content);
    bodyLayout->addWidget(scroll);
    layout->addWidget(new PageScaffold(
        QStringLiteral("Transferts entre boutiques"),
        QStringLiteral("La marchandise sort du stock à l'envoi et entre dans l'autre boutique à la réception."),
        actions, body, this));

    // Comes after the whole layout is built, since both showFailure and reload write into
    // m_contentLayout.
    if (!session) {
        showFailure(failure);
        return;
    }
    reload();
}

QString ShopTransfersPage::failureMessage() const
{
    return m_failure ? m_failure->text() : QString();
}

// Run before each redraw. The pointers to the label and the buttons are dropped first, so
// failureMessage cannot read a widget that is waiting to be deleted.
void ShopTransfersPage::clearBody()
{
    m_failure = nullptr;
    m_receiveButtons.clear();
    // Later, not now: the button that asked for the redraw may still be delivering its click.
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so without hiding, the old widget could still be
            // painted over the new content.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget; the two are released
        // separately.
        delete item;
    }
}

// Replaces the list by a progress circle, then reads on a worker. The result or the failure text
// is shown by the callbacks, so the list is not yet up to date when this returns.
void ShopTransfersPage::reload()
{
    // Only the newest reading is shown: one started earlier and ending later is dropped.
    const int generation = ++m_generation;
    m_loading = true;
    clearBody();
    auto* progress = new ProgressCircle(32, m_content);
    m_contentLayout->addWidget(progress, 0, Qt::AlignHCenter);
    m_contentLayout->addStretch(1);

    // The service is fetched before the worker starts, and the shop's id is copied into the task,
    // so the worker never touches the page.
    ShopTransferService& service = m_context.service<ShopTransferService>();
    runInBackground(
        this, [&service, shop = m_shopId] { return service.transfers(shop); },
        [this, generation](std::vector<ShopTransfer> transfers) {
            // Two quick reloads might take the numbers 4 and 5: if reading 4 ends last, it finds 5
            // here and leaves the newer list and the loading state alone. The failure callback
            // makes the same test.
            if (generation != m_generation)
                return;
            m_loading = false;
            m_transfers = std::move(transfers);
            showTransfers();
        },
        [this, generation](const QString& text) {
            if (generation != m_generation)
                return;
            m_loading = false;
            m_transfers.clear();
            showFailure(text);
        });
}

// Takes the place of the whole list, and serves both a missing session and a failed reading.
void ShopTransfersPage::showFailure(const QString& text)
{
    clearBody();
    m_failure = new QLabel(text, m_content);
    m_failure->setObjectName(QStringLiteral("transfersFailure"));
    m_failure->setProperty("role", "secondary");
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_contentLayout->addWidget(m_failure);
    m_contentLayout->addStretch(1);
}

void ShopTransfersPage::showTransfers()
{
    clearBody();
    if (m_transfers.empty()) {
        auto* empty = new EmptyState(
            AppIconKind::inventory,
            QStringLiteral("Aucun transfert. Envoyez de la marchandise à une autre boutique avec « Envoyer »."), nullptr,
            m_content);
        empty->setMinimumHeight(200);
        m_contentLayout->addWidget(empty);
        m_contentLayout->addStretch(1);
        return;
    }
    auto* card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("transfersList"));
    card->setProperty("role", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 4, 0, 4);
    cardLayout->setSpacing(0);
    for (std::size_t i = 0; i < m_transfers.size(); ++i) {
        if (i > 0)
            cardLayout->addWidget(divider(card));
        cardLayout->addWidget(rowWidget(m_transfers[i], card));
    }
    m_contentLayout->addWidget(card);
    m_contentLayout->addStretch(1);
}

// Draws the transfer from this shop's side: direction sets the arrow and title, status sets the
// chip, and both decide whether it can be received here.
QWidget* ShopTransfersPage::rowWidget(const ShopTransfer& transfer, QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    // A transfer whose destination shop is unknown on this computer has an empty id, so it reads
    // as sent, to "—".
    const bool incoming = transfer.toEstablishmentId == m_shopId;
    const bool inTransit = transfer.status == TransferStatus::inTransit;

    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("transferLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(14);
    auto* icon = new QLabel(line);
    icon->setPixmap(appIcon(incoming ? AppIconKind::arrowDown : AppIconKind::arrowUp, theme.primary()).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // An incoming transfer reads as received only once it is: until then it is on its way, as
    // the sending shop's list says.
    const QString title = !incoming ? ::tr(QStringLiteral("Envoyé à {a}"), { { QStringLiteral("a"), transfer.toShopName } })
                          : inTransit
                              ? ::tr(QStringLiteral("En provenance de {a}"), { { QStringLiteral("a"), transfer.fromShopName } })
                              : ::tr(QStringLiteral("Reçu de {a}"), { { QStringLiteral("a"), transfer.fromShopName } });
    auto* titleLabel = new QLabel(title, line);
    titleLabel->setObjectName(QStringLiteral("transferTitle"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    auto* details = new QLabel(transferDetailsLine(transfer), line);
    details->setObjectName(QStringLiteral("transferDetails"));
    details->setProperty("role", "secondary");
    details->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(details);
    layout->addLayout(texts, 1);

    auto* chip = inTransit ? new StatusChip(QStringLiteral("En route"), AppTheme::brandOrange(), line)
                           : new StatusChip(QStringLiteral("Réceptionné"), AppTheme::success(), line);
    chip->setObjectName(QStringLiteral("transferStatus"));
    layout->addWidget(chip, 0, Qt::AlignVCenter);
    // Offered only to the receiving shop, only once per transfer and only with the right. The
    // service checks all three again, since the list may be out of date by the time of the click.
    if (incoming && inTransit && m_canCreate) {
        auto* button = new QPushButton(::tr(QStringLiteral("Réceptionner")), line);
        button->setObjectName(QStringLiteral("receiveButton"));
        button->setProperty("variant", "tonal");
        // Copied because the click comes long after this call, when the transfer behind the
        // reference may have been replaced by a reload.
        const QString id = transfer.id;
        connect(button, &QPushButton::clicked, this, [this, id] { receive(id); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        m_receiveButtons.insert(id, button);
    }
    return line;
}

// Asks for the session again at the click, so the goods enter the shop that is current then. On a
// refusal the list stays as it was and is not read again.
void ShopTransfersPage::receive(const QString& transferId)
{
    const bool done = runGuarded(
        this, [&] { m_context.service<ShopTransferService>().receive(m_context.requireSession(), transferId); },
        ::tr(QStringLiteral("Marchandise entrée en stock.")));
    if (!done)
        return;
    // The row's button goes with the list read again: the keyboard goes to the page's main action
    // rather than nowhere.
    if (QWidget* action = m_sendButton ? m_sendButton : m_stockButton)
        action->setFocus(Qt::OtherFocusReason);
    reload();
}

// Gathers the possible destinations, runs the dialog over the page and reads the list again after
// a successful send. The session read here serves for the whole dialog, so the stock shown and the
// sending shop stay the same.
void ShopTransfersPage::startSending()
{
    std::vector<Establishment> others;
    std::optional<AppSession> session;
    const bool read = runGuarded(this, [&] {
        session = m_context.requireSession();
        // The current shop is left out because send refuses it as a destination.
        for (const Establishment& shop : m_context.service<EstablishmentService>().list(session->organization.id))
            if (shop.id != session->establishment.id)
                others.push_back(shop);
    });
    if (!read)
        return;
    if (others.empty()) {
        showNotice(this, ::tr(QStringLiteral("Créez d'abord une autre boutique (Paramètres → Boutiques).")),
                   { .kind = NoticeKind::info });
        return;
    }

    // The dialog opens at once; the stock (every product of the shop) is read on a worker and
    // fills it when it comes, or its failure shows over the dialog.
    SendTransferDialog dialog(std::move(others), {}, window());
    dialog.setLoading();
    InventoryService& inventory = m_context.service<InventoryService>();
    // The task is bound to the dialog rather than the page, because its result is written into the
    // dialog.
    runInBackground(
        &dialog,
        [&inventory, shop = session->establishment.id] {
            // The first value of the shop's stock list, summed over all its warehouses.
            const std::unique_ptr<WatchedQuery> query(inventory.watchStock(shop, nullptr));
            // Products without stock are not offered. The sum covers all warehouses while send
            // checks the default one alone: with 5 there and 3 elsewhere the line shows 8, yet
            // sending 6 is refused.
            std::vector<StockRow> rows;
            for (StockRow& row : InventoryService::stockRowsOf(*query))
                if (row.quantity > 0)
                    rows.push_back(std::move(row));
            return rows;
        },
        [&dialog](std::vector<StockRow> rows) { dialog.setStock(std::move(rows)); });
    // A refusal shows over the dialog, which stays open with what was typed.
    dialog.setSubmit([&] {
        const QString to = dialog.destination();
        // A copy, so the set handed to the service does not follow later changes in the dialog.
        const TransferQuantities quantities = dialog.quantities();
        return runGuarded(&dialog, [&] { m_context.service<ShopTransferService>().send(*session, quantities, to); });
    });
    // exec runs its own event loop, during which the page can be destroyed, for example by
    // navigation. Past that point no member may be used until this pointer has been tested.
    QPointer<ShopTransfersPage> alive(this);
    if (dialog.exec() != QDialog::Accepted || !alive)
        return;
    showNotice(this, ::tr(QStringLiteral("Transfert envoyé : la marchandise est en route.")));
    if (m_sendButton)
        m_sendButton->setFocus(Qt::OtherFocusReason);
    reload();
}
