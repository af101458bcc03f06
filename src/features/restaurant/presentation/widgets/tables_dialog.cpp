/*
 * Lists the establishment's tables with a switch each, and opens TableForm to add or edit one.
 * m_tables is the copy behind the rows shown, and both are replaced together by reload(). Every
 * change goes to RestaurantService first and is followed by a reload, so the rows show what is
 * stored and not what was asked for.
 */
#include "features/restaurant/presentation/widgets/tables_dialog.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/table_form.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/run_guarded.h"

#include <QPointer>

TablesDialog::TablesDialog(AppContext& context, QWidget* parent)
    : SwitchListDialog({ .title = ::tr(QStringLiteral("Tables de la salle")),
                         .addText = ::tr(QStringLiteral("Ajouter une table")),
                         .addName = QStringLiteral("addTableButton"),
                         .icon = AppIconKind::table,
                         .emptyText = QStringLiteral("Aucune table."),
                         .listSize = QSize(460, 420) },
                       parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("tablesDialog"));
    reload();
}

void TablesDialog::reload()
{
    // Passing false brings the inactive tables too, which must be listed to be switched on again.
    // A failed read empties the list instead of leaving old rows.
    m_tables = runGuarded(this, [this] {
                   return m_context.service<RestaurantService>().tables(m_context.requireSession().establishment.id, false);
               }).value_or(std::vector<RestaurantTable> {});
    std::vector<SwitchListLine> lines;
    lines.reserve(m_tables.size());
    // The lines keep the order of m_tables, because openLine() uses a row's index to find its
    // table there.
    for (const RestaurantTable& table : m_tables)
        lines.push_back({ .id = table.id, .title = table.tableNumber, .details = detailsOf(table),
                          .on = table.status == QStringLiteral("active") });
    showLines(lines);
}

// The zone is added only when there is one: "4 place(s) — Terrasse", otherwise "4 place(s)".
QString TablesDialog::detailsOf(const RestaurantTable& table)
{
    return ::tr(QStringLiteral("{a} place(s){b}"),
                { { QStringLiteral("a"), table.capacity },
                  { QStringLiteral("b"), table.zone ? QStringLiteral(" — ") + *table.zone : QString() } });
}

// Two texts for each table, its number and then its details.
QStringList TablesDialog::rowTexts() const
{
    QStringList texts;
    for (const RestaurantTable& table : m_tables)
        texts << table.tableNumber << detailsOf(table);
    return texts;
}

void TablesDialog::openLine(std::optional<std::size_t> index)
{
    // No index means a new table. The table is copied, so edit() does not depend on m_tables,
    // which a reload replaces.
    edit(index ? std::optional<RestaurantTable>(m_tables.at(*index)) : std::nullopt);
}

void TablesDialog::switchLine(const QString& id, bool on)
{
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] { m_context.service<RestaurantService>().setTableActive(session, id, on); });
    // Reloaded after a refusal as well, which puts the switch back to the stored state.
    reload();
}

void TablesDialog::edit(const std::optional<RestaurantTable>& table)
{
    // exec() runs its own event loop, during which this dialog may be destroyed. The pointer then
    // becomes null and the reload is skipped.
    const QPointer<TablesDialog> guard(this);
    const AppSession session = m_context.requireSession();
    RestaurantService& service = m_context.service<RestaurantService>();
    {
        // Saved from inside the form, so that a refusal keeps it open with what was typed.
        TableForm form(table, m_tables, this, [&](const TableFormValues& values) {
            // Parsed before either service call, so that a wrong number of places throws with
            // nothing written.
            const int capacity = TableForm::placesOf(values.places);
            if (table)
                service.updateTable(session, table->id, values.number, capacity, values.zone);
            else
                service.createTable(session, values.number, capacity, values.zone);
        });
        form.exec();
    }
    if (guard)
        reload();
}
