/*
 * Lists the promotions of the establishment, ordered by state, and offers to create, edit, switch
 * and delete them according to the session's rights. Three watched queries feed it, since a row
 * also shows the names of families and aisles; a change in any of them runs rebuild(). That loads
 * and sorts m_shown, calls readNames(), which depends on m_shown, then has row() make each line
 * and record its texts in m_titles and m_subtitles. Switching and deleting go through
 * SupermarketService inside runGuarded(), and the list relies on the queries to show their effect.
 */
#include "features/supermarket/presentation/pages/promotions_page.h"

#include "features/supermarket/data/supermarket_service.h"
#include "features/supermarket/domain/promotion_draft.h"
#include "features/supermarket/domain/promotion_engine.h"
#include "features/supermarket/presentation/widgets/promotion_dialog.h"
#include "features/supermarket/presentation/widgets/screen_states.h"

#include "features/catalog/data/catalog_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// A row that opens its promotion when tapped.
class TappableRow final : public QFrame
{
public:
    TappableRow(std::function<void()> tapped, QWidget* parent)
        : QFrame(parent)
        , m_tapped(std::move(tapped))
    {
        if (m_tapped)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click counts only when the left button is released within the row, so a press dragged
        // outside is dropped.
        if (m_tapped && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tapped;
};

} // namespace

PromotionsPage::PromotionsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("promotionsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("supermarket.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouvelle promotion")));
        m_newButton->setObjectName(QStringLiteral("newPromotionButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
        actions << m_newButton;
    }
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QFrame(holder);
    m_list->setProperty("role", "card");
    m_rows = new QVBoxLayout(m_list);
    m_rows->setSpacing(0);
    holderLayout->addWidget(m_list);
    holderLayout->addStretch(1);
    m_stack = new ScreenStates(AppIconKind::priceTag, QStringLiteral("Aucune promotion."), holder);
    layout->addWidget(new PageScaffold(
        QStringLiteral("Promotions"),
        QStringLiteral("Appliquées automatiquement en caisse pendant leur période (meilleure remise par article, sans cumul)."),
        actions, m_stack, this));
    // Has to come last: it fills m_rows at once and reports failures through m_stack.
    watch();
}

void PromotionsPage::watch()
{
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<SupermarketService>().watchPromotions(session.establishment.id, this);
        m_aisles = m_context.service<SupermarketService>().watchAisles(session.establishment.id, this);
        m_categories = m_context.service<CatalogService>().watchCategories(session.establishment.id, this);
        // All three lead to the same rebuild, because a renamed family or aisle must reach the
        // subtitles too.
        for (WatchedQuery* query : { m_query, m_aisles, m_categories }) {
            connect(query, &WatchedQuery::resultsChanged, this, &PromotionsPage::rebuild);
            connect(query, &WatchedQuery::failed, this, [this, query] { m_stack->showFailure(query->errorText()); });
        }
        rebuild();
    } catch (...) {
        m_stack->showFailure(failureText(std::current_exception()));
    }
}

// Fills the three id-to-name hashes used by targetText(). m_shown must already hold the new
// promotions, because the product ids to look up are taken from it.
void PromotionsPage::readNames()
{
    m_categoryNames.clear();
    for (const Category& category : CatalogService::categoriesOf(*m_categories))
        m_categoryNames.insert(category.id, category.name);
    m_aisleNames.clear();
    for (const Aisle& aisle : SupermarketService::aislesOf(*m_aisles))
        m_aisleNames.insert(aisle.id, aisle.name);
    // The targeted products by id, wherever they stand in the catalogue.
    QSet<QString> productIds;
    // The set keeps an id once even when several promotions target the same product.
    for (const Promotion& promotion : m_shown)
        if (promotion.targetType == u"product" && promotion.targetId)
            productIds.insert(*promotion.targetId);
    m_productNames.clear();
    // Product names are read again at each rebuild, not watched. An id that gets no name back
    // stays out of the hash and is shown as "?".
    for (const auto& [id, name] :
         m_context.service<SupermarketService>().activeProductNames(m_context.requireSession().establishment.id, productIds))
        m_productNames.insert(id, name);
}

// Loads, sorts and finds the names first, then redraws: if one of these steps throws, the failure
// is shown and the rows already made are left alone.
void PromotionsPage::rebuild()
{
    try {
        m_shown = SupermarketService::promotionsOf(*m_query);
        // One instant serves the whole sort: were the clock read at each comparison, a promotion
        // starting meanwhile could change state and break the consistent order the algorithm
        // requires.
        const QDateTime now = SystemClock().now();
        // Stable, so promotions in the same state keep the order in which the query gave them.
        std::stable_sort(m_shown.begin(), m_shown.end(), [&now](const Promotion& a, const Promotion& b) {
            return promoStateOf(a, now) < promoStateOf(b, now);
        });
        readNames();
    } catch (...) {
        m_stack->showFailure(failureText(std::current_exception()));
        return;
    }
    // takeAt() hands over the item, hence the delete, but the widget remains a child of m_list. It
    // is hidden at once because deleteLater() destroys it only when control is back in the event
    // loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_titles.clear();
    m_subtitles.clear();
    for (size_t i = 0; i < m_shown.size(); ++i) {
        // Lines go between rows only: three promotions give five widgets, so positions in m_rows
        // are not positions in m_shown.
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().outlineVariant().name()));
            m_rows->addWidget(divider);
        }
        m_rows->addWidget(row(m_shown[i], m_list));
    }
    m_stack->showList(m_shown.empty());
}

