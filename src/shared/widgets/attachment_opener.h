#pragma once

// Opening an attached file with the program the system associates with its type: the bytes are
// written to a file of their own under the temporary folder, named after the attachment, and
// that file is handed to the desktop.

#include "core/database/generated/attachment_tables.h"

#include <QString>

#include <functional>

using AttachmentOpener = std::function<void(const Attachment&)>;

// The name the temporary copy gets: the stored name without any folder part, with the characters
// that no file system takes replaced by "_"; "fichier" when nothing remains. A name received from
// another computer can then never point outside the copy's folder.
QString temporaryCopyName(const QString& storedName);

// Writes the copy and opens it; returns false when the copy cannot be written or the desktop
// refuses to open it.
bool openAttachmentWithSystem(const Attachment& attachment);
