/*
 * Shows the shops a user may work in as a card from which he can create one, move this computer to
 * another, compare them or go to the transfers between them. refresh rebuilds the rows and decides
 * which buttons show, from the service and the session of the moment; it runs at construction, on
 * sessionChanged, and after a creation or a switch. createShop and openComparison work through
 * dialogs, while switchTo asks for confirmation and then goes through SessionNotifier. The
 * transfers button only emits routeRequested, leaving the navigation to whoever listens.
 */
#include "features/establishments/establishments_card.h"

#include "features/establishments/establishment_service.h"
#include "features/establishments/new_shop_dialog.h"
#include "features/establishments/shop_comparison_dialog.h"

#include "core/security/session_notifier.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/status_chip.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The shop's mark: filled with the primary colour for the shop this computer works for,
// outlined for the others.
class ShopMark final : public QWidget
{
public:
    ShopMark(bool current, QWidget* parent) : QWidget(parent), m_current(current) { setFixedSize(38, 38); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::light();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by one pixel on each side, because the outline's pen straddles the edge and would
        // be clipped at the widget's border. The 38 pixel widget thus holds a circle 36 wide.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.primary());
        } else {
            painter.setPen(QPen(theme.outline(), 1.2));
            painter.setBrush(theme.surface());
        }
        painter.drawEllipse(circle);
        // Nine pixels off each side of the 36 pixel circle leave an 18 pixel square for the icon.
        paintAppIcon(painter, circle.adjusted(9, 9, -9, -9), AppIconKind::storefront,
                     m_current ? theme.onPrimary() : theme.secondaryText());
    }

private:
    bool m_current;
};

// City and phone, those that are set, joined by " · ".
QString shopDetails(const Establishment& shop)
{
    QStringList parts;
    for (const std::optional<QString>& part : { shop.city, shop.phone }) {
        // A blank part is dropped along with its separator: the city "Lyon" without a phone gives
        // "Lyon", not "Lyon · ". With neither set the text is empty, and shopRow hides the label.
        if (part && !part->trimmed().isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list, so
// m_rows and m_actions must be declared before the layout and buttons built on them. The leading
// "::" picks the free translation function, which QObject's own tr would otherwise hide.
EstablishmentsCard::EstablishmentsCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_newShop(new QPushButton(::tr(QStringLiteral("Nouvelle boutique")), this))
    , m_rows(new QWidget(this))
    , m_rowsLayout(new QVBoxLayout(m_rows))
    , m_actions(new QWidget(this))
    , m_compare(new QPushButton(::tr(QStringLiteral("Comparer les boutiques")), m_actions))
    , m_transfers(new QPushButton(::tr(QStringLiteral("Transferts entre boutiques")), m_actions))
{
    setObjectName(QStringLiteral("establishmentsCard"));
    setProperty("role", "card");
    const AppTheme theme = AppTheme::light();

    auto* title = new QLabel(::tr(QStringLiteral("Boutiques")), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    auto* explanation = new QLabel(::tr(QStringLiteral("Chaque boutique a son stock, sa caisse et ses ventes. Ce poste "
                                                       "travaille pour une boutique à la fois ; la synchronisation réunit "
                                                       "les chiffres de toutes.")),
                                   this);
    explanation->setObjectName(QStringLiteral("cardExplanation"));
    explanation->setProperty("role", "secondary");
    explanation->setWordWrap(true);
    m_newShop->setObjectName(QStringLiteral("newShopButton"));
    m_newShop->setProperty("variant", "tonal");
    m_newShop->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimaryContainer()));
    m_compare->setObjectName(QStringLiteral("compareButton"));
    m_compare->setIcon(appIcon(AppIconKind::barChart, theme.primary()));
    m_transfers->setObjectName(QStringLiteral("transfersButton"));
    m_transfers->setIcon(appIcon(AppIconKind::inventory, theme.primary()));

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(title);
    titles->addWidget(explanation);
    auto* header = new QHBoxLayout;
    header->setSpacing(20);
    header->addLayout(titles, 1);
    header->addWidget(m_newShop, 0, Qt::AlignTop);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    auto* actionsLayout = new QHBoxLayout(m_actions);
    actionsLayout->setContentsMargins(0, 4, 0, 0);
    actionsLayout->setSpacing(8);
    actionsLayout->addWidget(m_compare);
    actionsLayout->addWidget(m_transfers);
    actionsLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_rows);
    layout->addWidget(m_actions);

    connect(m_newShop, &QPushButton::clicked, this, &EstablishmentsCard::createShop);
    connect(m_compare, &QPushButton::clicked, this, &EstablishmentsCard::openComparison);
    connect(m_transfers, &QPushButton::clicked, this,
            [this] { emit routeRequested(QStringLiteral("/inventory/shops")); });
    // With the card as receiver, Qt drops this connection when the card is destroyed, so a later
    // session change cannot reach it.
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &EstablishmentsCard::refresh);

    // Comes last because it fills the rows' layout and shows or hides the buttons set up above.
    refresh();
}

