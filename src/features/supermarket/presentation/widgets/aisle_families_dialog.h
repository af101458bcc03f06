#pragma once

// The families of one aisle: one check box per family of the establishment, checked for those
// in the aisle, a family of another aisle marked as about to move. It edits a copy of the set;
// the screen applies the difference once the dialog has closed.

#include "features/supermarket/domain/aisle_view.h"

#include "shared/widgets/standard_dialog.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class QListWidget;

class AisleFamiliesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    AisleFamiliesDialog(const AisleView& view, const std::vector<Category>& categories, QWidget* parent);

    // The ids checked now.
    QSet<QString> checked() const { return m_checked; }
    QListWidget* list() const { return m_list; }

    // Modal: the checked ids when "Enregistrer" was pressed, else nothing.
    static std::optional<QSet<QString>> ask(const AisleView& view, const std::vector<Category>& categories, QWidget* parent);

private:
    QSet<QString> m_checked;
    QListWidget* m_list = nullptr;
};
