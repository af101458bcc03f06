#pragma once

// The frame around every page after sign-in: the dark sidebar with the entries of the enabled
// modules the user may use, the top bar (shop, computer, lock button, account menu) and the
// page. The point of sale can fill the window. After a period without activity, or at once on
// the lock button, a lock screen hides everything (open dialogs included) until the user types
// his password again or switches user.

#include "core/router/shell_frame.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <vector>

class AppContext;
class AppRouter;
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
    // Windows hidden while locked, shown again on unlock.
    std::vector<QPointer<QWidget>> m_hidden;
};
