#pragma once

// Scaffolding: the page a route shows until its real screen exists. The user sees the label of
// the menu entry that leads there and "Écran en préparation."; the screen the route stands for
// and what the route would hand to it are kept as properties, so that the router, the guard and
// the sidebar can be built and tried before the screens themselves. It does nothing else and is
// replaced route by route as the screens land.

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class PlaceholderPage final : public QWidget
{
    Q_OBJECT

public:
    // A value the route passes to its screen: its name and its text, or nothing when absent.
    using Argument = std::pair<QString, std::optional<QString>>;

    // `screenName` is the class name of the screen to come ("PosPage"); `arguments` are what the
    // route gives it, in the screen's parameter order; `label` is the French label of the menu
    // entry that governs the route (empty when none does), shown translated.
    explicit PlaceholderPage(QString screenName, std::vector<Argument> arguments = {}, const QString& label = {},
                             QWidget* parent = nullptr);

    const QString& screenName() const { return m_screenName; }
    const std::vector<Argument>& arguments() const { return m_arguments; }

private:
    QString m_screenName;
    std::vector<Argument> m_arguments;
};
