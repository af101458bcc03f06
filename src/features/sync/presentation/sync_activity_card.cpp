/*
 * Shows the send queue and the open conflicts as two lists of tiles. In each, a watched query
 * feeds a model, the model feeds a list table, and the table asks back for the line of a row by
 * its index. Both lists share the row names and the remembered "Vu" answers, which are emptied
 * whenever either model is reset. Conflict sentences are broken into lines by hand, so tile
 * heights are computed again after a reset of the conflicts or a change of width. Clicks on a
 * conflict lead to markSeen or to the compareRequested signal.
 */
#include "features/sync/presentation/sync_activity_card.h"

#include "features/backup/presentation/line_button.h"
#include "features/sync/data/sync_lists.h"
#include "features/sync/data/sync_row_names.h"
#include "features/sync/presentation/conflict_words.h"
#include "features/sync/presentation/sync_texts.h"

#include "core/database/watched_query.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/i18n/translation.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/watched_table_model.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

SyncActivityCard::SyncActivityCard(AppDatabase& database, std::function<QString()> signedInUser, QWidget* parent)
    : QWidget(parent), m_database(database), m_signedInUser(std::move(signedInUser)),
      m_names(std::make_unique<SyncRowNames>(database)), m_resolver(std::make_unique<ConflictResolver>(database))
{
    setObjectName(QStringLiteral("syncActivityCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    m_queueQuery = SyncLists::watchQueue(database, this);
    m_queueModel = new WatchedTableModel<SyncQueueData>(
        *m_queueQuery, { { QStringLiteral("File d'envoi"), [](const SyncQueueData& row) { return row.entityType; } } },
        &SyncLists::queueRows, m_queueQuery);
    m_queueList = new ListTable(AppIconKind::checklist, QStringLiteral("Aucune opération enregistrée."), this);
    m_queueList->setObjectName(QStringLiteral("syncQueueList"));
    m_queueList->showCardLines([this](int row) { return queueLineOf(row); }, { .titleChips = false });
    m_queueList->setModel(m_queueModel);
    connect(m_queueQuery, &WatchedQuery::failed, m_queueList, [this] { m_queueList->showFailure(m_queueQuery->errorText()); });
    connect(m_queueQuery, &WatchedQuery::resultsChanged, this, &SyncActivityCard::queueChanged);
    m_tabs->addTab(m_queueList, QStringLiteral("File d'envoi"));

    m_conflictQuery = SyncLists::watchOpenConflicts(database, this);
    m_conflictModel = new WatchedTableModel<SyncConflict>(
        *m_conflictQuery, { { ::tr(QStringLiteral("Conflits")), [](const SyncConflict& row) { return row.entityType; } } },
        &SyncLists::conflictRows, m_conflictQuery);
    m_conflictList = new ListTable(AppIconKind::handshake,
                                   QStringLiteral("Aucun conflit. Les modifications de tous les postes concordent."), this);
    m_conflictList->setObjectName(QStringLiteral("syncConflictList"));
    m_conflictList->showCardLines([this](int row) { return conflictLineOf(row); },
                                  { .right = 18, .vertical = 12, .spacing = 14, .titleChips = false,
                                    .detailsLines = conflictDetailsLines });
    m_conflictList->setModel(m_conflictModel);
    connect(m_conflictQuery, &WatchedQuery::failed, m_conflictList,
            [this] { m_conflictList->showFailure(m_conflictQuery->errorText()); });
    connect(m_conflictList, &ListTable::linkClicked, this, &SyncActivityCard::markSeen);
    // The row is checked again at the click, both its index and whether it offers a comparison, so
    // that compareRequested is emitted only for a listed conflict that has something to compare.
    connect(m_conflictList, &ListTable::controlClicked, this, [this](int row) {
        if (row >= 0 && row < m_conflictModel->rowCount() && offersComparison(m_conflictModel->lineAt(row)))
            emit compareRequested(m_conflictModel->lineAt(row));
    });
    // Added without a title, which updateConflictTitle writes by tab index 1: this tab has to stay
    // the second one.
    m_tabs->addTab(m_conflictList, QString());
    connect(m_conflictModel, &QAbstractItemModel::modelReset, this, &SyncActivityCard::updateConflictTitle);
    // Called once directly so that the tab has a title even before the first reset of the model.
    updateConflictTitle();
    // Each tile as tall as its whole sentence, at the width the list has.
    m_conflictList->view()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The width of the viewport decides where sentences break, so its resize events are watched in
    // eventFilter to fit the tiles again.
    m_conflictList->view()->viewport()->installEventFilter(this);
    // What the rows are called may have changed with them.
    connect(m_queueModel, &QAbstractItemModel::modelReset, this, [this] {
        m_names->clear();
        m_seenOffered.clear();
    });
    connect(m_conflictModel, &QAbstractItemModel::modelReset, this, [this] {
        m_names->clear();
        m_seenOffered.clear();
        // Comes after the two caches are emptied: fitting builds every conflict line, which asks
        // for names and "Vu" answers, and would otherwise measure sentences made from the old
        // ones.
        fitConflictLines();
    });
    m_tabs->setCurrentIndex(0);
}

// Defined here because the header only declares SyncRowNames and ConflictResolver, and unique_ptr
// needs the complete types to delete them.
SyncActivityCard::~SyncActivityCard() = default;

const std::vector<SyncQueueData>& SyncActivityCard::queueRows() const
{
    return linesOf(m_queueModel);
}

const std::vector<SyncConflict>& SyncActivityCard::conflicts() const
{
    return linesOf(m_conflictModel);
}

// A row outside the model gives an empty line instead of reading past the end.
CardLine SyncActivityCard::queueLineOf(int row) const
{
    return row >= 0 && row < m_queueModel->rowCount() ? queueLine(m_queueModel->lineAt(row)) : CardLine {};
}

CardLine SyncActivityCard::conflictLineOf(int row) const
{
    return row >= 0 && row < m_conflictModel->rowCount() ? conflictLine(m_conflictModel->lineAt(row)) : CardLine {};
}

CardLine SyncActivityCard::queueLine(const SyncQueueData& row) const
{
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    // Any operation other than "create" and "update" gets the close icon.
    line.avatarIcon = row.operation == QStringLiteral("create")   ? AppIconKind::add
                      : row.operation == QStringLiteral("update") ? AppIconKind::priceChange
                                                                  : AppIconKind::close;
    // Parsed without exceptions: a payload that is not JSON reaches title() as a discarded value,
    // and the tile is still built.
    const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(row.payload.toStdString(), nullptr, false);
    line.title = m_names->title(row.entityType, row.entityId, payload) + QStringLiteral(" — ") + syncOperationLabel(row.operation);
    line.details = syncStamp(row.createdAt);
    if (row.lastError && !row.lastError->isEmpty())
        line.details += QStringLiteral("  •  ") + *row.lastError;
    const SyncStatusLook look = syncStatusLook(row.status);
    line.chips.push_back({ ::tr(look.label), look.color });
    return line;
}

// The order of the steps matters: the link and the control are set first, because wrappedDetails
// measures them to know the width left for the sentence.
CardLine SyncActivityCard::conflictLine(const SyncConflict& conflict) const
{
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = AppIconKind::boxTree;
    line.title = m_names->title(conflict.entityType, conflict.entityId);
    // « Vu » only where it leaves both computers alike; a notice or a pair kept on both
    // computers has nothing to compare: « Vu » alone.
    const bool seen = offersSeen(conflict);
    if (seen)
        line.link = ::tr(QStringLiteral("Vu"));
    if (offersComparison(conflict)) {
        const QString compare = ::tr(QStringLiteral("Comparer"));
        line.controlSize = lineButtonSize(font(), compare);
        // The text is captured by value, since the painting happens after this function has
        // returned.
        line.paintControl = [compare](QPainter& painter, const QRect& box) { paintLineButton(painter, box, compare); };
    }
    line.details = wrappedDetails(conflictSummary(conflict, seen), line);
    // One more than the line breaks: a sentence broken twice takes three lines, and an empty one
    // still counts as one. fitConflictLines takes the tile's height from this number.
    line.detailsLines = int(line.details.count(u'\n')) + 1;
    return line;
}

bool SyncActivityCard::offersComparison(const SyncConflict& conflict)
{
    // The flag passed to conflictWords only affects the advice, not the kind, so any value would
    // do; this lets the function stay static and do without the resolver.
    const ConflictWords::Kind kind = conflictWords(conflict, true).kind;
    return kind == ConflictWords::Kind::changedTwice || kind == ConflictWords::Kind::refusedHere;
}

// Asks the resolver once per conflict id and remembers the answer, a refusal included, until a
// reset of either model empties the map. It runs for each line built, so it has to stay cheap.
bool SyncActivityCard::offersSeen(const SyncConflict& conflict) const
{
    const auto known = m_seenOffered.constFind(conflict.id);
    if (known != m_seenOffered.constEnd())
        return known.value();
    const bool offered = m_resolver->seenKeepsAlike(conflict);
    m_seenOffered.insert(conflict.id, offered);
    return offered;
}

QString SyncActivityCard::wrappedDetails(const QString& text, const CardLine& line) const
{
    // The lines of a tile are cut to their width, never wrapped: the sentence is broken here,
    // whole, at the width left beside the icon, "Vu" and « Comparer » (with room to spare); the
    // tile is as tall as its lines.
    const QFontMetrics metrics(font());
    // A line without « Comparer » reserves nothing for it; with a button 90 wide, 104 is reserved.
    const int control = line.paintControl ? line.controlSize.width() + 14 : 0;
    // With neither link nor button this comes to 18 + 18 + 48 + 42 + 64 = 190, so a list 800 wide
    // leaves 610 for the text. The 14 and the right-hand 18 equal the spacing and right values
    // given to showCardLines in the constructor; change them together.
    const int reserved = 18 + 18 + 48 + 3 * 14 + metrics.horizontalAdvance(line.link) + control + 64;
    // The floor keeps the text readable in a narrow list, and positive before the list has its
    // real size: 300 - 190 = 110 becomes 160.
    const int width = std::max(160, m_conflictList->viewport()->width() - reserved);
    QStringList lines;
    QString current;
    // French quotes and colons stay with their word.
    QString joined = text;
    // The split below cuts at ordinary spaces only, so a no-break space keeps « Vu » together as
    // one word.
    joined.replace(QStringLiteral("« "), QStringLiteral("«\u00a0"))
        .replace(QStringLiteral(" »"), QStringLiteral("\u00a0»"))
        .replace(QStringLiteral(" :"), QStringLiteral("\u00a0:"));
    for (const QString& word : joined.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = current.isEmpty() ? word : current + u' ' + word;
        // A line is closed when the next word would overflow it. The test for an empty line lets a
        // single word wider than the limit stand whole on its own line, without adding an empty
        // line before it.
        if (!current.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(current);
            current = word;
        } else {
            current = longer;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines.join(u'\n');
}

// Gives each tile the height of its sentence at the present width. The vertical header is in Fixed
// mode, so rows do not adapt by themselves and this has to run after whatever changes the
// sentences or the width.
void SyncActivityCard::fitConflictLines()
{
    const CardLineDelegate* cards = m_conflictList->cardLines();
    if (!cards)
        return;
    QHeaderView* rows = m_conflictList->view()->verticalHeader();
    const QFont font = m_conflictList->view()->font();
    for (int row = 0; row < m_conflictModel->rowCount(); ++row)
        rows->resizeSection(row, cards->lineHeight(font, std::max(1, conflictLineOf(row).detailsLines)));
    m_conflictList->updateGeometry();
}

bool SyncActivityCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_conflictList->view()->viewport() && event->type() == QEvent::Resize) {
        const int width = m_conflictList->view()->viewport()->width();
        // Only a new width moves the line breaks. It is stored before fitting, so a resize event
        // caused by the new heights at the same width does not start another round; the initial -1
        // lets the first event through.
        if (width != m_fittedWidth) {
            m_fittedWidth = width;
            fitConflictLines();
        }
    }
    // The event is only observed: the base class decides the result and the viewport still handles
    // its own resize.
    return QWidget::eventFilter(watched, event);
}

void SyncActivityCard::markSeen(int row)
{
    if (row < 0 || row >= m_conflictModel->rowCount())
        return;
    // The id is copied out before the write, because the watched list can be read again once the
    // conflict is closed.
    const QString conflictId = m_conflictModel->lineAt(row).id;
    // Without a function to ask, the user id is empty, as when nobody is signed in.
    const QString userId = m_signedInUser ? m_signedInUser() : QString();
    runGuarded(this, [&] { SyncLists::markSeen(m_database, conflictId, userId, QDateTime::currentDateTimeUtc()); });
}

void SyncActivityCard::updateConflictTitle()
{
    // Counts the rows of the model, so the number in the title matches the tiles listed; at zero
    // the parentheses go.
    const int open = m_conflictModel->rowCount();
    m_tabs->setTabText(1, open > 0 ? ::tr(QStringLiteral("Conflits ({a})"), { { QStringLiteral("a"), QString::number(open) } })
                                   : ::tr(QStringLiteral("Conflits")));
}
