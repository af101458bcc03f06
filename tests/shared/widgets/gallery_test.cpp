// Renders the shared elements as a finished screen would use them, to PNG files under the build
// tree's artefacts folder, so that their look can be reviewed. Each picture is also checked for
// having been drawn (not blank).

#include "support/widget_test.h"

#include "support/database_test.h"
#include "support/screenshots.h"
#include "support/sessions.h"

#include "core/attachments/attachment_service.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/ids.h"
#include "shared/widgets/about_box.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/attachments_panel.h"
#include "shared/widgets/bar_series.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/kpi_tile.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/ostrel_logo.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace std::chrono_literals;

// Builds sample pages in French from the shared widgets, shows them in a real window and saves
// pictures of them. The fixture holds the session, the attachment service and the window;
// dashboard() and workOrderForm() read the first two, so they can run only after SetUp(). They
// return a page without a parent, which showFramed() places beside sidebar() in a layout that
// hands it to the window. Tests then save the page, or first raise a notice or dialog over it.
// ProductMarks builds its own window instead.
QFrame* card(QWidget* parent = nullptr)
{
    auto* frame = new QFrame(parent);
    // The look is chosen by a dynamic property rather than a subclass. Qt evaluates property
    // selectors when it polishes a widget, so the property is set at creation, before anything is
    // shown.
    frame->setProperty("role", "card");
    return frame;
}

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("role", "heading");
    return label;
}

// Makes a button without a parent; the layout or scaffold it is handed to places it. An empty
// variant leaves the property unset instead of setting it to an empty text.
QPushButton* button(const QString& text, const char* variant = "", std::optional<AppIconKind> icon = std::nullopt)
{
    auto* push = new QPushButton(text);
    if (*variant)
        push->setProperty("variant", variant);
    if (icon) {
        const AppTheme theme = AppTheme::light();
        // QByteArray compares the characters, not the pointer. A filled button gets the theme's
        // onPrimary colour for its icon, and every other variant gets primary.
        push->setIcon(appIcon(*icon, QByteArray(variant) == "filled" ? theme.onPrimary() : theme.primary()));
        push->setIconSize(QSize(18, 18));
    }
    return push;
}

// A stand-in for the shell's sidebar, so that the pages are seen in their frame.
QWidget* sidebar()
{
    auto* bar = new QFrame;
    bar->setFixedWidth(236);
    // A QFrame rule also matches QLabel, which derives from QFrame, and it reaches all
    // descendants. That is why the rows and labels below set their own backgrounds and colours.
    bar->setStyleSheet(QStringLiteral("QFrame { background: #0B0B0B; } QLabel { color: rgba(255,255,255,150); }"));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(18, 20, 12, 16);
    layout->setSpacing(2);
    layout->addWidget(new OstrelWordmark(34, QColor(Qt::white)));
    layout->addSpacing(22);
    // Both helpers append to the same layout, so the order of the calls further down is the order
    // on screen.
    const auto section = [layout](const QString& title) {
        auto* label = new QLabel(title.toUpper());
        label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: rgba(255,255,255,110);"
                                            " padding: 10px 8px 4px 8px;"));
        layout->addWidget(label);
    };
    // Selection changes four things together: the row's tint, the icon colour, the text colour and
    // the text weight. Exactly one call below passes true.
    const auto tile = [layout](AppIconKind icon, const QString& text, bool selected) {
        auto* row = new QFrame;
        row->setStyleSheet(selected ? QStringLiteral("QFrame { background: rgba(230,119,0,46); border-radius: 8px; }")
                                    : QStringLiteral("QFrame { background: transparent; }"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 8, 10, 8);
        rowLayout->setSpacing(12);
        auto* image = new QLabel;
        image->setPixmap(appIcon(icon, selected ? AppTheme::light().primary() : QColor(255, 255, 255, 150))
                             .pixmap(QSize(20, 20)));
        auto* label = new QLabel(text);
        // The transparent background is needed because the row's QFrame rule matches this label
        // too; without it the translucent tint would be painted a second time behind the text.
        label->setStyleSheet(selected ? QStringLiteral("color: white; font-weight: 600; background: transparent;")
                                      : QStringLiteral("color: rgba(255,255,255,170); background: transparent;"));
        rowLayout->addWidget(image);
        rowLayout->addWidget(label, 1);
        layout->addWidget(row);
    };
    section(QStringLiteral("Gestion"));
    tile(AppIconKind::barChart, QStringLiteral("Tableau de bord"), true);
    tile(AppIconKind::receipt, QStringLiteral("Ventes"), false);
    tile(AppIconKind::inventory, QStringLiteral("Stock"), false);
    tile(AppIconKind::people, QStringLiteral("Clients"), false);
    section(QStringLiteral("Modules métiers"));
    tile(AppIconKind::storefront, QStringLiteral("Atelier"), false);
    section(QStringLiteral("Administration"));
    tile(AppIconKind::lock, QStringLiteral("Utilisateurs"), false);
    // Takes the leftover height, which keeps the footer at the bottom whatever the window's size.
    layout->addStretch(1);
    auto* footer = new QLabel(QStringLiteral("OStrel 1.0.0 · par BVT"));
    footer->setStyleSheet(QStringLiteral("font-size: 11px; color: rgba(255,255,255,100); padding: 4px 8px;"));
    layout->addWidget(footer);
    return bar;
}

