#pragma once

// The line across the top of every screen about a restore of the local backups.
//   - While one waits for the next start ("restore.pending" in the data folder): which copy it
//     brings back, that what is recorded until then stays only in the safety copy that the start
//     takes just before, and "Redémarrer maintenant", which starts the application again at once
//     (AppRestart) after a question.
//   - After a start that applied one: which copy came back and where the safety copy is (the
//     sentence kept by BackupService::settleAtStart), until "OK".
// Hidden otherwise. It follows the data folder, so a restore chosen on any screen shows at once.

#include <QFileSystemWatcher>
#include <QFrame>

class AppContext;
class QLabel;
class QPushButton;

class RestoreStatusLine final : public QFrame
{
    Q_OBJECT

public:
    explicit RestoreStatusLine(AppContext& context, QWidget* parent = nullptr);

    // Reads the folder and the kept sentence again.
    void refresh();

    QLabel* text() const noexcept { return m_text; }
    QPushButton* restartButton() const noexcept { return m_restart; }
    QPushButton* dismissButton() const noexcept { return m_dismiss; }

private:
    void restartNow();
    void dismiss();

    AppContext& m_context;
    QFileSystemWatcher m_watcher;
    QLabel* m_text;
    QPushButton* m_restart;
    QPushButton* m_dismiss;
};
