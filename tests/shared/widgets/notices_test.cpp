// Notices: how long each one stays, one at a time in the process, closing once whatever closes
// it, the action after the close, the end of the duration, the overlay it is shown in, and where
// its card goes: over no field or button, never under a question, never taking a click.

#include "support/wait.h"
#include "support/widget_test.h"

#include "core/theme/app_theme.h"
#include "support/screenshots.h"

#include "shared/widgets/notice_spot.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/standard_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Tests share one helper that shows a notice over the test window and hands back the one now
// current. Closing hides a notice at once but deletes it later, so a test may still use the
// pointer after the close, until deferred deletions run; those that go past this point hold a
// QPointer.
class NoticesTest : public WidgetTest
{
protected:
    // showNotice() returns nothing used here, so the notice is looked up afterwards. The result is
    // null if the notice was dropped, and an earlier notice is replaced by this call.
    NoticeView* show(const QString& message, NoticeOptions options = {})
    {
        showNotice(window(), message, std::move(options));
        return Notices::current();
    }
};

// The rules in order of precedence: a given duration wins over all; an error gets 6000 ms with or
// without an action; any other kind gets 5000 ms with an action and 2500 ms without. The last two
// rows show that a given value may also be shorter than the default.
TEST(NoticeDurationTest, ChosenByKindAndActionUnlessGiven)
{
    struct Case {
        NoticeKind kind;
        bool hasAction;
        std::optional<std::chrono::milliseconds> given;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        { NoticeKind::error, false, std::nullopt, 6000ms },
        { NoticeKind::error, true, std::nullopt, 6000ms },
        { NoticeKind::success, true, std::nullopt, 5000ms },
        { NoticeKind::info, true, std::nullopt, 5000ms },
        { NoticeKind::success, false, std::nullopt, 2500ms },
        { NoticeKind::info, false, std::nullopt, 2500ms },
        { NoticeKind::error, false, 1200ms, 1200ms },
        { NoticeKind::success, true, 800ms, 800ms },
    };
    for (const Case& c : cases)
        EXPECT_EQ(noticeDuration(c.kind, c.hasAction, c.given), c.expected)
            << int(c.kind) << " action " << c.hasAction;
}

TEST_F(NoticesTest, ShownNoticeCarriesItsMessageKindAndDuration)
{
    // An error with an action is the telling combination: 6000 ms proves that the kind decides
    // before the action does, which would have given 5000.
    NoticeView* notice = show(QStringLiteral("Vente enregistrée."),
                              { .kind = NoticeKind::error, .actionLabel = QStringLiteral("Annuler la vente") });
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), window());
    // The geometry is in the parent's coordinates, and the parent is the window, so the two
    // rectangles compare directly.
    EXPECT_TRUE(window()->rect().contains(notice->geometry()));
    EXPECT_EQ(notice->message(), QStringLiteral("Vente enregistrée."));
    EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text(), QStringLiteral("Vente enregistrée."));
    EXPECT_EQ(notice->kind(), NoticeKind::error);
    EXPECT_EQ(notice->duration(), 6000ms);
    ASSERT_NE(notice->actionButton(), nullptr);
    EXPECT_EQ(notice->actionButton()->text(), QStringLiteral("Annuler la vente"));
    EXPECT_EQ(notice->okButton()->text(), QStringLiteral("OK"));

    // This replaces the first notice, whose pointer is not used again. Without an action label
    // there is no action button at all, rather than a hidden one.
    NoticeView* plain = show(QStringLiteral("Enregistré."));
    EXPECT_EQ(plain->actionButton(), nullptr);
    EXPECT_EQ(plain->duration(), 2500ms);
}

