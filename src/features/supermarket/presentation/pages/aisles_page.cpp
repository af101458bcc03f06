/*
 * Shows the aisles of the current establishment as cards, with the families that have no aisle
 * listed below. Two watched queries, aisles and categories, drive it: a change in either runs
 * rebuild(), which reads both again and makes the cards anew. The card menus and the new button
 * lead to a dialog, then to a write by SupermarketService inside runGuarded(). Those writes do not
 * touch the cards; the page counts on the queries to report the change. The right to create is
 * read once in the constructor, the rights of the menus at each rebuild.
 */
#include "features/supermarket/presentation/pages/aisles_page.h"

#include "features/supermarket/data/supermarket_service.h"
#include "features/supermarket/presentation/widgets/aisle_dialog.h"
#include "features/supermarket/presentation/widgets/aisle_families_dialog.h"
#include "features/supermarket/presentation/widgets/screen_states.h"

#include "features/catalog/data/catalog_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* smallChip(const QString& text, QWidget* parent)
{
    auto* chip = new QLabel(text, parent);
    chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 2px 8px; font-size: 11px;")
                            .arg(AppTheme::light().surfaceContainer().name()));
    return chip;
}

} // namespace

AislesPage::AislesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("aislesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    // Without a session or the right, m_newButton stays null and newButton() returns null.
    if (session && session->can(QStringLiteral("supermarket.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau rayon")));
        m_newButton->setObjectName(QStringLiteral("newAisleButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, [this] { editAisle(std::nullopt); });
        actions << m_newButton;
    }
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    m_cards = new QWidget(m_body);
    m_flow = new FlowLayout(m_cards, 12);
    m_loneHeading = new QLabel(::tr(QStringLiteral("Familles sans rayon")), m_body);
    m_loneHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_loneChips = new QWidget(m_body);
    m_loneFlow = new FlowLayout(m_loneChips, 6);
    column->addWidget(m_cards);
    column->addSpacing(12);
    column->addWidget(m_loneHeading);
    column->addWidget(m_loneChips);
    column->addStretch(1);
    m_stack = new ScreenStates(AppIconKind::shelves, QStringLiteral("Aucun rayon : créez-en un, puis rangez-y vos familles."),
                               m_body);
    layout->addWidget(new PageScaffold(QStringLiteral("Rayons"),
                                       QStringLiteral("Organisation du magasin : chaque rayon regroupe des familles de produits."),
                                       actions, m_stack, this));
    // Comes last because it fills m_flow and m_loneFlow at once and reports failures through
    // m_stack.
    watch();
}

void AislesPage::watch()
{
    try {
        const AppSession& session = m_context.requireSession();
        m_aisles = m_context.service<SupermarketService>().watchAisles(session.establishment.id, this);
        m_categories = m_context.service<CatalogService>().watchCategories(session.establishment.id, this);
        // The failure handler captures its own query, so the message shown is that of the query
        // that failed.
        for (WatchedQuery* query : { m_aisles, m_categories }) {
            connect(query, &WatchedQuery::resultsChanged, this, &AislesPage::rebuild);
            connect(query, &WatchedQuery::failed, this, [this, query] { m_stack->showFailure(query->errorText()); });
        }
        rebuild();
    } catch (...) {
        m_stack->showFailure(failureText(std::current_exception()));
    }
}

// Reads everything before it clears anything: when a read throws, the failure is shown and the
// cards, m_figures and m_lone stay as the last good run left them.
void AislesPage::rebuild()
{
    try {
        const AppSession& session = m_context.requireSession();
        m_allCategories = CatalogService::categoriesOf(*m_categories);
        m_views = m_context.service<SupermarketService>().aisleViews(session.establishment.id,
                                                                     SupermarketService::aislesOf(*m_aisles));
    } catch (...) {
        m_stack->showFailure(failureText(std::current_exception()));
        return;
    }
    clearLayout(m_flow);
    clearLayout(m_loneFlow);
    // card() appends to m_figures, so the list must be emptied before the loop to keep one entry
    // per card, in the order of m_views.
    m_figures.clear();
    m_lone.clear();
    for (const AisleView& view : m_views)
        m_flow->addWidget(card(view, m_cards));
    // With no aisle to show, the families are not listed either: m_lone stays empty and the
    // heading is hidden, which leaves the screen to the empty state.
    if (!m_views.empty())
        for (const Category& category : m_allCategories)
            if (!category.aisleId) {
                m_lone << category.name;
                m_loneFlow->addWidget(smallChip(category.name, m_loneChips));
            }
    m_loneHeading->setVisible(!m_lone.isEmpty());
    m_loneChips->setVisible(!m_lone.isEmpty());
    m_stack->showList(m_views.empty());
}

// Besides making the widget, adds the card's four formatted figures to m_figures, so it has to be
// called once per view and in display order.
QWidget* AislesPage::card(const AisleView& view, QWidget* parent)
{
    const AppSession* session = m_context.currentSession();
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("aisleCard"));
    frame->setProperty("role", "card");
    frame->setFixedWidth(360);
    auto* layout = new QVBoxLayout(frame);
    auto* header = new QHBoxLayout;
    if (view.aisle.code)
        header->addWidget(new StatusChip(*view.aisle.code, QColor(QStringLiteral("#546e7a")), frame));
    auto* name = new QLabel(view.aisle.name, frame);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(name, 1);
    QStringList offered = menuActions();
    // A non-empty list proves that there is a session, since menuActions() returns nothing without
    // one; that is why the session is used below without a null test.
    if (!offered.isEmpty()) {
        auto* menuButton = new QToolButton(frame);
        menuButton->setObjectName(QStringLiteral("aisleMenuButton"));
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(menuButton);
        // The handlers keep copies, because the view passed in is an element of m_views, which the
        // next rebuild replaces.
        const Aisle aisle = view.aisle;
        // These rights and entries mirror menuActions(), which decides whether the button exists;
        // a change to one has to be made in the other.
        if (session->can(QStringLiteral("supermarket.update"))) {
            connect(menu->addAction(::tr(QStringLiteral("Familles du rayon…"))), &QAction::triggered, this,
                    [this, view] { assignFamilies(view); });
            connect(menu->addAction(::tr(QStringLiteral("Renommer / ordre"))), &QAction::triggered, this,
                    [this, aisle] { editAisle(aisle); });
        }
        if (session->can(QStringLiteral("supermarket.delete")))
            connect(menu->addAction(::tr(QStringLiteral("Supprimer"))), &QAction::triggered, this,
                    [this, aisle] { removeAisle(aisle); });
        // setMenu() does not take ownership; the menu goes away with the button because it is its
        // child.
        menuButton->setMenu(menu);
        header->addWidget(menuButton);
    }
    layout->addLayout(header);

    auto* families = new QWidget(frame);
    auto* familyFlow = new FlowLayout(families, 6);
    if (view.categories.empty()) {
        auto* none = new QLabel(::tr(QStringLiteral("Aucune famille")), families);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
        familyFlow->addWidget(none);
    }
    for (const Category& category : view.categories)
        familyFlow->addWidget(smallChip(category.name, families));
    layout->addWidget(families);
    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    // The four labels are shown as they stand in both languages.
    const QStringList values { QString::number(view.activeProducts), formatMoney(session, view.stockValue),
                               formatMoney(session, view.sales), formatMoney(session, view.grossMargin) };
    // Paired with values by index: the second label stands beside the formatted stock value. Both
    // lists must keep the same length and order.
    const QStringList labels { QStringLiteral("Articles actifs"), QStringLiteral("Valeur du stock"),
                               QStringLiteral("Ventes (30 jours)"), QStringLiteral("Marge brute (30 jours)") };
    for (int i = 0; i < labels.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(labels[i], frame), 1);
        auto* value = new QLabel(values[i], frame);
        value->setStyleSheet(QStringLiteral("font-weight: 600;"));
        row->addWidget(value);
        layout->addLayout(row);
    }
    m_figures << values;
    return frame;
}

