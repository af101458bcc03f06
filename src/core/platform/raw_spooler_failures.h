#pragma once

// The three failures of a raw job that both spoolers report in the same words (see
// raw_spooler.h), each naming the printer.

#include "core/errors/failures.h"

#include <QString>

BusinessException printerNotFound(const QString& printerName);
BusinessException printerRefusedJob(const QString& printerName);
BusinessException incompleteSend(const QString& printerName);
