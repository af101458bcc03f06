#pragma once

// The dialog of a new shop: its name, city and telephone, and whether to take over the current
// shop's catalogue. It checks nothing itself: the shops service has the last word; its refusals
// show over the dialog, which stays open.

#include "shared/widgets/standard_dialog.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

// What the user typed, as typed.
struct NewShopAnswers {
    QString name;
    QString city;
    QString phone;
    // Copy the current shop's categories and products.
    bool copyCatalog = true;

    bool operator==(const NewShopAnswers&) const = default;
};

class NewShopDialog final : public StandardDialog
{
    Q_OBJECT

public:
    explicit NewShopDialog(QWidget* parent = nullptr);

    NewShopAnswers answers() const;

    // The answers after "Créer" (or Enter) once `write` took them; nothing after "Annuler",
    // Escape or closing the window. `write` gets the open dialog for its refusal, and returns
    // false when refused: the dialog then stays open with what was typed.
    static std::optional<NewShopAnswers> ask(QWidget* place,
                                             const std::function<bool(QWidget* dialog, const NewShopAnswers&)>& write);

private:
    QLineEdit* m_name;
    QLineEdit* m_city;
    QLineEdit* m_phone;
    QCheckBox* m_copyCatalog;
};