// The first notice is watched through a QPointer, which turns null when the object is deleted, so
// the test can tell "closed" from "deleted".
TEST_F(NoticesTest, SecondNoticeReplacesTheFirstAndClosingTheFirstLaterLeavesIt)
{
    const QPointer<NoticeView> first = show(QStringLiteral("Premier"));
    // Has to be in place before the second notice is shown, because that call is what closes the
    // first.
    QSignalSpy firstClosed(first.data(), &NoticeView::closed);
    NoticeView* second = show(QStringLiteral("Second"));

    EXPECT_EQ(Notices::current(), second);
    EXPECT_EQ(firstClosed.count(), 1);
    ASSERT_FALSE(first.isNull()); // removed from view at once, deleted on the next turn
    EXPECT_FALSE(first->isVisible());

    // A repeated close on the old notice must neither announce itself again nor clear the current
    // notice, which by now is the second one.
    first->closeNotice();
    EXPECT_EQ(firstClosed.count(), 1);
    EXPECT_EQ(Notices::current(), second);
    EXPECT_TRUE(second->isVisible());

    // Runs the pending deletions alone, without other events, so nothing else can change the state
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window()->findChildren<NoticeView*>().size(), 1);
}

TEST_F(NoticesTest, EveryWayOfClosingClosesOnce)
{
    // Each way takes the notice it has to close. The first ignores it and clicks in the window's
    // top left corner, away from the card.
    const std::vector<std::pair<const char*, std::function<void(NoticeView*)>>> ways = {
        { "a click elsewhere", [this](NoticeView*) { QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(2, 2)); } },
        { "OK", [](NoticeView* notice) { QTest::mouseClick(notice->okButton(), Qt::LeftButton); } },
        { "the action", [](NoticeView* notice) { QTest::mouseClick(notice->actionButton(), Qt::LeftButton); } },
    };
    for (const auto& [name, close] : ways) {
        // The action writes to this variable by reference. It is new for each way, and the
        // deletion at the end of the loop body destroys the closed notice while the variable still
        // exists.
        int actions = 0;
        NoticeView* notice = show(QStringLiteral("Article supprimé."),
                                  { .actionLabel = QStringLiteral("Rétablir"), .onAction = [&actions] { ++actions; } });
        QSignalSpy closed(notice, &NoticeView::closed);
        close(notice);
        // Whatever comes after the first close changes nothing.
        notice->okButton()->click();
        // click() works on a hidden button as long as it is enabled, so this does reach a notice
        // already closed. After a close by OK or by a click elsewhere, the action must still not
        // run.
        notice->actionButton()->click();
        notice->closeNotice();
        EXPECT_EQ(closed.count(), 1) << name;
        EXPECT_EQ(Notices::current(), nullptr) << name;
        // The action counts once when it was the way of closing, even though its button is clicked
        // a second time above; for the other ways it stays at 0.
        EXPECT_EQ(actions, std::string(name) == "the action" ? 1 : 0) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The counterpart of the click elsewhere: a press on the card itself must not be taken for one on
// the screen behind it.
TEST_F(NoticesTest, ClickOnTheCardKeepsTheNotice)
{
    NoticeView* notice = show(QStringLiteral("Enregistré."));
    QSignalSpy closed(notice, &NoticeView::closed);
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(Notices::current(), notice);
}

// The order matters because the action may show a notice of its own. Were the old one closed after
// the action, the new notice could be replaced or cleared by that close.
TEST_F(NoticesTest, ActionRunsAfterTheNoticeIsClosed)
{
    bool closedBeforeAction = false;
    NoticeView* notice = nullptr;
    // The pointer is declared first and captured by reference, since the lambda is written before
    // show() has returned the notice. It is read only at the click, when it is set.
    notice = show(QStringLiteral("Article supprimé."),
                  { .actionLabel = QStringLiteral("Rétablir"), .onAction = [&] {
                       // The notice can still be asked for its state here because its deletion is
                       // deferred beyond the action.
                       closedBeforeAction = notice->isClosed() && !notice->isVisible() && Notices::current() == nullptr;
                       // An action may show its own notice; it becomes the current one.
                       showNotice(window(), QStringLiteral("Article rétabli."));
                   } });
    QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(closedBeforeAction);
    // The notice shown by the action has to survive the rest of the first one's click handling.
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Article rétabli."));
}

TEST_F(NoticesTest, ClosesItselfAtTheEndOfItsDurationWithTheBarRunningDown)
{
    NoticeView* notice = show(QStringLiteral("Bref"), { .duration = 300ms });
    const QPointer<NoticeView> watched(notice);
    // Read before the test lets the event loop run again, so none of the 300 ms has been counted
    // off and the bar is full.
    EXPECT_DOUBLE_EQ(notice->timeLeft(), 1.0);
    QSignalSpy closed(notice, &NoticeView::closed);
    EXPECT_TRUE(waitUntil([&] { return closed.count() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(Notices::current(), nullptr);
    // Deletion follows the close by a turn of the event loop, so it gets a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(5)));
}

TEST_F(NoticesTest, NoticeOnAWindowThatIsNotShownIsDropped)
{
    // Never shown, so a notice on it could not be seen. Nothing may be created for it, not even a
    // hidden child, which the findChildren() check looks for.
    QWidget hidden;
    showNotice(&hidden, QStringLiteral("Perdu"));
    EXPECT_EQ(Notices::current(), nullptr);
    EXPECT_TRUE(hidden.findChildren<NoticeView*>().isEmpty());

    // Calling without a widget is allowed and has the same outcome: no notice.
    showNotice(nullptr, QStringLiteral("Perdu"));
    EXPECT_EQ(Notices::current(), nullptr);
}

// Three notices start from a widget deep inside and must land on different parents: the window
// when nothing is marked, the page once it is marked, and the dialog when the widget sits in one.
TEST_F(NoticesTest, CoversTheNearestMarkedOverlayElseTheWindow)
{
    auto* page = new QWidget(window());
    auto* field = new QWidget(page);
    auto* layout = new QVBoxLayout(window());
    layout->addWidget(page);
    new QVBoxLayout(page);
    page->layout()->addWidget(field);
    QCoreApplication::processEvents();

    showNotice(field, QStringLiteral("Sur la fenêtre"));
    EXPECT_EQ(Notices::current()->parentWidget(), window());

    // The page lies between the field and the window, so it is now the nearer of the two and takes
    // the notice.
    markNoticeOverlay(page);
    showNotice(field, QStringLiteral("Sur la page"));
    EXPECT_EQ(Notices::current()->parentWidget(), page);
    EXPECT_TRUE(page->rect().contains(Notices::current()->geometry()));

    // Inside a dialog the notice covers the dialog.
    QDialog dialog(window());
    // The dialog has the test window as its parent but is a window itself, so the search for an
    // overlay has to stop there and not go on to the window behind.
    auto* inside = new QWidget(&dialog);
    dialog.resize(400, 300);
    dialog.show();
    showNotice(inside, QStringLiteral("Sur le dialogue"));
    EXPECT_EQ(Notices::current()->parentWidget(), &dialog);
    // The dialog lives on the stack and the notice is its child, so the notice is cleared while
    // its parent still exists.
    clearNotices();
}

// The notice is placed once for the first size and must then follow each resize. The second step,
// down to 260 × 200, leaves little room around a card.
TEST_F(NoticesTest, StaysInsideItsOverlayWhenItShrinks)
{
    NoticeView* notice = show(QStringLiteral("Enregistré."));
    window()->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window()->rect().contains(notice->geometry()));
    window()->resize(260, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window()->rect().contains(notice->geometry()));
    window()->resize(960, 640);
}

// The lines `text` takes in `font` at `width`, as a word-wrapping label breaks them.
QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    // Breaks between words, and inside a word only where it is too long for a line by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // The width must be set before the next line is created, since it decides how much text this
    // line takes. createLine() gives an invalid line once the text is used up, which ends the
    // loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The space at a break belongs to the line before it. Trimming it off means that a line
        // containing a space holds at least two words, which the test below relies on.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The message grows word by word, and each length is laid out twice: over the label's full width,
// to find the lengths that would strand a word, and over the width the label really leaves its
// text, to see what the notice made of them.
TEST_F(NoticesTest, AWrappedMessageEndsWithMoreThanALoneWord)
{
    // Words are added until the message, laid out over the whole width, would leave its last
    // word alone on the last line; the notice must share the words out instead.
    QString message = QStringLiteral("Impossible d'enregistrer la vente : le stock de l'article");
    const QStringList more = QStringLiteral("est insuffisant pour la quantité demandée dans cette boutique ce jour et pour "
                                            "toutes les autres boutiques de cette entreprise aujourd'hui")
                                 .split(u' ');
    bool tried = false;
    for (const QString& word : more) {
        message += u' ' + word;
        NoticeView* notice = show(message, { .kind = NoticeKind::error });
        auto* label = notice->findChild<QLabel*>(QStringLiteral("noticeMessage"));
        const QStringList unbalanced = wrappedLines(message, label->font(), label->width());
        // Skips the lengths that prove nothing: a message that fits on one line, or one whose last
        // line already has two words or more.
        if (unbalanced.size() < 2 || unbalanced.last().contains(u' '))
            continue;
        tried = true;
        // contentsRect() leaves out the label's margins, so this is the narrower width in which
        // the notice has the text wrapped.
        const QStringList shown = wrappedLines(message, label->font(), label->contentsRect().width());
        // Sharing out the words must not cost an extra line: the text is narrowed just enough to
        // pull a word down.
        EXPECT_EQ(shown.size(), unbalanced.size()) << message.toStdString();
        EXPECT_TRUE(shown.last().contains(u' ')) << shown.join(u'|').toStdString();
    }
    // Font widths differ between machines. If no length had stranded a word, the loop would have
    // checked nothing and the test would pass for no reason.
    EXPECT_TRUE(tried);
}

// The information colour comes from the theme, whereas the other two are compared with fixed
// values, written as alpha, red, green and blue.
TEST(NoticeColorTest, KindsTakeGreenThePrimaryAndTheErrorColour)
{
    const AppTheme theme = AppTheme::light();
    EXPECT_EQ(noticeColor(NoticeKind::success, theme), QColor::fromRgba(0xFF43A047));
    EXPECT_EQ(noticeColor(NoticeKind::info, theme), theme.primary());
    EXPECT_EQ(noticeColor(NoticeKind::error, theme), QColor::fromRgba(0xFFF2231F));
}

} // namespace

// ---- Where the card goes ----

namespace {

// Gives the widget's rectangle in the overlay's coordinates, so that widgets with different
// parents can be compared. The overlay must be an ancestor of the widget, as mapTo() requires.
QRect inside(const QWidget* widget, const QWidget* overlay) { return QRect(widget->mapTo(overlay, QPoint(0, 0)), widget->size()); }

// The fields and buttons of `overlay` that `notice` lies over.
QStringList coveredControls(const NoticeView* notice, QWidget* overlay)
{
    QStringList covered;
    const QRect card = inside(notice, overlay);
    // The search also finds the notice's own buttons, which isAncestorOf() leaves out.
    // isVisibleTo() asks whether a control would show if the overlay did, so hidden controls do
    // not count as covered.
    for (QWidget* widget : overlay->findChildren<QWidget*>()) {
        if (notice->isAncestorOf(widget) || !widget->isVisibleTo(overlay)
            || !(qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget)))
            continue;
        // A covered control without an object name still adds an entry, an empty one, so the list
        // is empty only when nothing is covered.
        if (card.intersects(inside(widget, overlay)))
            covered << widget->objectName();
    }
    return covered;
}

} // namespace

// The placement is plain geometry, so it is checked without any window: the spot keeps the card's
// size, stays inside the room, touches no listed obstacle and lies within a set distance of the
// anchor.
TEST(NoticeSpotTest, TheSpotAvoidsWhatWeighsMostThenLiesNearestTheAnchor)
{
    const QRect room(0, 0, 400, 300);
    const QSize card(100, 40);
    struct Case {
        const char* name;
        QPoint anchor;
        QList<NoticeObstacle> obstacles;
        // What the spot must not touch, and the largest distance from the anchor to its centre.
        QList<QRect> avoided;
        // The distance is strict and goes to QRect::center(), which rounds down. For the first
        // case the card spans x 150 to 249 and y 130 to 169, so its centre reads (199, 149), about
        // 1.4 from the anchor and below the limit of 2.
        double nearerThan;
    };
    // Covers y 0 to 199 over the full width, leaving a strip 100 high for a card of 40. From the
    // anchor (200, 100) the nearest free place has its top at 200 and its centre at about y 219,
    // some 119 away, hence the limit of 130.
    const QRect field(0, 0, 400, 200);
    // Fills the left half of the strip under the field, so only x 200 to 399 stays blank. For the
    // anchor (100, 250) the nearest card starts at x 200 and has its centre near x 249, about 149
    // away and under the limit of 200.
    const QRect label(0, 200, 200, 100);
    const Case cases[] = {
        { "nothing in the way: centred on the anchor", QPoint(200, 150), {}, {}, 2.0 },
        { "a field above: the spot goes under it", QPoint(200, 100), { { field, NoticeWeight::control } }, { field }, 130 },
        { "a label beside a blank: the blank", QPoint(100, 250),
          { { field, NoticeWeight::control }, { label, NoticeWeight::text } }, { field, label }, 200 },
        { "an anchor outside the room: clamped inside", QPoint(1000, 1000), {}, {}, 1000 },
    };
    for (const Case& c : cases) {
        const QRect spot = chooseNoticeSpot(card, room, c.anchor, c.obstacles);
        EXPECT_EQ(spot.size(), card) << c.name;
        EXPECT_TRUE(room.contains(spot)) << c.name;
        for (const QRect& avoided : c.avoided)
            EXPECT_FALSE(spot.intersects(avoided)) << c.name;
        // In the clamped case the card ends in the bottom right corner with its centre at (349,
        // 279), about 971 from the anchor (1000, 1000). That is just under the limit of 1000, so a
        // spot much further from that corner would fail.
        const QPoint centre = spot.center();
        EXPECT_LT(std::hypot(double(centre.x() - c.anchor.x()), double(centre.y() - c.anchor.y())), c.nearerThan) << c.name;
    }
    // A card larger than its room is cut to the room.
    EXPECT_EQ(chooseNoticeSpot(QSize(500, 40), room, {}, {}).width(), 400);
}

// With no free place for the card, the dialog itself gets taller for as long as the notice is up.
// The test records every control's place beforehand and compares it twice, once with the strip
// added and once after it is given back.
TEST_F(NoticesTest, ARefusalOverAFullDialogGrowsItAStripAndMovesNoField)
{
    // A short dialog whose fields and buttons leave no room: the cash open prompt's shape.
    StandardDialog dialog(QStringLiteral("Ouvrir la caisse"), window());
    auto* field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("amount"));
    dialog.body()->addWidget(field);
    dialog.addButton(QStringLiteral("Annuler"), "text", QStringLiteral("cancel"));
    dialog.addButton(QStringLiteral("Ouvrir"), "filled", QStringLiteral("open"));
    dialog.show();
    QCoreApplication::processEvents();
    QList<QRect> before;
    // The buttons are looked up by the object names given to addButton() above.
    const QList<QWidget*> controls { field, dialog.findChild<QWidget*>(QStringLiteral("cancel")),
                                     dialog.findChild<QWidget*>(QStringLiteral("open")) };
    for (QWidget* control : controls)
        before << inside(control, &dialog);
    // Taken before the notice is shown, as the base for both the grown height and the restored
    // one.
    const int height = dialog.height();

    // The field is passed as the origin, so the notice lands on the dialog holding it and not on
    // the test window.
    showNotice(field, QStringLiteral("Le montant ne peut pas être négatif : saisissez un montant de 0 ou plus."),
               { .kind = NoticeKind::error });
    QCoreApplication::processEvents();
    NoticeView* notice = Notices::current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->parentWidget(), &dialog);
    EXPECT_EQ(coveredControls(notice, &dialog), QStringList())
        << "notice " << notice->geometry().y() << "+" << notice->height() << " in " << dialog.height();
    EXPECT_GT(notice->roomAdded(), 0);
    // The dialog must grow by exactly what the notice reports, since the same amount has to come
    // off again when it closes.
    EXPECT_EQ(dialog.height(), height + notice->roomAdded());
    EXPECT_TRUE(dialog.rect().contains(notice->geometry()));
    // The places are in dialog coordinates, so this fails if the extra height was shared out
    // between the controls instead of being kept apart for the card.
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(inside(controls[i], &dialog), before[i]) << controls[i]->objectName().toStdString();
    // The keyboard stays in the field being corrected.
    EXPECT_TRUE(field->hasFocus() || QApplication::focusWidget() == nullptr);
    // Neither Tab nor a click can then move the focus to the button.
    EXPECT_EQ(notice->okButton()->focusPolicy(), Qt::NoFocus);
    // Once it has faded in.
    waitUntil([notice] { return notice->timeLeft() < 0.9; }, std::chrono::seconds(5));
    saveScreenshot(&dialog, QStringLiteral("notice-over-a-short-dialog.png"));

    // Closed, the notice gives its strip back, the fields still in their place.
    notice->closeNotice();
    QCoreApplication::processEvents();
    // The strip must be gone entirely, or a dialog would grow a little with each refusal.
    EXPECT_EQ(dialog.height(), height);
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(inside(controls[i], &dialog), before[i]) << controls[i]->objectName().toStdString();
}

