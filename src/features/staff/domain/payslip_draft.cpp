/*
 * Works back the commission rate of a paid month from its stored amounts.
 */
#include "features/staff/domain/payslip_draft.h"

#include "core/utils/money.h"

qint64 PayslipDraft::commissionRateBp() const
{
    if (!existing)
        return employee.commissionRateBp;
    if (salesBase <= 0)
        return 0;
    // Commissions of 2500 on sales of 100000 give 250, that is 2.5 %.
    return divRoundHalfUp(commissions * 10000, salesBase);
}