// Lists the entries in menu order, by right: with only supermarket.delete the result is the single
// entry for deletion; without a session it is empty and card() leaves the menu button out.
QStringList AislesPage::menuActions() const
{
    const AppSession* session = m_context.currentSession();
    QStringList actions;
    if (session && session->can(QStringLiteral("supermarket.update")))
        actions << ::tr(QStringLiteral("Familles du rayon…")) << ::tr(QStringLiteral("Renommer / ordre"));
    if (session && session->can(QStringLiteral("supermarket.delete")))
        actions << ::tr(QStringLiteral("Supprimer"));
    return actions;
}

// Creates an aisle when none is given and changes the given one otherwise; saveAisle tells the two
// apart by an absent or present id.
void AislesPage::editAisle(const std::optional<Aisle>& aisle)
{
    // The dialog runs its own event loop, during which the page can be destroyed; the guarded
    // pointer is then null and the method ends without touching the page.
    QPointer<AislesPage> self(this);
    const std::optional<AisleInput> input = AisleDialog::ask(aisle, this);
    if (!input || !self)
        return;
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] {
        m_context.service<SupermarketService>().saveAisle(session, input->code,
                                                          aisle ? std::optional<QString>(aisle->id) : std::nullopt,
                                                          input->name, input->position);
    });
}

// Writes only the difference between the families the view had and those now checked. With A and B
// before and B and C checked, C is added, A is removed and B is not written.
void AislesPage::assignFamilies(const AisleView& view)
{
    QPointer<AislesPage> self(this);
    const std::optional<QSet<QString>> checked = AisleFamiliesDialog::ask(view, m_allCategories, this);
    // An absent result stops here; an empty set goes on and takes every family of the view out of
    // the aisle.
    if (!checked || !self)
        return;
    QSet<QString> before;
    for (const Category& category : view.categories)
        before.insert(category.id);
    const QSet<QString> added = *checked - before;
    const QSet<QString> removed = before - *checked;
    const AppSession session = m_context.requireSession();
    SupermarketService& service = m_context.service<SupermarketService>();
    runGuarded(
        this,
        [&] {
            // Two transactions: a family taken from another aisle simply changes aisle.
            service.assignCategories(session, view.aisle.id, added);
            // An absent aisle id leaves the families without an aisle. No family is in both sets,
            // so neither call undoes the other.
            service.assignCategories(session, std::nullopt, removed);
        },
        ::tr(QStringLiteral("Familles du rayon mises à jour.")));
}

void AislesPage::removeAisle(const Aisle& aisle)
{
    QPointer<AislesPage> self(this);
    // The || tests self only after confirm() has returned, which matters because the page may be
    // destroyed while the question is open.
    if (!confirm(this, QStringLiteral("Supprimer le rayon"),
                 ::tr(QStringLiteral("Les familles de « {a} » resteront sans rayon."), { { QStringLiteral("a"), aisle.name } }),
                 QStringLiteral("Supprimer"))
        || !self)
        return;
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] { m_context.service<SupermarketService>().deleteAisle(session, aisle.id); });
}

bool AislesPage::showsEmptyState() const
{
    return m_stack->showsEmptyState();
}

QString AislesPage::failureMessage() const
{
    return m_stack->failureMessage();
}
