// runGuarded: what each outcome of an action shows and returns.

#include "support/widget_test.h"

#include "core/database/database_error.h"
#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QDialog>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Runs small actions through `runGuarded` and checks two things for each outcome: the value
// returned and the notice left on view. An action without a result gives true or false, one with a
// result gives an optional that is empty on failure. The notice is read through
// `Notices::current()`, which is shared, so tests that run several actions clear it in between.
// The last two tests cover a starting widget that is deleted or hidden while the action runs.
class RunGuardedTest : public WidgetTest
{
protected:
    // The message and kind of the notice on view, or nothing.
    std::optional<std::pair<QString, NoticeKind>> shownNotice() const
    {
        NoticeView* notice = Notices::current();
        if (!notice)
            return std::nullopt;
        // Copies the message and kind, so the value can still be compared after the notice has
        // gone.
        return std::make_pair(notice->message(), notice->kind());
    }
};

TEST_F(RunGuardedTest, RefusalsShowTheirOwnMessageAndOtherFailuresAreUnexpected)
{
    struct Case {
        const char* name;
        std::function<void()> action;
        QString shown;
    };
    // Business and validation texts are shown as they are, a permission code is put inside a
    // sentence, and other errors get the "Erreur inattendue" prefix. The two storage cases must
    // show the general storage text and none of their technical wording.
    const std::vector<Case> cases = {
        { "business", [] { throw BusinessException(QStringLiteral("Stock insuffisant.")); },
          QStringLiteral("Stock insuffisant.") },
        { "validation", [] { throw ValidationException(QStringLiteral("Indiquez au moins un destinataire.")); },
          QStringLiteral("Indiquez au moins un destinataire.") },
        { "permission", [] { throw PermissionDeniedException(QStringLiteral("sales.create")); },
          QStringLiteral("Action non autorisée (sales.create).") },
        { "runtime", [] { throw std::runtime_error("disque plein"); },
          QStringLiteral("Erreur inattendue : disque plein") },
        { "database", [] { throw DatabaseError(QStringLiteral("database is locked"), 5); },
          storageRefusalText() },
        { "table record", [] { throw InvalidDataError(QStringLiteral("Sorry, ProductsCompanion(name: …) cannot be used")); },
          storageRefusalText() },
        { "not an exception", [] { throw 42; }, QStringLiteral("Erreur inattendue : exception inconnue") },
    };
    for (const Case& c : cases) {
        // A notice left by the case before could otherwise be taken for this one's.
        clearNotices();
        // Starts as true so that the check below fails if the call throws and nothing is assigned.
        bool result = true;
        EXPECT_NO_THROW(result = runGuarded(window(), c.action, QStringLiteral("Enregistré.")));
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(shownNotice(), std::make_pair(c.shown, NoticeKind::error)) << c.name;
        // Errors stay for 6 seconds, against 2.5 for the success notice in the next test.
        EXPECT_EQ(Notices::current()->duration(), 6000ms) << c.name;
    }
}

TEST_F(RunGuardedTest, SuccessShowsTheGivenMessageOnlyAndReturnsTheResult)
{
    const std::optional<int> counted = runGuarded(window(), [] { return 7; }, QStringLiteral("Vente enregistrée."));
    EXPECT_EQ(counted, 7);
    EXPECT_EQ(shownNotice(), std::make_pair(QStringLiteral("Vente enregistrée."), NoticeKind::success));
    EXPECT_EQ(Notices::current()->duration(), 2500ms);

    clearNotices();
    // Without a message, success is silent.
    EXPECT_TRUE(runGuarded(window(), [] {}));
    EXPECT_EQ(shownNotice(), std::nullopt);
}

TEST_F(RunGuardedTest, FailedActionWithAResultGivesNothing)
{
    // The return type is spelled out because a lambda that only throws is deduced as void, which
    // would test the true-or-false form instead.
    const std::optional<QString> result = runGuarded(window(), []() -> QString {
        throw ValidationException(QStringLiteral("Le fichier est vide."));
    });
    EXPECT_EQ(result, std::nullopt);
    // A yes-or-no action that fails gives nothing, not false.
    const std::optional<bool> answer = runGuarded(window(), []() -> bool { throw std::logic_error("x"); });
    EXPECT_FALSE(answer.has_value());
}

TEST_F(RunGuardedTest, NoticeGoesToTheScreenThatStartedTheActionEvenWhenThePlaceIsGone)
{
    // The action deletes the widget it was started from; the refusal still shows on its window.
    auto* field = new QWidget(window());
    // The window has to be found before the action runs, since `field` can no longer be asked for
    // it afterwards.
    runGuarded(field, [field] {
        delete field;
        throw BusinessException(QStringLiteral("Refusé."));
    });
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->parentWidget(), window());
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Refusé."));
}

TEST_F(RunGuardedTest, RefusalOnAScreenNoLongerShownIsDropped)
{
    QDialog dialog(window());
    dialog.resize(400, 300);
    dialog.show();
    const bool result = runGuarded(&dialog, [&dialog] {
        // Hidden but not destroyed: the dialog still exists when the refusal arrives, yet the
        // notice must not appear on it, nor on the window behind it.
        dialog.hide();
        throw BusinessException(QStringLiteral("Refusé."));
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(Notices::current(), nullptr);
}

} // namespace
