/*
 * Turns the process's arguments into those the application receives, replacing invalid text
 * without dropping its position.
 */
#include "runner/runner_arguments.h"

namespace {

bool isValidUtf16(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Skips the low half of the pair, which would otherwise be rejected as unpaired on the
            // next turn.
            ++i;
        } else if (unit.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

QStringList applicationArguments(const QStringList& processArguments)
{
    QStringList arguments;
    for (qsizetype i = 1; i < processArguments.size(); ++i) {
        // Cut before the check, so a pair split by the cut is caught.
        const QString argument = processArguments.at(i).left(maxArgumentLength);
        arguments << (isValidUtf16(argument) ? argument : QString());
    }
    return arguments;
}