// Gives one point per day from 1 to 31 May 2025. The dates come from counting, so adding or
// removing a value moves the end of the range.
std::vector<BarPoint> monthOfSales()
{
    std::vector<BarPoint> points;
    // The zeros fall every seventh day, on 5, 12, 19 and 26 May, so the chart also has to show
    // days without sales between busy ones.
    const qint64 values[] = { 182000, 154500, 201000, 98000,  0,      176500, 245000, 210000, 189000, 132000, 99000,
                              0,      221000, 265500, 238000, 199500, 176000, 143000, 0,      251000, 298000, 276500,
                              231000, 205000, 188000, 0,      264000, 312500, 287000, 246000, 222500 };
    QDate day(2025, 5, 1);
    for (const qint64 value : values) {
        points.push_back({ day, value });
        // addDays() returns a new date and leaves the old one alone, hence the assignment.
        day = day.addDays(1);
    }
    return points;
}

// Draws a small picture in memory and returns it encoded as PNG, so the attachments need no image
// files on disk. The two colours make the pictures easy to tell apart.
QByteArray photoBytes(const QColor& top, const QColor& bottom)
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 360);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.setPen(Qt::NoPen);
    // Centre (340, 110) and radius 60 cover x from 280 to 400 and y from 50 to 170, well inside
    // the 480 by 360 image.
    painter.drawEllipse(QPointF(340, 110), 60, 60);
    // The painter must let go of the image before it is encoded, and before both are destroyed at
    // the end of the function.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which Qt could deduce it.
    image.save(&buffer, "PNG");
    return bytes;
}

