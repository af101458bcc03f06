#pragma once

// A new task of one work order: its description and, at will, its technician. A refusal keeps
// the dialog open with what was typed. Beside it, the task flows of the order page: the time
// spent typed in minutes, and the technician chosen in a list ("— Personne" unassigns).

#include "features/workshop/domain/workshop_models.h"

#include "shared/widgets/standard_dialog.h"

#include <vector>

class AppContext;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TaskDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TaskDialog(AppContext& context, const QString& orderId, QWidget* parent = nullptr);

    QLineEdit* descriptionField() const { return m_description; }
    QComboBox* technicianChoice() const { return m_technician; }
    QPushButton* addButton() const { return m_add; }
    bool save();

private:
    AppContext& m_context;
    QString m_orderId;
    QLineEdit* m_description;
    QComboBox* m_technician;
    QPushButton* m_add;
};

// The technician list of assignTaskFlow: "— Personne" then each name; a click on an entry closes it.
class TaskAssigneeDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TaskAssigneeDialog(const QString& description, const std::vector<User>& technicians, QWidget* parent = nullptr);

    QListWidget* choices() const { return m_choices; }
    // The chosen row: 0 for nobody, then the technicians in order; -1 until one is clicked.
    int chosenRow() const { return m_chosen; }

private:
    QListWidget* m_choices;
    int m_chosen = -1;
};

void assignTaskFlow(AppContext& context, QWidget* place, const WorkOrderTask& task);
void editTaskTimeFlow(AppContext& context, QWidget* place, const WorkOrderTask& task);