// Here the card must also stay off plain text. coveredControls() looks at line edits and buttons
// alone, so the title and the label get checks of their own.
TEST_F(NoticesTest, ARefusalOverASmallDialogCoversNeitherItsTitleNorItsLabels)
{
    // The shape of a one-field dialog at 1366 × 768: its title, a label, the field, two buttons.
    window()->resize(1366, 768);
    StandardDialog dialog(QStringLiteral("Nouvelle catégorie"), window());
    auto* label = new QLabel(QStringLiteral("Nom de la catégorie"), &dialog);
    auto* field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("name"));
    dialog.body()->addWidget(label);
    dialog.body()->addWidget(field);
    dialog.addButton(QStringLiteral("Annuler"), "text", QStringLiteral("cancel"));
    dialog.addButton(QStringLiteral("Créer"), "filled", QStringLiteral("create"));
    dialog.show();
    QCoreApplication::processEvents();
    // The title label is made by StandardDialog, so it can only be reached by its object name.
    auto* title = dialog.findChild<QLabel*>(QStringLiteral("dialogTitle"));
    const QRect titleBefore = inside(title, &dialog);
    const QRect labelBefore = inside(label, &dialog);

    showNotice(field, QStringLiteral("Donnez un nom à la catégorie."), { .kind = NoticeKind::error });
    QCoreApplication::processEvents();
    NoticeView* notice = Notices::current();
    ASSERT_NE(notice, nullptr);
    const QRect card = inside(notice, &dialog);
    EXPECT_FALSE(card.intersects(inside(title, &dialog))) << "the title is covered";
    EXPECT_FALSE(card.intersects(inside(label, &dialog))) << "the label is covered";
    EXPECT_EQ(coveredControls(notice, &dialog), QStringList());
    // Not being covered is not enough: this rules out that the title and the label were pushed
    // aside to make room.
    EXPECT_EQ(inside(title, &dialog), titleBefore);
    EXPECT_EQ(inside(label, &dialog), labelBefore);
    notice->closeNotice();
}

