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

// Why a printer or its scheduler could not be reached over the network, in the person's words
// (never the system's English).
enum class NetworkFailure { noAnswer, refused, closed, hostNotFound, unreachable, other };
QString networkReason(NetworkFailure failure);
// The failure that the system's error number `error` (errno) tells.
NetworkFailure networkFailureOfErrno(int error);
