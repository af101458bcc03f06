// Notices: how long each one stays, one at a time in the process, closing once whatever closes
// it, the action after the close, the end of the duration, and the overlay it covers.

#include "support/wait.h"
#include "support/widget_test.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

class NoticesTest : public WidgetTest
{
protected:
    NoticeView* show(const QString& message, NoticeOptions options = {})
    {
        showNotice(window(), message, std::move(options));
        return Notices::current();
    }
};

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
    NoticeView* notice = show(QStringLiteral("Vente enregistrée."),
                              { .kind = NoticeKind::error, .actionLabel = QStringLiteral("Annuler la vente") });
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), window());
    EXPECT_EQ(notice->geometry(), window()->rect());
    EXPECT_EQ(notice->message(), QStringLiteral("Vente enregistrée."));
    EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text(), QStringLiteral("Vente enregistrée."));
    EXPECT_EQ(notice->kind(), NoticeKind::error);
    EXPECT_EQ(notice->duration(), 6000ms);
    ASSERT_NE(notice->actionButton(), nullptr);
    EXPECT_EQ(notice->actionButton()->text(), QStringLiteral("Annuler la vente"));
    EXPECT_EQ(notice->okButton()->text(), QStringLiteral("OK"));

    NoticeView* plain = show(QStringLiteral("Enregistré."));
    EXPECT_EQ(plain->actionButton(), nullptr);
    EXPECT_EQ(plain->duration(), 2500ms);
}

TEST_F(NoticesTest, SecondNoticeReplacesTheFirstAndClosingTheFirstLaterLeavesIt)
{
    const QPointer<NoticeView> first = show(QStringLiteral("Premier"));
    QSignalSpy firstClosed(first.data(), &NoticeView::closed);
    NoticeView* second = show(QStringLiteral("Second"));

    EXPECT_EQ(Notices::current(), second);
    EXPECT_EQ(firstClosed.count(), 1);
    ASSERT_FALSE(first.isNull()); // removed from view at once, deleted on the next turn
    EXPECT_FALSE(first->isVisible());

    first->closeNotice();
    EXPECT_EQ(firstClosed.count(), 1);
    EXPECT_EQ(Notices::current(), second);
    EXPECT_TRUE(second->isVisible());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window()->findChildren<NoticeView*>().size(), 1);
}

TEST_F(NoticesTest, EveryWayOfClosingClosesOnce)
{
    const std::vector<std::pair<const char*, std::function<void(NoticeView*)>>> ways = {
        { "the veil", [](NoticeView* notice) { QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(5, 5)); } },
        { "OK", [](NoticeView* notice) { QTest::mouseClick(notice->okButton(), Qt::LeftButton); } },
        { "the action", [](NoticeView* notice) { QTest::mouseClick(notice->actionButton(), Qt::LeftButton); } },
    };
    for (const auto& [name, close] : ways) {
        int actions = 0;
        NoticeView* notice = show(QStringLiteral("Article supprimé."),
                                  { .actionLabel = QStringLiteral("Rétablir"), .onAction = [&actions] { ++actions; } });
        QSignalSpy closed(notice, &NoticeView::closed);
        close(notice);
        // Whatever comes after the first close changes nothing.
        notice->okButton()->click();
        notice->actionButton()->click();
        notice->closeNotice();
        EXPECT_EQ(closed.count(), 1) << name;
        EXPECT_EQ(Notices::current(), nullptr) << name;
        EXPECT_EQ(actions, std::string(name) == "the action" ? 1 : 0) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NoticesTest, ClickOnTheCardKeepsTheNotice)
{
    NoticeView* notice = show(QStringLiteral("Enregistré."));
    QSignalSpy closed(notice, &NoticeView::closed);
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->card()->geometry().center());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(Notices::current(), notice);
}

TEST_F(NoticesTest, ActionRunsAfterTheNoticeIsClosed)
{
    bool closedBeforeAction = false;
    NoticeView* notice = nullptr;
    notice = show(QStringLiteral("Article supprimé."),
                  { .actionLabel = QStringLiteral("Rétablir"), .onAction = [&] {
                       closedBeforeAction = notice->isClosed() && !notice->isVisible() && Notices::current() == nullptr;
                       // An action may show its own notice; it becomes the current one.
                       showNotice(window(), QStringLiteral("Article rétabli."));
                   } });
    QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(closedBeforeAction);
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Article rétabli."));
}

TEST_F(NoticesTest, ClosesItselfAtTheEndOfItsDurationWithTheBarRunningDown)
{
    NoticeView* notice = show(QStringLiteral("Bref"), { .duration = 300ms });
    const QPointer<NoticeView> watched(notice);
    EXPECT_DOUBLE_EQ(notice->timeLeft(), 1.0);
    QSignalSpy closed(notice, &NoticeView::closed);
    EXPECT_TRUE(waitUntil([&] { return closed.count() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(Notices::current(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(5)));
}

TEST_F(NoticesTest, NoticeOnAWindowThatIsNotShownIsDropped)
{
    QWidget hidden;
    showNotice(&hidden, QStringLiteral("Perdu"));
    EXPECT_EQ(Notices::current(), nullptr);
    EXPECT_TRUE(hidden.findChildren<NoticeView*>().isEmpty());

    showNotice(nullptr, QStringLiteral("Perdu"));
    EXPECT_EQ(Notices::current(), nullptr);
}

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

    markNoticeOverlay(page);
    showNotice(field, QStringLiteral("Sur la page"));
    EXPECT_EQ(Notices::current()->parentWidget(), page);
    EXPECT_EQ(Notices::current()->geometry(), page->rect());

    // Inside a dialog the notice covers the dialog.
    QDialog dialog(window());
    auto* inside = new QWidget(&dialog);
    dialog.resize(400, 300);
    dialog.show();
    showNotice(inside, QStringLiteral("Sur le dialogue"));
    EXPECT_EQ(Notices::current()->parentWidget(), &dialog);
    clearNotices();
}

TEST_F(NoticesTest, FollowsTheSizeOfItsOverlay)
{
    NoticeView* notice = show(QStringLiteral("Enregistré."));
    window()->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(notice->geometry(), window()->rect());
    EXPECT_TRUE(notice->rect().contains(notice->card()->geometry()));
}

// The lines `text` takes in `font` at `width`, as a word-wrapping label breaks them.
QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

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
        if (unbalanced.size() < 2 || unbalanced.last().contains(u' '))
            continue;
        tried = true;
        const QStringList shown = wrappedLines(message, label->font(), label->contentsRect().width());
        EXPECT_EQ(shown.size(), unbalanced.size()) << message.toStdString();
        EXPECT_TRUE(shown.last().contains(u' ')) << shown.join(u'|').toStdString();
    }
    EXPECT_TRUE(tried);
}

TEST(NoticeColorTest, KindsTakeGreenThePrimaryAndTheErrorColour)
{
    const AppTheme theme = AppTheme::light();
    EXPECT_EQ(noticeColor(NoticeKind::success, theme), QColor::fromRgba(0xFF43A047));
    EXPECT_EQ(noticeColor(NoticeKind::info, theme), theme.primary());
    EXPECT_EQ(noticeColor(NoticeKind::error, theme), QColor::fromRgba(0xFFF2231F));
}

} // namespace
