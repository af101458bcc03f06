/*
 * Builds the frame around the current page and guards it with the lock. A change of session or of
 * enabled modules runs rebuildFrame, which refills the sidebar and the top bar; showPage swaps the
 * page; both end in updateFullScreen, which hides or shows the frame from the state they left. One
 * event filter on the whole application serves two ends: it restarts the idle timer on activity,
 * and while m_lock is set it swallows input meant for anything but the lock screen. The lock is
 * left through unlocked, which removes the covers and goes on, or through switchUser, which closes
 * the other windows and signs out.
 */
#include "features/shell/presentation/app_shell.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/i18n/translation.h"
#include "core/platform/computer_name.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/providers/pos_fullscreen.h"
#include "core/router/app_router.h"
#include "core/security/session_notifier.h"

#include "core/theme/app_theme.h"
#include "features/auth/data/auth_service.h"
#include "features/shell/presentation/lock_cover.h"
#include "features/shell/presentation/lock_screen.h"
#include "features/shell/presentation/sidebar.h"
#include "features/sync/application/sync_controller.h"
#include "features/sync/presentation/sync_status_chip.h"
#include "features/updates/application/update_controller.h"
#include "features/updates/presentation/update_chip.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/initial_avatar.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/run_in_background.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace {

QIcon avatar(const QString& fullName)
{
    const AppTheme theme = AppTheme::light();
    return QIcon(initialAvatar(fullName, 64, theme.primary(), theme.onPrimary()));
}

} // namespace

// Builds the widgets once; what depends on the session is left empty here and filled by
// rebuildFrame, so later changes need no new frame.
AppShell::AppShell(AppContext& context, AppRouter& router, std::chrono::milliseconds idleTimeout, QWidget* parent)
    : ShellFrame(parent), m_context(context), m_router(router)
{
    setObjectName(QStringLiteral("appShell"));

    m_sidebar = new Sidebar(this);
    connect(m_sidebar, &Sidebar::entryChosen, this, [this](const QString& path) { m_router.go(path); });

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    const AppTheme::FrameColours colours = AppTheme::frame();
    // The multi-argument arg() fills all the places in one pass; %4 serves both the computer chip
    // and the hovered buttons.
    m_topBar->setStyleSheet(QStringLiteral(
        "#topBar { background: %1; border-bottom: 1px solid %2; }"
        "#topBar QLabel#shopName { font-size: 15px; font-weight: 600; color: %3; }"
        "#topBar #computerChip { background: %4; border-radius: 12px; }"
        "#topBar QLabel#computer { color: %5; }"
        "#topBar QToolButton { border: none; border-radius: 8px; padding: 4px 8px; background: transparent; }"
        "#topBar QToolButton:hover { background: %4; }"
        "#topBar QToolButton#accountMenu { padding-right: 26px; }")
                                .arg(cssColor(AppTheme::light().surface()), cssColor(colours.topBarBorder),
                                     cssColor(colours.title), cssColor(colours.chip), cssColor(colours.text)));
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(20, 10, 16, 10);
    bar->setSpacing(10);
    auto* shopIcon = new QLabel(m_topBar);
    shopIcon->setPixmap(appIcon(AppIconKind::storefront, colours.text).pixmap(20, 20));
    bar->addWidget(shopIcon);
    m_shopName = new QLabel(m_topBar);
    m_shopName->setObjectName(QStringLiteral("shopName"));
    bar->addWidget(m_shopName);
    bar->addSpacing(6);
    auto* chip = new QWidget(m_topBar);
    chip->setObjectName(QStringLiteral("computerChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setToolTip(::tr(QStringLiteral("Fonctionnement local : toutes les opérations sont enregistrées sur ce poste.")));
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 3, 12, 3);
    chipLayout->setSpacing(6);
    auto* offline = new QLabel(chip);
    offline->setPixmap(appIcon(AppIconKind::cloudOff, colours.quietText).pixmap(16, 16));
    chipLayout->addWidget(offline);
    m_computer = new QLabel(chip);
    m_computer->setObjectName(QStringLiteral("computer"));
    chipLayout->addWidget(m_computer);
    bar->addWidget(chip);
    bar->addStretch(1);
    auto* lockButton = new QToolButton(m_topBar);
    lockButton->setObjectName(QStringLiteral("lockButton"));
    lockButton->setIcon(appIcon(AppIconKind::lock, colours.icon));
    lockButton->setIconSize(QSize(20, 20));
    lockButton->setToolTip(::tr(QStringLiteral("Verrouiller")));
    connect(lockButton, &QToolButton::clicked, this, &AppShell::lock);
    bar->addWidget(lockButton);
    m_account = new QToolButton(m_topBar);
    m_account->setObjectName(QStringLiteral("accountMenu"));
    m_account->setToolTip(::tr(QStringLiteral("Compte")));
    m_account->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_account->setIconSize(QSize(28, 28));
    m_account->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_account);
    // The run's one update controller is built here, when the shell first shows after sign-in.
    bar->addWidget(new UpdateChip(m_context.service<UpdateController>(), m_topBar));
    // The run's one synchronisation controller too: its first build starts the automatic runs.
    SyncController& sync = m_context.service<SyncController>();
    // A shell built after a later sign-in finds the state already there and leaves the running
    // controller alone.
    if (!sync.state())
        sync.build();
    bar->addWidget(new SyncStatusChip(sync, m_topBar));

    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageLayout = new QVBoxLayout(m_pageArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    markNoticeOverlay(m_pageArea);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_topBar);
    right->addWidget(m_pageArea, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addLayout(right, 1);

    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &AppShell::rebuildFrame);
    connect(&m_context.enabledModules(), &EnabledModules::changed, this, &AppShell::rebuildFrame);
    connect(&m_context.posFullscreen(), &PosFullscreen::changed, this, &AppShell::updateFullScreen);

    // Single shot: once it has fired, it waits for resetIdle to start it again.
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTimeout);
    connect(&m_idle, &QTimer::timeout, this, &AppShell::lock);
    // Installed on the application, the filter also sees events of dialogs and of native windows,
    // which do not pass through the shell.
    qApp->installEventFilter(this);
    // switchUser compares the current depth with this one, so it has to be read here, before any
    // screen of the shell runs a dialog.
    m_loopLevel = QThread::currentThread()->loopLevel();
    resetIdle();
    // The signals connected above report only later changes, so the first fill is done by hand.
    rebuildFrame();
}

