#pragma once

// Room kept for what may appear (a warning, a second line, a longer total), so that nothing under
// the mouse moves when it does: a click aimed at a button lands on that button whatever was shown
// above it since.

#include <QLabel>

class QWidget;

// A line of text that takes the height of `lines` lines from the start, empty or not: a form's
// warning under a field, a line's second line. Longer texts wrap within that room and are cut
// at its end (the whole text is its tooltip).
class ReservedLine final : public QLabel
{
    Q_OBJECT

public:
    explicit ReservedLine(QWidget* parent, int lines = 1);

    // Shows `text` (already translated); an empty text leaves the room blank.
    void setMessage(const QString& text);
    void clearMessage() { setMessage({}); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Makes `widget` keep its room in its layout while hidden, for a widget a form shows and hides.
void keepRoomWhenHidden(QWidget* widget);
