/*
 * Builds the quotes list and keeps it in step with a shared filter. The status box and the search
 * field only write to QuoteFilter; its changed signal leads to watch(), which drops the current
 * query and model and opens new ones for the filter's values. The model turns the query's rows
 * into QuoteRow pairs, and the list asks for one painted card per row. A click on a card, or a
 * quote just created, leads to the detail dialog, after which the keyboard focus goes back to the
 * search.
 */
#include "features/services/presentation/pages/quotes_page.h"

#include "features/services/data/services_service.h"
#include "features/services/presentation/widgets/quote_chip.h"
#include "features/services/presentation/widgets/quote_detail_dialog.h"
#include "features/services/presentation/widgets/quote_editor_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order of the entries in the status box, after "Tous". A status left out here could not be
// filtered on, nor found again when the kept filter is restored.
const QStringList statusOrder { QuoteStatus::draft, QuoteStatus::sent, QuoteStatus::accepted, QuoteStatus::refused,
                                QuoteStatus::invoiced, QuoteStatus::cancelled };

bool expired(const ServiceQuote& quote, const QString& today) { return quoteExpired(quote, today); }

// The line under a quote's title. The issue date goes through CalendarDay::of before display,
// while validUntil is passed as the day it already is. {d} becomes the expiry mark or an empty
// string, so a quote still valid ends right after its date with no trailing space.
QString subtitleOf(const QuoteRow& row, const QString& today)
{
    const ServiceQuote& quote = row.first;
    return ::tr(QStringLiteral("{a} · émis le {b} · valable jusqu'au {c}{d}"),
                { { QStringLiteral("a"), row.second.fullName },
                  { QStringLiteral("b"), CalendarDay::display(CalendarDay::of(quote.issueDate)) },
                  { QStringLiteral("c"), CalendarDay::display(quote.validUntil) },
                  { QStringLiteral("d"), expired(quote, today) ? ::tr(QStringLiteral(" (expiré)")) : QString() } });
}

} // namespace

