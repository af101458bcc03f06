#pragma once

// A module described as plain data: the catalogue files fill one ModuleDescriptor per module
// with designated initialisers and wrap it in a DeclarativeModule, which the registry holds.
//
//   std::make_shared<DeclarativeModule>(ModuleDescriptor {
//       .id = QStringLiteral("hotel"),
//       .name = QStringLiteral("Hôtel"),
//       …
//   });
//
// The descriptor holds no behaviour beyond its route builders and contributions; every rule over modules
// (resolution, recommendation, the switch-off check) lives in ModuleRegistry.

#include "core/modules/business_module.h"

#include <QString>
#include <QStringList>

#include <vector>

// The fields of a module, in the order a descriptor writes them; see BusinessModule for the
// meaning of each.
struct ModuleDescriptor {
    QString id;
    QString name;
    QString description;
    ModuleType type = ModuleType::core;
    IconName icon;
    bool mandatory = false;
    QStringList dependencies;
    QStringList activities;
    QStringList actions;
    std::vector<NavigationItem> navigation;
    std::vector<RouteBuilder> routeBuilders;
    SettingsCardList settingsCards;
    std::vector<ModuleContribution> contributions;
};

class DeclarativeModule final : public BusinessModule
{
public:
    // Takes the descriptor as it is; an empty id is a programming error (asserted).
    explicit DeclarativeModule(ModuleDescriptor descriptor);

    const QString& id() const override { return m_descriptor.id; }
    const QString& name() const override { return m_descriptor.name; }
    const QString& description() const override { return m_descriptor.description; }
    ModuleType type() const override { return m_descriptor.type; }
    const IconName& icon() const override { return m_descriptor.icon; }
    bool mandatory() const override { return m_descriptor.mandatory; }
    const QStringList& dependencies() const override { return m_descriptor.dependencies; }
    const QStringList& activities() const override { return m_descriptor.activities; }
    const QStringList& actions() const override { return m_descriptor.actions; }
    const std::vector<NavigationItem>& navigation() const override { return m_descriptor.navigation; }
    const std::vector<RouteBuilder>& routeBuilders() const override { return m_descriptor.routeBuilders; }
    const SettingsCardList& settingsCards() const override { return m_descriptor.settingsCards; }
    const std::vector<ModuleContribution>& contributions() const override { return m_descriptor.contributions; }

private:
    const ModuleDescriptor m_descriptor;
};
