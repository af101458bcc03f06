/*
 * Shows the establishment's bills in force as expandable cards and lets permitted sessions create,
 * edit or delete them. The constructor builds a stack of three pages (failure, empty, list) and
 * then starts a watched query; its result signal leads to a rebuild that recreates every card from
 * fresh views. Edits and deletions do not touch the cards themselves: the change comes back
 * through the query. Errors while loading end up as text on the failure page.
 */
#include "features/production/presentation/pages/boms_page.h"

#include "features/production/data/production_service.h"
#include "features/production/presentation/widgets/bom_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns the exception for a missing session into a null pointer, so widgets can be built without
// one; callers test it before asking for permissions. The pointer refers to the context's own
// session, not to a copy.
const AppSession* sessionOf(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

QLabel* secondary(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    return label;
}

} // namespace

BomsPage::BomsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("bomsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Permissions are read once here, so the button does not follow a later change of session.
    // Without a session the page is still built, and watch() then shows the failure.
    const AppSession* session = sessionOf(m_context);
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("production.update"))) {
        // The leading :: selects the application's translation function; inside a QObject subclass
        // a plain tr would resolve to QObject's static member.
        m_newButton = new QPushButton(::tr(QStringLiteral("Nomenclature")));
        m_newButton->setObjectName(QStringLiteral("newBomButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
        actions << m_newButton;
    }

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::boxTree,
                             QStringLiteral("Aucune nomenclature : décrivez les matières de vos produits fabriqués."), nullptr,
                             m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_cards = new QVBoxLayout(m_list);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(10);
    scroll->setWidget(m_list);
    // The order matters: rebuild() reaches the scroll area as index 2 of the stack.
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    layout->addWidget(new PageScaffold(QStringLiteral("Nomenclatures"),
                                       QStringLiteral("Matières et composants de chaque produit fabriqué, coût de revient estimé."),
                                       actions, m_stack, this));
    // Last, because it may fill the cards or switch the stack at once, and both must exist by
    // then.
    watch();
}

// Whatever is thrown here is caught and shown, so a failing service or an absent session does not
// escape the constructor. The query is parented to the page and ends with it.
void BomsPage::watch()
{
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<ProductionService>().watchBoms(session.establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &BomsPage::rebuild);
        // The failure page is not final: the next successful rebuild() selects the list or the
        // empty state again.
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
        // Draws what the query holds now instead of waiting for its next signal.
        rebuild();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

// Reads the new views before removing anything, so when reading fails the previous cards, views
// and subtitles stay intact behind the failure page.
void BomsPage::rebuild()
{
    try {
        m_views = m_context.service<ProductionService>().bomViewsOf(*m_query);
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A rebuild can be set off from a click on a button inside one of these cards, so the
            // card is deleted later rather than under its own signal. Hiding it first keeps the
            // old card from showing until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete its
        // widget. The trailing stretch has no widget and is cleared here too.
        delete item;
    }
    m_subtitles.clear();
    for (const BomView& view : m_views)
        m_cards->addWidget(card(view));
    m_cards->addStretch(1);
    m_stack->setCurrentWidget(m_views.empty() ? m_empty : m_stack->widget(2));
}

QWidget* BomsPage::card(const BomView& view)
{
    const AppSession* session = sessionOf(m_context);
    auto* frame = new QFrame(m_list);
    frame->setProperty("role", "card");
    auto* layout = new QVBoxLayout(frame);
    auto* header = new QHBoxLayout;
    auto* expand = new QToolButton(frame);
    expand->setCheckable(true);
    expand->setIcon(appIcon(AppIconKind::chevronRight, AppTheme::light().secondaryText()));
    header->addWidget(expand, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(view.product.name, frame);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    // The public price includes tax but the margin is taken on the net price: with a price of
    // 12000, a tax of 2000 basis points and a unit cost of 2500, the net is 10000 and the margin
    // 7500 basis points.
    const QString subtitle = ::tr(QStringLiteral("Pour {a} · {b} matière(s) · coût unitaire {c} · prix public {d} · marge {e}"),
                                  { { QStringLiteral("a"), Qty::format(view.bom.outputQuantity) },
                                    { QStringLiteral("b"), QString::number(view.lines.size()) },
                                    { QStringLiteral("c"), formatMoney(session, view.unitCost()) },
                                    { QStringLiteral("d"), formatMoney(session, view.product.salePrice) },
                                    { QStringLiteral("e"), marginText(view.marginBp()) } });
    m_subtitles << subtitle;
    texts->addWidget(secondary(subtitle, frame));
    header->addLayout(texts, 1);
    if (session && session->can(QStringLiteral("production.update"))) {
        auto* edit = new QToolButton(frame);
        edit->setToolTip(::tr(QStringLiteral("Modifier")));
        edit->setIcon(appIcon(AppIconKind::document, AppTheme::light().primary()));
        // Captures the view by value, because the next rebuild replaces m_views and would leave a
        // reference dangling.
        connect(edit, &QToolButton::clicked, this, [this, view] { openDialog(view); });
        header->addWidget(edit, 0, Qt::AlignTop);
        // Nested in the update check, so the delete button appears only for a session holding both
        // permissions.
        if (session->can(QStringLiteral("production.delete"))) {
            auto* remove = new QToolButton(frame);
            remove->setToolTip(::tr(QStringLiteral("Supprimer")));
            remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().error()));
            connect(remove, &QToolButton::clicked, this, [this, view] { this->remove(view); });
            header->addWidget(remove, 0, Qt::AlignTop);
        }
    }
    layout->addLayout(header);

    auto* details = new QWidget(frame);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(36, 0, 0, 0);
    for (const auto& [item, material] : view.lines) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(material.name, details), 1);
        row->addWidget(secondary(::tr(QStringLiteral("Coût d'achat {a}"), { { QStringLiteral("a"), formatMoney(session, material.purchasePrice) } }),
                                 details));
        auto* quantity = new QLabel(Qty::format(item.quantity), details);
        quantity->setMinimumWidth(70);
        quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(quantity);
        detailsLayout->addLayout(row);
    }
    // These figures are for a whole batch, unlike the unit cost in the subtitle: materials 3000,
    // labour 1500 and overhead 500 make a batch of 5000, or 2500 per unit when the output is 2000.
    const qint64 material = view.materialCost();
    detailsLayout->addWidget(secondary(
        ::tr(QStringLiteral("Matières {a} · main-d'œuvre {b} · frais {c} · lot {d}"),
             { { QStringLiteral("a"), formatMoney(session, material) },
               { QStringLiteral("b"), formatMoney(session, view.bom.laborCost) },
               { QStringLiteral("c"), formatMoney(session, view.bom.overheadCost) },
               { QStringLiteral("d"), formatMoney(session, material + view.bom.laborCost + view.bom.overheadCost) } }),
        details));
    if (view.bom.notes)
        detailsLayout->addWidget(secondary(*view.bom.notes, details));
    // Starts hidden to match the unchecked arrow; from then on the toggle alone drives the
    // visibility.
    details->hide();
    connect(expand, &QToolButton::toggled, details, &QWidget::setVisible);
    layout->addWidget(details);
    return frame;
}

