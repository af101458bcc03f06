#pragma once

// Step 2 of the wizard: the modules. Under an explanation, two groups, "Socle commun" (core
// modules) and "Modules métiers" (business modules), each in the registry's order; every module
// is a row with its icon, a check box, its name and its description with what it requires.
// Ticking takes the module's dependencies and the mandatory modules with it; unticking drops
// the module alone; mandatory modules stay ticked.

#include <QHash>
#include <QWidget>

struct WizardAnswers;
class ModuleRegistry;
class QCheckBox;

class ModulesStep final : public QWidget
{
    Q_OBJECT

public:
    // `answers` and `registry` are borrowed and must outlive the step.
    ModulesStep(WizardAnswers& answers, const ModuleRegistry& registry, QWidget* parent = nullptr);

    QCheckBox* checkBox(const QString& code) const { return m_boxes.value(code); }

    // Shows the answers' modules (after the recommendation was refreshed, for instance).
    void sync();

private:
    QWidget* moduleRow(const QString& code, QWidget* parent);

    WizardAnswers& m_answers;
    const ModuleRegistry& m_registry;
    QHash<QString, QCheckBox*> m_boxes;
};

// The line under a module's name: its description, then "  •  requiert : " and the names of its
// dependencies joined by ", " when it has some (a code the registry lacks shows as the code).
QString moduleSubtitle(const ModuleRegistry& registry, const QString& code);
