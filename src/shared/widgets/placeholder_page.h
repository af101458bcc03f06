#pragma once

// Scaffolding: the page a route shows until its real screen exists. It names the screen the
// route stands for and lists what the route would hand to that screen, so that the router, the
// guard and the sidebar can be built and tried before the screens themselves. It does nothing
// else and is replaced route by route as the screens land.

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
    // route gives it, in the screen's parameter order.
    explicit PlaceholderPage(QString screenName, std::vector<Argument> arguments = {}, QWidget* parent = nullptr);

    const QString& screenName() const { return m_screenName; }
    const std::vector<Argument>& arguments() const { return m_arguments; }

private:
    QString m_screenName;
    std::vector<Argument> m_arguments;
};
