#include "shared/widgets/standard_dialog.h"
#include "shared/widgets/screen_room.h"

#include "core/utils/input_bounds.h"
#include "shared/widgets/cut_text_notice.h"
#include "shared/widgets/focus_return.h"
#include "shared/widgets/prefilled_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

StandardDialog::StandardDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_body(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
{
    setWindowTitle(title);
    setModal(true);
    // Taken now, while the keyboard is still where the person was typing.
    returnFocusWhenDone(this);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setProperty("role", "heading");
    heading->setWordWrap(true);

    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(m_body);
    layout->addSpacing(6);
    layout->addLayout(m_buttons);
    setMinimumWidth(360);
}

QPushButton* StandardDialog::addButton(const QString& text, const char* variant, const QString& objectName)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    if (variant && *variant)
        button->setProperty("variant", variant);
    m_buttons->addWidget(button);
    return button;
}

void StandardDialog::setHeadingIcon(const QIcon& icon, int size)
{
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("dialogIcon"));
    image->setPixmap(icon.pixmap(QSize(size, size)));
    image->setFixedSize(size, size);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, image, 0, Qt::AlignLeft);
}

void StandardDialog::setMainButton(QPushButton* button)
{
    m_main = button;
    if (button)
        button->setDefault(true);
}

void StandardDialog::keepSafeUntilTyped(QPushButton* safe, QPushButton* destroy, QLineEdit* field)
{
    destroy->setAutoDefault(false);
    destroy->setDefault(false);
    setMainButton(safe);
    QPointer<QPushButton> guarded(destroy);
    const QString opened = field->text();
    connect(field, &QLineEdit::textChanged, this, [this, guarded, safe, opened](const QString& text) {
        if (!guarded)
            return;
        if (text == opened) {
            guarded->setDefault(false);
            setMainButton(safe);
        } else {
            safe->setDefault(false);
            setMainButton(guarded);
        }
    });
}

QPushButton* StandardDialog::mainButton() const
{
    if (m_main)
        return m_main->isVisibleTo(this) && m_main->isEnabled() ? m_main.data() : nullptr;
    for (int i = m_buttons->count() - 1; i >= 0; --i) {
        auto* button = qobject_cast<QPushButton*>(m_buttons->itemAt(i)->widget());
        if (button && button->property("variant").toString() == QLatin1String("filled") && button->isVisibleTo(this)
            && button->isEnabled())
            return button;
    }
    return nullptr;
}

void StandardDialog::setSubmit(std::function<bool()> action)
{
    m_submit = std::move(action);
}

void StandardDialog::submit()
{
    if (m_submit && !m_submit())
        return;
    accept();
}

namespace {

// A field a form's first typing may go to: not a button, which Enter and Space would press.
bool isField(const QWidget* widget)
{
    return !qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QScrollArea*>(widget);
}

// A field that gives Enter a meaning of its own: a new line in a multi-line text being edited.
bool takesEnter(const QWidget* widget)
{
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

} // namespace

void StandardDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    QWidget* focus = focusWidget();
    if (focus && takesEnter(focus))
        return;
    auto* focused = qobject_cast<QAbstractButton*>(focus);
    if (focused && !qobject_cast<QCheckBox*>(focus) && !qobject_cast<QRadioButton*>(focus) && focused->isEnabled()) {
        focused->click();
        return;
    }
    if (QPushButton* button = mainButton())
        button->click();
}

void StandardDialog::showEvent(QShowEvent* event)
{
    // A one-line field that its form left unbounded takes at most what an undeclared text column
    // holds, so that a pasted page of text is cut in the field rather than refused after typing.
    static const int unbounded = QLineEdit().maxLength();
    // A text cut at the limit says so.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        if (field->maxLength() == unbounded)
            field->setMaxLength(static_cast<int>(Bounds::maxText));
        sayWhenCut(field);
        selectWhenFocused(field);
    }
    // The frame of a scrolled form takes no focus of its own: Tab goes from field to field (the
    // area still scrolls to the field that has the focus). A scrolled text keeps its own.
    for (QScrollArea* area : findChildren<QScrollArea*>()) {
        const QList<QWidget*> inside = area->widget() ? area->widget()->findChildren<QWidget*>() : QList<QWidget*>();
        if (std::any_of(inside.begin(), inside.end(), [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }))
            area->setFocusPolicy(Qt::NoFocus);
    }
    // A form opens with its first field ready for typing, unless it chose one itself.
    if (isWindow() && (!focusWidget() || focusWidget() == this)) {
        for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
            if (next->isVisibleTo(this) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) && isField(next)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    QDialog::showEvent(event);
    // Whole on the screen it opens on, its buttons included.
    keepOnScreen(this);
}