// The target is shown by name, or as "?" when its hash has no entry for the id; a type not handled
// here appears as it is stored.
QString PromotionsPage::targetText(const Promotion& promotion) const
{
    const auto named = [&](const QString& french, const QHash<QString, QString>& names) {
        return ::tr(french, { { QStringLiteral("a"), names.value(promotion.targetId.value_or(QString()), QStringLiteral("?")) } });
    };
    if (promotion.targetType == u"all")
        return ::tr(QStringLiteral("Tout le magasin"));
    if (promotion.targetType == u"product")
        return named(QStringLiteral("Produit : {a}"), m_productNames);
    if (promotion.targetType == u"category")
        return named(QStringLiteral("Famille : {a}"), m_categoryNames);
    if (promotion.targetType == u"aisle")
        return named(QStringLiteral("Rayon : {a}"), m_aisleNames);
    return promotion.targetType;
}

QWidget* PromotionsPage::row(const Promotion& promotion, QWidget* parent)
{
    const AppSession* session = m_context.currentSession();
    // This right governs the tap and the switch; deletion has its own right below, so a row can
    // carry the delete button without being editable.
    const bool canEdit = session && session->can(QStringLiteral("supermarket.update"));
    // nullptr becomes an empty function, which leaves the row inert. The handlers hold a copy of
    // the promotion, because m_shown is replaced by each rebuild.
    auto* frame = new TappableRow(canEdit ? std::function<void()>([this, promotion] { openDialog(promotion); }) : nullptr, parent);
    frame->setObjectName(QStringLiteral("promotionRow"));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(8, 10, 8, 10);
    const PromoStateLook look = promoStateLook(promoStateOf(promotion, SystemClock().now()));
    const QColor color(QString::fromLatin1(look.color));

    auto* badge = new QLabel(frame);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 38); border-radius: 20px;")
                             .arg(color.red()).arg(color.green()).arg(color.blue()));
    badge->setPixmap(appIcon(AppIconKind::priceTag, color).pixmap(22, 22));
    layout->addWidget(badge, 0, Qt::AlignTop);

    const auto money = [session](qint64 amount) { return formatMoney(session, amount); };
    const QString title = promotion.name + QStringLiteral("  ·  ") + PromotionEngine::describe(promotion, money);
    QString days;
    const QSet<int> stored = PromotionEngine::weekdaysOf(promotion.daysOfWeek);
    // A set has no order, so the days are sorted for display. The stored text "5, 1, x" reads as 1
    // and 5 and gives the two names in that order; an empty set adds nothing, as the promotion
    // then runs every day.
    if (!stored.isEmpty()) {
        std::vector<int> sorted(stored.begin(), stored.end());
        std::sort(sorted.begin(), sorted.end());
        QStringList names;
        for (int day : sorted)
            names << weekdayShortName(day);
        days = QStringLiteral(" — ") + names.join(QStringLiteral(", "));
    }
    // The last day is the calendar day before the end's local date.
    const QString end = promotion.endsAt
        ? ::tr(QStringLiteral(" au {a}"), { { QStringLiteral("a"), shownDay(promotion.endsAt->toLocalTime().addMSecs(-1).date()) } })
        : ::tr(QStringLiteral(" (sans fin)"));
    // The end is exclusive, hence the millisecond taken off above: local midnight at the start of
    // 1 June shows 31 May, while 18:00 on 1 June shows 1 June. The end and the days bring their
    // own separators, so none is left over when no day is stored.
    const QString subtitle = ::tr(QStringLiteral("{a}\nDu {b}{c}{d}"), { { QStringLiteral("a"), targetText(promotion) },
                                                                        { QStringLiteral("b"), shownDay(promotion.startsAt.toLocalTime().date()) },
                                                                        { QStringLiteral("c"), end },
                                                                        { QStringLiteral("d"), days } });
    m_titles << title;
    m_subtitles << subtitle;
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, frame);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* subtitleLabel = new QLabel(subtitle, frame);
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);

    auto* chip = new StatusChip(QString::fromUtf8(look.label), color, frame);
    chip->setObjectName(QStringLiteral("promotionState"));
    layout->addWidget(chip, 0, Qt::AlignVCenter);
    if (canEdit) {
        auto* toggle = new ActiveSwitch(promotion.isActive, frame);
        toggle->setObjectName(QStringLiteral("promotionSwitch"));
        connect(toggle, &ActiveSwitch::toggleRequested, this, [this, promotion](bool wanted) { setActive(promotion, wanted); });
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
    }
    if (session && session->can(QStringLiteral("supermarket.delete"))) {
        auto* remove = new QToolButton(frame);
        remove->setObjectName(QStringLiteral("deletePromotionButton"));
        remove->setToolTip(::tr(QStringLiteral("Supprimer")));
        remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().error()));
        // this-> is needed: the local button named remove hides the method of the same name.
        connect(remove, &QToolButton::clicked, this, [this, promotion] { this->remove(promotion); });
        layout->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return frame;
}

