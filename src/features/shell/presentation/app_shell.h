#pragma once

// The frame around every page after sign-in: the dark sidebar with the entries of the enabled
// modules the user may use, the top bar (shop, computer, lock button, account menu, update chip)
// and the page. The point of sale can fill the window. After a period without activity, or at once on
// the lock button, a lock screen hides everything until the user types his password again or
// switches user. Open dialogs stay open and alive under an opaque cover, their typing kept.

#include "core/router/shell_frame.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <vector>

class AppContext;
class AppRouter;
class LockCover;
class LockScreen;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Sidebar;

class AppShell final : public ShellFrame
{
    Q_OBJECT

public:
    AppShell(AppContext& context, AppRouter& router, std::chrono::milliseconds idleTimeout, QWidget* parent = nullptr);
    ~AppShell() override;

    // What the page being left still reads for itself in the background stops: the next page
    // is built and read without waiting for it.
    void leavingPage() override;
    void showPage(const QString& matchedLocation, QWidget* page) override;

    Sidebar* sidebar() const noexcept { return m_sidebar; }
    QWidget* topBar() const noexcept { return m_topBar; }
    QWidget* page() const noexcept { return m_page; }
    bool isLocked() const noexcept { return m_lock != nullptr; }
    LockScreen* lockScreen() const noexcept { return m_lock; }

    // Locks at once (the lock button).
    void lock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildFrame();
    void updateFullScreen();
    void resetIdle();
    void unlocked();
    bool isActivity(QObject* watched, QEvent* event) const;
    bool isInsideLock(QObject* watched) const;
    void placeLock();
    void switchUser();

    AppContext& m_context;
    AppRouter& m_router;
    QString m_location;
    Sidebar* m_sidebar;
    QWidget* m_topBar;
    QLabel* m_shopName;
    QLabel* m_computer;
    QToolButton* m_account;
    QWidget* m_pageArea;
    QVBoxLayout* m_pageLayout;
    QWidget* m_page = nullptr;
    QTimer m_idle;
    LockScreen* m_lock = nullptr;
    // One cover per window open at the lock (the shell's window included), removed on unlock.
    std::vector<QPointer<LockCover>> m_covers;
    // The window that had the keyboard before the lock; it gets it back on unlock.
    QPointer<QWidget> m_activeBeforeLock;
    // The event loop depth the shell was built at: deeper loops are dialogs run by its screens.
    int m_loopLevel = 0;
};
