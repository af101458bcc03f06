#pragma once

// The failures of a raw job that the spoolers report in the same words (see raw_spooler.h),
// each naming the printer or, for a scheduler that does not answer, the scheduler.

#include "core/errors/failures.h"

#include <QString>

BusinessException printerNotFound(const QString& printerName);
BusinessException printerRefusedJob(const QString& printerName);
BusinessException incompleteSend(const QString& printerName);
BusinessException printerPaused(const QString& printerName);
BusinessException spoolerUnreachable(const QString& server, int port, const QString& reason);