// The card is placed clear of the button, and a click meant for the button does two things at
// once: it presses the button and, being a click elsewhere, closes the notice.
TEST_F(NoticesTest, TheCardTakesNoClickMeantForTheScreen)
{
    // A page with a list above and its button at the bottom centre, where a notice would go.
    auto* layout = new QVBoxLayout(window());
    auto* search = new QLineEdit(window());
    search->setObjectName(QStringLiteral("search"));
    layout->addWidget(search);
    // The stretch takes up the free height, which pushes the button added after it down to the
    // bottom edge.
    layout->addStretch(1);
    auto* create = new QPushButton(QStringLiteral("Nouveau produit"), window());
    create->setObjectName(QStringLiteral("create"));
    layout->addWidget(create, 0, Qt::AlignHCenter);
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(create, &QPushButton::clicked, [&clicks] { ++clicks; });

    NoticeView* notice = show(QStringLiteral("Produit enregistré."));
    QCoreApplication::processEvents();
    EXPECT_EQ(coveredControls(notice, window()), QStringList());
    // In window coordinates, because both childAt() and the click sent to the native window expect
    // them.
    const QPoint target = create->mapTo(window(), create->rect().center());
    // childAt() returns the topmost child at the point, so it would give the card or one of its
    // parts if they lay over the button.
    EXPECT_EQ(window()->childAt(target), create);
    // Clicked through the window, as a person would, the button gets the click at once.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, target);
    EXPECT_EQ(clicks, 1);
    // The one click was enough: no second one is needed, first to dismiss the notice and then to
    // press the button.
    EXPECT_EQ(Notices::current(), nullptr);
}

