/*
 * Lists assets in a table, or shows one message in its place, from a watched statement built for
 * the current search text. Each edit of the text runs query, which replaces the statement and
 * draws; later results arrive through redraw, and failures through showFailure. redraw turns the
 * statement's rows into entries, kept in the order of the table rows, and a click uses the row
 * number to find the entry whose history it opens. The dialogs hand nothing back to the page, so
 * what they change appears only when the statement reports new results.
 */
#include "features/workshop/presentation/pages/workshop_assets_page.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/widgets/asset_dialog.h"
#include "features/workshop/presentation/widgets/asset_history_dialog.h"
#include "features/workshop/presentation/widgets/list_table.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/page_scaffold.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

WorkshopAssetsPage::WorkshopAssetsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("workshopAssetsPage"));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("assetSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    m_search->setPlaceholderText(::tr(QStringLiteral("Immatriculation, modèle, n° de série, client")));
    m_search->setMaximumWidth(420);
    bodyLayout->addWidget(m_search);
    m_stack = new QStackedWidget(body);
    m_message = new QLabel(m_stack);
    m_message->setAlignment(Qt::AlignCenter);
    m_table = new QTableWidget(m_stack);
    setUpListTable(m_table, { ::tr(QStringLiteral("Immatriculation")), ::tr(QStringLiteral("Modèle")),
                                         ::tr(QStringLiteral("Année")), ::tr(QStringLiteral("Propriétaire")),
                                         ::tr(QStringLiteral("Interventions")), ::tr(QStringLiteral("Dernière visite")) });
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_table);
    bodyLayout->addWidget(m_stack, 1);

    QList<QWidget*> actions;
    // Without a session or the permission no button is made: newButton() then returns null and the
    // scaffold gets no action.
    const AppSession* session = context.currentSession();
    if (session && session->can(QStringLiteral("workshop.create"))) {
        m_new = new QPushButton(::tr(QStringLiteral("Nouveau")), this);
        m_new->setObjectName(QStringLiteral("newAssetButton"));
        m_new->setProperty("variant", "filled");
        m_new->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_new, &QPushButton::clicked, this, [this] {
            // exec blocks here until the dialog closes, so it can live on the stack.
            AssetDialog dialog(m_context, std::nullopt, std::nullopt, this);
            dialog.exec();
        });
        actions << m_new;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Véhicules et équipements"), std::nullopt, actions, body, this));

    connect(m_search, &QLineEdit::textChanged, this, &WorkshopAssetsPage::query);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Guards the index below; a row without a matching entry is ignored.
        if (row < 0 || row >= int(m_entries.size()))
            return;
        // A copy, not a reference: exec runs its own event loop, during which redraw may replace
        // the entries and would leave a reference dangling.
        const AssetEntry entry = m_entries[std::size_t(row)];
        AssetHistoryDialog dialog(m_context, entry.asset, entry.owner, this);
        dialog.exec();
    });
    // The first list is asked for once the stack, message and table that redraw uses exist.
    query();
}

void WorkshopAssetsPage::query()
{
    // The list of an earlier text goes with its statement: it can no longer land here.
    delete m_query;
    // Has to be reset before the call below: if that throws, nothing is assigned, and the next
    // edit of the text would delete the same statement twice.
    m_query = nullptr;
    try {
        // The page is passed as parent, so the statement still held at the end goes with it.
        m_query = workshopAssetsProvider(m_context, m_search->text(), this);
    } catch (...) {
        // Otherwise entries() would go on returning the assets of the previous search under the
        // error message.
        m_entries.clear();
        showFailure(failureText(std::current_exception()));
        return;
    }
    connect(m_query, &WatchedQuery::resultsChanged, this, &WorkshopAssetsPage::redraw);
    // The member is read when the signal comes, and it is then the statement that sent it, as each
    // earlier one was deleted and its connections with it.
    connect(m_query, &WatchedQuery::failed, this, [this] { showFailure(m_query->errorText()); });
    // Draws at once instead of waiting for the first signal.
    redraw();
}

void WorkshopAssetsPage::showFailure(const QString& error)
{
    // {a} is replaced by the error text: "disk full" gives "Erreur : disk full" in French.
    m_message->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), error } }));
    m_stack->setCurrentWidget(m_message);
}

void WorkshopAssetsPage::redraw()
{
    // Holds only a failure raised while reading the entries below, and is cleared so that one bad
    // pass does not mark the next.
    m_error.clear();
    // This runs as a slot, and Qt does not support exceptions leaving one; the failure becomes
    // text on the page.
    try {
        m_entries = m_query ? m_context.service<WorkshopService>().assetsOf(*m_query) : std::vector<AssetEntry> {};
    } catch (const std::exception& failure) {
        m_error = QString::fromUtf8(failure.what());
    }
    if (!m_error.isEmpty()) {
        showFailure(m_error);
        return;
    }
    if (m_entries.empty()) {
        m_message->setText(::tr(QStringLiteral("Aucun véhicule ni équipement.")));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    const QLocale locale(I18n::localeName());
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    // Rows past the new count are removed with their items; the others get new items below.
    m_table->setRowCount(int(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const AssetEntry& entry = m_entries[std::size_t(row)];
        // Returns the new item, already owned by the table, so that a caller can go on to set its
        // icon, font or alignment.
        const auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            m_table->setItem(row, column, item);
            return item;
        };
        QTableWidgetItem* reference = cell(0, assetReference(entry.asset));
        reference->setIcon(appIcon(entry.asset.kind == AssetKind::vehicle ? AppIconKind::car : AppIconKind::robotArm,
                                   AppTheme::light().secondaryText()));
        // font() gives a copy, so the bold version has to be set back on the item.
        QFont bold = reference->font();
        bold.setBold(true);
        reference->setFont(bold);
        // An inactive asset stays in the list; only its reference is greyed, the other cells keep
        // their colour.
        if (!entry.asset.isActive)
            reference->setForeground(grey);
        cell(1, entry.asset.label);
        // The year is optional: 2019 shows as "2019", a missing one as a dash, both aligned right.
        cell(2, entry.asset.year ? QString::number(*entry.asset.year) : QStringLiteral("—"))
            ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell(3, entry.owner.fullName);
        cell(4, QString::number(entry.visits))->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // No visit yet gives a dash; otherwise the moment is turned to local time before its day
        // is taken.
        cell(5, entry.lastVisit ? locale.toString(entry.lastVisit->toLocalTime().date(), QStringLiteral("dd/MM/yyyy"))
                                : QStringLiteral("—"));
    }
    m_stack->setCurrentWidget(m_table);
}

QStringList WorkshopAssetsPage::rowTexts() const
{
    // Rows from an earlier search may still sit in the hidden table, so the page on top decides
    // what is reported.
    if (m_stack->currentWidget() == m_message)
        return { m_message->text() };
    return listTableRows(*m_table);
}
