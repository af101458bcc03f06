#pragma once

// The screen a computer shows until it is set up: a five-step wizard that collects the
// company, its activities, its modules, its administrator and its commercial configuration,
// then creates the installation, signs the administrator in and marks the computer configured
// (the router, watching that state, then leaves the page).
//
// Left, the steps pane; right, "Étape n sur 5", the step's heading and content, and a foot bar
// with the error text, "Précédent" (from the second step on) and the forward button ("Suivant",
// then "Créer mon entreprise" on the last step).
//
// States
//   step 0 … 4, idle --Suivant, step passes--> next step (leaving step 1 recommends modules)
//   step 1 … 4, idle --Précédent--> previous step, error cleared
//   step 4, idle --Créer mon entreprise, step passes--> busy (set-up running on a worker thread)
//   busy --set-up done--> session opened, computer configured (the router leaves the page)
//   busy --set-up refused or failed--> step 4, idle, the message at the foot, every value kept
// While busy both foot buttons are disabled; the answers stay as typed in every state.

#include "features/onboarding/domain/wizard_answers.h"

#include <QString>
#include <QWidget>

class ActivityStep;
class AppContext;
class ModulesStep;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StepsPane;

class OnboardingPage final : public QWidget
{
    Q_OBJECT

public:
    // `context` is borrowed and must outlive the page. Destroying the page waits for a set-up
    // still running, so that it never outlives the services it uses.
    explicit OnboardingPage(AppContext& context, QWidget* parent = nullptr);

    int currentStep() const { return m_step; }
    bool isBusy() const { return m_busy; }
    // The message at the foot, or the empty text.
    QString errorText() const;
    const WizardAnswers& answers() const { return m_answers; }

    // The forward button: checks the step; moves on, or on the last step creates the
    // installation.
    void next();
    // "Précédent": back one step, error cleared.
    void previous();

    // "Rejoindre un compte existant" at the foot of the steps pane (disabled while busy).
    QPushButton* joinButton() const { return m_joinButton; }
    // Opens the join dialog; once the computer joined, marks it configured (the router then
    // shows the login screen).
    void joinExisting();

signals:
    void busyChanged(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter on a focused button (an activity card, a chip, "Suivant"…) presses it.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void focusStep();
    void goTo(int step);
    void startSetup();
    // Back on the UI thread once the installation exists: signs `userId` in.
    void finishSetup(const QString& userId);
    void setBusy(bool busy);
    void showError(const QString& message);

    AppContext& m_context;
    WizardAnswers m_answers;
    int m_step = 0;
    bool m_busy = false;

    StepsPane* m_pane;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QHBoxLayout* m_footRow = nullptr;
    QLabel* m_errorMark = nullptr;
    QLabel* m_counter;
    QLabel* m_heading;
    QList<QWidget*> m_steps;
    ActivityStep* m_activityStep;
    ModulesStep* m_modulesStep;
    QLabel* m_error;
    QProgressBar* m_progress;
    QPushButton* m_joinButton = nullptr;
    QPushButton* m_previous;
    QPushButton* m_next;
};
