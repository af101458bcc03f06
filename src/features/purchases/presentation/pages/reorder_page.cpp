/*
 * Turns suggested quantities into supplier orders or an Excel list. load() reads the three day
 * counts, fetches suggestions and suppliers, and resets quantities and ticks; rebuild() then
 * groups the suggestions by supplier and flattens them into m_rows, the row numbering shared by
 * the list model, the card painting and the click handlers. User edits are kept by product id in
 * m_quantities, m_unticked and m_chosen, and refreshProduct() repaints what they touch. order()
 * and document() read those same maps. Since m_groups and m_rows hold indexes into m_suggestions,
 * a change of m_suggestions has to be followed by rebuild() before the list is used.
 */
#include "features/purchases/presentation/pages/reorder_page.h"

#include "features/purchases/data/purchase_service.h"
#include "features/reports/presentation/report_exporter.h"

#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/documents/pdf_assets.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_number.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

// The lines of the list: only their count is the model's, the page paints each from its own
// rows; refresh() tells the view that a line changed.
class ReorderLines final : public QAbstractListModel
{
public:
    using Title = std::function<QString(int row)>;

    ReorderLines(Title title, QObject* parent)
        : QAbstractListModel(parent)
        , m_title(std::move(title))
    {
    }

    // The page fills its own rows before calling this, because the view may ask for lines as soon
    // as the reset ends.
    void reset(int count)
    {
        beginResetModel();
        m_count = count;
        endResetModel();
    }

    void refresh(int first, int last)
    {
        // An empty or out-of-range span is dropped: with no lines, a caller passing 0 to size - 1
        // gives 0 to -1, for which there is no index to announce.
        if (first >= 0 && last < m_count && first <= last)
            emit dataChanged(index(first), index(last));
    }

    // A flat list: a valid parent is itself a line and has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }

    // Only the title goes through the model; the rest of a card comes from
    // ReorderPage::cardLineOf().
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count)
            return {};
        return m_title(index.row());
    }

private:
    Title m_title;
    int m_count = 0;
};

