#pragma once

// One delivery note: its customer, sale, day and transport, its state, its lines in packs and
// its notes, with the print button and, while it is prepared, its delivery and cancellation.

#include "features/wholesale/domain/wholesale_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class QLabel;
class QPushButton;
class QVBoxLayout;

class DeliveryNoteDetailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    DeliveryNoteDetailDialog(AppContext& context, const QString& noteId, QWidget* parent);

    const std::optional<DeliveryNoteView>& view() const { return m_view; }
    // The texts of the body as shown, from the customer line to the notes (a line's description
    // and quantity joined by a space).
    QStringList texts() const;
    // The button with this text, or null when not offered.
    QPushButton* button(const QString& text) const;

    void print();
    void deliver();
    void cancelNote();

private:
    void reload();

    AppContext& m_context;
    QString m_noteId;
    std::optional<DeliveryNoteView> m_view;
    QStringList m_texts;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_deliver = nullptr;
};
