/*
 * Shows a table's three texts and passes them unparsed to the save action given by the caller. The
 * action runs while the form is still open and refuses by throwing, which keeps the form on
 * screen. placesOf() belongs to that path: the action calls it to turn the typed places into a
 * number, so that a bad entry is refused like any other failure.
 */
#include "features/restaurant/presentation/widgets/table_form.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/run_guarded.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

int TableForm::placesOf(const QString& text)
{
    qint64 places = 0;
    // The parser's own refusal is turned into 0, which the test below refuses too. A typed "0" and
    // a typed "abc" thus get the same message, the one that gives the range.
    try {
        places = requireTypedCount(text, maxPlaces);
    } catch (const ValidationException&) {
        places = 0;
    }
    if (places < 1)
        throw ValidationException(::tr(QStringLiteral("« Places » : saisissez un nombre de 1 à {a}."),
                                     { { QStringLiteral("a"), maxPlaces } }));
    return int(places);
}

TableForm::TableForm(const std::optional<RestaurantTable>& table, const std::vector<RestaurantTable>& tables, QWidget* parent,
                     std::function<void(const TableFormValues&)> save)
    : StandardDialog(table ? ::tr(QStringLiteral("Table {a}"), { { QStringLiteral("a"), table->tableNumber } })
                           : ::tr(QStringLiteral("Nouvelle table")),
                     parent)
    , m_saveAction(std::move(save))
{
    setObjectName(QStringLiteral("tableForm"));
    setFixedWidth(360);
    // back() needs a non-empty list, hence the test: the first table of all gets an empty zone.
    const QString lastZone = tables.empty() ? QString() : tables.back().zone.value_or(QString());
    // The proposal follows the count of tables, not their names: seven tables give "T8".
    m_number = new QLineEdit(table ? table->tableNumber : QStringLiteral("T") + QString::number(tables.size() + 1), this);
    m_number->setObjectName(QStringLiteral("tableNumberField"));
    m_places = new QLineEdit(table ? QString::number(table->capacity) : QStringLiteral("4"), this);
    m_places->setObjectName(QStringLiteral("tablePlacesField"));
    m_places->setInputMethodHints(Qt::ImhDigitsOnly);
    // An existing table keeps its own zone, an empty one included: a plain save never gives it a
    // zone nobody chose.
    m_zone = new QLineEdit(table ? table->zone.value_or(QString()) : lastZone, this);
    m_zone->setObjectName(QStringLiteral("tableZoneField"));
    m_zone->setPlaceholderText(::tr(QStringLiteral("Salle, terrasse, VIP…")));
    auto* form = new QFormLayout;
    form->addRow(::tr(QStringLiteral("Numéro ou nom *")), m_number);
    form->addRow(::tr(QStringLiteral("Places")), m_places);
    form->addRow(::tr(QStringLiteral("Zone")), m_zone);
    body()->addLayout(form);
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The result is set only after the action succeeded, so a form cancelled after a refusal still
    // returns nothing. Without an action the texts are accepted as they are.
    setSubmit([this] {
        const TableFormValues values { m_number->text(), m_places->text(), m_zone->text() };
        if (m_saveAction && !runGuarded(this, [&] { m_saveAction(values); }))
            return false;
        m_result = values;
        return true;
    });
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
    m_number->setFocus();
}
