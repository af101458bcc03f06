/*
 * Lays out the dialog, then starts two independent background reads: the automatic-backup
 * settings, and the account's list with its storage use. The list area is a stack of three pages
 * (loading, failure, list), and showList() and showFailure() end a loading by switching page.
 * m_backups holds the data that lineOf() paints, while the item model only supplies the number of
 * rows. Uploads and restores share m_busy, which disables the upload button and the painted
 * restore buttons until the job's success or failure handler runs. A successful upload reads both
 * the settings and the list again.
 */
#include "features/backup/presentation/cloud_backup_dialog.h"

#include "features/backup/data/cloud_service.h"
#include "features/backup/domain/backup_texts.h"
#include "features/backup/presentation/line_button.h"
#include "features/backup/presentation/cloud_restore_question.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_in_background.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The pattern is explicit, so the figures keep the same order whatever the application's language.
QString shownTime(const QDateTime& at)
{
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", "divider");
    return line;
}

// Carries both settings out of a single background job, so the switch and the last-backup label
// are updated together.
struct AutoBackupState {
    bool enabled = true;
    std::optional<QDateTime> last;
};

} // namespace

QString cloudUsageText(qint64 usage, qint64 quota)
{
    return ::tr(QStringLiteral("Espace utilisé : {a} sur {b}"),
                { { QStringLiteral("a"), cloudSizeText(usage) }, { QStringLiteral("b"), cloudSizeText(quota) } });
}

// The conversion to double comes before the division, as whole-number division would give 0 for
// anything below a full quota. With usage 3 and quota 4 the result is 750; 1 of 3 gives 333, the
// fraction being cut; 5 of 4 is held at 1000. A zero or negative quota returns 0 before any
// division.
int cloudUsagePermille(qint64 usage, qint64 quota)
{
    if (quota <= 0)
        return 0;
    return int(std::clamp<double>(double(usage) / double(quota), 0.0, 1.0) * 1000.0);
}

// An empty name or version counts as absent, so no stray separator or lone "v" appears. With the
// device "PC-1" and version "2.0" the line is "PC-1 · <size> · v2.0"; with neither it is the size
// alone.
QString cloudBackupDetails(const CloudBackupInfo& backup)
{
    QStringList parts;
    if (backup.deviceName && !backup.deviceName->isEmpty())
        parts.append(*backup.deviceName);
    parts.append(cloudSizeText(backup.size));
    if (backup.appVersion && !backup.appVersion->isEmpty())
        parts.append(QStringLiteral("v") + *backup.appVersion);
    return parts.join(QStringLiteral(" · "));
}

// The device part brings its own leading space and brackets, so the sentence reads "Copie du
// <time> (PC-1)." with a name and "Copie du <time>." without, from one translated text.
QString cloudRestoreQuestionText(const CloudBackupInfo& backup)
{
    const QString device = backup.deviceName && !backup.deviceName->isEmpty()
                               ? QStringLiteral(" (") + *backup.deviceName + QStringLiteral(")")
                               : QString();
    return ::tr(QStringLiteral("Copie du {a}{b}. Les données actuelles de ce poste seront remplacées au prochain démarrage ; "
                               "une sauvegarde de sécurité est faite avant."),
                { { QStringLiteral("a"), shownTime(backup.createdAt) }, { QStringLiteral("b"), device } });
}

