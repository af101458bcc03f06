#include "support/widget_test.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

void useApplicationTheme()
{
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    applyLightTheme(*qApp);
}

void clearNotices()
{
    if (NoticeView* notice = Notices::current())
        notice->closeNotice();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// Rejects every dialog still on view: what a test left open fails it instead of leaving a modal
// loop that never returns.
void rejectOpenDialogs()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    }
}

// One answer to the next modal dialog, run from a timer. A dialog can be on view before its own
// event loop runs (shown, then events processed, then exec()): an answer given then is lost, as
// exec() shows it again. So the answer waits for the dialog's loop (the thread's loop level rises
// above the one the test was at) or, for a dialog opened without a loop of its own, for it to stay
// on view a while, and in either case for it to be the active window (a key sent before would go
// to a shortcut of the window under it); and a dialog that comes back on view after its answer is
// answered again.
// Whatever happens, every wait ends: no dialog within the deadline, or one still open long after
// its answer, is rejected and fails the test.
class DialogAnswer : public QObject
{
public:
    explicit DialogAnswer(std::function<void(QWidget* dialog)> answer)
        : m_answer(std::move(answer))
        , m_level(QThread::currentThread()->loopLevel())
        , m_before(m_level > 0 ? QApplication::activeModalWidget() : nullptr)
    {
        m_timer.setInterval(tick);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
        m_clock.start();
    }

private:
    static constexpr int tick = 10;
    // Ticks a dialog must stay on view, out of any loop of its own, before it is answered.
    static constexpr int settledTicks = 20;
    // Ticks a dialog may take to become the active window before it is answered all the same.
    static constexpr int activationTicks = 200;
    // Guards, never assertions on time: a broken test ends, a slow machine never fails one.
    static constexpr qint64 appearDeadline = 20000;
    static constexpr qint64 closeDeadline = 30000;

    void step()
    {
        if (m_answering)
            return;
        if (!m_answered) {
            QWidget* modal = QApplication::activeModalWidget();
            // The first dialog that shows; called from inside a dialog's loop (its answer), that
            // dialog is not it.
            if (!m_candidate && modal && modal != m_before.data()) {
                m_candidate = modal;
                m_seen = 0;
            }
            if (!m_candidate || !m_candidate->isVisible()) {
                m_candidate = nullptr;
                m_seen = 0;
                if (m_clock.elapsed() > appearDeadline)
                    finish("no modal dialog was shown");
                return;
            }
            // Its keys go where it is the active window: before that, a shortcut of the window
            // under it could take them. A dialog that another one covers already (a lock) is
            // answered as it stands.
            const bool covered = modal != m_candidate.data();
            if (!covered && !m_candidate->isActiveWindow()) {
                if (m_seen++ == 0)
                    m_candidate->activateWindow();
                if (m_seen < activationTicks)
                    return;
            }
            const bool inItsLoop = QThread::currentThread()->loopLevel() > m_level;
            if (!inItsLoop && ++m_seen < settledTicks)
                return;
            answer(m_candidate.data());
            return;
        }
        // Closed (or gone) at a pass of the loop after the answer: answered for good.
        if (!m_dialog || !m_dialog->isVisible()) {
            done();
            return;
        }
        // On view again though the answer closed it: exec() showed it again.
        if (m_closedByAnswer && QApplication::activeModalWidget() == m_dialog.data()) {
            answer(m_dialog.data());
            return;
        }
        if (m_clock.elapsed() > m_answeredAt + closeDeadline)
            finish(("a dialog was left open after its answer: " + m_dialog->objectName().toStdString()).c_str());
    }

    void answer(QWidget* dialog)
    {
        m_answered = true;
        m_dialog = dialog;
        m_answering = true;
        m_answer(dialog);
        m_answering = false;
        m_answeredAt = m_clock.elapsed();
        m_closedByAnswer = !m_dialog || !m_dialog->isVisible();
    }

    void finish(const char* failure)
    {
        ADD_FAILURE() << failure;
        rejectOpenDialogs();
        done();
    }

    void done()
    {
        m_timer.stop();
        deleteLater();
    }

    std::function<void(QWidget* dialog)> m_answer;
    int m_level;
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_candidate;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_dialog;
    int m_seen = 0;
    bool m_answered = false;
    bool m_closedByAnswer = false;
    bool m_answering = false;
    qint64 m_answeredAt = 0;
};

} // namespace

void answerNextDialog(std::function<void(QWidget* dialog)> answer)
{
    new DialogAnswer(std::move(answer));
}

RefusedPress pressExpectingRefusal(QWidget* dialog, const std::function<void()>& press, const std::function<void()>& whileOpen)
{
    const auto texts = [dialog] {
        QStringList shown;
        for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
            shown << field->text();
        return shown;
    };
    RefusedPress outcome;
    outcome.typed = texts();
    press();
    outcome.kept = texts();
    if (whileOpen && dialog->isVisible())
        whileOpen();
    outcome.refusal = cancelIfRefused(dialog);
    return outcome;
}

void WidgetTest::SetUp()
{
    useApplicationTheme();
    m_window = std::make_unique<QWidget>();
    m_window->resize(960, 640);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

void WidgetTest::TearDown()
{
    clearNotices();
    m_window.reset();
}

std::optional<QString> cancelIfRefused(QWidget* dialog)
{
    if (!dialog->isVisible())
        return std::nullopt;
    NoticeView* notice = Notices::current();
    const QString message = notice ? notice->message() : QString();
    clearNotices();
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
    return message;
}
