// The script runner's standard output, as command-line programs write it:
// to a terminal each line as soon as it is written; to a pipe or a file
// through one large buffer (a script that prints a line per iteration must
// not be timed by its output), written out when it fills, before the runner
// waits for input (the caller flushes) and at the end. A run ended by
// SIGINT or SIGTERM writes what the buffer holds before it ends by that
// signal; the handler only makes system calls that are safe in a signal
// handler (write, sigaction, raise).
#pragma once

#include <cstddef>

namespace runner_output {

// Takes over standard output: chooses line by line or buffered, installs
// the handlers of SIGINT and SIGTERM, and a flush at exit.
void Start();

// Appends the bytes and a line feed; on a terminal the line goes out now.
void WriteLine(const char* data, size_t size);

// Writes out what the buffer holds (cheap when it holds nothing).
void Flush();

// The error number of the first write that failed (0: none): the lines from
// then on are lost, and the run must fail.
int Failure();

} // namespace runner_output
