#include "support/widget_test.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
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

void answerNextDialog(std::function<void(QWidget* dialog)> answer)
{
    auto* timer = new QTimer;
    auto attempts = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, attempts, answer = std::move(answer)] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            const QPointer<QWidget> shown(dialog);
            answer(dialog);
            // An assertion that failed inside the answer returned from it with the dialog still
            // open: it is closed here, so that the failing test ends instead of waiting.
            if (::testing::Test::HasFatalFailure() && shown && shown->isVisible())
                if (auto* open = qobject_cast<QDialog*>(shown.data()))
                    open->reject();
            return;
        }
        if (++*attempts > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog was shown";
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
        }
    });
    timer->start();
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
