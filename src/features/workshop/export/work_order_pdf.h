#pragma once

// The work-order document as an A4 PDF: the layout of work_order_layout.h painted on the shared
// page flow (the lines table repeats its header row on every page it reaches, every page ends
// with "Page a / b"), and its export into Documents/OStrel/Atelier.

#include "features/workshop/domain/workshop_models.h"

#include "shared/documents/pdf_assets.h"

#include <QByteArray>
#include <QString>

#include <optional>

class AppContext;
class QWidget;

// The PDF of `detail`'s quote (`quote` true) or repair order, with the fonts and logo of `assets`.
QByteArray workOrderPdf(const WorkOrderDetail& detail, const PdfFonts& assets, bool quote);

// Reads the order of the session's establishment, builds the document and writes it as its quote
// number (quote) or reference followed by ".pdf" into the "Atelier" folder beside the reports
// folder, replacing a file of that name; then, when `screen` is still shown, the notice
// "Enregistré : {a}" with its "Afficher" action. Gives the written file; a failure is shown by
// runGuarded and gives nothing.
std::optional<QString> exportWorkOrderPdf(QWidget* screen, AppContext& context, const QString& orderId, bool quote);