// Uncovers and closes what a lock left covered; after an unlock m_covers is empty and the loop
// does nothing.
AppShell::~AppShell()
{
    // Removed first, so that the events caused by closing windows below no longer reach a shell
    // being destroyed.
    qApp->removeEventFilter(this);
    // Windows left open under a lock belong to the session that is leaving: they are closed,
    // never shown again to whoever signs in next.
    // The cover of the shell's own window goes with the shell.
    for (const QPointer<LockCover>& cover : m_covers) {
        // The cover is a child of the window it hides, so its parent is that window. A window
        // destroyed meanwhile took its cover along, and the QPointer is null.
        QWidget* covered = cover ? cover->parentWidget() : nullptr;
        if (covered == nullptr)
            continue;
        delete cover.data();
        if (covered == window() || !covered->isVisible())
            continue;
        // reject() ends a dialog with the result "rejected", so that a caller waiting in exec()
        // gets an answer; other windows are simply closed.
        if (auto* dialog = qobject_cast<QDialog*>(covered))
            dialog->reject();
        else
            covered->close();
    }
}

void AppShell::leavingPage()
{
    // No page exists before the first showPage.
    if (m_page)
        stopBackgroundReadings(m_page);
}

// Takes over the page by giving it a parent. It must not be null, nor the page already shown,
// since that one is scheduled for deletion.
void AppShell::showPage(const QString& matchedLocation, QWidget* page)
{
    // Set before the rest: updateFullScreen below and any later rebuildFrame read it.
    m_location = matchedLocation;
    if (m_page) {
        // Hidden at once so that two pages do not share the area, but deleted later: the move may
        // have been started by a click inside the old page, whose handler is still running.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    page->setParent(m_pageArea);
    m_pageLayout->addWidget(page);
    page->show();
    // Moving between pages changes only the selected tile and the full-screen state.
    m_sidebar->setLocation(matchedLocation);
    updateFullScreen();
}

// Recomputes everything that depends on the session or the enabled modules. Without a session it
// returns and leaves the frame as it stands.
void AppShell::rebuildFrame()
{
    const std::optional<AppSession>& session = m_context.sessionNotifier().session();
    if (!session)
        return;
    // While the codes are not known, the set is empty and the sidebar gets no entries.
    const QSet<QString> enabled = m_context.enabledModules().codes().value_or(QSet<QString>());

    std::vector<NavigationItem> entries;
    for (const ModulePointer& module : m_context.moduleRegistry().all()) {
        if (!enabled.contains(module->id()))
            continue;
        for (const NavigationItem& item : module->effectiveNavigation()) {
            if (session->can(item.permission))
                entries.push_back(item);
        }
    }
    // Entries of all modules are merged by their order: the settings module's "Modules" (30) lands
    // just above its "Paramètres" (31). The stable sort keeps entries of equal order in registry
    // order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NavigationItem& a, const NavigationItem& b) { return a.order < b.order; });
    m_sidebar->setEntries(entries, m_location);

    m_shopName->setText(session->establishment.name);
    // Named as on every other screen: its own name, else "Poste P01".
    QVariant computerName;
    // The name is only decoration: if the query throws, computerName stays null, just as for a
    // NULL name, and the short code is shown instead.
    try {
        computerName = m_context.database().connection().selectValue(
            QStringLiteral("SELECT device_name FROM devices WHERE id = ?"), { session->deviceId });
    } catch (...) {
    }
    m_computer->setText(shownComputerName(computerName.isNull() ? std::nullopt : std::optional<QString>(computerName.toString()),
                                          session->deviceShortCode));
    m_account->setText(session->user.fullName);
    m_account->setIcon(avatar(session->user.fullName));

    auto* menu = new QMenu(m_account);
    auto* who = new QWidgetAction(menu);
    // The label shows rich text, so names are escaped: "A<B" would otherwise be read as markup.
    auto* label = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:%2'>%3</span>")
                                 .arg(session->user.fullName.toHtmlEscaped(), cssColor(AppTheme::frame().quietText),
                                      session->roleName.toHtmlEscaped()),
                             menu);
    label->setContentsMargins(12, 8, 12, 8);
    label->setEnabled(false);
    who->setDefaultWidget(label);
    who->setEnabled(false);
    menu->addAction(who);
    menu->addSeparator();
    QAction* signOut = menu->addAction(::tr(QStringLiteral("Se déconnecter")));
    signOut->setObjectName(QStringLiteral("signOut"));
    connect(signOut, &QAction::triggered, this, [this] { m_context.sessionNotifier().logout(); });
    // setMenu does not take ownership, and the old menu is a child of the button, so without this
    // each rebuild would leave one more alive. It is deleted later because it may still be open or
    // delivering a click.
    if (QMenu* old = m_account->menu())
        old->deleteLater();
    m_account->setMenu(menu);

    updateFullScreen();
}