namespace {

// The most days a field takes: ten years.
constexpr qint64 mostDays = 3650;

// The whole days typed in `field`, from `least` to mostDays, else the refusal naming the field
// (`label`, French): never a default in place of what was typed.
int typedDays(const QLineEdit* field, const char* label, int least)
{
    // -1 marks text that could not be read. It lies below both minimums in use (0 and 1), so
    // unreadable and too small figures meet in the single refusal below. For example "0" passes
    // for the delivery time, whose least is 0, but is refused for the analysed days, whose least
    // is 1.
    qint64 days = -1;
    try {
        days = requireTypedCount(field->text(), mostDays);
    } catch (const ValidationException&) {
        days = -1;
    }
    if (days < least)
        throw ValidationException(tr(QStringLiteral("{a} : un nombre de jours de {b} à 3650."),
                                     { { QStringLiteral("a"), QString::fromUtf8(label) },
                                       { QStringLiteral("b"), QString::number(least) } }));
    return static_cast<int>(days);
}

// The session, or none before anyone signed in (the page then shows amounts in the default
// currency and no order buttons).
const AppSession* sessionOf(AppContext& context)
{
    // Only the missing-session error becomes null; other exceptions go on to the caller. The
    // pointer refers to the session held by the context, so use it at once rather than store it
    // across a sign-in or sign-out.
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// Quantities count thousandths of a unit while the cost is for a whole unit, hence the division by
// 1000. Adding 500 first rounds to the nearest minor unit for amounts that are not negative: 1500
// × 333 = 499 500, plus 500 is 500 000, giving 500.
qint64 amountOf(qint64 quantity, qint64 unitCost)
{
    return (quantity * unitCost + 500) / 1000;
}

// The tick of a product line: a filled box with its check mark, or an empty box.
void paintTick(QPainter& painter, const QRect& box, bool ticked)
{
    const AppTheme theme = AppTheme::light();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = QRectF(box).adjusted(3, 3, -3, -3);
    if (ticked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.primary());
        painter.drawRoundedRect(square, 3, 3);
        QPainterPath mark;
        // The three points are fractions of the square, so the mark scales with the box it is
        // given.
        mark.moveTo(square.left() + square.width() * 0.22, square.top() + square.height() * 0.52);
        mark.lineTo(square.left() + square.width() * 0.42, square.top() + square.height() * 0.72);
        mark.lineTo(square.left() + square.width() * 0.78, square.top() + square.height() * 0.30);
        painter.setPen(QPen(theme.onPrimary(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    } else {
        painter.setPen(QPen(theme.secondaryText(), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on the path and spills 1 pixel outwards. The extra inset of 1
        // makes the empty box end at the same outer edge as the filled one, so the control does
        // not seem to change size when toggled.
        painter.drawRoundedRect(square.adjusted(1, 1, -1, -1), 3, 3);
    }
    painter.restore();
}

QLineEdit* parameterField(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setMaximumWidth(70);
    field->setAlignment(Qt::AlignRight);
    return field;
}

} // namespace

ReorderPage::ReorderPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("reorderPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* back = new QPushButton(::tr(QStringLiteral("Achats")));
    back->setProperty("variant", "text");
    back->setIcon(appIcon(AppIconKind::chevronLeft, AppTheme::light().primary()));
    connect(back, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/purchases")); });
    m_export = new QPushButton(QStringLiteral("Excel"));
    m_export->setObjectName(QStringLiteral("reorderExport"));
    m_export->setIcon(appIcon(AppIconKind::table, AppTheme::light().primary()));
    // Stays disabled until showState() finds at least one suggestion to export.
    m_export->setEnabled(false);
    connect(m_export, &QPushButton::clicked, this, &ReorderPage::exportList);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* parameters = new QHBoxLayout;
    // These labels read the same in both languages.
    m_analysis = parameterField(QStringLiteral("30"), body);
    m_lead = parameterField(QStringLiteral("7"), body);
    m_cover = parameterField(QStringLiteral("14"), body);
    m_analysis->setObjectName(QStringLiteral("reorderAnalysisDays"));
    const std::pair<const char*, QLineEdit*> fields[] = { { "Ventes analysées", m_analysis },
                                                          { "Délai de livraison", m_lead },
                                                          { "Couverture voulue", m_cover } };
    for (const auto& [label, field] : fields) {
        parameters->addWidget(new QLabel(QString::fromUtf8(label), body));
        parameters->addWidget(field);
        parameters->addWidget(new QLabel(QStringLiteral("jours"), body));
        parameters->addSpacing(12);
        connect(field, &QLineEdit::returnPressed, this, &ReorderPage::load);
    }
    auto* recompute = new QPushButton(::tr(QStringLiteral("Recalculer")), body);
    recompute->setObjectName(QStringLiteral("reorderRecompute"));
    recompute->setProperty("variant", "tonal");
    recompute->setIcon(appIcon(AppIconKind::autorenew, AppTheme::light().primary()));
    connect(recompute, &QPushButton::clicked, this, &ReorderPage::load);
    parameters->addWidget(recompute);
    parameters->addStretch(1);
    bodyLayout->addLayout(parameters);

    m_failure = new QLabel(body);
    m_failure->setObjectName(QStringLiteral("reorderFailure"));
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_failure->hide();
    bodyLayout->addWidget(m_failure);

    m_stack = new QStackedWidget(body);
    m_loading = new QProgressBar(m_stack);
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    static_cast<QProgressBar*>(m_loading)->setRange(0, 0);
    // The lines sit at the top of the space, as tall as they are (a long list scrolls).
    m_shown = new QWidget(m_stack);
    auto* shownLayout = new QVBoxLayout(m_shown);
    shownLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new ListTable(AppIconKind::inventory, QStringLiteral("Rien à commander : tous les stocks couvrent la période voulue."),
                           m_shown);
    m_list->setObjectName(QStringLiteral("reorderList"));
    m_list->showCardLines([this](int row) { return cardLineOf(row); }, { .titleChips = false });
    // Rows map to m_rows, where a line without a suggestion is a group header.
    m_lines = new ReorderLines(
        [this](int row) {
            const Line& line = m_rows.at(static_cast<std::size_t>(row));
            return line.suggestion ? (*m_suggestions)[*line.suggestion].name : groupTitle(m_groups[line.group]);
        },
        this);
    m_list->setModel(m_lines);
    connect(m_list, &ListTable::controlClicked, this, [this](int row) {
        // The second argument is the new state: a product found in m_unticked becomes ticked, one
        // that is not found becomes unticked.
        if (const ReorderSuggestion* s = suggestionAt(row))
            setTicked(s->productId, m_unticked.contains(s->productId));
    });
    connect(m_list, &ListTable::leadingLinkClicked, this, [this](int row) {
        if (const ReorderSuggestion* s = suggestionAt(row))
            editQuantity(ReorderSuggestion(*s));
    });
    connect(m_list, &ListTable::linkClicked, this, [this](int row) {
        // One signal serves two kinds of line. On a product it opens the supplier choice; on a
        // header it orders the whole group. suggestionAt() also gives null for a row outside the
        // list, so the range is checked again before m_rows is indexed.
        if (suggestionAt(row)) {
            popSupplierMenu(row);
        } else if (row >= 0 && row < static_cast<int>(m_rows.size()) && canCreate() && !m_busy) {
            const Group& group = m_groups[m_rows[static_cast<std::size_t>(row)].group];
            // Products without a usual supplier cannot be ordered as a group; they are ordered one
            // by one through popOrderMenu() once a supplier has been chosen.
            if (group.supplierId)
                order(*group.supplierId, suggestionsOf(group));
        }
    });
    connect(m_list, &ListTable::menuRequested, this, &ReorderPage::popOrderMenu);
    shownLayout->addWidget(m_list);
    shownLayout->addStretch(1);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_shown);
    bodyLayout->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Réapprovisionnement suggéré"),
                                       QStringLiteral("Ce qu'il faut commander pour tenir le délai de livraison et la durée "
                                                      "voulue, au rythme des ventes récentes."),
                                       { back, m_export }, body, this));
    // Comes last because it ends in rebuild() and showState(), which use m_lines, m_stack and
    // m_export.
    load();
}

// Throws ValidationException for the first bad field. The braces evaluate from left to right, so
// when several are wrong the message names the leftmost one on the screen.
ReorderParams ReorderPage::params() const
{
    // The labels read the same in both languages, as on the screen.
    return { typedDays(m_analysis, "Ventes analysées", 1), typedDays(m_lead, "Délai de livraison", 0),
             typedDays(m_cover, "Couverture voulue", 0) };
}

void ReorderPage::load()
{
    // A refused figure stops here, before anything is touched, so the list on view and the user's
    // edits stay as they were.
    const std::optional<ReorderParams> typed = runGuarded(this, [&] { return params(); });
    if (!typed)
        return;
    try {
        const AppSession& session = m_context.requireSession();
        std::vector<ReorderSuggestion> suggestions = m_context.service<ReorderService>().suggestions(session, *typed);
        m_loaded = *typed;
        std::vector<Supplier> suppliers = m_context.database().suppliers().select(
            QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND is_active = 1"), { session.establishment.id },
            QStringLiteral("name, rowid"));
        // Stored only after both reads have succeeded: if one throws, the previous suggestions and
        // suppliers remain and rebuild() shows them again under the failure message.
        m_suggestions = std::move(suggestions);
        m_suppliers = std::move(suppliers);
        // Quantities go back to the suggested ones and all products are ticked again, so edits do
        // not survive a reload. m_chosen is left alone: suppliers picked by the user are still
        // there afterwards.
        m_quantities.clear();
        for (const ReorderSuggestion& s : *m_suggestions)
            m_quantities.insert(s.productId, s.quantity);
        m_unticked.clear();
        m_failure->hide();
    } catch (...) {
        m_failure->setText(failureText(std::current_exception()));
        m_failure->show();
    }
    rebuild();
}

// Knows just the active suppliers read by load(). An empty result means the id is not among them,
// and callers then use another name or a generic label.
QString ReorderPage::supplierNameOf(const QString& supplierId) const
{
    for (const Supplier& supplier : m_suppliers)
        if (supplier.id == supplierId)
            return supplier.name;
    return {};
}

bool ReorderPage::canCreate() const
{
    const AppSession* session = sessionOf(m_context);
    return session && session->can(QStringLiteral("purchases.create"));
}

// Gives null for a header line as well as for a row out of range, which is how the click handlers
// tell the two kinds of line apart. The pointer leads into m_suggestions and holds until load()
// replaces it.
const ReorderSuggestion* ReorderPage::suggestionAt(int row) const
{
    if (!m_suggestions || row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    const Line& line = m_rows[static_cast<std::size_t>(row)];
    return line.suggestion ? &(*m_suggestions)[*line.suggestion] : nullptr;
}

std::vector<ReorderSuggestion> ReorderPage::suggestionsOf(const Group& group) const
{
    // Copies rather than references, so the lines handed to order() do not depend on m_suggestions
    // staying in place.
    std::vector<ReorderSuggestion> lines;
    lines.reserve(group.lines.size());
    for (const std::size_t index : group.lines)
        lines.push_back((*m_suggestions)[index]);
    return lines;
}

QString ReorderPage::groupTitle(const Group& group) const
{
    if (!group.supplierId)
        return ::tr(QStringLiteral("Articles sans fournisseur habituel"));
    const QString name = supplierNameOf(*group.supplierId);
    if (!name.isEmpty())
        return name;
    // Reached when the supplier is not in the active list, for instance because it was
    // deactivated; the suggestion may still carry its name. front() is valid because rebuild()
    // adds a line to a group as soon as it creates it.
    if (const std::optional<QString>& known = (*m_suggestions)[group.lines.front()].supplierName)
        return *known;
    return ::tr(QStringLiteral("Fournisseur"));
}

QString ReorderPage::groupSubtitle(const Group& group) const
{
    const AppSession* session = sessionOf(m_context);
    qint64 count = 0;
    qint64 amount = 0;
    for (const std::size_t index : group.lines) {
        const ReorderSuggestion& s = (*m_suggestions)[index];
        if (m_unticked.contains(s.productId))
            continue;
        ++count;
        // Each line is rounded before it is added, as in the exported table, so the total matches
        // the sum of the amounts there. Two lines of quantity 500 at 333 give 167 each and 334
        // together, although the exact total is 333.
        amount += amountOf(m_quantities.value(s.productId), s.unitCost);
    }
    return ::tr(QStringLiteral("{a} article(s) · {b}"),
                { { QStringLiteral("a"), QString::number(count) }, { QStringLiteral("b"), formatMoney(session, amount) } });
}

QStringList ReorderPage::groupTitles() const
{
    QStringList titles;
    for (const Group& group : m_groups)
        titles << groupTitle(group);
    return titles;
}

QStringList ReorderPage::groupSubtitles() const
{
    QStringList subtitles;
    for (const Group& group : m_groups)
        subtitles << groupSubtitle(group);
    return subtitles;
}

bool ReorderPage::showsEmptyState() const
{
    // While the busy indicator is the current page, the list may hold no rows, but that does not
    // count as having nothing to order.
    return m_stack->currentWidget() == m_shown && m_list->showsEmptyState();
}

void ReorderPage::setQuantity(const QString& productId, qint64 quantity)
{
    m_quantities.insert(productId, quantity);
    refreshProduct(productId);
}

// The set holds the exceptions, so a product that is absent from it is ticked, and clearing it in
// load() ticks everything.
void ReorderPage::setTicked(const QString& productId, bool ticked)
{
    if (ticked)
        m_unticked.remove(productId);
    else
        m_unticked.insert(productId);
    refreshProduct(productId);
}

void ReorderPage::chooseSupplier(const QString& productId, const QString& supplierId)
{
    // The product stays in the group without supplier; the choice changes its link, allows its
    // order menu and names the supplier in the export.
    m_chosen.insert(productId, supplierId);
    refreshProduct(productId);
}

void ReorderPage::refreshProduct(const QString& productId)
{
    // Negative when the product is not listed, for example after a reload dropped it; the edit is
    // kept but there is nothing to repaint.
    const int row = lineOfProduct(productId);
    if (row < 0)
        return;
    m_lines->refresh(row, row);
    // The header shows the count and total of its ticked lines, so a change to one product makes
    // it outdated too.
    const int header = m_groups[m_rows[static_cast<std::size_t>(row)].group].headerLine;
    m_lines->refresh(header, header);
}

// Rebuilds the three row structures from m_suggestions. For suppliers A, none, A, B the groups are
// A {0, 2}, none {1} and B {3}. The rows then run: 0 header A, 1 and 2 its products, 3 header
// without supplier, 4 its product, 5 header B, 6 its product. A group's lines are thus together
// even when the suggestions mix suppliers.
void ReorderPage::rebuild()
{
    m_groups.clear();
    m_rows.clear();
    m_lineOfProduct.clear();
    if (m_suggestions) {
        // The groups in the order of their first suggestion, each with its lines in their order.
        QHash<QString, std::size_t> groupOf;
        std::optional<std::size_t> withoutSupplier;
        for (std::size_t i = 0; i < m_suggestions->size(); ++i) {
            const std::optional<QString>& supplierId = (*m_suggestions)[i].supplierId;
            // An unknown supplier yields m_groups.size(), an index no group has yet, and the next
            // test takes it as the sign to create one. The group without supplier has no key to
            // look up, so its index is kept in a separate optional.
            std::optional<std::size_t> group = supplierId ? std::optional<std::size_t>(groupOf.value(*supplierId, m_groups.size()))
                                                          : withoutSupplier;
            if (!group || *group == m_groups.size()) {
                group = m_groups.size();
                m_groups.push_back({ supplierId, {}, 0 });
                if (supplierId)
                    groupOf.insert(*supplierId, *group);
                else
                    withoutSupplier = group;
            }
            m_groups[*group].lines.push_back(i);
        }
        m_rows.reserve(m_groups.size() + m_suggestions->size());
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            // Taken before the header is pushed, so it is the header's own row number.
            m_groups[g].headerLine = static_cast<int>(m_rows.size());
            m_rows.push_back({ g, std::nullopt });
            for (const std::size_t index : m_groups[g].lines) {
                m_lineOfProduct.insert((*m_suggestions)[index].productId, static_cast<int>(m_rows.size()));
                m_rows.push_back({ g, index });
            }
        }
    }
    // Comes after m_rows is complete and also runs when it is empty, so that the model's count
    // equals the size of m_rows.
    m_lines->reset(static_cast<int>(m_rows.size()));
    showState();
}

void ReorderPage::showState()
{
    m_export->setEnabled(m_suggestions && !m_suggestions->empty());
    m_stack->setCurrentWidget(m_suggestions ? m_shown : m_loading);
}

CardLine ReorderPage::cardLineOf(int row) const
{
    const Line& line = m_rows.at(static_cast<std::size_t>(row));
    const Group& group = m_groups[line.group];
    // The flag tells productLine() that the group has no supplier, which is what brings up the
    // supplier link on its cards.
    return line.suggestion ? productLine((*m_suggestions)[*line.suggestion], !group.supplierId) : headerLine(group);
}

CardLine ReorderPage::headerLine(const Group& group) const
{
    CardLine line;
    line.title = groupTitle(group);
    line.details = groupSubtitle(group);
    // Disabled while an order is being created.
    if (group.supplierId && canCreate() && !m_busy)
        line.link = ::tr(QStringLiteral("Créer la commande"));
    return line;
}

CardLine ReorderPage::productLine(const ReorderSuggestion& s, bool withoutSupplier) const
{
    // Absence from m_unticked means ticked; the avatar, the control and its tooltip all follow
    // this one value.
    const bool ticked = !m_unticked.contains(s.productId);
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = AppIconKind::inventory;
    line.avatarActive = ticked;
    line.title = s.name;
    QStringList parts { QStringLiteral("stock ") + Qty::format(s.stock) };
    if (s.minStock > 0)
        parts << QStringLiteral("seuil ") + Qty::format(s.minStock);
    // Sales are in thousandths per day, so below 1 means no sale at all. Cover in days is added
    // only when there are sales, as a stock that does not move has no such figure.
    parts << (s.dailySales < 1 ? ::tr(QStringLiteral("pas de vente récente"))
                               : ::tr(QStringLiteral("{a} vendus / jour"), { { QStringLiteral("a"), Qty::format(s.dailySales) } }));
    if (s.dailySales > 0)
        parts << QStringLiteral("couvre ") + QString::number(s.daysOfCover().value_or(0)) + QStringLiteral(" j");
    line.details = parts.join(QStringLiteral(" · "));
    // The unit cost, then the quantity to order: "2 500 FCFA × 4".
    line.amount = formatMoney(sessionOf(m_context), s.unitCost);
    line.amountWeight = QFont::Normal;
    line.amountPixelSize = 0;
    line.leadingLink = QStringLiteral("× ") + Qty::format(m_quantities.value(s.productId));
    line.leadingLinkToolTip = ::tr(QStringLiteral("Modifier la quantité"));
    if (withoutSupplier && canCreate()) {
        // A choice whose supplier is no longer in the active list gives an empty name. The link
        // then returns to "Fournisseur…" and the order menu is withheld until another supplier is
        // chosen.
        const QString chosen = m_chosen.contains(s.productId) ? supplierNameOf(m_chosen.value(s.productId)) : QString();
        line.link = chosen.isEmpty() ? ::tr(QStringLiteral("Fournisseur…")) : chosen;
        line.linkToolTip = ::tr(QStringLiteral("Choisir le fournisseur"));
        line.menu = !chosen.isEmpty() && !m_busy;
        line.menuToolTip = ::tr(QStringLiteral("Commander chez ce fournisseur"));
    }
    line.controlSize = QSize(28, 28);
    // Captures the state by value, because the painter function can be called after this method
    // has returned.
    line.paintControl = [ticked](QPainter& painter, const QRect& box) { paintTick(painter, box, ticked); };
    line.controlToolTip = ticked ? ::tr(QStringLiteral("Retirer de la commande")) : ::tr(QStringLiteral("Ajouter à la commande"));
    return line;
}

// The active suppliers, under the line's link; the one chosen is checked.
void ReorderPage::popSupplierMenu(int row)
{
    const ReorderSuggestion* s = suggestionAt(row);
    if (!s || !canCreate())
        return;
    // popup() returns at once and the action fires later, when s may point into a replaced vector;
    // the lambdas therefore keep their own copy of the id.
    const QString productId = s->productId;
    const QRect rect = m_list->rectOf(row);
    // The card is laid out again just to find where its link was drawn, so the menu can open
    // beneath it. Without a valid link rectangle it opens at the middle of the line.
    const QRect link = m_list->cardLines()->geometryOf(cardLineOf(row), rect, m_list->view()->font()).link;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("reorderSupplierMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString current = m_chosen.value(productId);
    for (const Supplier& supplier : m_suppliers) {
        QAction* action = menu->addAction(supplier.name);
        action->setCheckable(true);
        action->setChecked(supplier.id == current);
        connect(action, &QAction::triggered, this,
                [this, productId, supplierId = supplier.id] { chooseSupplier(productId, supplierId); });
    }
    // A disabled entry tells the user why there is nothing to choose, instead of an empty menu.
    if (m_suppliers.empty())
        menu->addAction(::tr(QStringLiteral("Aucun fournisseur.")))->setEnabled(false);
    menu->popup(m_list->viewport()->mapToGlobal(link.isValid() ? link.bottomLeft() : rect.center()));
}

void ReorderPage::popOrderMenu(int row, const QPoint& at)
{
    const ReorderSuggestion* s = suggestionAt(row);
    // The same conditions under which a card offers its menu, except that the chosen name is not
    // looked up: a supplier must have been chosen and no order may be in progress.
    if (!s || !canCreate() || m_busy || !m_chosen.contains(s->productId))
        return;
    const ReorderSuggestion suggestion = *s;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("reorderLineMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* buy = menu->addAction(appIcon(AppIconKind::shoppingCart, AppTheme::light().primary()),
                                   ::tr(QStringLiteral("Commander chez ce fournisseur")));
    connect(buy, &QAction::triggered, this,
            [this, suggestion] { order(m_chosen.value(suggestion.productId), { suggestion }); });
    menu->popup(at);
}

void ReorderPage::editQuantity(const ReorderSuggestion& suggestion)
{
    // The page can be destroyed while the prompt is open; the guarded pointer then turns null and
    // setQuantity() is not called. No quantity means the prompt gave no value, and the old one
    // stays.
    const QPointer<ReorderPage> self(this);
    const std::optional<qint64> quantity =
        promptNumber(this, ::tr(QStringLiteral("Quantité à commander — {a}"), { { QStringLiteral("a"), suggestion.name } }),
                     QStringLiteral("Quantité"), requireTypedQuantity,
                     { .initial = Qty::format(m_quantities.value(suggestion.productId)), .keyboard = Qt::ImhFormattedNumbersOnly });
    if (self && quantity)
        setQuantity(suggestion.productId, *quantity);
}

void ReorderPage::order(const QString& supplierId, const std::vector<ReorderSuggestion>& suggestions)
{
    std::vector<PurchaseLineInput> lines;
    for (const ReorderSuggestion& s : suggestions) {
        // value() gives 0 for a product without an entry, so it is skipped along with those set to
        // zero. The cost is the suggestion's own, as this page does not let it be edited.
        const qint64 quantity = m_quantities.value(s.productId);
        if (m_unticked.contains(s.productId) || quantity < 1)
            continue;
        lines.push_back({ s.productId, quantity, s.unitCost });
    }
    // With nothing ticked no empty order is created, and the method ends without a message.
    if (lines.empty())
        return;
    m_busy = true;
    // m_busy is set just before, so this repaint removes the order links and menus and a second
    // click cannot create the same order twice.
    m_lines->refresh(0, static_cast<int>(m_rows.size()) - 1);
    QPointer<ReorderPage> self(this);
    const auto created = runGuarded(
        this,
        [&] {
            return m_context.service<PurchaseService>().createOrder(m_context.requireSession(), lines,
                                                                     QStringLiteral("Réapprovisionnement suggéré"), supplierId);
        },
        ::tr(QStringLiteral("Commande fournisseur créée.")));
    // Checked before any member is used, in case the page was destroyed while the order was being
    // created.
    if (!self)
        return;
    // Cleared before the repaint below, or the cards would be drawn without their order links.
    // After a success, load() works out the suggestions afresh, now that the order exists; after a
    // failure the lines and edits stay for another try.
    m_busy = false;
    if (created)
        load();
    else
        m_lines->refresh(0, static_cast<int>(m_rows.size()) - 1);
}

ReportDocument ReorderPage::document() const
{
    const AppSession* session = sessionOf(m_context);
    // The day counts kept by load(), not the fields, which may have been edited since without
    // recomputing.
    const ReorderParams& p = m_loaded;
    ReportDocument doc;
    doc.title = ::tr(QStringLiteral("Réapprovisionnement suggéré"));
    doc.subtitle = ::tr(QStringLiteral("Ventes des {a} derniers jours, délai {b} j, couverture {c} j"),
                        { { QStringLiteral("a"), QString::number(p.analysisDays) },
                          { QStringLiteral("b"), QString::number(p.leadTimeDays) },
                          { QStringLiteral("c"), QString::number(p.coverDays) } });
    doc.currency = currentCurrency(session);
    doc.generatedAt = SystemClock().now();
    ReportTable table;
    table.title = ::tr(QStringLiteral("Articles à commander"));
    for (const char* column : { "Fournisseur", "Article", "Stock", "Seuil", "Ventes / jour", "Couverture (j)", "À commander",
                                "Coût unitaire", "Montant" })
        table.columns << ::tr(QString::fromUtf8(column));
    if (m_suggestions) {
        for (const ReorderSuggestion& s : *m_suggestions) {
            // Unticked products are left out as in order(), but a product whose quantity is zero
            // still gets its row here.
            if (m_unticked.contains(s.productId))
                continue;
            // The first name found wins: the active usual supplier, or the user's choice for a
            // product without one, then the name carried by the suggestion, then a dash.
            QString supplier;
            if (s.supplierId)
                supplier = supplierNameOf(*s.supplierId);
            else if (m_chosen.contains(s.productId))
                supplier = supplierNameOf(m_chosen.value(s.productId));
            if (supplier.isEmpty())
                supplier = s.supplierName.value_or(QStringLiteral("—"));
            const qint64 quantity = m_quantities.value(s.productId);
            const std::optional<qint64> cover = s.daysOfCover();
            table.rows << QList<Cell> { Cell::ofText(supplier),
                                        Cell::ofText(s.name),
                                        Cell::ofQuantity(s.stock),
                                        Cell::ofQuantity(s.minStock),
                                        Cell::ofQuantity(s.dailySales),
                                        cover ? Cell::ofInteger(*cover) : Cell::ofText(QStringLiteral("—")),
                                        Cell::ofQuantity(quantity),
                                        Cell::ofMoney(s.unitCost),
                                        Cell::ofMoney(amountOf(quantity, s.unitCost)) };
        }
    }
    // Added even when there are no rows, so the document has its column headings in that case.
    doc.tables << table;
    return doc;
}

void ReorderPage::exportList()
{
    // The session check, the loading of the fonts and the export all run inside the guard, so a
    // failure in any of them gives no file and the success notice is skipped.
    const auto file = runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
        return ReportExporter().exportReport(document(), ExportFormat::xlsx, QStringLiteral("reapprovisionnement"), assets);
    });
    if (!file)
        return;
    const QString path = *file;
    showNotice(this, ::tr(QStringLiteral("Excel enregistré : {a}"), { { QStringLiteral("a"), path } }),
               { .kind = NoticeKind::success, .actionLabel = ::tr(QStringLiteral("Afficher")),
                 .onAction = [path] { ReportExporter().reveal(path); } });
}