// In card order, and still those of the last successful rebuild while a failure is shown.
QStringList BomsPage::subtitles() const
{
    return m_subtitles;
}

// Without a view the dialog starts a new bill, otherwise it receives the card's copy, which may be
// older than the stored one.
void BomsPage::openDialog(const std::optional<BomView>& view)
{
    BomDialog dialog(m_context, view, window());
    dialog.exec();
}

void BomsPage::remove(const BomView& view)
{
    // The confirmation runs its own event loop, during which the page may be destroyed; the
    // guarded pointer detects that before any member is used.
    QPointer<BomsPage> self(this);
    if (!confirm(this, QStringLiteral("Supprimer"),
                 ::tr(QStringLiteral("Supprimer la nomenclature de « {a} » ?"), { { QStringLiteral("a"), view.product.name } })))
        return;
    if (!self)
        return;
    const QString id = view.bom.id;
    // The session is requested inside the guarded call, so its absence is reported like a refusal
    // by the service.
    runGuarded(this, [&] { m_context.service<ProductionService>().removeBom(m_context.requireSession(), id); });
}

bool BomsPage::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

QString BomsPage::failureMessage() const
{
    // The label keeps its last text after a recovery, so the text counts only while its page is
    // the current one.
    return m_stack->currentWidget() == m_failure ? m_failure->text() : QString();
}
