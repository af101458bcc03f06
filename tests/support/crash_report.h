#pragma once

// On a fatal signal (an abort, a bad memory access), writes the signal and the stack of the
// failing thread to standard error before the program dies as it would have: a crash seen once
// among thousands of runs can then be read from the test's output.
void installCrashReport();