// Keeps alive what the pages refer to for as long as they are on screen. The window is created by
// each test, while the session and service are renewed for each one by SetUp().
class GalleryTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the session, the service and the audit logger below
        // all use m_database.
        DatabaseTest::SetUp();
        useApplicationTheme();
        // The permission granted here is the one that the attachment calls and panels name. Change
        // them together.
        m_session = seedSession(*m_database, QStringLiteral("Gérante"), { QStringLiteral("workshop.create") });
        // The service needs an open database, which does not exist when the fixture is
        // constructed, so it sits in an optional and is filled here.
        m_service.emplace(*m_database, SystemClock {}, AuditLogger(*m_database));
    }

    // Takes things down in the reverse order of their dependence: notices, the window with its
    // panels, the service those panels refer to, then the database under the service.
    void TearDown() override
    {
        clearNotices();
        m_window.reset();
        // Objects released with deleteLater() wait for a posted event. Sending those events now
        // destroys them while the service and database still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_service.reset();
        DatabaseTest::TearDown();
    }

    // The window: the sidebar and the page.
    void showFramed(QWidget* page, const QSize& size = QSize(1320, 860))
    {
        // Assigning a new window destroys any previous one along with its page.
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("galleryWindow"));
        // The object name limits the background to the window itself. A bare QWidget selector
        // would repaint every child as well.
        m_window->setStyleSheet(QStringLiteral("QWidget#galleryWindow { background: %1; }")
                                    .arg(cssColor(AppTheme::light().pageBackground())));
        auto* layout = new QHBoxLayout(m_window.get());
        // With no margins and no spacing, the default width of 1320 leaves 1084 for the page after
        // the sidebar's 236.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(sidebar());
        layout->addWidget(page, 1);
        m_window->resize(size);
        m_window->show();
        // A window not yet exposed may not have been laid out or painted. The assertion returns
        // from this function only, which is also why it must return void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Fills a four-column grid under a row of tiles. The chart takes columns 0 to 2 of the first
    // row, recent sales take column 3 over both rows, and the expenses and returns cards share
    // what is left of the second row.
    QWidget* dashboard()
    {
        const AppTheme theme = AppTheme::light();
        auto* body = new QWidget;
        auto* rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(16);
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(16);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(16);
        rows->addLayout(tiles);
        rows->addLayout(grid, 1);

        // The change is given in thousandths, so 125 means 12.5 %.
        tiles->addWidget(new KpiTile({ .label = QStringLiteral("Chiffre d'affaires"),
                                      .value = formatMoney(&m_session, 5'847'500),
                                      .caption = QStringLiteral("Ce mois-ci, taxes comprises"),
                                      .icon = AppIconKind::payments,
                                      .accent = theme.primary(),
                                      .trend = Trend { .changePerMille = 125, .higherIsBetter = true } }),
                           1);
        // A fall of 40 per thousand, or 4 %, in a figure where higher is better: the unfavourable
        // case.
        tiles->addWidget(new KpiTile({ .label = QStringLiteral("Ventes"),
                                      .value = QStringLiteral("412"),
                                      .caption = QStringLiteral("Tickets encaissés"),
                                      .icon = AppIconKind::receipt,
                                      .accent = theme.tertiary(),
                                      .trend = Trend { .changePerMille = -40, .higherIsBetter = true } }),
                           1);
        // The same -40 as the sales tile but with higherIsBetter false, so the pair shows one
        // movement judged in opposite ways.
        tiles->addWidget(new KpiTile({ .label = QStringLiteral("Dépenses"),
                                      .value = formatMoney(&m_session, 1'204'000),
                                      .caption = QStringLiteral("Loyer, salaires, achats divers"),
                                      .icon = AppIconKind::inventory,
                                      .accent = QColor::fromRgba(0xFF8E24AA),
                                      .trend = Trend { .changePerMille = -40, .higherIsBetter = false } }),
                           1);
        // A default Trend is passed here, unlike the other three tiles, and the value itself takes
        // the error colour.
        tiles->addWidget(new KpiTile({ .label = QStringLiteral("Créances clients"),
                                      .value = formatMoney(&m_session, 860'000),
                                      .caption = QStringLiteral("14 ventes à crédit"),
                                      .icon = AppIconKind::people,
                                      .accent = theme.error(),
                                      .valueColor = theme.error(),
                                      .trend = Trend {} }),
                           1);

        auto* chartCard = card();
        auto* chartLayout = new QVBoxLayout(chartCard);
        chartLayout->setContentsMargins(20, 18, 20, 14);
        chartLayout->setSpacing(4);
        chartLayout->addWidget(heading(QStringLiteral("Ventes des 31 derniers jours")));
        auto* chartCaption = new QLabel(QStringLiteral("Montant encaissé par jour"));
        chartCaption->setProperty("role", "secondary");
        chartLayout->addWidget(chartCaption);
        chartLayout->addSpacing(8);
        // The formatter captures this and reads m_session at each call. That holds because the
        // window, and the chart in it, is destroyed before the fixture's members.
        chartLayout->addWidget(new BarSeries(monthOfSales(), [this](qint64 v) { return formatMoney(&m_session, v); }), 1);
        grid->addWidget(chartCard, 0, 0, 1, 3);

        auto* recentCard = card();
        auto* recent = new QVBoxLayout(recentCard);
        recent->setContentsMargins(20, 18, 20, 18);
        recent->setSpacing(8);
        recent->addWidget(heading(QStringLiteral("Dernières ventes")));
        // Each of the six statuses appears once, so every chip style shown in the form is also
        // seen in a list.
        const std::tuple<const char*, const char*, qint64> sales[] = {
            { "V-2025-0412", "paid", 45'000 },     { "V-2025-0411", "partially_paid", 120'500 },
            { "V-2025-0410", "validated", 18'000 }, { "V-2025-0409", "refunded", 7'500 },
            { "V-2025-0408", "cancelled", 3'000 },  { "V-2025-0407", "draft", 62'000 },
        };
        for (const auto& [number, status, amount] : sales) {
            auto* row = new QHBoxLayout;
            auto* name = new QLabel(QString::fromLatin1(number));
            auto* value = new QLabel(formatMoney(&m_session, amount));
            value->setStyleSheet(QStringLiteral("font-weight: 600;"));
            row->addWidget(name);
            // The stretch sits between number and amount, so amounts and chips are pushed to the
            // right edge whatever the length of the number.
            row->addStretch(1);
            row->addWidget(value);
            row->addSpacing(10);
            row->addWidget(saleStatusChip(QString::fromLatin1(status)));
            recent->addLayout(row);
        }
        recent->addStretch(1);
        grid->addWidget(recentCard, 0, 3, 2, 1);

        auto* expensesCard = card();
        auto* expenses = new QVBoxLayout(expensesCard);
        expenses->setContentsMargins(20, 18, 20, 8);
        expenses->addWidget(heading(QStringLiteral("Dépenses du jour")));
        expenses->addWidget(new EmptyState(AppIconKind::inbox, QStringLiteral("Aucune dépense enregistrée aujourd'hui."),
                                           button(QStringLiteral("Saisir une dépense"), "tonal", AppIconKind::add)),
                            1);
        grid->addWidget(expensesCard, 1, 0);

        auto* flatCard = card();
        auto* flat = new QVBoxLayout(flatCard);
        flat->setContentsMargins(20, 18, 20, 14);
        flat->addWidget(heading(QStringLiteral("Retours de la semaine")));
        // Seven days that are all zero, from 26 May to 1 June 2025. The highest value is then
        // zero, a case where a bar height cannot be found by dividing by the maximum.
        std::vector<BarPoint> none;
        for (int day = 0; day < 7; ++day)
            none.push_back({ QDate(2025, 5, 26).addDays(day), 0 });
        flat->addWidget(new BarSeries(none, {}), 1);
        grid->addWidget(flatCard, 1, 1, 1, 2);

        // Equal stretch gives the four columns the same share of the width, as far as their
        // minimum sizes allow.
        for (int column = 0; column < 4; ++column)
            grid->setColumnStretch(column, 1);
        // Height beyond the minimum is shared 3 to 2 between the chart row and the row below.
        grid->setRowStretch(0, 3);
        grid->setRowStretch(1, 2);

        return new PageScaffold(QStringLiteral("Tableau de bord"), QStringLiteral("Boutique Test · mai 2025"),
                                { button(QStringLiteral("Exporter"), "", AppIconKind::download),
                                  button(QStringLiteral("Nouvelle vente"), "filled", AppIconKind::add) },
                                body);
    }

    // Stores three attachments, then builds a form whose first panel shows them and a second card
    // whose panel has none. It writes to the database, so calling it twice in one test would add
    // the files again.
    QWidget* workOrderForm()
    {
        // The files are added before the panel is created, so they are already there whenever it
        // reads its entries.
        m_service->add(m_session, photoBytes(QColor(0x3A, 0x6E, 0xA5), QColor(0x14, 0x2B, 0x45)),
                       QStringLiteral("WO-7"), QStringLiteral("work_order"), QStringLiteral("avant_gauche.png"),
                       QStringLiteral("workshop.create"));
        m_service->add(m_session, photoBytes(QColor(0xC0, 0x8A, 0x4B), QColor(0x5A, 0x36, 0x1A)),
                       QStringLiteral("WO-7"), QStringLiteral("work_order"), QStringLiteral("compteur.png"),
                       QStringLiteral("workshop.create"));
        // Only the opening bytes look like a PDF. Beside two real pictures, it puts a file that
        // cannot be drawn as an image into the panel.
        m_service->add(m_session, QByteArray("%PDF-1.7 devis"), QStringLiteral("WO-7"), QStringLiteral("work_order"),
                       QStringLiteral("devis_signe_client_2025-05.pdf"), QStringLiteral("workshop.create"));

        auto* body = new QWidget;
        auto* columns = new QHBoxLayout(body);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(16);

        auto* formCard = card();
        auto* form = new QGridLayout(formCard);
        form->setContentsMargins(24, 20, 24, 24);
        form->setHorizontalSpacing(16);
        form->setVerticalSpacing(14);
        form->addWidget(heading(QStringLiteral("Réception du véhicule")), 0, 0, 1, 2);
        // Stacks a caption over an input in a box of its own, so that one grid cell holds both.
        // Inputs that take their label as an option, such as DayField and PasswordField, go into
        // the grid without it.
        const auto field = [](const QString& label, QWidget* input) {
            auto* box = new QWidget;
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(4);
            auto* caption = new QLabel(label);
            caption->setProperty("role", "fieldLabel");
            layout->addWidget(caption);
            layout->addWidget(input);
            return box;
        };
        auto* plate = new QLineEdit(QStringLiteral("LT 4521 A"));
        form->addWidget(field(QStringLiteral("Immatriculation"), plate), 1, 0);
        auto* client = new QComboBox;
        client->addItem(QStringLiteral("Moussa Ndiaye"));
        form->addWidget(field(QStringLiteral("Client"), client), 1, 1);
        auto* due = new DayField({ .label = QStringLiteral("Date de restitution prévue"),
                                   .helper = QStringLiteral("Au format JJ/MM/AAAA ou MM/AAAA") });
        due->setText(QStringLiteral("12/06/2025"));
        form->addWidget(due, 2, 0);
        // Left empty on purpose in the picture: a placeholder shows only while a line edit has no
        // text.
        auto* mileage = new QLineEdit;
        mileage->setPlaceholderText(QStringLiteral("Kilométrage"));
        form->addWidget(field(QStringLiteral("Kilométrage"), mileage), 2, 1);
        auto* password = new PasswordField({ .label = QStringLiteral("Code de validation du chef d'atelier"),
                                             .placeholder = QStringLiteral("Mot de passe") });
        password->setText(QStringLiteral("atelier2025"));
        form->addWidget(password, 3, 0);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const char* status : { "draft", "validated", "partially_paid", "paid", "cancelled", "refunded" })
            chips->addWidget(saleStatusChip(QString::fromLatin1(status)));
        chips->addStretch(1);
        // Bottom alignment sets the chips level with the lower part of the password field beside
        // them, rather than with its label.
        form->addLayout(chips, 3, 1, Qt::AlignBottom);

        // The type and id must match those given to add() above, or the panel would find nothing.
        // The session comes through a function, so the panel asks for it when needed instead of
        // holding one.
        auto* panel = new AttachmentsPanel({ .entityType = QStringLiteral("work_order"),
                                             .entityId = QStringLiteral("WO-7"),
                                             .permission = QStringLiteral("workshop.create"),
                                             .title = QStringLiteral("Photos du véhicule"),
                                             .addLabel = QStringLiteral("Ajouter"),
                                             .emptyText = QStringLiteral("Aucune photo.") },
                                           *m_service, [this] { return &m_session; });
        form->addWidget(panel, 4, 0, 1, 2);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* disabled = button(QStringLiteral("Facturer"), "filled");
        // Placed between two enabled buttons so that the disabled look can be compared directly.
        disabled->setEnabled(false);
        actions->addWidget(button(QStringLiteral("Annuler"), "text"));
        actions->addWidget(disabled);
        actions->addWidget(button(QStringLiteral("Enregistrer"), "filled"));
        form->addLayout(actions, 5, 0, 1, 2);
        // Two columns of 290, the spacing of 16 and side margins of 24 each keep the card at least
        // 644 wide.
        form->setColumnMinimumWidth(0, 290);
        form->setColumnMinimumWidth(1, 290);
        // Row 6 holds no widget. It absorbs the spare height so that the fields above stay
        // together.
        form->setRowStretch(6, 1);
        columns->addWidget(formCard, 3);

        auto* emptyCard = card();
        auto* emptyLayout = new QVBoxLayout(emptyCard);
        emptyLayout->setContentsMargins(20, 18, 20, 18);
        emptyLayout->addWidget(heading(QStringLiteral("Pièces commandées")));
        // No file is added for WO-8 here, so this panel shows its empty text beside the filled
        // one.
        auto* noParts = new AttachmentsPanel({ .entityType = QStringLiteral("work_order"),
                                               .entityId = QStringLiteral("WO-8"),
                                               .permission = QStringLiteral("workshop.create"),
                                               .title = QStringLiteral("Bons de commande"),
                                               .addLabel = QStringLiteral("Ajouter"),
                                               .emptyText = QStringLiteral("Aucun bon de commande joint.") },
                                             *m_service, [this] { return &m_session; });
        emptyLayout->addWidget(noParts);
        emptyLayout->addWidget(new EmptyState(AppIconKind::inventory, QStringLiteral("Aucune pièce commandée.")), 1);
        columns->addWidget(emptyCard, 2);

        return new PageScaffold(QStringLiteral("Ordre de réparation OR-2025-0007"),
                                QStringLiteral("Toyota Corolla · reçu le 05/06/2025"),
                                { button(QStringLiteral("Imprimer"), ""), button(QStringLiteral("Clôturer"), "tonal") },
                                body);
    }

    AppSession m_session;
    std::optional<AttachmentService> m_service;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(GalleryTest, Dashboard)
{
    showFramed(dashboard());
    // Saved before the notice is raised, so the first picture shows the page alone.
    saveScreenshot(m_window.get(), QStringLiteral("dashboard.png"));

    // The long duration keeps the notice up well beyond the wait and the capture that follow.
    showNotice(m_window.get(), QStringLiteral("Vente V-2025-0412 enregistrée."),
               { .kind = NoticeKind::success, .actionLabel = QStringLiteral("Imprimer le ticket"), .duration = 60s });
    QTest::qWait(450); // past the fade-in
    saveScreenshot(m_window.get(), QStringLiteral("dashboard_notice.png"));
}

