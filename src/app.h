#pragma once

#include <QWidget>

class AppContext;

// The root view of the application inside the provider container: it applies the interface
// language's locale and builds the screens below it, and builds them again, whole, when the
// language changes (what screens held in memory is dropped; the current place is kept).
class OstrelApp final : public QWidget
{
    Q_OBJECT

public:
    explicit OstrelApp(AppContext& context, QWidget* parent = nullptr);

    AppContext& context() const noexcept { return m_context; }
    // The tree below the root, replaced on every rebuild.
    QWidget* content() const noexcept { return m_content; }

    // Builds the whole tree again in the current language.
    void rebuild();

private:
    AppContext& m_context;
    QWidget* m_content = nullptr;
};
