/*
 * Adds a task to an order, and assigns or times an existing one, through dialogs whose service
 * calls all go through runGuarded. The add dialog and the time prompt save while still open, and
 * the boolean result of the save tells them whether it succeeded. The assignment works the other
 * way round: the list only records the clicked row and closes, and the service is called
 * afterwards. Both flows watch the page through a QPointer, since it can be destroyed while a
 * dialog is running.
 */
#include "features/workshop/presentation/widgets/task_dialog.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Empty optional when the call failed, as opposed to an empty vector when the establishment has no
// technician; assignTaskFlow stops on the first but still opens its list on the second.
std::optional<std::vector<User>> technicians(AppContext& context, QWidget* place)
{
    return runGuarded(place, [&] {
        return context.service<WorkshopService>().technicians(context.requireSession().establishment.id);
    });
}

} // namespace

TaskDialog::TaskDialog(AppContext& context, const QString& orderId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouvelle tâche")), parent)
    , m_context(context)
    , m_orderId(orderId)
{
    setObjectName(QStringLiteral("taskDialog"));
    setMinimumWidth(440);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("taskDescription"));
    m_description->setPlaceholderText(::tr(QStringLiteral("ex. Remplacer les plaquettes avant")));
    m_technician = new QComboBox(this);
    m_technician->setObjectName(QStringLiteral("taskTechnician"));
    // The null QVariant is what save() recognises as "no technician".
    m_technician->addItem(::tr(QStringLiteral("— Non affectée")), QVariant());
    // A failed load counts as an empty list here: the task can still be added, just without a
    // technician.
    for (const User& user : technicians(context, this).value_or(std::vector<User> {}))
        m_technician->addItem(user.fullName, user.id);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Tâche *")), this));
    body()->addWidget(m_description);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Technicien")), this));
    body()->addWidget(m_technician);
    QPushButton* cancel = StandardDialog::addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_add = StandardDialog::addButton(::tr(QStringLiteral("Ajouter")), "filled", QStringLiteral("addButton"));
    setMainButton(m_add);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &TaskDialog::submit);
    // save() is handed over as the submit action, so its result reaches the dialog: false means
    // the service refused the task.
    setSubmit([this] { return save(); });
    m_description->setFocus();
}

bool TaskDialog::save()
{
    const QVariant chosen = m_technician->currentData();
    // The null data of the first entry becomes an empty optional, not an empty id.
    const std::optional<QString> userId = chosen.isNull() ? std::nullopt : std::optional<QString>(chosen.toString());
    return runGuarded(this, [&] {
        m_context.service<WorkshopService>().addTask(m_context.requireSession(), m_orderId, userId, m_description->text());
    });
}

TaskAssigneeDialog::TaskAssigneeDialog(const QString& description, const std::vector<User>& technicians, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Confier « {a} »"), { { QStringLiteral("a"), description } }), parent)
{
    setObjectName(QStringLiteral("taskAssigneeDialog"));
    m_choices = new QListWidget(this);
    m_choices->addItem(::tr(QStringLiteral("— Personne")));
    for (const User& user : technicians)
        m_choices->addItem(user.fullName);
    body()->addWidget(m_choices);
    // The row is stored before accept(), because the caller reads chosenRow() once exec() has
    // returned. Using the row rather than the text keeps two technicians of the same name apart.
    connect(m_choices, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_chosen = m_choices->row(item);
        accept();
    });
}

void assignTaskFlow(AppContext& context, QWidget* place, const WorkOrderTask& task)
{
    QPointer<QWidget> screen(place);
    const std::optional<std::vector<User>> users = technicians(context, place);
    // Checked again before opening the dialog: the page may have gone while the technicians were
    // being loaded.
    if (!users || !screen)
        return;
    TaskAssigneeDialog dialog(task.description, *users, place);
    // Beside a cancelled dialog, this covers a row still at -1, which would otherwise index the
    // vector out of range below.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRow() < 0 || !screen)
        return;
    const int row = dialog.chosenRow();
    // Row 0 is "— Personne", so the technicians are shifted by one: row 2 is (*users)[1]. The list
    // must therefore be filled in the order of the vector.
    const std::optional<QString> userId = row == 0 ? std::nullopt : std::optional<QString>((*users)[std::size_t(row - 1)].id);
    runGuarded(place, [&] { context.service<WorkshopService>().assignTask(context.requireSession(), task.id, userId); });
}

void editTaskTimeFlow(AppContext& context, QWidget* place, const WorkOrderTask& task)
{
    QPointer<QWidget> screen(place);
    // Saved from the prompt itself: a time refused keeps it open with what was typed.
    const auto save = [&](QWidget* prompt, const QString& typed) {
        const qint64 minutes = minutesFromText(typed);
        // When the page has gone, the result is false and the service is not called.
        return screen
            && runGuarded(prompt, [&] { context.service<WorkshopService>().setTaskTime(context.requireSession(), task.id, minutes); });
    };
    // The prompt starts from the minutes already recorded, so the typed value replaces the total
    // rather than adding to it.
    promptText(place, ::tr(QStringLiteral("Temps passé — {a}"), { { QStringLiteral("a"), task.description } }), QStringLiteral("Minutes"),
               { .initial = QString::number(task.timeSpentMinutes), .keyboard = Qt::ImhDigitsOnly, .ok = QStringLiteral("Enregistrer"),
                 .submit = save });
}
