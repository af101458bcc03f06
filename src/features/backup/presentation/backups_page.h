#pragma once

// The backups screen ("/backups"): the local copies, newest first, each with "Vérifier" and, for
// a session holding "backup.validate", "Restaurer"; header buttons for the online-backup dialog,
// the recovery key and the import (with "backup.validate" and a database key) and a copy made now
// (with "backup.create").
//
// The list follows the `backups` table, so a copy made here, by a restore, an import or an online
// backup shows at once. Copies, checks, imports and restores read or write whole database files:
// they run through the shared background runner, one at a time, with a progress indicator in the
// header, and report through notices (refusals as error notices, as runGuarded gives them).

#include "features/backup/data/backup_service.h"

#include "shared/widgets/card_line.h"
#include "shared/widgets/notices.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class ListTable;
class PageScaffold;
class ProgressCircle;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;
struct AppSession;
template <typename Row>
class WatchedTableModel;

class BackupsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit BackupsPage(AppContext& context, QWidget* parent = nullptr);

    // What the import's file picker answers: a path, or "" when no file was chosen. The native
    // picker by default; tests put their own.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The header buttons; null when the session may not use them.
    QPushButton* cloudButton() const { return m_cloudButton; }
    QPushButton* recoveryKeyButton() const { return m_keyButton; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* backupNowButton() const { return m_backupButton; }

    // The rows listed, newest first, and the line painted for each.
    const std::vector<Backup>& rows() const;
    CardLine lineOf(int row) const;
    bool canRestore() const { return m_canValidate; }
    ListTable* list() const { return m_list; }
    // The failure shown in place of the list, or "".
    QString failureMessage() const;
    // True while a copy, check, import or restore runs.
    bool isBusy() const { return m_busy; }

    // The actions, as the buttons start them.
    void backupNow();
    void verifyRow(int row);
    void restoreRow(int row);
    void startImport();
    void openCloudDialog();
    void openRecoveryKey();

signals:
    // A background action ended (whatever its outcome).
    void actionFinished();

private:
    void rebuild();
    // The sentence of the backup cards that the start set aside, shown on the first opening.
    void showSetAsideOnce(QVBoxLayout* layout);
    CardLine lineFor(const Backup& row) const;
    // What a background action shows when it ends.
    struct BusyOutcome {
        QString notice;
        NoticeKind kind = NoticeKind::success;
    };
    // Runs `work` in the background with the busy state (ignored while one runs), then shows its
    // notice, or the failure as an error notice.
    void runBusy(std::function<BusyOutcome()> work);
    void setBusy(bool busy);

    AppContext& m_context;
    QVBoxLayout* m_layout;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_cloudButton = nullptr;
    QPushButton* m_keyButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_backupButton = nullptr;
    ProgressCircle* m_progress = nullptr;
    QLabel* m_failure = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<Backup>* m_model = nullptr;
    FileChooser m_chooseFile;
    bool m_canValidate = false;
    bool m_busy = false;
};

// The line under a copy's time: tr of "{a}  •  {b} Ko\n{c}" with the kind's label, the size in
// Ko (roundedKibibytes) and the file's full path.
QString backupDetailsLine(const Backup& row);