TEST_F(GalleryTest, ErrorAndInfoNotices)
{
    showFramed(dashboard());
    showNotice(m_window.get(), QStringLiteral("Stock insuffisant pour « Huile moteur 5W30 » : 2 en stock, 5 demandés."),
               { .kind = NoticeKind::error, .duration = 60s });
    // The same wait as in the dashboard test, repeated after each notice because each one is
    // captured separately.
    QTest::qWait(450);
    saveScreenshot(m_window.get(), QStringLiteral("notice_error.png"));
    showNotice(m_window.get(), QStringLiteral("Synchronisation terminée."), { .kind = NoticeKind::info, .duration = 60s });
    QTest::qWait(450);
    saveScreenshot(m_window.get(), QStringLiteral("notice_info.png"));
}

TEST_F(GalleryTest, FormWithAttachments)
{
    showFramed(workOrderForm());
    saveScreenshot(m_window.get(), QStringLiteral("work_order_form.png"));
}

TEST_F(GalleryTest, Dialogs)
{
    showFramed(dashboard());
    // The answer is set up before the dialog is opened, since the call that opens it does not
    // return until it is closed. The callback takes its picture first; once rejected, the dialog
    // is no longer on screen.
    answerNextDialog([](QWidget* dialog) {
        saveScreenshot(dialog, QStringLiteral("dialog_confirm.png"));
        // The cast is unchecked, so whatever is opened next must really be a QDialog.
        static_cast<QDialog*>(dialog)->reject();
    });
    confirm(m_window.get(), QStringLiteral("Retirer le fichier"),
            QStringLiteral("Retirer « compteur.png » ? Il reste conservé dans l'historique."), QStringLiteral("Retirer"));

    answerNextDialog([](QWidget* dialog) {
        saveScreenshot(dialog, QStringLiteral("dialog_prompt.png"));
        static_cast<QDialog*>(dialog)->reject();
    });
    promptText(m_window.get(), QStringLiteral("Mettre le ticket en attente"), QStringLiteral("Nom du ticket"),
               { .initial = QStringLiteral("Table 4") });

    answerNextDialog([](QWidget* dialog) {
        saveScreenshot(dialog, QStringLiteral("dialog_about.png"));
        static_cast<QDialog*>(dialog)->reject();
    });
    showAboutOstrel(m_window.get());

    // The field is a child of the window but in no layout. It is needed only to open its picker,
    // and goes when the window is destroyed.
    auto* due = new DayField({ .label = QStringLiteral("Date d'échéance") }, m_window.get());
    due->setText(QStringLiteral("05/03/2025"));
    answerNextDialog([](QWidget* dialog) {
        saveScreenshot(dialog, QStringLiteral("dialog_day_picker.png"));
        static_cast<QDialog*>(dialog)->reject();
    });
    due->openPicker();
}

