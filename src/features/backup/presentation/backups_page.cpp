/*
 * Builds the whole screen once, from the constructor: rebuild() reads the session's rights and the
 * backup service, creates the buttons those rights allow, then puts either the watched list or a
 * failure label in the body. Rows come from a model over the watched query, and lineFor() turns
 * each one into a painted card line whose link and control lead back to verifyRow() and
 * restoreRow(). The long actions gather what they need on the interface side, copy it into a
 * closure and hand it to runBusy(), which lets one run at a time through m_busy. The restore and
 * the import first ask their questions, and stop if the page has gone meanwhile.
 */
#include "features/backup/presentation/backups_page.h"

#include "core/database/app_settings.h"

#include "features/backup/domain/backup_texts.h"
#include "features/backup/presentation/line_button.h"
#include "features/backup/presentation/cloud_backup_dialog.h"
#include "features/backup/presentation/local_restore_question.h"
#include "features/backup/presentation/recovery_key_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/chooser_folder.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/watched_table_model.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The locale follows the application's language, but the pattern is explicit, so the order
// day/month/year and the 24-hour clock are the same in every language.
QString shownTime(const QDateTime& at)
{
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Takes the French source text and translates it here, so callers must not pass a text already
// translated. A filled button needs the variant property and the lighter icon colour together, as
// the icon is drawn on the primary colour.
QPushButton* headerButton(const QString& french, AppIconKind icon, const char* name, bool filled)
{
    auto* button = new QPushButton(::tr(french));
    button->setObjectName(QString::fromLatin1(name));
    const AppTheme theme = AppTheme::light();
    if (filled)
        button->setProperty("variant", "filled");
    button->setIcon(appIcon(icon, filled ? theme.onPrimary() : theme.primary()));
    button->setIconSize(QSize(18, 18));
    return button;
}


} // namespace

// The line break puts the file path on a second line; rebuild() gives the list detailsLines = 2 to
// match, so the two must change together.
QString backupDetailsLine(const Backup& row)
{
    return ::tr(QStringLiteral("{a}  •  {b} Ko\n{c}"), { { QStringLiteral("a"), backupKindLabel(row.backupType) },
                                                         { QStringLiteral("b"), roundedKibibytes(row.fileSize) },
                                                         { QStringLiteral("c"), QDir::toNativeSeparators(row.filePath) } });
}

