/*
 * Asks for the number of guests before a table is opened. Buttons and keys both go through
 * setCovers(), which holds the lower bound and keeps the label and the minus button in step with
 * the count. Submitting first puts the optional questions for the current count; the result is
 * filled in only after they are accepted, so a cancelled dialog leaves it empty.
 */
#include "features/restaurant/presentation/widgets/covers_dialog.h"

#include "features/restaurant/presentation/widgets/party_questions.h"
#include "features/restaurant/presentation/widgets/restaurant_colors.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/scaled_font.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

// The starting count is the table's capacity held between 1 and 2: a capacity of 0 or 1 starts at
// 1, a capacity of 6 starts at 2.
CoversDialog::CoversDialog(const RestaurantTable& table, QWidget* parent, const std::optional<RestaurantReservation>& nextBooking,
                           Questions questions)
    : StandardDialog(::tr(QStringLiteral("Table {a} — couverts"), { { QStringLiteral("a"), table.tableNumber } }), parent)
    , m_table(table)
    , m_questions(std::move(questions))
    , _covers(int(std::clamp<qint64>(table.capacity, 1, 2)))
{
    setObjectName(QStringLiteral("coversDialog"));
    // A walk-in party may take a booked table: the waiter sees for how long it is free.
    if (nextBooking) {
        // Only the time is shown, not the day, so the booking passed in should be one of the
        // current day.
        m_booking = new QLabel(
            ::tr(QStringLiteral("Réservée à {a} : {b}, {c} couvert(s)."),
                 { { QStringLiteral("a"), QLocale(I18n::localeName()).toString(nextBooking->reservedAt.time(), QStringLiteral("HH:mm")) },
                   { QStringLiteral("b"), nextBooking->customerName },
                   { QStringLiteral("c"), nextBooking->covers } }),
            this);
        m_booking->setObjectName(QStringLiteral("nextBookingLine"));
        m_booking->setWordWrap(true);
        QPalette palette = m_booking->palette();
        palette.setColor(QPalette::WindowText, RestaurantColors::booked);
        m_booking->setPalette(palette);
        body()->addWidget(m_booking);
    }
    m_fewer = new QPushButton(QStringLiteral("−"), this);
    m_fewer->setObjectName(QStringLiteral("fewerCoversButton"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("coversCount"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(64);
    QFont large = m_count->font();
    large.setBold(true);
    large = scaledFont(large, 1.6);
    m_count->setFont(large);
    m_more = new QPushButton(QStringLiteral("+"), this);
    m_more->setObjectName(QStringLiteral("moreCoversButton"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_fewer);
    row->addWidget(m_count);
    row->addWidget(m_more);
    row->addStretch(1);
    body()->addLayout(row);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_open = addButton(::tr(QStringLiteral("Ouvrir la table")), "filled", QStringLiteral("openTableButton"));
    setMainButton(m_open);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fewer, &QPushButton::clicked, this, [this] { setCovers(_covers - 1); });
    connect(m_more, &QPushButton::clicked, this, [this] { setCovers(_covers + 1); });
    setSubmit([this] {
        if (m_questions) {
            // A failure while the questions are worked out gives no value and is treated like a
            // declined question: the dialog stays open and m_result is left unset.
            const std::optional<QStringList> asked = runGuarded(this, [this] { return m_questions(_covers); });
            if (!asked || !confirmEach(this, *asked))
                return false;
        }
        m_result = _covers;
        return true;
    });
    connect(m_open, &QPushButton::clicked, this, &StandardDialog::submit);
    // Fills the label and sets the minus button for the first time, so it must come after both are
    // created.
    setCovers(_covers);
    m_open->setFocus();
}

void CoversDialog::setCovers(int covers)
{
    // There is a floor of 1 but no ceiling. The minus key does not depend on the disabled button,
    // so it can ask for 0 when the count is 1; the floor brings that back to 1.
    _covers = std::max(1, covers);
    m_count->setText(QString::number(_covers));
    m_fewer->setEnabled(_covers >= 2);
}

// The count by keys: digits type it, + and - (or the arrows) move it.
void CoversDialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Digit key codes follow each other, so Key_7 minus Key_0 is 7. A digit replaces the count
    // instead of extending it: 1 then 2 gives 2, and 12 is reached from 9 by three steps up. Zero
    // is not taken here and goes to the base class.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        setCovers(key - Qt::Key_0);
        return;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Up) {
        setCovers(_covers + 1);
        return;
    }
    if (key == Qt::Key_Minus || key == Qt::Key_Down) {
        setCovers(_covers - 1);
        return;
    }
    StandardDialog::keyPressEvent(event);
}
