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
#include "shared/widgets/page_scaffold.h"

#include <QDebug>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

enum Column { dateColumn, userColumn, actionColumn, entityColumn, columnCount };

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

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

QString AuditPage::failureMessage() const
{
    return m_failure ? m_failure->text() : QString();
}

void AuditPage::rebuild()
{
    // The watched journal hangs from the scaffold: one delete drops the old session's screen.
    delete m_scaffold;
    m_scaffold = nullptr;
    m_failure = nullptr;
    m_table = nullptr;
    m_query = nullptr;
    m_userNames.clear();

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Journal d'audit"),
                                  QStringLiteral("Historique non modifiable des opérations sensibles."), {}, body, this);
    m_layout->addWidget(m_scaffold);

    QString failure;
    try {
        const QString organizationId = m_context.requireSession().organization.id;
        m_query = m_context.service<UserService>().watchAudit(organizationId, body);
        // Without the names the journal still reads: every author shows as "—".
        try {
            m_userNames = m_context.service<UserService>().userNames(organizationId);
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
        return;
    }
    connect(m_query, &WatchedQuery::resultsChanged, this, &AuditPage::showRows);

    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("auditCard"));
    card->setProperty("role", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);

    m_table = new QTableWidget(0, columnCount, card);
    m_table->setObjectName(QStringLiteral("auditTable"));
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Date")), ::tr(QStringLiteral("Utilisateur")),
                                         ::tr(QStringLiteral("Action")), ::tr(QStringLiteral("Objet")) });
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setShowGrid(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    QHeaderView* header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionResizeMode(dateColumn, QHeaderView::Fixed);
    header->resizeSection(dateColumn, 170);
    header->setSectionResizeMode(userColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(actionColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(entityColumn, QHeaderView::Stretch);
    const AppTheme theme = AppTheme::light();
    m_table->setStyleSheet(
        QStringLiteral("QTableWidget { border: none; border-radius: 12px; }"
                       "QTableWidget::item { padding: 0 10px; border-bottom: 1px solid %1; }"
                       "QHeaderView::section { padding: 10px 13px; }")
            .arg(cssColor(theme.outlineVariant())));
    cardLayout->addWidget(m_table);
    bodyLayout->addWidget(card);

    showRows();
}

void AuditPage::showRows()
{
    const std::vector<AuditLog> rows = UserService::auditRowsOf(*m_query);
    const QLocale locale(I18n::localeName());
    const QString noUser = QStringLiteral("—");
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const AuditLog& row = rows[static_cast<std::size_t>(i)];
        const QString when = locale.toString(row.createdAt.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
        const QString who = row.userId ? m_userNames.value(*row.userId, noUser) : noUser;
        m_table->setItem(i, dateColumn, cell(when));
        m_table->setItem(i, userColumn, cell(who));
        m_table->setItem(i, actionColumn, cell(auditActionLabel(row.action)));
        m_table->setItem(i, entityColumn, cell(row.entityType));
    }
}
