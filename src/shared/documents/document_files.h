#pragma once

// Documents are built whole in memory, then written once and opened; nothing keeps or reads them
// afterwards. Saved documents go to Documents/OStrel/<folder> (the business folders: "Ventes",
// "Production", "Livraisons", "Devis", "Pressing", "Restaurant", "Balances", "Étiquettes"); documents
// shown without saving (attachments, payslips) go to the program's private temporary folder.
//
// Documents hold a business's figures and people's pay: every file is readable by the user alone
// (0600) from its first byte, whatever the umask, in folders of the user's alone (0700) that are
// made so or restricted so. Writing replaces a file of the same name and flushes it to disk before
// it is opened; when only the opening fails, the file stays written. Failures to create the folder or write the file throw
// FileSystemError with a French message naming the path and the system's reason.
// Everything runs on the calling thread.

#include <QByteArray>
#include <QString>

// The name with each of \ / : * ? " < > | replaced by "_"; nothing else changes ("BL 2026/04:12"
// gives "BL 2026_04_12"). Folder names are fixed texts and are not cleaned.
QString cleanDocumentFileName(const QString& fileName);

// Writes `bytes` as Documents/OStrel/<folderName>/<cleaned fileName> (folders made when missing)
// and returns its full path without opening it. `fileName` carries its extension.
QString writeToDocuments(const QString& folderName, const QString& fileName, const QByteArray& bytes);

// writeToDocuments, then opens the file with openWithSystem.
QString saveDocument(const QString& folderName, const QString& fileName, const QByteArray& bytes);

// The same in privateTemporaryFolder().
QString openBytes(const QByteArray& bytes, const QString& fileName);

// The program's own folder in the system's temporary folder: "ostrel-<account>" there, made
// private (0700) when missing, used only when it is a real folder of the user's own; otherwise
// (another account made it first, or a link stands at the name) a new folder of a unique name,
// private from its making. Throws FileSystemError when none can be made.
QString privateTemporaryFolder();

// Opens a file path, or an address with a scheme ("mailto:…", "https://…"), with the program the
// desktop associates with it. The target goes to the desktop as one URL, never through a shell.
// False when the desktop refuses it.
bool openWithSystem(const QString& target);

// Opens a link in the default browser or mail program when it parses as an address whose scheme is
// http, https or mailto; anything else (script or file addresses, plain text) is ignored without a
// message and gives false.
bool openExternal(const QString& link);
