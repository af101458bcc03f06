#pragma once

// The message templates card of the settings screen: a collapsible section (collapsed at first)
// with one editable text per message kind, each with a button that puts its default text back,
// and "Enregistrer". Empty and disabled until the stored templates arrive; not reloaded after a
// save.

#include "features/messaging/message_kind.h"

#include <QFrame>

#include <map>

class AppContext;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class MessageTemplatesCard final : public QFrame
{
    Q_OBJECT

public:
    MessageTemplatesCard(AppContext& context, QWidget* parent);

    bool isLoaded() const { return m_loaded; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

    QPushButton* header() const { return m_header; }
    QPlainTextEdit* field(MessageKind kind) const { return m_fields.at(kind); }
    QToolButton* restoreButton(MessageKind kind) const { return m_restore.at(kind); }
    QPushButton* saveButton() const { return m_save; }

private:
    void save();

    AppContext& m_context;
    bool m_loaded = false;
    QPushButton* m_header;
    QWidget* m_body;
    std::map<MessageKind, QPlainTextEdit*> m_fields;
    std::map<MessageKind, QToolButton*> m_restore;
    QPushButton* m_save;
};