// Hides the frame only when three things hold: the full-screen switch is on, the page is "/sales"
// and the "retail" module is known to be enabled. Going from "/sales" to "/settings" brings the
// frame back without touching the switch, so a return to "/sales" fills the window again.
void AppShell::updateFullScreen()
{
    const std::optional<QSet<QString>>& enabled = m_context.enabledModules().codes();
    const bool full = m_context.posFullscreen().isOn() && m_location == QStringLiteral("/sales") && enabled
                      && enabled->contains(QStringLiteral("retail"));
    m_sidebar->setVisible(!full);
    m_topBar->setVisible(!full);
}

void AppShell::resetIdle()
{
    // Starting a running timer restarts it with the full interval.
    m_idle.start();
}

// The order matters: popups are closed, then the open windows are covered, and only then is the
// lock screen created, so that it is not among the windows that get a cover.
void AppShell::lock()
{
    // Reached when the idle timer runs out while the lock is already up; a second lock would cover
    // the first.
    if (m_lock)
        return;
    const std::optional<AppSession>& session = m_context.sessionNotifier().session();
    const QString userId = session ? session->user.id : QString();
    m_activeBeforeLock = QApplication::activeWindow();
    // An open popup grabs mouse and keyboard, which the password field needs; nested menus are
    // closed one after another.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    // Nothing may stay readable or usable beside the lock, and nothing may be lost either:
    // every open window (the shell's own, dialogs modal or not) stays as it is under a cover.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        // Each cover belongs to the window it hides; m_covers only watches it.
        if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            m_covers.emplace_back(new LockCover(widget));
    }

    // The user's id is copied, so the check stays tied to whoever was signed in at the lock.
    // Without a session the id is empty, no password matches, and switching user is the way out.
    m_lock = new LockScreen(session ? session->user.fullName : QString(),
                            [this, userId](const QString& password) {
                                return !userId.isEmpty() && m_context.service<AuthService>().verifyPassword(userId, password);
                            },
                            this);
    connect(m_lock, &LockScreen::unlocked, this, &AppShell::unlocked);
    connect(m_lock, &LockScreen::switchUserRequested, this, &AppShell::switchUser);
    placeLock();
    m_lock->show();
    m_lock->raise();
    m_lock->activateWindow();
    m_lock->passwordField()->setFocus();
}

