#pragma once

#include <QWidget>

#include <memory>

class AppContext;

// The widget the runner's window shows: it holds the one root of the moment (the recovery
// screen, the application or the failure screen) and replaces it whole when start-up moves on.
// It also keeps the provider container alive for the run.
class RootHost final : public QWidget
{
    Q_OBJECT

public:
    explicit RootHost(QWidget* parent = nullptr);
    ~RootHost() override;

    // Replaces the current root by `root` (taken over). The old one is deleted later, so that a
    // root may hand over from inside one of its own actions.
    void showRoot(QWidget* root);
    QWidget* root() const noexcept { return m_root; }

    void keepContext(std::unique_ptr<AppContext> context);
    AppContext* context() const noexcept { return m_context.get(); }

private:
    QWidget* m_root = nullptr;
    std::unique_ptr<AppContext> m_context;
};
