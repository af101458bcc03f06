#pragma once

// The online-backup dialog ("Sauvegarde en ligne", 620 × 460): the automatic daily backup switch
// with the time of the last upload from this computer, the account's online backups with the
// storage used, an upload of a copy now (with "backup.create") and the restore of an online
// backup (with "backup.validate"), which asks for the recovery key of the computer of origin.
//
// The list is requested when the dialog opens and after an upload of its own. Uploads and
// restores run through the shared background runner; while one runs the dialog is busy and its
// upload and restore buttons are disabled. Notices of a refusal show over the dialog.

#include "features/backup/domain/cloud_backup_info.h"
#include "features/backup/presentation/cloud_restore_question.h"

#include "shared/widgets/card_line.h"

#include <QDialog>

#include <functional>
#include <optional>

class ActiveSwitch;
class AppContext;
class ListTable;
class ProgressCircle;
class QAbstractListModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;

class CloudBackupDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit CloudBackupDialog(AppContext& context, QWidget* parent = nullptr);

    // Asks the restore question of `backup`: the answer when "Restaurer" was pressed, nothing
    // otherwise. Tests put their own.
    using RestoreQuestion = std::function<std::optional<CloudRestoreAnswer>(QWidget* parent, const CloudBackupInfo& backup)>;
    void setRestoreQuestion(RestoreQuestion question) { m_askRestore = std::move(question); }

    ActiveSwitch* autoBackupSwitch() const { return m_switch; }
    QLabel* lastBackupLabel() const { return m_lastBackup; }
    QLabel* usageLabel() const { return m_usage; }
    QProgressBar* usageBar() const { return m_bar; }
    // Null when the session may not upload.
    QPushButton* uploadButton() const { return m_upload; }
    ListTable* list() const { return m_list; }
    // The text shown in place of the list (a failure), or "".
    QString failureMessage() const;
    // The online backups listed, and the line painted for each.
    const std::vector<CloudBackupInfo>& backups() const { return m_backups.backups; }
    CardLine lineOf(int row) const;
    bool isBusy() const { return m_busy; }
    bool isLoading() const { return m_loading; }

    void uploadNow();
    void restoreRow(int row);
    // Writes the switch's setting, then shows the stored position.
    void setAutoBackup(bool wanted) { toggleAutoBackup(wanted); }

signals:
    // The list (or its failure) is on view.
    void listShown();
    // An upload or a restore ended.
    void actionFinished();

private:
    void requestList();
    void readSettings();
    void showList(const CloudBackups& backups);
    void showFailure(const QString& text);
    void setBusy(bool busy);
    void toggleAutoBackup(bool wanted);

    AppContext& m_context;
    bool m_canCreate = false;
    bool m_canValidate = false;
    bool m_busy = false;
    bool m_loading = false;
    CloudBackups m_backups;
    RestoreQuestion m_askRestore;

    ActiveSwitch* m_switch = nullptr;
    QLabel* m_lastBackup = nullptr;
    QStackedWidget* m_states = nullptr;
    ProgressCircle* m_loadingCircle = nullptr;
    QLabel* m_failure = nullptr;
    QLabel* m_usage = nullptr;
    QProgressBar* m_bar = nullptr;
    ListTable* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_upload = nullptr;
    ProgressCircle* m_uploadCircle = nullptr;
};

// "Espace utilisé : {a} sur {b}" (translated) with both sizes as cloudSizeText gives them.
QString cloudUsageText(qint64 usage, qint64 quota);
// The bar's fill in thousandths: usage / quota kept between 0 and 1000, 0 when the quota is 0.
int cloudUsagePermille(qint64 usage, qint64 quota);
// The line under an online backup's time: its device name, its size and "v" + its version,
// those present joined by " · ".
QString cloudBackupDetails(const CloudBackupInfo& backup);
// The restore question's text: tr of "Copie du {a}{b}. Les données actuelles …" with the time
// and " (<device name>)" when there is one.
QString cloudRestoreQuestionText(const CloudBackupInfo& backup);
