#pragma once

// The modules screen: the core modules, then the business modules, each in catalogue order,
// one card per module with its icon, name, description and dependencies; a mandatory module is
// marked "Obligatoire", any other has a switch following the enabled set of the session's
// establishment. The switches move only with "settings.update"; a switch asks ModuleService and
// goes on showing the stored state, so a refusal leaves it as it was.

#include <QHash>
#include <QWidget>

class ActiveSwitch;
class AppContext;

class ModulesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ModulesPage(AppContext& context, QWidget* parent = nullptr);

    // The switch of the module `code`; null for a mandatory or unknown module.
    ActiveSwitch* switchOf(const QString& code) const { return m_switches.value(code, nullptr); }

    // Runs enable or disable for `code` as the switch does, refusals as notices.
    void requestEnabled(const QString& code, bool enabled);

private:
    void showEnabled();

    AppContext& m_context;
    QHash<QString, ActiveSwitch*> m_switches;
};
