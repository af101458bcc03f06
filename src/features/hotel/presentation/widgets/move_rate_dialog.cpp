/*
 * The constructor lays out three exclusive radio buttons, with the rate field in a box of its own,
 * m_rateBox, that follows the third one. Toggling that button shows or hides the box and resizes
 * the dialog. Pressing the main button turns the checked button into a MoveRateChoice, stores it
 * in m_entry with the text of the rate field, and then calls submit(), so the entry is ready when
 * the submit action reads it.
 */
#include "features/hotel/presentation/widgets/move_rate_dialog.h"

#include "core/i18n/translation.h"
#include "shared/widgets/field_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The left margin of 24 is the same as that of the rate box, so the hints and the rate field line
// up under their choices.
QLabel* subtitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "hint");
    label->setContentsMargins(24, 0, 0, 4);
    return label;
}

} // namespace

MoveRateDialog::MoveRateDialog(const MoveRateTexts& texts, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Chambre {a} — tarif"), { { QStringLiteral("a"), texts.roomNumber } }), parent)
    , m_keep(new QRadioButton(::tr(QStringLiteral("Conserver le tarif actuel ({a})"), { { QStringLiteral("a"), texts.currentRate } }), this))
    , m_room(new QRadioButton(::tr(QStringLiteral("Prix de la chambre {a} ({b})"),
                                   { { QStringLiteral("a"), texts.roomNumber }, { QStringLiteral("b"), texts.roomPrice } }),
                              this))
    , m_rate(new QRadioButton(::tr(QStringLiteral("Tarif négocié")), this))
    , m_rateBox(new QWidget(this))
    , m_rateField(new QLineEdit(this))
{
    setObjectName(QStringLiteral("moveRateDialog"));
    setMinimumWidth(420);
    m_keep->setObjectName(QStringLiteral("keepRateChoice"));
    m_room->setObjectName(QStringLiteral("roomRateChoice"));
    m_rate->setObjectName(QStringLiteral("negotiatedRateChoice"));
    m_rateField->setObjectName(QStringLiteral("moveRateField"));
    m_rateField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* group = new QButtonGroup(this);
    group->addButton(m_keep);
    group->addButton(m_room);
    group->addButton(m_rate);
    // Checked before the toggled connection is made, so one choice is set from the start and no
    // handler runs during construction.
    m_keep->setChecked(true);

    auto* rateColumn = new QVBoxLayout(m_rateBox);
    rateColumn->setContentsMargins(24, 0, 0, 0);
    rateColumn->addWidget(fieldLabel(::tr(QStringLiteral("Tarif par nuit")), m_rateField, m_rateBox));
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rateField, 1);
    rateRow->addWidget(new QLabel(texts.currencySymbol, m_rateBox));
    rateColumn->addLayout(rateRow);
    // Hidden by hand because m_rate starts unchecked: its toggled signal fires only on a change,
    // so nothing else would hide the box at first.
    m_rateBox->setVisible(false);

    body()->addWidget(m_keep);
    body()->addWidget(subtitle(::tr(QStringLiteral("Surclassement offert")), this));
    body()->addWidget(m_room);
    body()->addWidget(subtitle(::tr(QStringLiteral("Saisons comprises")), this));
    body()->addWidget(m_rate);
    body()->addWidget(m_rateBox);
    if (texts.inHouse) {
        m_note = new QLabel(::tr(QStringLiteral("Les nuits déjà passées restent facturées dans la chambre actuelle.")), this);
        m_note->setObjectName(QStringLiteral("inHouseNote"));
        m_note->setWordWrap(true);
        m_note->setStyleSheet(QStringLiteral("font-size: 11px;"));
        body()->addWidget(m_note);
    }

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_move = addButton(::tr(QStringLiteral("Changer de chambre")), "filled", QStringLiteral("moveButton"));
    setMainButton(m_move);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This also fires with false when another choice takes over, which hides the box again. The
    // field gets the focus only when the box appears, and adjustSize() comes last so that it
    // measures the new content.
    connect(m_rate, &QRadioButton::toggled, this, [this](bool on) {
        m_rateBox->setVisible(on);
        if (on)
            m_rateField->setFocus();
        adjustSize();
    });
    connect(m_move, &QPushButton::clicked, this, [this] {
        // Keeping the current rate is the fallback when neither of the other two is checked, which
        // matches the default of MoveRateEntry.
        const MoveRateChoice choice = m_rate->isChecked() ? MoveRateChoice::rate
                                      : m_room->isChecked() ? MoveRateChoice::room
                                                            : MoveRateChoice::keep;
        // Hiding the box does not clear the field, so rateText can hold a rate typed earlier
        // although another choice is now checked. Whoever reads the entry must look at choice
        // first: after typing 80 and going back to the first button, the entry is keep with the
        // text "80".
        m_entry = MoveRateEntry { .choice = choice, .rateText = m_rateField->text() };
        submit();
    });
}
