#pragma once

#include <QWidget>

#include <memory>

class AppContext;
class AppRouter;
class RestoreStatusLine;
class RouterView;

// The root view of the application inside the provider container. It holds the router for the
// whole run and shows what the router shows; when the interface language changes it builds the
// whole tree below it again (what screens held in memory is dropped; the router, and so the
// current location, stays).
class OstrelApp final : public QWidget
{
    Q_OBJECT

public:
    explicit OstrelApp(AppContext& context, QWidget* parent = nullptr);
    ~OstrelApp() override;

    AppContext& context() const noexcept { return m_context; }
    AppRouter& router() const noexcept { return *m_router; }
    // The tree below the root, replaced on every rebuild.
    RouterView* content() const noexcept { return m_content; }
    // The line about a restore that waits or was just applied, above every screen.
    RestoreStatusLine* restoreLine() const noexcept { return m_restoreLine; }

    // Builds the whole tree again in the current language.
    void rebuild();

private:
    AppContext& m_context;
    std::unique_ptr<AppRouter> m_router;
    RouterView* m_content = nullptr;
    RestoreStatusLine* m_restoreLine = nullptr;
};
