/*
 * Builds the journal screen and rebuilds it whole at each session change. The constructor calls
 * rebuild() once and connects it to sessionChanged. Each run drops the scaffold with everything
 * under it, starts a new watched query, reads the authors' names, then fills the body with either
 * a failure label or the table. m_query decides which: it is null when the session or the query
 * could not be had. The column lambdas own shared maps of names and labels, so they don't depend
 * on the page's fields.
 */
#include "features/audit/presentation/audit_page.h"

#include "features/audit/domain/audit_action_label.h"
#include "core/security/session_notifier.h"
#include "features/users/data/user_service.h"

#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/watched_table_model.h"

#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace {

// These are section indexes for the header set-up in rebuild(), so their order must match the
// order of the entries in `columns`. Moving one without the other gives the fixed width to the
// wrong column.
enum Column { dateColumn, userColumn, actionColumn, entityColumn };

} // namespace

AuditPage::AuditPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("auditPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &AuditPage::rebuild);
    rebuild();
}

QTableView* AuditPage::table() const
{
    return m_list ? m_list->view() : nullptr;
}

QString AuditPage::failureMessage() const
{
    return m_failure ? m_failure->text() : QString();
}

void AuditPage::rebuild()
{
    // The watched journal hangs from the scaffold: one delete drops the old session's screen.
    delete m_scaffold;
    // These pointers lead into the tree just deleted. They are cleared before anything below can
    // throw, so table() and failureMessage() never follow a stale one.
    m_scaffold = nullptr;
    m_failure = nullptr;
    m_list = nullptr;
    m_query = nullptr;
    // A new map replaces the old one instead of clearing it: cells of an earlier model may still
    // hold the old map through their own shared pointer.
    m_userNames = std::make_shared<QHash<QString, QString>>();

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Journal d'audit"),
                                  QStringLiteral("Historique non modifiable des opérations sensibles."), {}, body, this);
    m_layout->addWidget(m_scaffold);

    QString failure;
    try {
        const AppSession& session = m_context.requireSession();
        const QString organizationId = session.organization.id;
        // m_query is set before the names are read, and the inner catch keeps a names failure from
        // reaching the outer one. Only a failure of the session or of the query itself leaves it
        // null.
        m_query = m_context.service<UserService>().watchAudit(session, body);
        // Without the names the journal still reads: every author shows as "—".
        try {
            *m_userNames = m_context.service<UserService>().userNames(organizationId);
        } catch (...) {
            qWarning().noquote() << "The audit journal could not read the users' names:"
                                 << failureText(std::current_exception());
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!m_query) {
        m_failure = new QLabel(failure, body);
        m_failure->setObjectName(QStringLiteral("auditFailure"));
        m_failure->setProperty("role", "secondary");
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        bodyLayout->addWidget(m_failure);
        // m_list stays null on this path, which is how table() reports that there is no journal.
        return;
    }
    const QLocale locale(I18n::localeName());
    const QString noUser = QStringLiteral("—");
    const std::shared_ptr<const QHash<QString, QString>> names = m_userNames;
    const auto entities = std::make_shared<const QHash<QString, QString>>(auditEntityLabels(m_context.database()));
    std::vector<WatchedColumn<AuditLog>> columns {
        { ::tr(QStringLiteral("Date")),
          [locale](const AuditLog& row) {
              // The stored instant is turned to local time before formatting: 23:30 UTC reads as
              // 00:30 of the next day on a computer at UTC+1.
              return locale.toString(row.createdAt.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
          },
          Qt::AlignLeft | Qt::AlignVCenter, [](const AuditLog& row) { return row.createdAt; } },
        { ::tr(QStringLiteral("Utilisateur")),
          [names, noUser](const AuditLog& row) { return row.userId ? names->value(*row.userId, noUser) : noUser; } },
        { ::tr(QStringLiteral("Action")), [](const AuditLog& row) { return ::tr(auditActionLabel(row.action)); } },
        { ::tr(QStringLiteral("Objet")),
          [entities](const AuditLog& row) {
              // An entity type with no label is shown as its raw code, so a new kind of record
              // still appears in the journal.
              const auto label = entities->constFind(row.entityType);
              return label == entities->constEnd() ? row.entityType : ::tr(label.value());
          } },
    };
    auto* model = new WatchedTableModel<AuditLog>(*m_query, std::move(columns), &UserService::auditRowsOf, m_query);

    m_list = new ListTable(AppIconKind::receipt, QStringLiteral("Aucune opération enregistrée."), body);
    m_list->setObjectName(QStringLiteral("auditCard"));
    m_list->keepHeaderWhenEmpty();
    m_list->setModel(model);
    QTableView* table = m_list->view();
    table->setObjectName(QStringLiteral("auditTable"));
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setFocusPolicy(Qt::NoFocus);
    QHeaderView* header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // Modes are set per section, and sections exist only once the header has a model, so this must
    // stay after setModel. The date keeps 170 pixels and the other three share the rest: a header
    // 1070 wide gives them 300 each.
    header->setSectionResizeMode(dateColumn, QHeaderView::Fixed);
    header->resizeSection(dateColumn, 170);
    header->setSectionResizeMode(userColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(actionColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(entityColumn, QHeaderView::Stretch);
    table->setStyleSheet(QStringLiteral("QTableView { border: none; border-radius: 12px; }"
                                        "QTableView::item { padding: 0 10px; border-bottom: 1px solid %1; }"
                                        "QHeaderView::section { padding: 10px 13px; }")
                             .arg(cssColor(AppTheme::light().outlineVariant())));
    bodyLayout->addWidget(m_list);
}
