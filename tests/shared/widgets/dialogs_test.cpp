// confirm and promptText, answered the way a user would: buttons, Enter and Escape.

#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "core/errors/failures.h"

#include "shared/widgets/confirm.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/standard_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Answer = std::function<void(QWidget* dialog)>;

// The assertion leaves this helper and not the test that called it: a missing button is reported
// by its name, and no click is sent to a null pointer.
void clickButton(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Sends the key where a user's keystroke would land: to the control holding the dialog's focus, or
// to the dialog itself when no control has it.
void press(QWidget* dialog, Qt::Key key)
{
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key);
}

// The dialogs are modal, so a test of confirm or promptText first registers its answer with
// answerNextDialog and then makes the call, which returns once that answer has closed the dialog.
// What the answer must report goes out through captured variables.
class DialogsTest : public WidgetTest
{
};

TEST_F(DialogsTest, ConfirmIsTrueOnlyWhenConfirmed)
{
    struct Case {
        const char* name;
        Answer answer;
        bool expected;
        // Rows that do not name a default get cancel, the setting in which Enter must not confirm.
        ConfirmDefault byDefault = ConfirmDefault::cancel;
    };
    // Enter is sent both to the focused control and to the dialog because the two take different
    // routes: a focused button may handle the key itself, while QDialog passes it to its default
    // button. Closing the window counts as a no, like Escape.
    const std::vector<Case> cases = {
        { "ok button", [](QWidget* d) { clickButton(d, "okButton"); }, true },
        // A question is answered by a keystroke only when its `ok` loses nothing.
        { "Enter", [](QWidget* d) { press(d, Qt::Key_Return); }, false },
        { "Enter on the dialog", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, false },
        { "Enter where ok loses nothing", [](QWidget* d) { press(d, Qt::Key_Return); }, true, ConfirmDefault::ok },
        { "cancel button", [](QWidget* d) { clickButton(d, "cancelButton"); }, false },
        { "Escape", [](QWidget* d) { press(d, Qt::Key_Escape); }, false },
        { "window closed", [](QWidget* d) { d->close(); }, false },
    };
    for (const Case& c : cases) {
        answerNextDialog(c.answer);
        EXPECT_EQ(confirm(window(), QStringLiteral("Supprimer"), QStringLiteral("Supprimer cet article ?"),
                          QStringLiteral("Supprimer"), c.byDefault),
                  c.expected)
            << c.name;
    }
}

// A prompt whose `ok` deletes or cancels (its text the reason) is not answered by Enter alone:
// Enter keeps the data until a reason is written, then gives it.
TEST_F(DialogsTest, APromptThatDestroysIsNotAnsweredByEnterAlone)
{
    struct Case {
        const char* name;
        QString initial;
        // Empty means that nothing is typed and the initial text is left untouched.
        QString typed;
        // An empty optional means that the prompt was given up and the data kept.
        std::optional<QString> expected;
    };
    // A reason that was merely offered does not count as written: Enter on "Périmé" as it stands
    // gives nothing, while typing "Casse" over it gives "Casse".
    const std::vector<Case> cases = {
        { "Enter at once", {}, {}, std::nullopt },
        { "Enter on a reason offered", QStringLiteral("Périmé"), {}, std::nullopt },
        { "Enter once a reason is written", {}, QStringLiteral("Client parti"), QStringLiteral("Client parti") },
        { "Enter on a reason changed", QStringLiteral("Périmé"), QStringLiteral("Casse"), QStringLiteral("Casse") },
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside the answer too, where the loop variable would
        // not be printed.
        SCOPED_TRACE(c.name);
        answerNextDialog([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
            if (!c.typed.isEmpty()) {
                // Selecting first makes the typed text replace the offered one; otherwise the two
                // could run together as "PériméCasse".
                field->selectAll();
                QTest::keyClicks(field, c.typed);
            }
            press(dialog, Qt::Key_Return);
        });
        EXPECT_EQ(promptText(window(), QStringLiteral("Annuler la commande"), QStringLiteral("Motif"),
                             { .initial = c.initial, .ok = QStringLiteral("Annuler la commande"), .destroys = true }),
                  c.expected);
    }
}

