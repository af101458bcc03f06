/*
 * Lists the salon's staff and services in two cards and opens the dialogs that edit them. Two
 * watched queries feed the lists: each resultsChanged rebuilds its whole card, so the actions only
 * write through BeautyService and do not touch the rows themselves. The session's rights decide
 * which buttons and menus are built at all. The constructor must build the cards before the first
 * redraw, because card() is what sets the row layouts that the redraws fill.
 */
#include "features/beauty/presentation/pages/beauty_team_page.h"

#include "features/beauty/data/beauty_service.h"
#include "features/beauty/domain/salon_time.h"
#include "features/beauty/presentation/widgets/salon_session.h"
#include "features/beauty/presentation/widgets/team_editors.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

QString percentText(qint64 rateBp) { return percentInput(rateBp); }

namespace {

// Builds a framed card and hands back, through `rows`, the layout its rows go into. The heading
// stays outside that layout, so clearing the rows leaves it and its button in place. `action` may
// be null, for a session that may not add anything.
QFrame* card(const QString& heading, QPushButton* action, QVBoxLayout*& rows, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("role", "card");
    auto* layout = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(::tr(heading), frame);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    top->addWidget(title, 1);
    if (action)
        top->addWidget(action);
    layout->addLayout(top);
    rows = new QVBoxLayout;
    layout->addLayout(rows);
    // Takes up the spare height, so the rows stay at the top when the other card is the taller
    // one.
    layout->addStretch(1);
    return frame;
}

// One row: an optional badge, a title over a detail line, an optional trailing text and menu.
QWidget* row(QWidget* badge, const QString& title, bool struck, const QString& detail, const QString& trailing,
             QToolButton* menu)
{
    // Built without a parent: the caller's addWidget() gives it one. The badge, built the same
    // way, is taken over by this widget through its layout.
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("teamRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 4, 0, 4);
    if (badge)
        layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, widget);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    if (struck)
        titleLabel->setStyleSheet(QStringLiteral("text-decoration: line-through;"));
    auto* detailLabel = new QLabel(detail, widget);
    detailLabel->setObjectName(QStringLiteral("rowDetail"));
    detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    texts->addWidget(titleLabel);
    texts->addWidget(detailLabel);
    layout->addLayout(texts, 1);
    if (!trailing.isEmpty()) {
        auto* amount = new QLabel(trailing, widget);
        amount->setStyleSheet(QStringLiteral("font-weight: 600;"));
        layout->addWidget(amount);
    }
    if (menu) {
        menu->setParent(widget);
        layout->addWidget(menu);
    }
    return widget;
}

// Makes the button that opens `menu` just below itself, and takes ownership of the menu, so that
// clearing a row deletes both.
QToolButton* menuButton(QMenu* menu)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("rowMenu"));
    button->setText(QStringLiteral("⋮"));
    button->setFixedSize(32, 32);
    // The flag must be given again: a plain setParent() drops the window type, and the menu would
    // become a child drawn inside the button instead of a popup.
    menu->setParent(button, Qt::Popup);
    QObject::connect(button, &QToolButton::clicked, button,
                     [button, menu] { menu->exec(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

// A disc with the first letter of the member's name on the member's colour; an empty name leaves
// the disc blank. The radius of 16 is half the fixed side of 32, which makes the square round.
QLabel* badge(const BeautyStaffMember& member)
{
    auto* label = new QLabel(member.fullName.left(1).toUpper());
    label->setFixedSize(32, 32);
    label->setAlignment(Qt::AlignCenter);
    // name() writes the colour as #rrggbb, so the alpha stored with the member has no effect here.
    label->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 16px; font-weight: bold;")
                             .arg(QColor::fromRgba(static_cast<quint32>(member.color)).name()));
    return label;
}

} // namespace

BeautyTeamPage::BeautyTeamPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("beautyTeamPage"));
    // Without this right both buttons stay null, which card() accepts; callers of addStaffButton()
    // and addServiceButton() must expect null too.
    if (sessionCan(context, QStringLiteral("beauty.create"))) {
        m_addStaff = new QPushButton(::tr(QStringLiteral("Employé")), this);
        m_addStaff->setObjectName(QStringLiteral("addStaff"));
        m_addStaff->setIcon(appIcon(AppIconKind::personAdd, AppTheme::light().primary()));
        connect(m_addStaff, &QPushButton::clicked, this, [this] { editStaff(std::nullopt); });
        m_addService = new QPushButton(::tr(QStringLiteral("Prestation")), this);
        m_addService->setObjectName(QStringLiteral("addService"));
        m_addService->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
        connect(m_addService, &QPushButton::clicked, this, [this] { editService(std::nullopt); });
    }
    auto* content = new QWidget;
    // A plain QBoxLayout, as resizeEvent() changes its direction while the page is in use.
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->addWidget(card(QStringLiteral("Équipe"), m_addStaff, m_staffRows, content), 1);
    m_cards->addWidget(card(QStringLiteral("Prestations"), m_addService, m_serviceRows, content), 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Équipe et prestations"),
                                       QStringLiteral("Les durées servent à l'agenda ; la commission d'une prestation "
                                                      "remplace le taux de l'employé."),
                                       {}, scroll, this));
    // The session and the service are fetched inside the try, so the page can still be built when
    // either throws. A query pointer left null makes its redraw show the empty text.
    try {
        const QString shop = context.requireSession().establishment.id;
        BeautyService& service = context.service<BeautyService>();
        m_staffQuery = service.watchStaff(shop, false, this);
        m_servicesQuery = service.watchServices(shop, this);
        connect(m_staffQuery, &WatchedQuery::resultsChanged, this, &BeautyTeamPage::redrawStaff);
        connect(m_servicesQuery, &WatchedQuery::resultsChanged, this, &BeautyTeamPage::redrawServices);
    } catch (...) {
        // Both lists are taken as empty.
    }
    // Draws the current state once, without waiting for a change to be signalled.
    redrawStaff();
    redrawServices();
}

