#pragma once

// A dialog listing the things of one kind (rooms, dining tables…) with a switch on each line
// that puts it in or out of service: a line opens its form, the add button a new one, "Fermer"
// closes. The owner gives the lines and says what opening a line and a switch do.

#include "shared/widgets/app_icons.h"
#include "shared/widgets/standard_dialog.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ActiveSwitch;
class QPushButton;
class QVBoxLayout;

struct SwitchListLine {
    QString id;
    QString title;      // bold
    QString details;    // under the title, in the secondary colour
    bool on = true;     // the switch's state
    QString switchTip;  // the switch's tooltip, translated; none when empty
};

struct SwitchListSetup {
    QString title;       // translated
    QString addText;     // translated
    QString addName;     // the add button's object name
    AppIconKind icon;    // of every line and of the empty list
    QString emptyText;   // French, shown (translated) when there is no line
    QSize listSize;
};

class SwitchListDialog : public StandardDialog
{
    Q_OBJECT

public:
    // The switch of the line `id`, or null when no such line is shown.
    ActiveSwitch* switchOf(const QString& id) const;
    QPushButton* addLineButton() const { return m_add; }
    // Each shown line's title and details joined by " | ", or the empty message.
    QStringList lineTexts() const;

protected:
    SwitchListDialog(const SwitchListSetup& setup, QWidget* parent);

    // Replaces the lines shown.
    void showLines(const std::vector<SwitchListLine>& lines);

    // The line at `index` of the lines last shown was clicked; none: the add button.
    virtual void openLine(std::optional<std::size_t> index) = 0;
    // The switch of the line `id` asks for `on`.
    virtual void switchLine(const QString& id, bool on) = 0;

private:
    SwitchListSetup m_setup;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QPushButton* m_add = nullptr;
};