TEST_F(DialogsTest, ConfirmShowsItsTextsAndTheOkLabel)
{
    QString title;
    QString message;
    QString ok;
    QString cancel;
    // The texts are copied out from inside the answer, while the dialog and its labels still
    // exist.
    answerNextDialog([&](QWidget* dialog) {
        title = dialog->windowTitle();
        message = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->text();
        cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text();
        // Closes the dialog without using either button, so this test depends on their texts and
        // not on what they do.
        static_cast<QDialog*>(dialog)->reject();
    });
    confirm(window(), QStringLiteral("Retirer le fichier"), QStringLiteral("Retirer ce fichier ?"),
            QStringLiteral("Retirer"));
    EXPECT_EQ(title, QStringLiteral("Retirer le fichier"));
    EXPECT_EQ(message, QStringLiteral("Retirer ce fichier ?"));
    EXPECT_EQ(ok, QStringLiteral("Retirer"));
    EXPECT_EQ(cancel, QStringLiteral("Annuler"));

    answerNextDialog([&](QWidget* dialog) {
        ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    // With the fourth argument left out, the ok button falls back to its general label.
    confirm(window(), QStringLiteral("Titre"), QStringLiteral("Message"));
    EXPECT_EQ(ok, QStringLiteral("Confirmer"));
}

TEST_F(DialogsTest, PromptTextGivesTheTextAsTypedOrNothing)
{
    struct Case {
        const char* name;
        QString initial;
        Answer answer;
        std::optional<QString> expected;
    };
    // Builds an answer that replaces the field's content and then ends the dialog with the given
    // step. Text and step are captured by value because the answer runs long after this call has
    // returned.
    const auto typeThen = [](const QString& text, Answer then) {
        return [text, then](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
            // Drops the initial text, which is how the case starting with "x" ends up confirming
            // an empty field.
            field->clear();
            QTest::keyClicks(field, text);
            then(dialog);
        };
    };
    // An empty field confirmed and a cancelled prompt must stay distinct: the first gives an
    // optional holding an empty string, the second an empty optional. The spaces around "Table 4"
    // come back as typed, so any trimming is left to the caller.
    const std::vector<Case> cases = {
        { "ok with spaces kept", {}, typeThen(QStringLiteral("  Table 4 "), [](QWidget* d) { clickButton(d, "okButton"); }),
          QStringLiteral("  Table 4 ") },
        { "Enter in the field", {}, typeThen(QStringLiteral("Remise"), [](QWidget* d) { press(d, Qt::Key_Enter); }),
          QStringLiteral("Remise") },
        { "empty field confirmed", QStringLiteral("x"), typeThen({}, [](QWidget* d) { clickButton(d, "okButton"); }),
          QString() },
        { "initial text kept", QStringLiteral("Client comptoir"), [](QWidget* d) { clickButton(d, "okButton"); },
          QStringLiteral("Client comptoir") },
        { "cancel", QStringLiteral("Client"), [](QWidget* d) { clickButton(d, "cancelButton"); }, std::nullopt },
        { "Escape", QStringLiteral("Client"), [](QWidget* d) { press(d, Qt::Key_Escape); }, std::nullopt },
    };
    for (const Case& c : cases) {
        answerNextDialog(c.answer);
        const std::optional<QString> result =
            promptText(window(), QStringLiteral("Nom du ticket"), QStringLiteral("Nom"), { .initial = c.initial });
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST_F(DialogsTest, PromptFieldHasTheFocusTheKeyboardAndTheLabels)
{
    bool focused = false;
    Qt::InputMethodHints hints;
    QString ok;
    answerNextDialog([&](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        // The dialog's focus widget, not hasFocus(): under load the offscreen window may not be
        // active yet when the answer runs, and the field gets the focus when it is.
        focused = dialog->focusWidget() == field;
        hints = field->inputMethodHints();
        ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    promptText(window(), QStringLiteral("Quantité"), QStringLiteral("Quantité"),
               { .keyboard = Qt::ImhDigitsOnly });
    EXPECT_TRUE(focused);
    // Compared as a whole, so a further hint added by the prompt would fail here as well.
    EXPECT_EQ(hints, Qt::ImhDigitsOnly);
    // The prompt has its own general ok label, different from the "Confirmer" of confirm.
    EXPECT_EQ(ok, QStringLiteral("Valider"));
}

TEST_F(DialogsTest, APromptWhoseSubmitRefusesStaysOpenWithTheTextThenClosesOnceDone)
{
    // The action refuses a blank text over the dialog, as a service would, and records the rest.
    QStringList done;
    // The value returned by runGuarded tells the prompt whether the action went through, and so
    // whether it may close. The exception is turned into a notice over the dialog and does not
    // travel up through Qt's event handling.
    const auto submit = [&done](QWidget* dialog, const QString& text) {
        return runGuarded(dialog, [&] {
            // Trimming serves the check alone: two spaces are refused, but an accepted text is
            // recorded with its spaces.
            if (text.trimmed().isEmpty())
                throw BusinessException(QStringLiteral("Le motif est obligatoire."));
            done << text;
        });
    };
    std::optional<QString> refusal;
    QString kept;
    QString shownOver;
    answerNextDialog([&](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        QTest::keyClicks(field, QStringLiteral("  "));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        kept = field->text();
        // The notice must be a child of the dialog. Were it shown over the main window, shownOver
        // would stay empty and the comparison after the prompt would fail.
        if (NoticeView* notice = Notices::current(); notice && notice->parentWidget() == dialog) {
            shownOver = notice->message();
            // Beside the field and the buttons, never over them.
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                // Buttons belonging to the notice itself are skipped, as they naturally lie within
                // it, and so are hidden controls, which nothing can cover.
                if ((qobject_cast<QLineEdit*>(control) || qobject_cast<QPushButton*>(control)) && !notice->isAncestorOf(control)
                    && control->isVisible()) {
                    // The notice's geometry is relative to the dialog, its parent, so the
                    // control's rectangle is mapped to the dialog before the two are compared.
                    EXPECT_FALSE(notice->geometry().intersects(QRect(control->mapTo(dialog, QPoint(0, 0)), control->size())))
                        << control->objectName().toStdString();
                }
            }
            // Once it has faded in.
            waitUntil([notice = QPointer<NoticeView>(notice)] { return !notice || notice->timeLeft() < 0.9; },
                      std::chrono::seconds(5));
            saveScreenshot(dialog, QStringLiteral("prompt-refused.png"));
        }
        // Takes the first refusal away, so what cancelIfRefused finds below comes from the second
        // attempt.
        clearNotices();
        // The corrected text, from the same open dialog.
        QTest::keyClicks(field, QStringLiteral("Offert"));
        clickButton(dialog, "okButton");
        refusal = cancelIfRefused(dialog);
    });
    const std::optional<QString> result = promptText(window(), QStringLiteral("Annuler"), QStringLiteral("Motif"), { .submit = submit });
    EXPECT_EQ(kept, QStringLiteral("  "));
    EXPECT_EQ(shownOver, QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(refusal, std::nullopt);
    // The word was typed after the two spaces that the refusal had left in the field, and the
    // result keeps all of it.
    EXPECT_EQ(result, QStringLiteral("  Offert"));
    EXPECT_EQ(done, QStringList { QStringLiteral("  Offert") });

    // Cancelled after a refusal: nothing, and the action ran for nothing else.
    answerNextDialog([&](QWidget* dialog) {
        // The field of this new prompt is still empty, so ok is refused straight away.
        clickButton(dialog, "okButton");
        // Hands back the refusal's message and cancels the dialog. Without that the prompt would
        // stay open and promptText would not return.
        refusal = cancelIfRefused(dialog);
    });
    EXPECT_EQ(promptText(window(), QStringLiteral("Annuler"), QStringLiteral("Motif"), { .submit = submit }), std::nullopt);
    EXPECT_EQ(refusal, QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(done, QStringList { QStringLiteral("  Offert") });
}

TEST_F(DialogsTest, AFieldLeftUnboundedTakesAtMostAnUndeclaredColumnsText)
{
    StandardDialog dialog(QStringLiteral("Formulaire"), window());
    auto* free = new QLineEdit(&dialog);
    auto* named = new QLineEdit(&dialog);
    // Sets its own limit before joining the dialog, and that limit must survive.
    named->setMaxLength(200);
    dialog.body()->addWidget(free);
    dialog.body()->addWidget(named);
    dialog.show();
    // A plain QLineEdit takes 32767 characters, so 20,000 would go in whole: the cut to 10,000
    // comes from the dialog. The field with its own limit is cut from 300 to 200.
    free->setText(QString(20'000, QLatin1Char('a')));
    named->setText(QString(300, QLatin1Char('b')));
    EXPECT_EQ(free->text().size(), 10'000);
    EXPECT_EQ(named->text().size(), 200);
}

} // namespace
