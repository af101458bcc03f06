#pragma once

// The Internet message (RFC 5322 with MIME) of an outgoing e-mail, as handed to the SMTP server.
//
//   headers    Date, From, To, Subject, Message-ID, MIME-Version, Content-Type; the subject
//              and display name in RFC 2047 encoded words when they are not plain ASCII
//   no files   one text/plain part (UTF-8, quoted-printable)
//   files      multipart/mixed: the text part first, then one part per attachment in order,
//              with its content type, its file name (RFC 2231 when not ASCII) and its bytes
//              in Base64
//
// Lines end with CRLF and stay within 78 characters (a very long file name aside), so the
// message passes any SMTP server unchanged.

#include "core/email/outgoing_email.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct MailSender {
    QString address;
    // Blank for none.
    QString displayName;
};

// The addresses are taken as they are: the caller has checked them (see SmtpClient). The
// boundary and the Message-ID are random.
QByteArray composeMimeMessage(const MailSender& from, const OutgoingEmail& email, const QDateTime& date);
