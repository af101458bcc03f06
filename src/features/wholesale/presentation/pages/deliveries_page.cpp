/*
 * Shows the delivery notes under a status and text filter, above them a strip of the sales that
 * still have goods to deliver. The filter lives outside the page; a change to it goes through
 * watch(), which replaces the watched query and its table model. Each reset of that model runs
 * rebuild(), which picks the list or the empty state and reads the strip again. A note is started
 * from a card or from a typed sale number, and both paths meet in prepare(). The dialogs run their
 * own event loops, so code that goes on after one checks that the page still exists.
 */
#include "features/wholesale/presentation/pages/deliveries_page.h"

#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/presentation/widgets/screen_helpers.h"
#include "features/wholesale/presentation/widgets/delivery_chip.h"
#include "features/wholesale/presentation/widgets/delivery_note_detail_dialog.h"
#include "features/wholesale/presentation/widgets/delivery_note_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A sale to deliver as a card of the strip: the customer in bold (cut to the card), the sale's
// number, its date and amount.
class StripCardDelegate final : public QStyledItemDelegate
{
public:
    // The display role holds the customer's name; these two hold the card's other lines, already
    // translated and formatted by rebuildStrip().
    static constexpr int saleRole = Qt::UserRole + 1;
    static constexpr int amountRole = Qt::UserRole + 2;
    static constexpr int cardWidth = 230;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Three text lines need two gaps of half a padding between them plus a full padding above and
    // below, which makes three paddings. The height depends on the font alone, as the view's
    // uniform item sizes require.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { cardWidth, option.fontMetrics.height() * 3 + 3 * padding };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTheme theme = AppTheme::light();
        // The view paints its cards with one painter, so the font, pen and brush set here must be
        // undone before the next card.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(1, 1, -1, -1);
        painter->setPen(theme.outlineVariant());
        painter->setBrush(option.state & QStyle::State_MouseOver ? theme.surfaceContainer() : theme.surface());
        painter->drawRoundedRect(card, 10, 10);
        const QRect text = card.adjusted(padding, padding, -padding, -padding);
        const int line = option.fontMetrics.height();
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics boldMetrics(bold);
        painter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setFont(option.font);
        // Line i starts i × (line height + half a padding) below the first: with a height of 16,
        // at 21 and 42.
        for (int i = 1; i <= 2; ++i)
            painter->drawText(QRect(text.left(), text.top() + i * (line + padding / 2), text.width(), line),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(index.data(i == 1 ? saleRole : amountRole).toString(),
                                                            Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    static constexpr int padding = 10;
};

// The position of a choice is also the id of its button, so the click handler finds the status by
// index. An absent status means every note.
const std::vector<std::pair<QString, std::optional<QString>>>& statusChoices()
{
    static const std::vector<std::pair<QString, std::optional<QString>>> choices {
        { QStringLiteral("Préparés"), QStringLiteral("prepared") },
        { QStringLiteral("Livrés"), QStringLiteral("delivered") },
        { QStringLiteral("Annulés"), QStringLiteral("cancelled") },
        { QStringLiteral("Tous"), std::nullopt },
    };
    return choices;
}

} // namespace

// One filter for the whole process: a page built later opens with the status and search last used.
DeliveryFilter& DeliveryFilter::current()
{
    static DeliveryFilter filter;
    return filter;
}

DeliveriesPage::DeliveriesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("deliveriesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = signedInSession(m_context);
    QList<QWidget*> actions;
    // The button exists only for users who may prepare a note; the service checks the same
    // permission again when the note is written.
    if (session && session->can(QStringLiteral("wholesale.validate"))) {
        m_fromSale = new QPushButton(::tr(QStringLiteral("Bon pour une vente")));
        m_fromSale->setProperty("variant", "filled");
        m_fromSale->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_fromSale, &QPushButton::clicked, this, &DeliveriesPage::fromSaleNumber);
        actions << m_fromSale;
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_strip = new QWidget(body);
    auto* stripLayout = new QVBoxLayout(m_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripHeading = new QLabel(m_strip);
    QFont bold = m_stripHeading->font();
    bold.setBold(true);
    m_stripHeading->setFont(bold);
    stripLayout->addWidget(m_stripHeading);
    // The sales to deliver side by side, painted by the view (no widget per sale).
    m_stripCards = new QListView(m_strip);
    m_stripCards->setObjectName(QStringLiteral("deliveryStrip"));
    // A view does not take ownership of its model or delegate, so both get the view as parent to
    // be deleted with it.
    m_stripCards->setModel(new QStandardItemModel(m_stripCards));
    m_stripCards->setItemDelegate(new StripCardDelegate(m_stripCards));
    m_stripCards->setFlow(QListView::LeftToRight);
    m_stripCards->setWrapping(false);
    m_stripCards->setUniformItemSizes(true);
    m_stripCards->setSpacing(4);
    m_stripCards->setFrameShape(QFrame::NoFrame);
    m_stripCards->setSelectionMode(QAbstractItemView::NoSelection);
    m_stripCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stripCards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripCards->setFixedHeight(120);
    m_stripCards->viewport()->setCursor(Qt::PointingHandCursor);
    connect(m_stripCards, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The cards are filled in the order of m_toDeliver, so a row number is also an index into
        // that vector.
        if (index.row() >= 0 && index.row() < int(m_toDeliver.size())) {
            // The pair is copied, not referenced: prepare() opens dialogs, and a note saved
            // meanwhile can make rebuildStrip() refill the vector.
            const auto [sale, customer] = m_toDeliver[std::size_t(index.row())];
            prepare(sale, customer);
        }
    });
    stripLayout->addWidget(m_stripCards);
    // Stays hidden until rebuildStrip() finds a sale to deliver and a user allowed to prepare it.
    m_strip->hide();
    column->addWidget(m_strip);

    auto* filters = new QHBoxLayout;
    m_statuses = new QButtonGroup(this);
    m_statuses->setExclusive(true);
    int index = 0;
    for (const auto& [label, status] : statusChoices()) {
        auto* button = new QPushButton(::tr(label), body);
        button->setProperty("variant", "chip");
        button->setCheckable(true);
        // Restoring the choice does not start a query, because idClicked is emitted for the user's
        // clicks and not for setChecked.
        button->setChecked(status == DeliveryFilter::current().status);
        m_statuses->addButton(button, index++);
        filters->addWidget(button);
    }
    connect(m_statuses, &QButtonGroup::idClicked, this,
            [this](int id) { setStatus(statusChoices()[static_cast<std::size_t>(id)].second); });
    // The saved text goes in through the constructor, before textChanged is connected; otherwise
    // setSearch() would call watch() while the stack and the list do not exist yet.
    m_search = new QLineEdit(DeliveryFilter::current().search, body);
    m_search->setPlaceholderText(::tr(QStringLiteral("Bon, client ou numéro de vente…")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &DeliveriesPage::setSearch);
    filters->addWidget(m_search, 1);
    column->addLayout(filters);

    m_stack = new QStackedWidget(body);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::truck, ::tr(QStringLiteral("Aucun bon de livraison.")), nullptr, m_stack);
    // A view over the watched notes: the lines are painted, none is a widget of its own.
    m_list = new ListTable(AppIconKind::truck, ::tr(QStringLiteral("Aucun bon de livraison.")), m_stack);
    m_list->setObjectName(QStringLiteral("deliveryNotesList"));
    // The closure reads m_model when a line is asked for, so it keeps working after watch() has
    // put another model in place.
    m_list->showCardLines([this](int row) { return lineFor(m_model->lineAt(row)); }, { .titleChips = false });
    connect(m_list, &ListTable::activated, this, [this](int row) {
        if (!m_model || row >= m_model->rowCount())
            return;
        DeliveryNoteDetailDialog dialog(m_context, m_model->lineAt(row).note.id, window());
        dialog.exec();
    });
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(::tr(QStringLiteral("Livraisons")),
                                       ::tr(QStringLiteral("Bons de livraison, livraisons partielles et signature du client.")),
                                       actions, body, this));
    // Must come last: it uses the list, the stack, the failure label and the strip created above.
    watch();
}

