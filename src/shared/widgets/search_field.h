#pragma once

// The search field of a list screen: a line with the search icon and a clear button, whose
// `searched` signal carries the text to look for.
//
//   1. Typing is debounced: `searched` comes once the text has stayed the same for
//      `debounceMs`, so a run of key presses asks one search, for the last text.
//   2. A text set by the program (setText, clear) is searched at once.
//   3. A search answered later (in the background) is checked with a ticket taken when it was
//      asked: the answer is for the current text only while no newer search was asked and
//      the field still exists; an older answer is dropped.

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class SearchField final : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int debounceMs = 250;

    // `placeholder` is French, translated here.
    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);

    // Who asked for a search, to tell later whether its answer still matters.
    class Ticket
    {
    public:
        // True while the field exists and no search was asked after this one.
        bool current() const;

    private:
        friend class SearchField;
        QPointer<const SearchField> m_field;
        quint64 m_generation = 0;
    };
    // A ticket for the search being asked now (taken in a `searched` slot).
    Ticket ticket() const;

    // Searches the text now, without waiting for the typing to stop.
    void flush();
    // Drops the leading search icon (a field in a tab of its own shows none).
    void hideIcon();

signals:
    void searched(const QString& text);

private:
    void ask();

    QAction* m_icon;
    QTimer m_quiet;
    quint64 m_generation = 0;
    bool m_typed = false;
};
