#pragma once

// Raw jobs of the system's print spooler and the list of its printers: the Windows spooler
// ("RAW" data type) on Windows, the CUPS scheduler (application/vnd.cups-raw) elsewhere. The
// bytes reach the printer exactly as given. Both calls are synchronous and hold nothing between
// calls beyond the spooler library itself.

#include <QByteArray>
#include <QString>
#include <QStringList>

// One raw job named `documentName` on the printer `printerName` (used as given). The job is
// finished (or cancelled) before the call returns. Fails with BusinessException:
//   - the printer is unknown (or the spooler cannot be reached):
//     "Imprimante « {a} » introuvable : vérifiez qu'elle est installée et allumée.";
//   - the spooler refuses to open the job: "L'imprimante « {a} » refuse le travail d'impression.";
//   - not every byte was accepted: "Envoi incomplet à l'imprimante « {a} ».";
//   - (CUPS) the job is held or stopped, or its queue stopped, after submission:
//     "L'imprimante « {a} » est en pause : le ticket attend dans sa file."; the scheduler aborted
//     or cancelled it: "L'imprimante « {a} » refuse le travail d'impression.". A job that waits
//     or prints is watched for up to one second for either to happen, then taken as delivered.
// Other failures (the spooler library cannot be loaded) reach the caller unchanged.
void spoolRawJob(const QString& printerName, const QString& documentName, const QByteArray& bytes);

// The names of the installed printers, sorted by their UTF-16 code units (capitals first).
// Empty when there are none or the scheduler cannot be reached; a spooler library that cannot be
// loaded (Windows) fails with std::runtime_error.
QStringList installedPrinters();