QuotesPage::QuotesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_filter(context.service<QuoteFilter>())
{
    setObjectName(QStringLiteral("quotesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    // currentSession() can be null, so the pointer is tested before the right is asked. Without a
    // session or the right, m_newButton stays null and the page has no action.
    if (session && session->can(QStringLiteral("services.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau devis")));
        m_newButton->setObjectName(QStringLiteral("newQuoteButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, &QuotesPage::newQuote);
        actions << m_newButton;
    }
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The status entries keep their French labels in both languages.
    m_status = new QComboBox(body);
    m_status->setObjectName(QStringLiteral("quoteStatusFilter"));
    m_status->setFixedWidth(220);
    // "Tous" carries an empty string as its data. The handler below turns that into nullopt,
    // meaning no status filter, whereas picking the draft entry passes QuoteStatus::draft itself.
    m_status->addItem(::tr(QStringLiteral("Tous")), QString());
    for (const QString& status : statusOrder)
        m_status->addItem(QuoteStatus::label(status), status);
    // The kept status is put back before the handler is connected, so restoring it does not write
    // to the filter again. The lookup goes by the entry's data, not its label. With no kept status
    // the box stays on its first entry, "Tous".
    if (m_filter.status())
        m_status->setCurrentIndex(m_status->findData(*m_filter.status()));
    connect(m_status, &QComboBox::currentIndexChanged, this, [this] {
        const QString status = m_status->currentData().toString();
        m_filter.setStatus(status.isEmpty() ? std::nullopt : std::optional<QString>(status));
    });
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("quoteSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Numéro, objet ou client…")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    // The field starts empty at each visit: the kept text is cleared with it.
    m_filter.setSearch(QString());
    // textEdited fires for what the user types but not for setText(), so filling the field from
    // code leaves the filter as it was.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_filter.setSearch(text); });
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_status);
    filters->addWidget(m_search, 1);
    bodyLayout->addLayout(filters);
    m_list = new ListTable(AppIconKind::quote, QStringLiteral("Aucun devis."), body);
    m_list->setObjectName(QStringLiteral("quotesList"));
    // The model is null after a watch that failed to start, and the row is checked against the
    // current count, since the list can shrink as the database changes.
    connect(m_list, &ListTable::activated, this, [this](int row) {
        if (m_model && row < m_model->rowCount())
            openQuote(m_model->lineAt(row).first.id);
    });
    bodyLayout->addWidget(m_list);
    bodyLayout->addStretch(1);
    layout->addWidget(new PageScaffold(QStringLiteral("Devis"), QStringLiteral("Devis de prestations, convertis en facture une fois acceptés."),
                                       actions, body, this));
    // Connected only once the filter has been cleared and the list exists: earlier changes start
    // no query, and the call below opens the first one.
    connect(&m_filter, &QuoteFilter::changed, this, &QuotesPage::watch);
    watch();
}

// Replaces the whole query rather than adjusting it. The list lets go of the model first, because
// the model is created under the query and goes away with it. Both pointers are then nulled, so
// that if the new query throws, rows() and the click handler find no model instead of a deleted
// one.
void QuotesPage::watch()
{
    m_list->setModel(nullptr);
    delete m_query;
    m_query = nullptr;
    m_model = nullptr;
    try {
        m_query = m_context.service<ServicesService>().watchQuotes(m_context.requireSession().establishment.id, m_filter.search(),
                                                                   m_filter.status(), this);
        const AppSession* session = m_context.currentSession();
        // The single column holds the quote number; what the user sees comes from the cards set up
        // below, which read the full row through lineAt().
        m_model = new WatchedTableModel<QuoteRow>(
            *m_query, { { QString(), [](const QuoteRow& row) { return row.first.quoteNumber; } } }, &ServicesService::quotesOf, m_query);
        m_list->setModel(m_model);
        // Called for a row when its card is needed. The day is read each time instead of being
        // captured, so a page left open past midnight marks quotes as expired on the next call.
        m_list->showCardLines([this, session](int row) {
            const QuoteRow& line = m_model->lineAt(row);
            const QString today = CalendarDay::of(SystemClock().now());
            CardLine card;
            card.title = line.first.quoteNumber + QStringLiteral(" — ") + line.first.title;
            card.details = subtitleOf(line, today);
            if (expired(line.first, today))
                card.detailsColor = AppTheme::light().error();
            card.amount = formatMoney(session, line.first.totalAmount);
            card.amountWeight = QFont::Bold;
            card.chips = { { ::tr(QuoteStatus::label(line.first.status)), quoteColor(line.first.status) } };
            card.tappable = true;
            return card;
        });
        // Covers failures reported after the query has started. The connection ends with the
        // query, so a replaced one can no longer write its error over the new list.
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
        });
    } catch (...) {
        // Covers what is thrown while starting, such as a missing session: the page stays up with
        // the reason in place of the list.
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
    }
}

// Returns a copy, which stays valid when a filter change replaces the model; empty when there is
// no model.
std::vector<QuoteRow> QuotesPage::rows() const { return m_model ? m_model->lines() : std::vector<QuoteRow> {}; }

QStringList QuotesPage::subtitles() const
{
    const QString today = CalendarDay::of(SystemClock().now());
    QStringList shown;
    for (const QuoteRow& row : rows())
        shown << subtitleOf(row, today);
    return shown;
}

void QuotesPage::openQuote(const QString& quoteId)
{
    QPointer<QuotesPage> self(this);
    QuoteDetailDialog dialog(m_context, quoteId, this);
    dialog.exec();
    // Back in the list's search, where the next quote is looked for.
    if (self)
        m_search->setFocus(Qt::OtherFocusReason);
}

// The editor gives back nothing when no quote was saved. The page may be destroyed while the
// editor is open, so self is tested before any member is used. After a save the focus is left to
// openQuote(), which sets it once the detail closes.
void QuotesPage::newQuote()
{
    QPointer<QuotesPage> self(this);
    const std::optional<ServiceQuote> saved = QuoteEditorDialog::edit(m_context, std::nullopt, this);
    if (saved && self)
        openQuote(saved->id);
    else if (self)
        m_search->setFocus(Qt::OtherFocusReason);
}