// Called once by the constructor and again on each filter change; the query is replaced rather
// than altered.
void DeliveriesPage::watch()
{
    // The table model is a child of the query and dies with it, so the view lets go of it and the
    // pointer is cleared before the query is scheduled for deletion.
    m_list->setModel(nullptr);
    m_model = nullptr;
    if (m_query) {
        m_query->deleteLater();
        m_query = nullptr;
    }
    try {
        const AppSession& session = m_context.requireSession();
        const DeliveryFilter& filter = DeliveryFilter::current();
        m_query = m_context.service<WholesaleService>().watchNotes(session.establishment.id, filter.search, filter.status, this);
        // The query is the model's parent, which ties their lifetimes: deleting the query also
        // removes the model.
        m_model = new WatchedTableModel<DeliveryNoteRow>(
            *m_query, { { ::tr(QStringLiteral("Bon de livraison")), [](const DeliveryNoteRow& row) { return row.note.reference; } } },
            &WholesaleService::noteRowsOf, m_query);
        m_list->setModel(m_model);
        connect(m_model, &QAbstractItemModel::modelReset, this, &DeliveriesPage::rebuild);
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
        // The reset signal is connected after the model was built, so the first display is made by
        // a direct call instead of waiting for a signal.
        rebuild();
    } catch (...) {
        // A missing session or a refused query ends here; the page stays open with the message in
        // place of the list.
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

// Each optional part brings its own separator, so a note without carrier or address leaves no
// stray dot.
QString DeliveriesPage::subtitleOf(const DeliveryNoteRow& row)
{
    const DeliveryNote& note = row.note;
    QString subtitle = QStringLiteral("Vente ") + row.sale.invoiceNumber + QStringLiteral(" · ") + QStringLiteral("livraison ")
        + CalendarDay::display(note.deliveryDay);
    if (note.carrier)
        subtitle += QStringLiteral(" · ") + *note.carrier;
    if (note.address)
        subtitle += QStringLiteral(" · ") + *note.address;
    return subtitle;
}

CardLine DeliveriesPage::lineFor(const DeliveryNoteRow& row)
{
    const DeliveryStatusLook look = deliveryStatusLook(row.note.status);
    CardLine line;
    line.title = row.note.reference + QStringLiteral(" — ") + row.customer.fullName;
    line.details = subtitleOf(row);
    line.chips.push_back({ ::tr(look.label), look.color });
    return line;
}

const std::vector<DeliveryNoteRow>& DeliveriesPage::notes() const
{
    return linesOf(m_model);
}

// Runs after every model reset, since a created or cancelled note also changes what remains to
// deliver in the strip.
void DeliveriesPage::rebuild()
{
    m_subtitles.clear();
    for (const DeliveryNoteRow& row : notes())
        m_subtitles << subtitleOf(row);
    // This also takes the failure message away once rows can be shown again.
    m_stack->setCurrentWidget(notes().empty() ? m_empty : m_list);
    rebuildStrip();
}

// The sales are read once per call and not watched; the notes' model resets are what bring the
// strip up to date.
void DeliveriesPage::rebuildStrip()
{
    const AppSession* session = signedInSession(m_context);
    m_toDeliver.clear();
    if (session) {
        try {
            m_toDeliver = m_context.service<WholesaleService>().salesToDeliver(session->establishment.id);
        } catch (...) {
            // A failed read hides the strip without a message and leaves the list of notes usable.
            m_toDeliver.clear();
        }
    }
    auto* cards = static_cast<QStandardItemModel*>(m_stripCards->model());
    // Emptied before the visibility test, so a hidden strip keeps no cards of an earlier state.
    cards->clear();
    const bool shown = !m_toDeliver.empty() && session && session->can(QStringLiteral("wholesale.validate"));
    m_strip->setVisible(shown);
    // Past this return the session is known to be present, which the amounts below rely on for
    // their currency format.
    if (!shown)
        return;
    m_stripHeading->setText(::tr(QStringLiteral("À livrer ({a})"), { { QStringLiteral("a"), QString::number(m_toDeliver.size()) } }));
    const QLocale locale(I18n::current() == AppLanguage::en ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    for (const auto& [sale, customer] : m_toDeliver) {
        auto* card = new QStandardItem(customer.fullName);
        card->setData(::tr(QStringLiteral("Vente {a}"), { { QStringLiteral("a"), sale.invoiceNumber } }), StripCardDelegate::saleRole);
        card->setData(locale.toString(sale.saleDate, QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" · ")
                          + formatMoney(session, sale.totalAmount),
                      StripCardDelegate::amountRole);
        // The model takes ownership of the card, so nothing here deletes it.
        cards->appendRow(card);
    }
}

// Reads the cards back from the model as "customer | sale | date · amount", so it reports what the
// strip holds rather than what m_toDeliver would give.
QStringList DeliveriesPage::stripCards() const
{
    QStringList shown;
    const QAbstractItemModel* cards = m_stripCards->model();
    for (int row = 0; row < cards->rowCount(); ++row) {
        const QModelIndex card = cards->index(row, 0);
        shown << card.data().toString() + QStringLiteral(" | ") + card.data(StripCardDelegate::saleRole).toString()
                + QStringLiteral(" | ") + card.data(StripCardDelegate::amountRole).toString();
    }
    return shown;
}

void DeliveriesPage::setStatus(const std::optional<QString>& status)
{
    DeliveryFilter::current().status = status;
    watch();
}

// Runs on every change of the text, so each keystroke starts a new watched query with the whole
// text as search.
void DeliveriesPage::setSearch(const QString& text)
{
    DeliveryFilter::current().search = text;
    watch();
}

void DeliveriesPage::fromSaleNumber()
{
    // The prompt runs an event loop in which the page can be destroyed; the pointer turns null
    // then, and it is tested before any member is used.
    QPointer<DeliveriesPage> self(this);
    const std::optional<QString> typed =
        promptText(this, ::tr(QStringLiteral("Bon de livraison")), ::tr(QStringLiteral("Numéro de la vente (ticket ou facture)")));
    if (!self || !typed || typed->trimmed().isEmpty())
        return;
    const AppSession* session = signedInSession(m_context);
    // The result has two levels: the outer one is empty when the call failed, which runGuarded has
    // already shown, the inner one when no sale has that number.
    const auto sale = runGuarded(this, [&] {
        return m_context.service<WholesaleService>().findSale(session ? session->establishment.id : QString(), *typed);
    });
    if (!sale)
        return;
    if (!*sale) {
        showNotice(this, ::tr(QStringLiteral("Vente « {a} » introuvable."), { { QStringLiteral("a"), *typed } }),
                   { .kind = NoticeKind::error });
        return;
    }
    // The service refuses a note without a customer; saying so here spares the user from filling
    // in the dialog first.
    if (!(*sale)->customerId) {
        showNotice(this, ::tr(QStringLiteral("Cette vente n'a pas de client : impossible de la livrer.")), { .kind = NoticeKind::error });
        return;
    }
    const auto customer = runGuarded(this, [&] { return m_context.service<WholesaleService>().customer(*(*sale)->customerId); });
    if (customer && *customer)
        prepare(**sale, **customer);
}

// Opens the entry dialog and, once a note was created, its detail. The list is not refreshed by
// hand: the watched query reports the new note.
void DeliveriesPage::prepare(const Sale& sale, const Customer& customer)
{
    QPointer<DeliveriesPage> self(this);
    DeliveryNoteDialog dialog(m_context, sale, customer, window());
    // The order matters: exec() runs first, then the page is checked, because the next dialog
    // reads m_context and window() from it.
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.note())
        return;
    DeliveryNoteDetailDialog detail(m_context, dialog.note()->id, window());
    detail.exec();
}

QString DeliveriesPage::stripHeading() const { return m_stripHeading->text(); }
// isVisible() would also be false while the page itself is not on screen; isHidden() tells only
// whether the strip was hidden explicitly.
bool DeliveriesPage::showsStrip() const { return !m_strip->isHidden(); }
bool DeliveriesPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }
