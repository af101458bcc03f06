#include "features/restaurant/presentation/widgets/tables_dialog.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/table_form.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/run_guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A row that opens its table's form when clicked.
class TableRow final : public QFrame
{
public:
    TableRow(std::function<void()> open, QWidget* parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_open)
            m_open();
    }

private:
    std::function<void()> m_open;
};

} // namespace

TablesDialog::TablesDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Tables de la salle")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("tablesDialog"));
    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(460, 420);
    body()->addWidget(scroll);
    m_add = addButton(::tr(QStringLiteral("Ajouter une table")), "text", QStringLiteral("addTableButton"));
    m_add->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("closeButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    reload();
}

ActiveSwitch* TablesDialog::switchOf(const QString& tableId) const
{
    for (ActiveSwitch* toggle : m_list->findChildren<ActiveSwitch*>())
        if (toggle->property("tableId").toString() == tableId && !toggle->parentWidget()->isHidden())
            return toggle;
    return nullptr;
}

void TablesDialog::reload()
{
    m_tables = runGuarded(this, [this] {
                   return m_context.service<RestaurantService>().tables(m_context.requireSession().establishment.id, false);
               }).value_or(std::vector<RestaurantTable> {});
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowTexts.clear();
    if (m_tables.empty())
        m_rows->addWidget(new EmptyState(AppIconKind::table, QStringLiteral("Aucune table."), nullptr, m_list));
    const AppTheme& theme = AppTheme::light();
    for (const RestaurantTable& table : m_tables) {
        auto* row = new TableRow([this, table] { edit(table); }, m_list);
        row->setObjectName(QStringLiteral("tableRow"));
        auto* icon = new QLabel(row);
        icon->setPixmap(appIcon(AppIconKind::table, theme.secondaryText()).pixmap(20, 20));
        const QString details = ::tr(QStringLiteral("{a} place(s){b}"),
                                     { { QStringLiteral("a"), table.capacity },
                                       { QStringLiteral("b"), table.zone ? QStringLiteral(" — ") + *table.zone : QString() } });
        auto* number = new QLabel(table.tableNumber, row);
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        auto* text = new QVBoxLayout;
        text->addWidget(number);
        text->addWidget(new QLabel(details, row));
        auto* toggle = new ActiveSwitch(table.status == QStringLiteral("active"), row);
        toggle->setProperty("tableId", table.id);
        connect(toggle, &ActiveSwitch::toggleRequested, this, [this, id = table.id](bool wanted) {
            const AppSession session = m_context.requireSession();
            runGuarded(this, [&] { m_context.service<RestaurantService>().setTableActive(session, id, wanted); });
            reload();
        });
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(icon);
        layout->addLayout(text, 1);
        layout->addWidget(toggle);
        m_rows->addWidget(row);
        row->show();
        m_rowTexts << table.tableNumber << details;
    }
    m_rows->addStretch(1);
}

void TablesDialog::edit(const std::optional<RestaurantTable>& table)
{
    const QPointer<TablesDialog> guard(this);
    std::optional<TableFormValues> values;
    {
        TableForm form(table, m_tables, this);
        form.exec();
        values = form.result();
    }
    if (!guard || !values)
        return;
    bool number = false;
    int capacity = values->places.trimmed().toInt(&number);
    if (!number)
        capacity = 0;
    const AppSession session = m_context.requireSession();
    RestaurantService& service = m_context.service<RestaurantService>();
    runGuarded(this, [&] {
        if (table)
            service.updateTable(session, table->id, values->number, capacity, values->zone);
        else
            service.createTable(session, values->number, capacity, values->zone);
    });
    reload();
}