void EstablishmentsCard::refresh()
{
    const AppSession& session = m_context.requireSession();
    // A failed read is logged and leaves a card without shops, rather than an exception escaping
    // from the constructor or from the slot of sessionChanged.
    try {
        m_shops = m_context.service<EstablishmentService>().accessible(session.user.id);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "The shops of the user could not be read:" << failure.what();
        m_shops.clear();
    }

    // takeAt only detaches the layout item, so the widget and the item are freed separately. The
    // widget goes through deleteLater because a switch starts from a click on a button inside one
    // of these rows, and that button is still emitting its signal when the rows are rebuilt.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (std::size_t index = 0; index < m_shops.size(); ++index) {
        // Dividers go between rows only, so three shops give two. They sit in the same layout as
        // the rows, and the loop above clears them too.
        if (index > 0) {
            auto* divider = new QFrame(m_rows);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                       .arg(cssColor(AppTheme::light().outlineVariant())));
            m_rowsLayout->addWidget(divider);
        }
        const Establishment& shop = m_shops.at(index);
        m_rowsLayout->addWidget(shopRow(shop, shop.id == session.establishment.id, m_rows));
    }

    m_newShop->setVisible(session.can(QStringLiteral("settings.update")));
    // Counts the shops this user may work in, not all those of the organisation: with a single
    // one, there is nothing for him to compare or transfer between.
    const bool several = m_shops.size() > 1;
    m_compare->setVisible(several && session.can(QStringLiteral("reports.view")));
    m_transfers->setVisible(several && session.can(QStringLiteral("inventory.view")));
    // isHidden reads the flag set by setVisible just above. isVisible would also be false while
    // the card itself is not on screen yet, as during construction, and the whole row of actions
    // would then stay hidden.
    m_actions->setVisible(!m_compare->isHidden() || !m_transfers->isHidden());
}

QWidget* EstablishmentsCard::shopRow(const Establishment& shop, bool current, QWidget* parent)
{
    auto* row = new QWidget(parent);
    // Shop codes are unique within an organisation, so the code tells one row, and its switch
    // button below, from the others.
    row->setObjectName(QStringLiteral("shopRow_") + shop.code);

    auto* title = new QLabel(QStringLiteral("%1 (%2)").arg(shop.name, shop.code), row);
    title->setObjectName(QStringLiteral("shopTitle"));
    // The name is typed by users, and a QLabel left to guess the format could render "<b>Nord</b>"
    // as bold text instead of showing it as written.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* details = new QLabel(shopDetails(shop), row);
    details->setObjectName(QStringLiteral("shopDetails"));
    details->setTextFormat(Qt::PlainText);
    details->setProperty("role", "secondary");
    details->setVisible(!details->text().isEmpty());

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The stretches above and below keep the texts centred against the mark, also when the details
    // are hidden and the title stands alone.
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(details);
    texts->addStretch(1);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(14);
    line->addWidget(new ShopMark(current, row), 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);
    // The current shop gets a chip in place of the button, so a switch to the shop already worked
    // for is never offered.
    if (current) {
        auto* chip = new StatusChip(QStringLiteral("Ce poste"), AppTheme::success(), row);
        chip->setObjectName(QStringLiteral("currentShopChip"));
        line->addWidget(chip, 0, Qt::AlignVCenter);
    } else {
        auto* work = new QPushButton(::tr(QStringLiteral("Travailler ici")), row);
        work->setObjectName(QStringLiteral("switchButton_") + shop.code);
        line->addWidget(work, 0, Qt::AlignVCenter);
        // The shop is captured by value: the parameter refers to an element of m_shops, which
        // refresh replaces.
        connect(work, &QPushButton::clicked, this, [this, shop] { switchTo(shop); });
    }
    return row;
}

void EstablishmentsCard::createShop()
{
    // The dialog runs its own event loop, during which the card may be destroyed; the guarded
    // pointer then becomes null.
    const QPointer<EstablishmentsCard> alive(this);
    const std::optional<NewShopAnswers> answers =
        NewShopDialog::ask(this, [this](QWidget* dialog, const NewShopAnswers& typed) {
            // The creation runs while the dialog is still open, and a refusal is reported on the
            // dialog rather than on the card. What runGuarded returns is passed back to the
            // dialog.
            return runGuarded(dialog, [&] {
                m_context.service<EstablishmentService>().create(m_context.requireSession(), typed.name, typed.city,
                                                                 typed.phone, typed.copyCatalog);
            });
        });
    // Without answers there is nothing to show. The test of alive has to come before refresh and
    // showNotice, which both use the card.
    if (!answers || !alive)
        return;
    // The new shop shows up because create linked the user to it. The mark and the chip stay where
    // they were, as this computer has not changed shop.
    refresh();
    showNotice(this, ::tr(QStringLiteral("Boutique créée. Choisissez « Travailler ici » pour y passer ce poste.")));
}

void EstablishmentsCard::switchTo(const Establishment& target)
{
    // A copy: the row that asked is rebuilt while the switch runs.
    const Establishment shop = target;
    const QPointer<EstablishmentsCard> alive(this);
    // The question names the shop, so it is translated with the name as a placeholder.
    const QString question =
        ::tr(QStringLiteral("Ce poste va travailler pour « {a} » : caisse, stock et ventes de cette boutique."),
             { { QStringLiteral("a"), shop.name } });
    // The right-hand test runs only after the question has been answered, by which time the card
    // may be gone; nothing of the card is touched after that.
    if (!confirm(this, QStringLiteral("Changer de boutique"), question, QStringLiteral("Changer"), ConfirmDefault::ok) || !alive)
        return;
    runGuarded(
        this,
        [this, &shop] {
            // If the switch throws, the refresh after it is skipped and the rows stay as they
            // were.
            m_context.sessionNotifier().switchTo(shop.id);
            refresh();
        },
        ::tr(QStringLiteral("Vous travaillez maintenant pour « {a} »."), { { QStringLiteral("a"), shop.name } }));
}

void EstablishmentsCard::openComparison()
{
    // exec blocks until the dialog is closed. Its result is not used, and no refresh follows as it
    // does in createShop.
    ShopComparisonDialog dialog(m_context, window());
    dialog.exec();
}
