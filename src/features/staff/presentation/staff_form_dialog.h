#pragma once

// The frame of the staff dialogs: a round badge with the icon, the title and a muted subtitle
// under it, the body at its own width in a vertical scroll area, then the buttons. And the
// section heading of their forms: a small icon, the title in bold and a rule to the end of the
// line.

#include "shared/widgets/app_icons.h"
#include "shared/widgets/standard_dialog.h"

#include <QWidget>

class QLabel;

class StaffFormDialog : public StandardDialog
{
    Q_OBJECT

public:
    // `title` and `subtitle` are shown as given (already translated).
    StaffFormDialog(AppIconKind icon, const QString& title, const QString& subtitle, int width, QWidget* parent);

    // Where the form goes, inside the scroll area.
    QVBoxLayout* form() const { return m_form; }
    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    // Sizes the scroll area to the built form (up to a screen-friendly height) before the first show.
    void showEvent(QShowEvent* event) override;

private:
    class QScrollArea* m_scroll;
    QVBoxLayout* m_form;
    QLabel* m_subtitle;
};

class FormSection final : public QWidget
{
    Q_OBJECT

public:
    // `title` is French, translated here.
    FormSection(AppIconKind icon, const QString& title, QWidget* parent = nullptr);
};
