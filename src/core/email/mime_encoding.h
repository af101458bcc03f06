#pragma once

// The encodings that turn text and bytes into the 7-bit lines of an Internet message
// (RFC 2045, RFC 2047, RFC 2231). Lines are joined by CRLF; no line is longer than 78
// characters unless a single unbreakable token (a very long file name) makes it so.
//
// Header texts never carry a control character: CR, LF and the other controls become spaces
// (or "_" in file names), so nothing a user types can start a header line of its own.

#include <QByteArray>
#include <QString>

namespace MimeEncoding {

// Base64 in lines of 76 characters joined by CRLF, without a break after the last one.
QByteArray base64Lines(const QByteArray& bytes);

// Quoted-printable of the text's UTF-8 bytes. Line breaks of any kind (CRLF, LF, CR) become
// CRLF, longer lines are cut with soft breaks so that none exceeds 76 characters, and a line
// that begins with "." has it encoded, so that the message never relies on the SMTP client's
// dot-stuffing. The result ends with CRLF exactly when the text ends with a line break.
QByteArray quotedPrintable(const QString& text);

// The value of an unstructured header such as Subject, for a line that already holds
// `usedColumns` characters ("Subject: " is 9). Printable ASCII is kept, folded at blanks;
// anything else (or a word too long to fold) is written as "B" encoded words of UTF-8 of at
// most 75 characters, one per folded line.
QByteArray headerText(const QString& text, int usedColumns);

// A display name for an address header: as it stands when it is made of atoms and blanks, as a
// quoted string for other ASCII, as encoded words otherwise. Blank gives an empty result.
QByteArray displayName(const QString& name);

// One header parameter, "; name=value" with its separator: a quoted string for printable
// ASCII, otherwise the RFC 2231 form name*=UTF-8''%XX…, cut into numbered sections when long.
// Each section after the first starts on a folded line.
QByteArray parameter(const QByteArray& name, const QString& value);

} // namespace MimeEncoding