// Closes the other windows, then signs out. It may run several times through the timer below;
// m_lock and the covers stay until the shell goes, so input remains blocked meanwhile.
void AppShell::switchUser()
{
    // Only windows still open: a dialog rejected twice would tell its screen twice.
    for (const QPointer<LockCover>& cover : m_covers) {
        QWidget* covered = cover ? cover->parentWidget() : nullptr;
        if (covered == nullptr || covered == window() || !covered->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(covered))
            dialog->reject();
        else
            covered->close();
    }
    // A dialog in exec() returns into the screen that opened it: the sign-out, which replaces
    // that screen, waits until every such loop has ended.
    if (QThread::currentThread()->loopLevel() > m_loopLevel) {
        QTimer::singleShot(0, this, &AppShell::switchUser);
        return;
    }
    m_context.sessionNotifier().logout();
}

// The lock screen is a window of its own, so its geometry is in screen coordinates: a shell of
// 1200 by 800 whose corner lies at (100, 50) on the screen gives the rectangle (100, 50, 1200,
// 800).
void AppShell::placeLock()
{
    if (m_lock)
        m_lock->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void AppShell::unlocked()
{
    m_lock->hide();
    // Deleted later, because this slot runs inside a signal that the lock screen itself is
    // emitting.
    m_lock->deleteLater();
    // From here on eventFilter lets input through again and isLocked() is false.
    m_lock = nullptr;
    // The list is moved out first, so that m_covers is already empty while deleting the covers
    // sends events around.
    const std::vector<QPointer<LockCover>> covers = std::move(m_covers);
    m_covers.clear();
    for (const QPointer<LockCover>& cover : covers)
        delete cover.data();
    // Null when that window was destroyed under the lock, or when none was active.
    if (m_activeBeforeLock)
        m_activeBeforeLock->activateWindow();
    m_activeBeforeLock.clear();
    resetIdle();
}

// Tells whether an event restarts the idle timer. While unlocked m_lock is null and matches no
// widget's window.
bool AppShell::isActivity(QObject* watched, QEvent* event) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget->window() != window() && widget->window() != m_lock))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseMove:
        // A move with a button held is a drag, whose press has already counted.
        return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    default:
        return false;
    }
}

// Call only while locked: m_lock is used without a check.
bool AppShell::isInsideLock(QObject* watched) const
{
    // Input reaches the native window before Qt passes it to a widget, so the lock's own window
    // must be let through or its password field would get nothing.
    if (auto* qwindow = qobject_cast<QWindow*>(watched))
        return qwindow == m_lock->windowHandle();
    // Actions and shortcuts belong to the widget that holds them.
    for (QObject* object = watched; object != nullptr; object = object->parent()) {
        // The nearest widget upwards decides; an object with no widget above it counts as outside.
        if (object->isWidgetType())
            return static_cast<QWidget*>(object)->window() == m_lock;
    }
    return false;
}

bool AppShell::eventFilter(QObject* watched, QEvent* event)
{
    // Comes before the blocking, so typing in the lock screen restarts the timer too.
    if (isActivity(watched, event))
        resetIdle();
    if (m_lock) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
            // While locked only the lock screen takes input: covered windows, their shortcuts
            // included, are out of reach even for events sent to them directly.
            if (!isInsideLock(watched))
                return true;
            break;
        // A separate window does not follow the shell's when that is dragged, so it is placed
        // again.
        case QEvent::Move:
            if (watched == window())
                placeLock();
            break;
        default:
            break;
        }
    }
    return ShellFrame::eventFilter(watched, event);
}

// placeLock does nothing while unlocked.
void AppShell::resizeEvent(QResizeEvent* event)
{
    ShellFrame::resizeEvent(event);
    placeLock();
}
