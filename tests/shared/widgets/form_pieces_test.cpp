// The field rules every form shares: a figure never changes sign without a word, a pre-filled
// field is selected when it takes the keyboard, a reserved line keeps its room, and the keyboard
// goes back to the field that had it once a dialog closes.

#include "support/wait.h"
#include "support/widget_test.h"

#include "shared/inputs/business_inputs.h"
#include "shared/widgets/focus_return.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prefilled_field.h"
#include "shared/widgets/reserved_line.h"
#include "shared/widgets/standard_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using FormPiecesTest = WidgetTest;

// Drives real Qt widgets in the fixture's window with simulated keys, clicks and dialogs, then
// reads back the text, focus or geometry that results. Each test builds its own layout on that
// window, and the widgets become its children, so none needs deleting by hand. Events are pumped
// between a change and its check, because layout passes and posted work wait for the event loop.
// Reading earlier would test the state before the rule had acted.
TEST_F(FormPiecesTest, AnUnsignedFigureKeepsItsSignAndSaysWhy)
{
    struct Case {
        const char* typed;
        const char* kept;
        bool acceptable;
        const char* said; // empty: no notice
    };
    // The table marks this sentence with the key "negative", which line by line stands in for the
    // full text when the notice is compared.
    const QString negative = QStringLiteral("Une quantité ne peut pas être négative : saisissez-la sans signe moins.");
    // Refusal works per keystroke. In "1,2,3" the first comma is kept, the second is refused with
    // a notice, and the 3 still lands, giving "1,23". A minus is different: it stays visible in
    // the text and makes the field unacceptable instead.
    const Case cases[] = {
        { "12,5", "12,5", true, "" },
        { "1 000", "1 000", true, "" },
        { "-5", "-5", false, "negative" },
        { "5-", "5-", false, "negative" },
        { "12a", "12", true, "Saisissez un nombre : des chiffres et au plus une virgule." },
        { "1,2,3", "1,23", true, "Un seul séparateur décimal est accepté (une virgule ou un point)." },
    };
    auto* layout = new QVBoxLayout(window());
    for (const Case& c : cases) {
        auto* field = new QLineEdit(window());
        layout->addWidget(field);
        acceptUnsignedFigure(field);
        QCoreApplication::processEvents();
        field->setFocus();
        // Cleared after the focus change and just before typing, so the notice read below can only
        // come from this row.
        clearNotices();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(field->hasAcceptableInput(), c.acceptable) << c.typed;
        // The std::string makes this a comparison of contents; two const char pointers would
        // compare addresses.
        const QString expected = std::string(c.said) == "negative" ? negative : QString::fromUtf8(c.said);
        NoticeView* notice = Notices::current();
        // With no notice the left side is a null QString, which Qt treats as equal to the empty
        // text of the first two rows.
        EXPECT_EQ(notice ? notice->message() : QString(), expected) << c.typed;
        EXPECT_TRUE(field->hasFocus()) << c.typed;
    }
    // The escape takes exactly four hex digits, so this is the typographic minus U+2212 followed
    // by a 5. It must be refused like the ASCII hyphen.
    EXPECT_EQ(unsignedFigureRefusal(QStringLiteral("\u22125")), negative);
    EXPECT_TRUE(unsignedFigureRefusal(QString()).isEmpty());
}