// Products are read at the moment of opening, while families and aisles come from what the watched
// queries hold. An absent promotion opens the dialog for a new one.
void PromotionsPage::openDialog(const std::optional<Promotion>& promotion)
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    PromotionDialog::Targets targets;
    const std::optional<std::vector<std::pair<QString, QString>>> products = runGuarded(this, [&] {
        return m_context.service<SupermarketService>().activeProductNames(session->establishment.id);
    });
    // Without a product list from runGuarded() the dialog is not opened; an empty list still opens
    // it.
    if (!products)
        return;
    targets.products = *products;
    for (const Category& category : CatalogService::categoriesOf(*m_categories))
        targets.categories.emplace_back(category.id, category.name);
    for (const Aisle& aisle : SupermarketService::aislesOf(*m_aisles))
        targets.aisles.emplace_back(aisle.id, aisle.name);
    PromotionDialog dialog(m_context, std::move(targets), promotion, this);
    dialog.exec();
}

void PromotionsPage::remove(const Promotion& promotion)
{
    // The question runs its own event loop; if the page is destroyed meanwhile, self is null and
    // nothing is deleted.
    QPointer<PromotionsPage> self(this);
    if (!confirm(this, QStringLiteral("Supprimer la promotion"),
                 ::tr(QStringLiteral("« {a} » ne sera plus appliquée."), { { QStringLiteral("a"), promotion.name } }),
                 QStringLiteral("Supprimer"))
        || !self)
        return;
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] { m_context.service<SupermarketService>().deletePromotion(session, promotion.id); });
}

// Passes on only the id and the wanted flag, so the other fields of the copy held by the row are
// not written back.
void PromotionsPage::setActive(const Promotion& promotion, bool active)
{
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] { m_context.service<SupermarketService>().setPromotionActive(session, promotion.id, active); });
}

bool PromotionsPage::showsEmptyState() const
{
    return m_stack->showsEmptyState();
}

QString PromotionsPage::failureMessage() const
{
    return m_stack->failureMessage();
}
