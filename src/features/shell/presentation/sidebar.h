#pragma once

#include "core/modules/navigation_item.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

// The shell's dark menu: the wordmark, the visible entries in their three sections (a section
// without entries is left out, heading included), and the product line that opens the about box.
class Sidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit Sidebar(QWidget* parent = nullptr);

    // `entries` are already filtered and sorted; the tile of the entry that governs `location`
    // is shown selected.
    void setEntries(const std::vector<NavigationItem>& entries, const QString& location);
    // Selects the tile of the entry that governs `location` (the longest covering path).
    void setLocation(const QString& location);

    const std::vector<NavigationItem>& entries() const noexcept { return m_entries; }
    // The path of the selected entry, or the empty text when none is.
    const QString& selectedPath() const noexcept { return m_selected; }

signals:
    void entryChosen(const QString& path);

private:
    QVBoxLayout* m_list;
    std::vector<NavigationItem> m_entries;
    QString m_selected;
};
