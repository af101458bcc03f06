#pragma once

// The formats in which a report or a document can be exported and e-mailed: the reports export
// them, the send-e-mail dialog offers them and the sale's invoice is sent in one. The labels are the
// formats' own names and are shown as they stand in both languages.

#include <QString>

enum class ExportFormat { pdf, xlsx, csv };

// "PDF", "Excel", "CSV".
QString exportFormatLabel(ExportFormat format);
// The file extension without its dot: "pdf", "xlsx", "csv".
QString exportFormatExtension(ExportFormat format);
// The media type of an attachment in that format ("application/pdf", …).
QString exportFormatMimeType(ExportFormat format);