// The default restore question looks up this computer's device name each time it is asked, not
// when the dialog opens, and passes no name when the query gives no valid value.
// setRestoreQuestion() replaces the lookup along with the question.
CloudBackupDialog::CloudBackupDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_askRestore([&context](QWidget* parent, const CloudBackupInfo& backup) {
        const QVariant name =
            context.database().connection().selectValue(QStringLiteral("SELECT device_name FROM devices WHERE is_current = 1"));
        return CloudRestoreQuestion::ask(parent, backup, name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt);
    })
{
    setObjectName(QStringLiteral("cloudBackupDialog"));
    setWindowTitle(::tr(QStringLiteral("Sauvegarde en ligne")));
    setFixedSize(620, 460);
    // The rights are read once, here. Without a session both stay false: the dialog still opens
    // and asks for the list, but offers neither upload nor restore.
    if (const AppSession* session = m_context.currentSession()) {
        m_canCreate = session->can(QStringLiteral("backup.create"));
        m_canValidate = session->can(QStringLiteral("backup.validate"));
    }
    const AppTheme theme = AppTheme::light();

    auto* title = new QLabel(::tr(QStringLiteral("Sauvegarde en ligne")));
    title->setProperty("role", "title");
    auto* intro = new QLabel(::tr(QStringLiteral(
        "La copie est chiffrée par OStrel avant l'envoi : sans la clé de ce poste, personne ne peut la lire. Les 10 copies "
        "les plus récentes sont gardées sur votre compte.")));
    intro->setWordWrap(true);
    intro->setProperty("role", "secondary");
    QFont small = intro->font();
    small.setPixelSize(12);
    intro->setFont(small);

    // Shown on, and disabled, until the setting has been read.
    m_switch = new ActiveSwitch(true);
    m_switch->setObjectName(QStringLiteral("autoBackupSwitch"));
    m_switch->setEnabled(false);
    auto* switchTitle = new QLabel(::tr(QStringLiteral("Sauvegarde automatique chaque jour")));
    m_lastBackup = new QLabel;
    m_lastBackup->setObjectName(QStringLiteral("lastBackupLabel"));
    m_lastBackup->setProperty("role", "secondary");

    m_states = new QStackedWidget;
    m_loadingCircle = new ProgressCircle(32);
    auto* loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(m_loadingCircle, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_failure = new QLabel;
    m_failure->setObjectName(QStringLiteral("cloudFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setProperty("role", "secondary");
    auto* listPage = new QWidget;
    m_usage = new QLabel;
    m_usage->setObjectName(QStringLiteral("usageLabel"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("usageBar"));
    // The range matches the thousandths of cloudUsagePermille(). The bar takes int values, which
    // byte counts of a few gigabytes would overflow.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_model = new QStandardItemModel(this);
    m_list = new ListTable(AppIconKind::cloudSync, QStringLiteral("Aucune sauvegarde en ligne."));
    m_list->setObjectName(QStringLiteral("cloudBackupsList"));
    // Lines are looked up by row number in m_backups, so the model's rows must keep the same order
    // as that list.
    m_list->showCardLines([this](int row) { return lineOf(row); },
                          { .right = 14, .vertical = 10, .spacing = 12, .titleChips = false, .detailsPixelSize = 12 });
    m_list->setModel(m_model);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_usage);
    listLayout->addWidget(m_bar);
    listLayout->addSpacing(6);
    listLayout->addWidget(m_list);
    listLayout->addStretch(1);
    // The order of these three calls fixes the page numbers used elsewhere: 0 loading, 1 failure,
    // 2 list. Moving one means changing requestList(), showFailure() and showList() too.
    m_states->addWidget(loadingPage);
    m_states->addWidget(m_failure);
    m_states->addWidget(listPage);

    auto* close = new QPushButton(::tr(QStringLiteral("Fermer")));
    close->setObjectName(QStringLiteral("closeButton"));
    // m_upload and m_uploadCircle are made together or not at all, so later code tests m_upload
    // for both.
    if (m_canCreate) {
        m_upload = new QPushButton(::tr(QStringLiteral("Sauvegarder en ligne")));
        m_upload->setObjectName(QStringLiteral("uploadButton"));
        m_upload->setProperty("variant", "filled");
        m_upload->setIcon(appIcon(AppIconKind::cloudUpload, theme.onPrimary()));
        m_uploadCircle = new ProgressCircle(18, nullptr, theme.primary());
        m_uploadCircle->hide();
    }

    auto* switchTexts = new QVBoxLayout;
    switchTexts->addWidget(switchTitle);
    switchTexts->addWidget(m_lastBackup);
    auto* switchRow = new QHBoxLayout;
    switchRow->addLayout(switchTexts, 1);
    switchRow->addWidget(m_switch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    if (m_upload) {
        buttons->addWidget(m_uploadCircle);
        buttons->addWidget(m_upload);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(intro);
    layout->addLayout(switchRow);
    layout->addWidget(divider());
    layout->addWidget(m_states, 1);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_switch, &ActiveSwitch::toggleRequested, this, &CloudBackupDialog::toggleAutoBackup);
    if (m_upload)
        connect(m_upload, &QPushButton::clicked, this, &CloudBackupDialog::uploadNow);
    connect(m_list, &ListTable::controlClicked, this, &CloudBackupDialog::restoreRow);

    // Comes last because the handlers of both reads write to the widgets, model and stack made
    // above.
    readSettings();
    requestList();
}

// Goes by the page on view, not by the label's text: the label keeps its last message after a
// later request succeeds, and that old message must not be reported.
QString CloudBackupDialog::failureMessage() const
{
    return m_states->currentWidget() == m_failure ? m_failure->text() : QString();
}

// Checks the row against m_backups, the data it reads, and gives an empty line outside it.
CardLine CloudBackupDialog::lineOf(int row) const
{
    if (row < 0 || row >= int(m_backups.backups.size()))
        return {};
    const CloudBackupInfo& backup = m_backups.backups.at(size_t(row));
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = AppIconKind::checkCircle;
    line.title = shownTime(backup.createdAt);
    line.details = cloudBackupDetails(backup);
    if (m_canValidate) {
        const QString label = ::tr(QStringLiteral("Restaurer"));
        // The busy state is copied into the painting function, so a line made during an upload or
        // restore keeps its button disabled until the line is made again.
        const bool enabled = !m_busy;
        line.controlSize = lineButtonSize(font(), label);
        line.paintControl = [label, enabled](QPainter& painter, const QRect& box) {
            paintLineButton(painter, box, label, enabled);
        };
    }
    return line;
}

// Runs at opening and after each successful upload, which changes the time shown. On failure the
// message takes the label's place and the switch is left as it was, so still disabled if this was
// the first read.
void CloudBackupDialog::readSettings()
{
    CloudService& cloud = m_context.service<CloudService>();
    runInBackground(
        this, [&cloud] { return AutoBackupState { cloud.autoBackupEnabled(), cloud.lastBackupAt() }; },
        [this](const AutoBackupState& state) {
            m_switch->setOn(state.enabled);
            m_switch->setEnabled(true);
            // Shown as they stand in both languages.
            m_lastBackup->setText(state.last ? QStringLiteral("Dernière depuis ce poste : ") + shownTime(*state.last)
                                             : ::tr(QStringLiteral("Aucune sauvegarde en ligne depuis ce poste.")));
        },
        [this](const QString& failure) { m_lastBackup->setText(failure); });
}

// m_loading stays true until showList() or showFailure() runs. The former m_backups is kept
// meanwhile, and also after a failure, so backups() can still return the earlier list while the
// failure page is on view.
void CloudBackupDialog::requestList()
{
    m_loading = true;
    m_states->setCurrentIndex(0);
    CloudService& cloud = m_context.service<CloudService>();
    runInBackground(
        this, [&cloud] { return cloud.list(); },
        [this](const CloudBackups& backups) { showList(backups); },
        [this](const QString& failure) { showFailure(failure); });
}

void CloudBackupDialog::showList(const CloudBackups& backups)
{
    m_loading = false;
    // Stored before the rows are added, since lineOf() reads it as soon as the list asks for a
    // line.
    m_backups = backups;
    m_usage->setText(cloudUsageText(backups.usage, backups.quota));
    m_bar->setValue(cloudUsagePermille(backups.usage, backups.quota));
    m_model->clear();
    // clear() also drops the columns, so the single column is set again for each list.
    m_model->setColumnCount(1);
    for (size_t i = 0; i < backups.backups.size(); ++i)
        m_model->appendRow(new QStandardItem(QString::number(backups.backups.at(i).id)));
    m_states->setCurrentIndex(2);
    // Sent last, once the data, rows and page agree. showFailure() sends the same signal, so a
    // listener must ask failureMessage() to tell the two apart.
    emit listShown();
}

void CloudBackupDialog::showFailure(const QString& text)
{
    m_loading = false;
    m_failure->setText(text);
    m_states->setCurrentIndex(1);
    emit listShown();
}

// Without the right to upload there is no button or circle to change, but a restore can still make
// the dialog busy, so the flag and the repaint apply in any case.
void CloudBackupDialog::setBusy(bool busy)
{
    m_busy = busy;
    if (m_upload) {
        m_upload->setEnabled(!busy);
        m_upload->setIcon(busy ? QIcon() : appIcon(AppIconKind::cloudUpload, AppTheme::light().onPrimary()));
        m_uploadCircle->setVisible(busy);
    }
    // The restore buttons are painted, not widgets, so they cannot be disabled directly: the list
    // has to be painted again.
    m_list->viewport()->update();
}

// Writes the setting and reads it back in the same job, so the switch ends on the stored position
// rather than on the one asked for.
void CloudBackupDialog::toggleAutoBackup(bool wanted)
{
    CloudService& cloud = m_context.service<CloudService>();
    runInBackground(
        this, [&cloud, wanted] {
            cloud.setAutoBackup(wanted);
            return cloud.autoBackupEnabled();
        },
        [this](bool on) { m_switch->setOn(on); });
}

void CloudBackupDialog::uploadNow()
{
    // The right is tested again because this method is public and can be called without the
    // button.
    if (m_busy || !m_canCreate)
        return;
    const AppSession session = m_context.requireSession();
    CloudService& cloud = m_context.service<CloudService>();
    setBusy(true);
    // The closure owns its copy of the session, so the pointer given to backupNow() stays valid
    // for the whole job.
    runInBackground(
        this, [&cloud, session] { cloud.backupNow(&session); },
        [this] {
            setBusy(false);
            showNotice(this, ::tr(QStringLiteral("Sauvegarde envoyée sur votre espace en ligne.")));
            // Both reads go to the background again, so actionFinished tells that the upload
            // ended, not that the new backup is listed; listShown follows for that. After a failed
            // upload neither is read again.
            readSettings();
            requestList();
            emit actionFinished();
        },
        [this](const QString& failure) {
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
            emit actionFinished();
        });
}

void CloudBackupDialog::restoreRow(int row)
{
    if (m_busy || !m_canValidate || row < 0 || row >= int(m_backups.backups.size()))
        return;
    // A copy, because a list request still under way may replace m_backups while the question is
    // open, and the row could then mean another backup.
    const CloudBackupInfo backup = m_backups.backups.at(size_t(row));
    QPointer<CloudBackupDialog> alive(this);
    const std::optional<CloudRestoreAnswer> answer = m_askRestore(this, backup);
    // No answer means the user did not confirm. The guarded pointer covers the dialog being
    // destroyed while the question was open; members must not be read after that.
    if (!answer || !alive)
        return;
    const AppSession session = m_context.requireSession();
    CloudService& cloud = m_context.service<CloudService>();
    setBusy(true);
    // The backup and the answer are copied into the job: the recovery key and the choice to take
    // over come from the same answer and are passed on together. Success only means the restore is
    // scheduled, so the list is not requested again.
    runInBackground(
        this, [&cloud, session, backup, chosen = *answer] { cloud.restore(session, backup, chosen.recoveryKey, chosen.takesOver); },
        [this] {
            setBusy(false);
            showNotice(this, ::tr(QStringLiteral("Restauration programmée : redémarrez OStrel pour l'appliquer.")));
            emit actionFinished();
        },
        [this](const QString& failure) {
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
            emit actionFinished();
        });
}
