/*
 * Builds the bill's line list and its settlement buttons around one shared state: the set of
 * ticked line ids and the number of parts. Each tick or part change alters that state and then
 * calls refresh(), which works out the total, the button texts and the enabled buttons from it
 * again. The buttons that settle go through finish(), which packs the ticked ids, the mode and the
 * share count into the result and accepts the dialog. Cancelling rejects it and leaves the result
 * empty.
 */
#include "features/restaurant/presentation/widgets/split_dialog.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/scaled_font.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString sharesText(int parts) { return ::tr(QStringLiteral("{a} parts égales"), { { QStringLiteral("a"), parts } }); }

} // namespace

// The title reads `detail` before it is moved, because the base class is initialised first. _parts
// then takes the covers from m_detail, which is declared before it, and not from the moved
// parameter. An order of 4 covers starts at 4 parts, an order of 1 cover at 2.
SplitDialog::SplitDialog(OrderDetail detail, bool canChargeRoom, const AppSession* session, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Addition — {a}"), { { QStringLiteral("a"), ::tr(detail.label()) } }), parent)
    , m_detail(std::move(detail))
    , m_session(session)
    , _parts(m_detail.order.covers >= minShares ? int(m_detail.order.covers) : minShares)
{
    setObjectName(QStringLiteral("splitDialog"));
    setMinimumWidth(760);
    auto* hint = new QLabel(::tr(QStringLiteral("Décochez les lignes payées séparément pour partager l'addition.")), this);
    hint->setWordWrap(true);

    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const RestaurantOrderItem& item : m_detail.billable()) {
        _selected.insert(item.id);
        auto* box = new QCheckBox(Qty::format(item.quantity) + QStringLiteral(" × ") + item.productNameSnapshot, list);
        box->setObjectName(QStringLiteral("splitLine"));
        box->setChecked(true);
        auto* amount = new QLabel(formatMoney(m_session, RestaurantOrderItemX::amount(item)), list);
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(amount);
        rows->addLayout(row);
        m_boxes.insert(item.id, box);
        // Connected after setChecked(true), so that filling the list does not call refresh() while
        // the total label and the buttons are still null. The id is captured by value because the
        // slot outlives the loop.
        connect(box, &QCheckBox::toggled, this, [this, id = item.id](bool checked) {
            if (checked)
                _selected.insert(id);
            else
                _selected.remove(id);
            refresh();
        });
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The minimum height follows the number of lines up to 320 pixels: 3 lines give 36 × 3 + 8 =
    // 116, while 9 lines would give 332 and are held at 320, the rest being scrolled.
    scroll->setMinimumSize(420, std::min(320, 36 * int(m_boxes.size()) + 8));

    auto* totalCaption = new QLabel(::tr(QStringLiteral("Total sélectionné")), this);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("selectedTotal"));
    QFont large = m_total->font();
    large.setBold(true);
    large = scaledFont(large, 1.4);
    m_total->setFont(large);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(totalCaption, 1);
    totalRow->addWidget(m_total);

    body()->addWidget(hint);
    body()->addWidget(scroll, 1);
    body()->addLayout(totalRow);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    if (canChargeRoom) {
        m_room = addButton(::tr(QStringLiteral("Sur la chambre")), "", QStringLiteral("roomButton"));
        m_room->setIcon(appIcon(AppIconKind::bed, palette().buttonText().color()));
    }
    m_fewer = addButton(QStringLiteral("−"), "", QStringLiteral("fewerSharesButton"));
    m_fewer->setToolTip(::tr(QStringLiteral("Une part de moins")));
    m_shares = addButton(QString(), "", QStringLiteral("sharesButton"));
    m_more = addButton(QStringLiteral("+"), "", QStringLiteral("moreSharesButton"));
    m_more->setToolTip(::tr(QStringLiteral("Une part de plus")));
    m_pay = addButton(QString(), "filled", QStringLiteral("payButton"));
    setMainButton(m_pay);

    // The buttons whose text follows the choice are as wide as their widest text from the start,
    // so that no button of the row moves under the finger when a line is ticked or a part added.
    const auto widestOf = [](QPushButton* button, const QStringList& texts) {
        int widest = 0;
        for (const QString& text : texts) {
            // Measuring really sets the text, so the last one tried stays on the button until the
            // refresh() that ends the constructor replaces it.
            button->setText(text);
            widest = std::max(widest, button->sizeHint().width());
        }
        button->setMinimumWidth(widest);
    };
    widestOf(m_pay, { ::tr(QStringLiteral("Tout encaisser")), ::tr(QStringLiteral("Encaisser la sélection")) });
    widestOf(m_shares, { sharesText(minShares), sharesText(maxShares) });

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (m_room)
        connect(m_room, &QPushButton::clicked, this, [this] { finish(BillMode::room, 1); });
    connect(m_fewer, &QPushButton::clicked, this, [this] {
        _parts = std::max(minShares, _parts - 1);
        refresh();
    });
    connect(m_more, &QPushButton::clicked, this, [this] {
        _parts = std::min(maxShares, _parts + 1);
        refresh();
    });
    connect(m_shares, &QPushButton::clicked, this, [this] { finish(BillMode::equal, _parts); });
    connect(m_pay, &QPushButton::clicked, this, [this] { finish(BillMode::pay, 1); });
    refresh();
}

void SplitDialog::refresh()
{
    // Summed again from the order's lines at every change rather than adjusted by the line just
    // ticked, so the total always matches the set.
    qint64 total = 0;
    for (const RestaurantOrderItem& item : m_detail.billable())
        if (_selected.contains(item.id))
            total += RestaurantOrderItemX::amount(item);
    m_total->setText(formatMoney(m_session, total));
    const bool any = !_selected.isEmpty();
    if (m_room)
        m_room->setEnabled(any);
    m_shares->setEnabled(any);
    m_shares->setText(sharesText(_parts));
    m_fewer->setEnabled(_parts > minShares);
    m_more->setEnabled(_parts < maxShares);
    m_pay->setEnabled(any);
    // Each line's id enters both m_boxes and _selected when the list is built, so equal sizes mean
    // that nothing is unticked. With 5 lines, 5 ids read "Tout encaisser" and 4 read "Encaisser la
    // sélection".
    m_pay->setText(qsizetype(_selected.size()) == qsizetype(m_boxes.size()) ? ::tr(QStringLiteral("Tout encaisser"))
                                                                            : ::tr(QStringLiteral("Encaisser la sélection")));
}

void SplitDialog::finish(BillMode mode, int shares)
{
    // A bill needs at least one line. The result is set before accept(), so that it is already
    // there when the dialog closes and its caller reads it.
    if (_selected.isEmpty())
        return;
    m_result = BillChoice { .itemIds = _selected, .mode = mode, .shares = shares };
    accept();
}
