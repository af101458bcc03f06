#pragma once

#include <QWidget>

#include <functional>

class AppRouter;
class ShellFrame;

// Shows what the router shows: a top-level page, a page inside the shell (the frame is kept
// between shell pages and made anew when the user comes back from a top-level page), or the
// page for a location that no route matches.
class RouterView final : public QWidget
{
    Q_OBJECT

public:
    using ShellBuilder = std::function<ShellFrame*(QWidget* parent)>;

    RouterView(AppRouter& router, ShellBuilder shellBuilder, QWidget* parent = nullptr);

    QWidget* currentPage() const noexcept { return m_page; }
    ShellFrame* shell() const noexcept { return m_shell; }

private:
    void render();
    void replaceTop(QWidget* widget);

    AppRouter& m_router;
    ShellBuilder m_shellBuilder;
    QWidget* m_top = nullptr;
    ShellFrame* m_shell = nullptr;
    QWidget* m_page = nullptr;
};
