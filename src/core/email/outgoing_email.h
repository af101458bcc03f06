#pragma once

// An e-mail to send, as the sending screens build it: plain-text body, files attached.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct EmailAttachment {
    // The name the recipient sees, with its extension ("Facture FAC-2025-P01-000042.pdf").
    QString fileName;
    QByteArray bytes;
    // Such as "application/pdf"; anything that is not a "type/subtype" token pair is sent as
    // "application/octet-stream".
    QString mimeType;
};

struct OutgoingEmail {
    // Addresses of the primary (To) recipients, in order; no copies.
    QStringList to;
    QString subject;
    // Plain text only; there is no HTML part.
    QString body;
    std::vector<EmailAttachment> attachments;
};
