/*
 * Presents the controller's update state as a modal dialog and sends the install request back to
 * it. The constructor creates every part once; showState then only fills, shows, hides or enables
 * them, at the start and after each stateChanged. While a download runs, the buttons are disabled
 * and reject refuses to close. showUpdateDialog creates the dialog and leaves its deletion to
 * closing.
 */
#include "features/updates/presentation/update_dialog.h"

#include "features/updates/application/update_controller.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds the dialog's multi-line labels. Plain text matters for the release notes and the state's
// message, whose markup would otherwise be rendered. A null role leaves the property unset.
QLabel* wrapped(const QString& text, QWidget* parent, const char* role = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (role)
        label->setProperty("role", role);
    return label;
}

} // namespace

UpdateDialog::UpdateDialog(UpdateController& controller, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Mise à jour")), parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("updateDialog"));
    // A fixed width lets the wrapped lines give the dialog its height as parts show and hide.
    setFixedWidth(480);
    // The title label is not created here but looked up by object name among the children present
    // after the base constructor. findChild gives null when there is none, hence the test in
    // showState.
    m_title = findChild<QLabel*>(QStringLiteral("dialogTitle"));

    auto* installed = wrapped(::tr(QStringLiteral("Version installée : {a}"), { { QStringLiteral("a"), controller.version() } }),
                              this, "secondary");
    installed->setObjectName(QStringLiteral("installedVersion"));
    m_notesHeading = new QLabel(::tr(QStringLiteral("Nouveautés")), this);
    m_notesHeading->setProperty("role", "heading");
    m_notes = wrapped(QString(), this);
    m_notes->setObjectName(QStringLiteral("releaseNotes"));
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* reassurance = wrapped(
        ::tr(QStringLiteral("Vos données restent sur ce poste. OStrel se ferme pendant l'installation puis redémarre seul.")),
        this, "secondary");
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("updateProgress"));
    m_bar->setTextVisible(false);
    m_progress = wrapped(QString(), this, "secondary");
    m_progress->setObjectName(QStringLiteral("progressLine"));
    m_message = wrapped(QString(), this);
    m_message->setObjectName(QStringLiteral("updateMessage"));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppTheme::light().error())));

    body()->addWidget(installed);
    body()->addWidget(m_notesHeading);
    body()->addWidget(m_notes);
    body()->addWidget(reassurance);
    body()->addWidget(m_bar);
    body()->addWidget(m_progress);
    body()->addWidget(m_message);

    m_later = addButton(::tr(QStringLiteral("Plus tard")), "text", QStringLiteral("laterButton"));
    m_install = addButton(::tr(QStringLiteral("Mettre à jour maintenant")), "filled", QStringLiteral("installButton"));
    m_install->setIcon(appIcon(AppIconKind::download, AppTheme::light().onPrimary()));
    setMainButton(m_install);

    connect(m_later, &QPushButton::clicked, this, &UpdateDialog::reject);
    // The click only starts the installation; progress and messages come back through
    // stateChanged, and the dialog stays open meanwhile.
    connect(m_install, &QPushButton::clicked, this, [this] { m_controller.install(); });
    connect(&controller, &UpdateController::stateChanged, this, &UpdateDialog::showState);
    showState();
}

void UpdateDialog::showState()
{
    const UpdateState& state = m_controller.state();
    const QString heading = state.release ? ::tr(QStringLiteral("OStrel {a} est disponible"),
                                                 { { QStringLiteral("a"), state.release->version } })
                                          : ::tr(QStringLiteral("Mise à jour"));
    if (m_title)
        m_title->setText(heading);
    setWindowTitle(heading);

    // Notes made only of white space count as absent, so the heading never stands above an empty
    // text. The trimming serves this test alone: the notes are shown untrimmed.
    const bool hasNotes = state.release && !state.release->notes.trimmed().isEmpty();
    m_notesHeading->setVisible(hasNotes);
    m_notes->setVisible(hasNotes);
    m_notes->setText(hasNotes ? state.release->notes : QString());

    m_bar->setVisible(state.downloading);
    m_progress->setVisible(state.downloading);
    if (state.downloading) {
        if (state.progress) {
            // The progress is a fraction of one, rounded to the nearest whole percent: 0.426 gives
            // 42.6, shown as 43. The bar and the text use the same rounded number, so they agree.
            const int percent = int(std::lround(*state.progress * 100.0));
            m_bar->setRange(0, 100);
            m_bar->setValue(percent);
            m_progress->setText(::tr(QStringLiteral("Téléchargement {a} %"), { { QStringLiteral("a"), QString::number(percent) } }));
        } else {
            // An equal minimum and maximum put QProgressBar in its busy mode. The range is set in
            // both branches because the progress may become known, or unknown, between two calls.
            m_bar->setRange(0, 0);  // moving without measure
            m_progress->setText(::tr(QStringLiteral("Téléchargement…")));
        }
    }

    m_message->setVisible(state.message.has_value());
    m_message->setText(state.message.value_or(QString()));

    m_later->setEnabled(!state.downloading);
    m_install->setEnabled(!state.downloading && state.release.has_value());
    // Showing and hiding parts only marks the layout as outdated. Activating it now makes
    // adjustSize work from the new contents rather than the previous size hint.
    if (QLayout* frame = layout())
        frame->activate();
    adjustSize();
}

// QDialog sends Escape and the window's close button through reject as well, so disabling "Plus
// tard" would not be enough to keep the dialog open during a download.
void UpdateDialog::reject()
{
    if (m_controller.state().downloading)
        return;
    StandardDialog::reject();
}

UpdateDialog* showUpdateDialog(UpdateController& controller, QWidget* parent)
{
    // The dialog belongs to the whole window rather than to the card or chip that opened it, so it
    // does not go away with that widget alone. Without a parent it has no owner, and closing it is
    // what frees it.
    auto* dialog = new UpdateDialog(controller, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}