BackupsPage::BackupsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
    , m_chooseFile([](QWidget* owner) {
        // The file pattern is added after translation, so a translated label cannot alter it. A
        // cancelled dialog gives an empty path, which startImport() takes as "no file chosen".
        return QFileDialog::getOpenFileName(owner, ::tr(QStringLiteral("Importer une sauvegarde")), chooserStartPath(),
                                            ::tr(QStringLiteral("Sauvegarde OStrel")) + QStringLiteral(" (*.sqlite)"));
    })
{
    setObjectName(QStringLiteral("backupsPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

const std::vector<Backup>& BackupsPage::rows() const
{
    return linesOf(m_model);
}

// Gives an empty line for a row out of range, and also when the list could not be built and there
// is no model.
CardLine BackupsPage::lineOf(int row) const
{
    return m_model && row >= 0 && row < m_model->rowCount() ? lineFor(m_model->lineAt(row)) : CardLine {};
}

// Two sources, one at a time: m_failure exists only when rebuild() stopped before making the list,
// while a query that fails later is reported by the list itself.
QString BackupsPage::failureMessage() const
{
    if (m_failure)
        return m_failure->text();
    return m_list ? m_list->failureMessage() : QString();
}

// Called once, at the end of the constructor. The order matters: the rights come first because
// both the buttons and lineFor() depend on them, and the query comes before the model that reads
// it.
void BackupsPage::rebuild()
{
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    QString failure;
    std::optional<AppSession> session;
    BackupService* service = nullptr;
    // The session is asked for first, so when it is refused `service` stays null, no query is
    // started and the refusal becomes the text of the failure label. The page is still built, with
    // its title and the online-backup button.
    try {
        session = m_context.requireSession();
        service = &m_context.service<BackupService>();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Without a session this is false, so neither the restore control of the rows nor the key and
    // import buttons appear.
    m_canValidate = session && session->can(QStringLiteral("backup.validate"));
    const bool hasKey = service && service->recoveryKey().has_value();

    QList<QWidget*> actions;
    m_progress = new ProgressCircle(22);
    m_progress->setObjectName(QStringLiteral("backupsProgress"));
    m_progress->hide();
    actions.append(m_progress);
    // Made whatever the rights are; the dialog it opens checks the session for its own upload and
    // restore.
    m_cloudButton = headerButton(QStringLiteral("Sauvegarde en ligne"), AppIconKind::cloudSync, "cloudBackupButton", false);
    connect(m_cloudButton, &QPushButton::clicked, this, &BackupsPage::openCloudDialog);
    actions.append(m_cloudButton);
    // Both conditions are needed: a session with the right but no recovery key gets neither
    // button, and m_keyButton and m_importButton stay null.
    if (m_canValidate && hasKey) {
        m_keyButton = headerButton(QStringLiteral("Clé de secours"), AppIconKind::lock, "recoveryKeyButton", false);
        connect(m_keyButton, &QPushButton::clicked, this, &BackupsPage::openRecoveryKey);
        m_importButton = headerButton(QStringLiteral("Importer une sauvegarde"), AppIconKind::arrowUp, "importBackupButton", false);
        connect(m_importButton, &QPushButton::clicked, this, &BackupsPage::startImport);
        actions.append(m_keyButton);
        actions.append(m_importButton);
    }
    if (session && session->can(QStringLiteral("backup.create"))) {
        m_backupButton = headerButton(QStringLiteral("Sauvegarder maintenant"), AppIconKind::cloudUpload, "backupNowButton", true);
        connect(m_backupButton, &QPushButton::clicked, this, &BackupsPage::backupNow);
        actions.append(m_backupButton);
    }
    m_scaffold = new PageScaffold(
        QStringLiteral("Sauvegardes"),
        QStringLiteral("Copies chiffrées et cohérentes de la base (copie à chaud de SQLite) avec empreinte SHA-256."), actions, body, this);
    m_layout->addWidget(m_scaffold);

    if (service) {
        try {
            m_query = service->watchBackups(body);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
    }
    // One test covers every way to fail: no session, no service, or a query that threw. Returning
    // here leaves m_model and m_list null, which is why the public row methods test the model
    // before using it.
    if (!m_query) {
        m_failure = new QLabel(failure, body);
        m_failure->setObjectName(QStringLiteral("backupsFailure"));
        m_failure->setProperty("role", "secondary");
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        bodyLayout->addWidget(m_failure);
        return;
    }
    // The single column only carries the file path; what the user sees is painted from lineFor().
    // The closure copies the `service` pointer, since it is called after rebuild() has returned,
    // so the service must outlive the model.
    m_model = new WatchedTableModel<Backup>(
        *m_query, { { ::tr(QStringLiteral("Sauvegarde")), [](const Backup& row) { return row.filePath; } } },
        [service](const WatchedQuery& query) { return service->rowsOf(query); }, m_query);
    // Placed before the list is added so that the notice stands above it.
    showSetAsideOnce(bodyLayout);
    m_list = new ListTable(AppIconKind::cloudUpload, QStringLiteral("Aucune sauvegarde pour le moment."), body);
    m_list->setObjectName(QStringLiteral("backupsList"));
    m_list->showCardLines([this](int row) { return lineFor(m_model->lineAt(row)); },
                          { .right = 18, .vertical = 12, .spacing = 14, .titleChips = false, .detailsPixelSize = 13,
                            .detailsLines = 2 });
    m_list->setModel(m_model);
    // A failure after the list is built is shown inside the list, so the page needs no rebuilding.
    connect(m_query, &WatchedQuery::failed, m_list, [this] { m_list->showFailure(m_query->errorText()); });
    // The link is "Vérifier" and the control is "Restaurer", as lineFor() sets them.
    connect(m_list, &ListTable::linkClicked, this, &BackupsPage::verifyRow);
    connect(m_list, &ListTable::controlClicked, this, &BackupsPage::restoreRow);
    bodyLayout->addWidget(m_list);
    bodyLayout->addStretch(1);
}

// Shows the stored sentence and deletes it at once: the label stays as long as this page lives,
// but the next page built finds no setting. An empty sentence counts as none.
void BackupsPage::showSetAsideOnce(QVBoxLayout* layout)
{
    AppSettings settings(m_context.database());
    const std::optional<QString> notice = settings.read(BackupService::setAsideKey);
    if (!notice || notice->isEmpty())
        return;
    auto* label = new QLabel(*notice);
    label->setObjectName(QStringLiteral("backupsSetAside"));
    label->setWordWrap(true);
    layout->addWidget(label);
    settings.remove(BackupService::setAsideKey);
}

CardLine BackupsPage::lineFor(const Backup& row) const
{
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = AppIconKind::document;
    line.title = shownTime(row.createdAt);
    line.details = backupDetailsLine(row);
    line.link = ::tr(QStringLiteral("Vérifier"));
    // Without the right the line has no control at all. The label is captured by value because the
    // painting function runs after this call has ended.
    if (m_canValidate) {
        const QString label = ::tr(QStringLiteral("Restaurer"));
        line.controlSize = lineButtonSize(font(), label);
        line.paintControl = [label](QPainter& painter, const QRect& box) { paintLineButton(painter, box, label); };
    }
    return line;
}

// The online-backup button is left out on purpose of the loop's effect: it stays usable while an
// action runs. The three others may be null, depending on the rights read in rebuild().
void BackupsPage::setBusy(bool busy)
{
    m_busy = busy;
    m_progress->setVisible(busy);
    for (QPushButton* button : { m_keyButton, m_importButton, m_backupButton })
        if (button)
            button->setEnabled(!busy);
}

// `work` runs off the interface thread, so it must not touch widgets and should own copies of what
// it uses. A call made while another action runs is dropped, with no notice and no actionFinished.
void BackupsPage::runBusy(std::function<BusyOutcome()> work)
{
    if (m_busy)
        return;
    setBusy(true);
    runInBackground(
        this, std::move(work),
        [this](const BusyOutcome& outcome) {
            // The busy state ends before the signal goes out, so a slot connected to
            // actionFinished can start the next action.
            setBusy(false);
            showNotice(this, outcome.notice, { .kind = outcome.kind });
            emit actionFinished();
        },
        [this](const QString& failure) {
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
            emit actionFinished();
        });
}

void BackupsPage::backupNow()
{
    BackupService& service = m_context.service<BackupService>();
    const AppSession session = m_context.requireSession();
    // The session is copied into the closure, so the address passed to create() is that of the
    // closure's own copy and does not depend on this method's local variable.
    runBusy([&service, session] {
        service.create(&session);
        return BusyOutcome { ::tr(QStringLiteral("Sauvegarde créée.")) };
    });
}

void BackupsPage::verifyRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    BackupService& service = m_context.service<BackupService>();
    // The row is copied before the work starts; the list may change meanwhile and the row number
    // could then mean another backup.
    runBusy([&service, backup = m_model->lineAt(row)] {
        if (service.verify(backup))
            return BusyOutcome { ::tr(QStringLiteral("Sauvegarde intègre.")) };
        // A failed check is an ordinary outcome here, shown as an error notice; exceptions take
        // the other path, through the failure handler of runBusy().
        return BusyOutcome { ::tr(QStringLiteral("Sauvegarde introuvable ou altérée !")), NoticeKind::error };
    });
}

void BackupsPage::restoreRow(int row)
{
    // m_busy is tested here as well as in runBusy(), so that the user is not asked a question
    // whose answer would then be dropped.
    if (!m_canValidate || !m_model || row < 0 || row >= m_model->rowCount() || m_busy)
        return;
    const Backup backup = m_model->lineAt(row);
    // The page can be destroyed while the question is open. The guarded pointer then becomes null,
    // and nothing of the page may be used after that.
    QPointer<BackupsPage> alive(this);
    BackupService& service = m_context.service<BackupService>();
    const std::optional<bool> takesOver = LocalRestoreQuestion::ask(this, service.otherComputerOf(backup));
    // Tests whether there is an answer, not what it says: an answer of false goes on and is passed
    // to scheduleRestore() as `replaces`.
    if (!takesOver || !alive)
        return;
    const AppSession session = m_context.requireSession();
    runBusy([&service, session, backup, replaces = *takesOver] {
        service.scheduleRestore(session, backup, replaces);
        return BusyOutcome { ::tr(QStringLiteral("Restauration programmée : redémarrez OStrel.")) };
    });
}

// Two questions in a row, the file and then the key, each followed by a check that the user did
// not cancel and that the page still exists.
void BackupsPage::startImport()
{
    if (m_busy)
        return;
    QPointer<BackupsPage> alive(this);
    const QString path = m_chooseFile(this);
    if (path.isEmpty() || !alive)
        return;
    const std::optional<QString> typed =
        promptText(this, QStringLiteral("Clé de secours du poste d'origine"),
                   QStringLiteral("Laisser vide si la sauvegarde vient de ce poste"), { .ok = QStringLiteral("Importer") });
    if (!typed || !alive)
        return;
    // Cancelling and leaving the field blank differ: cancelling stopped above, while "" or "   "
    // goes on as an import without a key. Any other text is passed as typed.
    const std::optional<QString> recoveryKey = typed->trimmed().isEmpty() ? std::nullopt : typed;
    BackupService& service = m_context.service<BackupService>();
    const AppSession session = m_context.requireSession();
    runBusy([&service, session, path, recoveryKey] {
        service.importFile(session, path, recoveryKey);
        return BusyOutcome { ::tr(QStringLiteral("Sauvegarde importée : vous pouvez la restaurer depuis la liste.")) };
    });
}

void BackupsPage::openCloudDialog()
{
    CloudBackupDialog dialog(m_context, window());
    dialog.exec();
}

// The key is read again rather than kept in the page; with none to show, the call does nothing.
void BackupsPage::openRecoveryKey()
{
    const std::optional<QString> key = m_context.service<BackupService>().recoveryKey();
    if (!key)
        return;
    RecoveryKeyDialog dialog(*key, window());
    dialog.exec();
}