TEST_F(FormPiecesTest, APrefilledFieldIsSelectedWhenItTakesTheKeyboardButNotOnAClick)
{
    auto* layout = new QVBoxLayout(window());
    auto* other = new QLineEdit(window());
    auto* quantity = new QLineEdit(QStringLiteral("1"), window());
    layout->addWidget(other);
    layout->addWidget(quantity);
    selectWhenFocused(quantity);
    selectWhenFocused(quantity); // a second call changes nothing
    other->setFocus();
    QCoreApplication::processEvents();

    quantity->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // The typed text replaces the selected "1". Without the selection the cursor would sit at the
    // end and the field would read "110".
    QTest::keyClicks(quantity, QStringLiteral("10"));
    EXPECT_EQ(quantity->text(), QStringLiteral("10"));

    // Focus has to leave the field first, otherwise the click would not be a focus change at all.
    other->setFocus();
    QCoreApplication::processEvents();
    QTest::mouseClick(quantity, Qt::LeftButton, {}, QPoint(quantity->width() - 4, quantity->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(quantity->hasSelectedText());
}

TEST_F(FormPiecesTest, AReservedLineKeepsItsRoomWhateverItShows)
{
    auto* layout = new QVBoxLayout(window());
    auto* line = new ReservedLine(window(), 2);
    auto* button = new QPushButton(QStringLiteral("Carte"), window());
    layout->addWidget(line);
    layout->addWidget(button);
    // The stretch takes the spare height, so the button sits right under the line and would move
    // if the line grew or shrank.
    layout->addStretch(1);
    QCoreApplication::processEvents();
    const QRect place = button->geometry();
    for (const QString& text : { QStringLiteral("Reste dû (crédit client) : 1 500 FCFA"),
                                 QStringLiteral("Un avertissement bien plus long qui passe sur deux lignes et même sur une "
                                                "troisième quand la fenêtre est étroite, sans rien pousser."),
                                 QString() }) {
        line->setMessage(text);
        QCoreApplication::processEvents();
        EXPECT_EQ(button->geometry(), place) << text.toStdString();
        EXPECT_EQ(line->message(), text);
    }
    // A widget that a form hides keeps its room too.
    auto* warning = new QLabel(QStringLiteral("Crédit"), window());
    // Index 1 puts the label between the line and the button, where losing its height would pull
    // the button up. The button moves on insertion, hence a second reference position.
    layout->insertWidget(1, warning);
    keepRoomWhenHidden(warning);
    QCoreApplication::processEvents();
    const QRect withWarning = button->geometry();
    warning->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), withWarning);
}

TEST_F(FormPiecesTest, TheKeyboardGoesBackToTheFieldThatHadItAfterADialog)
{
    auto* layout = new QVBoxLayout(window());
    auto* search = new QLineEdit(window());
    search->setObjectName(QStringLiteral("search"));
    layout->addWidget(search);
    search->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(search->hasFocus());

    // Accepted, rejected, or refused then cancelled: each gives the keyboard back.
    const std::vector<std::pair<const char*, std::function<void(StandardDialog&)>>> endings = {
        { "accepted", [](StandardDialog& dialog) { dialog.accept(); } },
        { "rejected", [](StandardDialog& dialog) { dialog.reject(); } },
        { "escape", [](StandardDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); } },
    };
    for (const auto& [name, end] : endings) {
        StandardDialog dialog(QStringLiteral("Nouveau client"), window());
        dialog.body()->addWidget(new QLineEdit(&dialog));
        // Checked before exec(), while the search field is still the one to go back to.
        EXPECT_EQ(focusToReturn(&dialog), search) << name;
        // exec() blocks, so the ending is queued first and runs inside the dialog's own event
        // loop. The captured references stay valid because exec() returns before they go out of
        // scope.
        QTimer::singleShot(0, &dialog, [&dialog, &end] { end(dialog); });
        dialog.exec();
        EXPECT_TRUE(waitUntil([search] { return search->hasFocus(); }, std::chrono::seconds(5))) << name;
    }

    // A field gone meanwhile leaves the keyboard where it is, without a fault.
    auto* gone = new QLineEdit(window());
    layout->addWidget(gone);
    gone->setFocus();
    QCoreApplication::processEvents();
    {
        StandardDialog dialog(QStringLiteral("Supprimer"), window());
        // Deleted after the dialog is built and before it closes, so the field that had the
        // keyboard no longer exists when focus would return to it.
        delete gone;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
        dialog.exec();
        QCoreApplication::processEvents();
    }
}

} // namespace