TEST_F(NoticesTest, AQuestionOpenedOverANoticeMovesItAway)
{
    auto* layout = new QVBoxLayout(window());
    layout->addStretch(1);
    // Thirty seconds keep the notice from running out during the wait of up to five below. The
    // QPointer lets the checks notice a deletion instead of reading a dead object.
    const QPointer<NoticeView> notice = show(QStringLiteral("Commande enregistrée"), { .duration = std::chrono::seconds(30) });
    StandardDialog question(QStringLiteral("Préparer le bon de livraison maintenant ?"), window());
    question.addButton(QStringLiteral("Plus tard"), "text", QStringLiteral("later"));
    question.addButton(QStringLiteral("Préparer"), "filled", QStringLiteral("prepare"));
    // Tall enough to cover the bottom centre, where the notice was.
    question.setMinimumWidth(240);
    // At 600 high in a window of 640, a centred question leaves no room above or below it, so the
    // card has to go to one side.
    question.resize(240, 600);
    // open() shows the question as a modal window and returns at once. exec() would block here
    // until the question was answered.
    question.open();
    // The question is a window of its own, so both rectangles are compared in screen coordinates,
    // the question's with its frame. A deleted notice counts as a failure, not as being out of the
    // way.
    const auto apart = [&] {
        return notice && !QRect(notice->mapToGlobal(QPoint(0, 0)), notice->size()).intersects(question.frameGeometry());
    };
    EXPECT_TRUE(waitUntil(apart, std::chrono::seconds(5)))
        << "card " << (notice ? notice->mapToGlobal(QPoint(0, 0)).x() : -1) << "," << (notice ? notice->mapToGlobal(QPoint(0, 0)).y() : -1) << " question "
        << question.frameGeometry().x() << "+" << question.frameGeometry().width() << " window "
        << window()->mapToGlobal(QPoint(0, 0)).x() << "," << window()->mapToGlobal(QPoint(0, 0)).y();
    // The same notice must still be current: it was moved, not closed and shown anew.
    EXPECT_EQ(Notices::current(), notice.data());
    question.reject();
}
