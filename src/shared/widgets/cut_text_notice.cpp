#include "shared/widgets/cut_text_notice.h"

#include "core/i18n/translation.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

class CutTextWatcher final : public QObject
{
public:
    explicit CutTextWatcher(QLineEdit* field)
        : QObject(field)
        , m_watched(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The field sends events (its focus lost) while it is being destroyed, when it is no longer
        // a line edit: it is compared as an object, and read only for the events that bring text.
        const QEvent::Type type = event->type();
        if (watched != m_watched || (type != QEvent::KeyPress && type != QEvent::Drop && type != QEvent::ContextMenu)
            || m_field->isReadOnly())
            return false;
        // What the event may bring into the field; the context menu's "Paste" brings the clipboard.
        qsizetype incoming = -1;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste))
                incoming = clipboardLength();
            else if (!key->text().isEmpty() && key->text().front().isPrint())
                incoming = key->text().size();
        } else if (event->type() == QEvent::Drop) {
            const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
            incoming = data ? data->text().size() : 0;
        } else if (event->type() == QEvent::ContextMenu) {
            incoming = clipboardLength();
        }
        if (incoming <= 0)
            return false;
        const qsizetype kept = m_field->text().size() - m_field->selectedText().size();
        if (kept + incoming <= m_field->maxLength())
            return false;
        // Checked once the field took what fits: a field now full was cut (a menu closed without
        // pasting changes nothing and says nothing).
        const QString before = m_field->text();
        const bool typed = event->type() == QEvent::KeyPress;
        QTimer::singleShot(0, this, [this, before, typed] {
            if (!m_field || m_field->text().size() < m_field->maxLength() || (m_field->text() == before && !typed))
                return;
            showNotice(m_field, ::tr(QStringLiteral("Texte coupé à {a} caractères (le maximum)."),
                                     { { QStringLiteral("a"), QString::number(m_field->maxLength()) } }),
                       { .kind = NoticeKind::info });
        });
        return false;
    }

private:
    static qsizetype clipboardLength()
    {
        const QClipboard* clipboard = QApplication::clipboard();
        return clipboard ? clipboard->text().size() : 0;
    }

    const QObject* m_watched;
    QPointer<QLineEdit> m_field;
};

} // namespace

void sayWhenCut(QLineEdit* field)
{
    if (!field || field->property("ostrelCutWatched").toBool())
        return;
    field->setProperty("ostrelCutWatched", true);
    new CutTextWatcher(field);
}
