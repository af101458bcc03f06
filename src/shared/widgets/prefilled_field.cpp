#include "shared/widgets/prefilled_field.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class PrefilledWatcher final : public QObject
{
public:
    explicit PrefilledWatcher(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || event->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window brought back to the front keeps the cursor where the typing was, except for
        // the field's first focus, given as its dialog opens.
        const bool first = !m_focusedBefore;
        m_focusedBefore = true;
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason
            || (reason == Qt::ActiveWindowFocusReason && !first))
            return false;
        // After the field's own handling, which may place the cursor.
        auto* field = static_cast<QLineEdit*>(m_field);
        QTimer::singleShot(0, field, [field = QPointer<QLineEdit>(field)] {
            if (field && field->hasFocus() && !field->isReadOnly() && !field->text().isEmpty())
                field->selectAll();
        });
        return false;
    }

private:
    // Compared, never cast, while the field is alive as a line: its focus is also cleared while
    // it is being destroyed, when it is only a QWidget any more.
    QObject* m_field;
    bool m_focusedBefore = false;
};

} // namespace

void selectWhenFocused(QLineEdit* field)
{
    if (!field || field->property("ostrelSelectWhenFocused").toBool())
        return;
    field->setProperty("ostrelSelectWhenFocused", true);
    new PrefilledWatcher(field);
}
