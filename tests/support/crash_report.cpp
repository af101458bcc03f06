#include "support/crash_report.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

constexpr int reportedSignals[] = { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL };

void say(const char* text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Only async-signal-safe calls: write, backtrace_symbols_fd (backtrace itself is loaded before
// any crash, see installCrashReport), raise.
void report(int signal)
{
    say("\n*** fatal signal ");
    say(strsignal(signal));
    say(", stack of the failing thread:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // SA_RESETHAND put the default action back: the program ends as it would have.
    raise(signal);
}

} // namespace

void installCrashReport()
{
    // backtrace loads libgcc on its first call, which is not safe inside a signal handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    struct sigaction action {};
    action.sa_handler = report;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : reportedSignals)
        sigaction(signal, &action, nullptr);
}