// Lays out wordmarks, logos and icons at several sizes on dark and light grounds. It needs no
// sidebar, so it does without showFramed() and repeats its steps of showing and waiting.
TEST_F(GalleryTest, ProductMarks)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("marks"));
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(28);
    auto* dark = new QFrame;
    dark->setStyleSheet(QStringLiteral("QFrame { background: #0B0B0B; border-radius: 16px; }"));
    auto* darkLayout = new QVBoxLayout(dark);
    darkLayout->setContentsMargins(28, 28, 28, 28);
    darkLayout->setSpacing(20);
    darkLayout->addWidget(new OstrelWordmark(72, QColor(Qt::white)));
    darkLayout->addWidget(new OstrelWordmark(40, QColor(Qt::white)));
    darkLayout->addWidget(new OstrelWordmark(34, QColor(Qt::white)));
    // Spans two rows, so that the logo card and the wordmark card can be stacked to its right.
    layout->addWidget(dark, 0, 0, 2, 1);
    auto* light = card();
    auto* lightLayout = new QHBoxLayout(light);
    lightLayout->setContentsMargins(28, 28, 28, 28);
    lightLayout->setSpacing(28);
    // The colour is written as ARGB with full opacity, and is the same near-black as the dark
    // panel's background.
    lightLayout->addWidget(new OstrelLogo(96, QColor::fromRgba(0xFF0B0B0B)));
    lightLayout->addWidget(new OstrelLogo(64, QColor::fromRgba(0xFF0B0B0B)));
    lightLayout->addWidget(new OstrelLogo(56, QColor::fromRgba(0xFF0B0B0B)));
    lightLayout->addWidget(new OstrelLogo(24, QColor::fromRgba(0xFF0B0B0B)));
    layout->addWidget(light, 0, 1);
    auto* words = card();
    auto* wordsLayout = new QVBoxLayout(words);
    wordsLayout->setContentsMargins(28, 20, 28, 20);
    // No colour is passed here, so these show the wordmark's default on a light card.
    wordsLayout->addWidget(new OstrelWordmark(40));
    wordsLayout->addWidget(new OstrelWordmark(32));
    layout->addWidget(words, 1, 1);

    auto* icons = card();
    auto* iconsLayout = new QGridLayout(icons);
    iconsLayout->setContentsMargins(20, 20, 20, 20);
    iconsLayout->setSpacing(14);
    // Walks the enum by number, which relies on its values running from 0 without gaps and on
    // download being the last. An icon declared after it would be left out of the picture.
    for (int kind = 0; kind <= static_cast<int>(AppIconKind::download); ++kind) {
        auto* image = new QLabel;
        image->setPixmap(appIcon(static_cast<AppIconKind>(kind), AppTheme::light().onSurface()).pixmap(QSize(28, 28)));
        // Thirteen icons to a row: number 15 goes to row 1, column 2.
        iconsLayout->addWidget(image, kind / 13, kind % 13);
    }
    layout->addWidget(icons, 2, 0, 1, 2);

    m_window = std::make_unique<QWidget>();
    // The rule names the inner page, not the window, and the zero margins below let that page
    // cover the window completely.
    m_window->setStyleSheet(QStringLiteral("QWidget#marks { background: %1; }").arg(cssColor(AppTheme::light().pageBackground())));
    auto* outer = new QVBoxLayout(m_window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    m_window->resize(980, 620);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    saveScreenshot(m_window.get(), QStringLiteral("product_marks.png"));
}

} // namespace