void BeautyTeamPage::resizeEvent(QResizeEvent* event)
{
    // Uses the size carried by the event: a width of 1000 still stacks the cards, 1001 puts them
    // side by side.
    m_cards->setDirection(event->size().width() > 1000 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}

// Rebuilds all staff rows from the query's present results. Nothing is kept between two calls, so
// rights are also read again each time.
void BeautyTeamPage::redrawStaff()
{
    clearLayout(m_staffRows);
    const std::vector<BeautyStaffMember> staff = m_staffQuery ? BeautyService::staffOf(*m_staffQuery)
                                                              : std::vector<BeautyStaffMember> {};
    if (staff.empty())
        m_staffRows->addWidget(new QLabel(::tr(QStringLiteral("Aucun employé."))));
    const bool canUpdate = sessionCan(m_context, QStringLiteral("beauty.update"));
    for (const BeautyStaffMember& member : staff) {
        QStringList pieces { QStringLiteral("Commission ") + percentText(member.commissionBp) + QStringLiteral(" %") };
        if (member.phone)
            pieces << *member.phone;
        if (!member.isActive)
            pieces << QStringLiteral("Inactif");
        QToolButton* menu = nullptr;
        if (canUpdate) {
            auto* actions = new QMenu;
            // The action runs long after this loop, when `staff` is gone, so it holds its own copy
            // of the member.
            actions->addAction(::tr(QStringLiteral("Modifier")), this, [this, member] { editStaff(member); });
            // The label and the value sent both come from the state drawn: an active member gets
            // "Désactiver", which sends false. The row is drawn anew when the query reports the
            // change.
            actions->addAction(::tr(member.isActive ? QStringLiteral("Désactiver") : QStringLiteral("Réactiver")), this,
                               [this, member] {
                                   runGuarded(this, [&] {
                                       m_context.service<BeautyService>().setStaffActive(m_context.requireSession(),
                                                                                          member.id, !member.isActive);
                                   });
                               });
            menu = menuButton(actions);
        }
        // Inactive members keep their row, struck through, since its menu is where they are
        // reactivated.
        m_staffRows->addWidget(row(badge(member), member.fullName, !member.isActive,
                                   pieces.join(QStringLiteral(" · ")), QString(), menu));
    }
}

// Rebuilds all service rows in the same way as redrawStaff(), with the sale price of the linked
// product as trailing text.
void BeautyTeamPage::redrawServices()
{
    clearLayout(m_serviceRows);
    const std::vector<ServiceView> services = m_servicesQuery ? BeautyService::serviceViewsOf(*m_servicesQuery)
                                                              : std::vector<ServiceView> {};
    if (services.empty())
        m_serviceRows->addWidget(new QLabel(::tr(QStringLiteral("Aucune prestation : coupe, brushing, tresses, manucure…"))));
    const bool canUpdate = sessionCan(m_context, QStringLiteral("beauty.update"));
    const bool canDelete = sessionCan(m_context, QStringLiteral("beauty.delete"));
    const AppSession* session = signedInSession(m_context);
    for (const ServiceView& view : services) {
        QStringList pieces { duration(view.service.durationMinutes) };
        // Shown only when the service has a rate of its own; without one, the member's rate
        // applies and the row gives just the duration.
        if (view.service.commissionBp)
            pieces << QStringLiteral("commission ") + percentText(*view.service.commissionBp) + QStringLiteral(" %");
        QToolButton* menu = nullptr;
        if (canUpdate) {
            auto* actions = new QMenu;
            actions->addAction(::tr(QStringLiteral("Modifier")), this, [this, view] { editService(view); });
            // Removal is an entry of the menu built for beauty.update, so it takes both rights to
            // see it.
            if (canDelete)
                actions->addAction(::tr(QStringLiteral("Retirer")), this, [this, view] {
                    // The confirmation waits for the user, and the page may be destroyed
                    // meanwhile. The guard is tested after confirm() returns, before `this` is
                    // used again.
                    QPointer<BeautyTeamPage> self(this);
                    if (!confirm(this, QStringLiteral("Retirer la prestation"),
                                 ::tr(QStringLiteral("« {a} » ne sera plus proposée à la réservation."),
                                      { { QStringLiteral("a"), view.product.name } }),
                                 QStringLiteral("Retirer"))
                        || !self)
                        return;
                    runGuarded(this, [&] {
                        m_context.service<BeautyService>().removeService(m_context.requireSession(), view.service.id);
                    });
                });
            menu = menuButton(actions);
        }
        m_serviceRows->addWidget(row(nullptr, view.product.name, false, pieces.join(QStringLiteral(" · ")),
                                     formatMoney(session, view.product.salePrice), menu));
    }
}

// Edits the given service, or creates one when `existing` is empty. The submit handler may capture
// locals by reference because exec() keeps this call, and so those locals, alive until the dialog
// closes.
void BeautyTeamPage::editService(const std::optional<ServiceView>& existing)
{
    const AppSession* session = signedInSession(m_context);
    ServiceEditorDialog dialog(session, existing, this);
    dialog.setSubmit([&] {
        return runGuarded(&dialog, [&] {
            const ServiceTexts texts = dialog.texts();
            const std::optional<qint64> price = parseMoney(session, texts.price);
            bool whole = false;
            // toLongLong() gives 0 on failure, which `whole` tells apart from a typed 0: "45" is
            // accepted, while "1h30" or an empty field clears the flag.
            const qint64 minutes = texts.duration.trimmed().toLongLong(&whole);
            // An empty field means no rate of its own and is valid. Text that can't be parsed
            // gives nullopt as well, so the check below looks at the text again: "" passes, "abc"
            // is refused.
            const std::optional<qint64> commission =
                texts.commission.trimmed().isEmpty() ? std::nullopt : parsePercentBp(texts.commission);
            const std::optional<qint64> tax = parsePercentBp(texts.tax);
            // Thrown before any service call, so nothing is written on a bad entry, and inside
            // runGuarded() with the dialog as its parent. The optionals are dereferenced only
            // after this test.
            if (!price || !whole || (!texts.commission.trimmed().isEmpty() && !commission) || !tax)
                throw ValidationException(::tr(QStringLiteral("Prix, durée ou taux invalide.")));
            const ServiceInput input { .name = texts.name, .price = *price, .durationMinutes = minutes,
                                       .commissionBp = commission, .taxRateBp = *tax };
            BeautyService& service = m_context.service<BeautyService>();
            if (existing)
                service.updateService(m_context.requireSession(), existing->service.id, input);
            else
                service.createService(m_context.requireSession(), input);
        });
    });
    dialog.exec();
}

// Edits the given member, or adds one when `existing` is empty. Both go through saveStaff(), which
// gets an id only for a member that exists.
void BeautyTeamPage::editStaff(const std::optional<BeautyStaffMember>& existing)
{
    // Picks a proposed colour by the clock's milliseconds: 437 % 8 is 5, the sixth entry. The
    // palette must hold at least eight colours. What is saved is the colour the dialog reports on
    // submit.
    const quint32 colour = staffPalette[SystemClock().now().time().msec() % 8];
    StaffEditorDialog dialog(existing, colour, this);
    dialog.setSubmit([&] {
        return runGuarded(&dialog, [&] {
            const std::optional<qint64> commission = parsePercentBp(dialog.commissionField()->text());
            // Unlike a service, a member can't go without a rate, so a missing value is refused
            // whatever the text was.
            if (!commission)
                throw ValidationException(::tr(QStringLiteral("Taux de commission invalide (0 à 100 %).")));
            const StaffInput input { .id = existing ? std::optional<QString>(existing->id) : std::nullopt,
                                     .fullName = dialog.nameField()->text(),
                                     .phone = dialog.phoneField()->text(),
                                     .commissionBp = *commission,
                                     .color = dialog.colour(),
                                     .userId = existing ? existing->userId : std::nullopt };
            m_context.service<BeautyService>().saveStaff(m_context.requireSession(), input);
        });
    });
    dialog.exec();
}
