#pragma once

// A dialog showing one document (a quote, a deposit…) read again after every change: its
// heading row carries the title and the status chip in place of the frame's own heading, and its
// content is built anew from the fresh view each time. texts() gives back what it shows.

#include "shared/widgets/standard_dialog.h"

#include <QList>
#include <QStringList>

class QLabel;
class QLayout;
class QVBoxLayout;

class DetailDialog : public StandardDialog
{
    Q_OBJECT

public:
    // The title, then every text added since the content was last built, in order.
    QStringList texts() const;

protected:
    // `title` is translated; `titleName` the title label's object name (none when empty).
    DetailDialog(const QString& title, const QString& titleName, QWidget* parent);

    QLabel* titleLabel() const { return m_title; }
    // Replaces the content with an empty one, forgets its texts and its chip; returns its layout.
    QVBoxLayout* freshContent();
    // Puts `chip` at the end of the heading row (owned by the dialog).
    void setChip(QWidget* chip);
    // A text added to `into`, word-wrapped unless `wrap` is false, counted among texts().
    QLabel* addText(QLayout* into, const QString& text, bool wrap = true);
    // A thin rule across the content.
    void addDivider(QVBoxLayout* into);

private:
    QLabel* m_title = nullptr;
    QLayout* m_heading = nullptr;
    QWidget* m_chip = nullptr;
    QWidget* m_content = nullptr;
    QList<QLabel*> m_texts;
};
