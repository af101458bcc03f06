/*
 * Builds a whole e-mail as one byte array: the headers, then either a single text part or a
 * multipart body with the attachments behind the text. composeMimeMessage fixes the order, the
 * helpers each give one header value or one part, and MimeEncoding encodes texts, file names and
 * contents. The order matters: without attachments, the headers written by textPart directly
 * continue the message's own, so nothing but the body may follow them.
 */
#include "core/email/mime_message.h"

#include "core/email/mime_encoding.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString fallbackFileName = QStringLiteral("fichier");
const QString fallbackMimeType = QStringLiteral("application/octet-stream");

// "Tue, 04 Mar 2025 14:05:09 +0100": English names whatever the interface language.
QByteArray dateHeader(const QDateTime& date)
{
    const int offsetMinutes = date.offsetFromUtc() / 60;
    // The sign is kept apart from the digits, because dividing -30 minutes by 60 gives 0 and would
    // lose it. An offset of -210 minutes becomes "-0330".
    const int magnitude = std::abs(offsetMinutes);
    const QString offset = QString(QChar(offsetMinutes < 0 ? u'-' : u'+'))
                           + QStringLiteral("%1%2").arg(magnitude / 60, 2, 10, QChar(u'0')).arg(magnitude % 60, 2, 10, QChar(u'0'));
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + u' ' + offset).toUtf8();
}

QByteArray fromHeader(const MailSender& from)
{
    const QByteArray name = MimeEncoding::displayName(from.displayName);
    const QByteArray address = '<' + from.address.toUtf8() + '>';
    return name.isEmpty() ? address : name + ' ' + address;
}

// The addresses separated by ", ", folded before an address that would pass 78 columns.
QByteArray toHeader(const QStringList& addresses, int usedColumns)
{
    QByteArray out;
    int column = usedColumns;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QByteArray address = addresses.at(i).toUtf8();
        if (i > 0) {
            out += ',';
            ++column;
            // The 1 counts the blank before the address. At column 60, a 20-byte address would
            // reach 81, so the line is folded; the blank then opens the new line and marks it as a
            // continuation of the header.
            if (column + 1 + address.size() > 78) {
                out += "\r\n";
                column = 0;
            }
            out += ' ';
            ++column;
        }
        out += address;
        column += int(address.size());
    }
    return out;
}

QByteArray messageId(const QString& senderAddress)
{
    QString domain = senderAddress.section(u'@', -1);
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+$"));
    // Without an "@", section returns the whole text, so its presence is tested separately. The
    // host pattern admits ASCII only, which keeps toLatin1 lossless.
    if (!senderAddress.contains(u'@') || !hostName.match(domain).hasMatch())
        domain = QStringLiteral("ostrel.invalid");
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain.toLatin1() + '>';
}

// A MIME type of the form "type/subtype" in token characters, in lower case; else the generic one.
QByteArray contentType(const QString& mimeType)
{
    static const QRegularExpression typePattern(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
    const QString trimmed = mimeType.trimmed();
    // "Image/PNG" becomes "image/png", while "text/html; charset=x" does not match because of its
    // parameter and gives the generic type.
    return (typePattern.match(trimmed).hasMatch() ? trimmed.toLower() : fallbackMimeType).toLatin1();
}

QByteArray textPart(const QString& body)
{
    return QByteArrayLiteral("Content-Type: text/plain; charset=UTF-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n"
                             "\r\n")
           + MimeEncoding::quotedPrintable(body);
}

QByteArray attachmentPart(const EmailAttachment& attachment)
{
    const QString fileName = attachment.fileName.trimmed().isEmpty() ? fallbackFileName : attachment.fileName.trimmed();
    // The file name is given twice, since some mail readers look at the "name" of the content type
    // and others at the "filename" of the disposition.
    return "Content-Type: " + contentType(attachment.mimeType) + MimeEncoding::parameter("name", fileName) + "\r\n"
           + "Content-Disposition: attachment" + MimeEncoding::parameter("filename", fileName) + "\r\n"
           + "Content-Transfer-Encoding: base64\r\n"
           + "\r\n"
           + MimeEncoding::base64Lines(attachment.bytes);
}

} // namespace

QByteArray composeMimeMessage(const MailSender& from, const OutgoingEmail& email, const QDateTime& date)
{
    QByteArray message;
    message += "Date: " + dateHeader(date) + "\r\n";
    message += "From: " + fromHeader(from) + "\r\n";
    // The 4 and the 9 below are the lengths of "To: " and "Subject: ", which the folding must
    // count.
    message += "To: " + toHeader(email.to, 4) + "\r\n";
    message += "Subject: " + MimeEncoding::headerText(email.subject, 9) + "\r\n";
    message += "Message-ID: " + messageId(from.address) + "\r\n";
    message += "MIME-Version: 1.0\r\n";

    if (email.attachments.empty()) {
        message += textPart(email.body);
        return message + "\r\n";
    }

    // "=_" never occurs in quoted-printable nor in Base64, so the boundary cannot occur in a part.
    const QByteArray boundary = "=_OStrel_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    // The quotes are required because the boundary contains "=". Its 9 fixed and 32 random
    // characters stay within the 70 that MIME allows.
    message += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n";
    message += "\r\n";
    // Each delimiter begins with the CRLF that ends the part before it, so a part's content
    // carries no line break of its own at the end.
    message += "--" + boundary + "\r\n" + textPart(email.body);
    for (const EmailAttachment& attachment : email.attachments)
        message += "\r\n--" + boundary + "\r\n" + attachmentPart(attachment);
    // The two dashes after the boundary mark the end of the last part.
    message += "\r\n--" + boundary + "--\r\n";
    return message;
}
