/*
 * Returns a contribution holding two settings cards, each made from its widget class and the
 * number paired with it.
 */
#include "features/printing/printing_contribution.h"

#include "features/printing/presentation/widgets/print_settings_card.h"
#include "features/printing/presentation/widgets/receipt_printer_card.h"

AreaContribution printingContribution()
{
    return { .settingsCards = {
                 settingsCardOf<PrintSettingsCard>(70),
                 settingsCardOf<ReceiptPrinterCard>(80),
             } };
}
