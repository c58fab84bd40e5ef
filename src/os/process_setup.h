// Setting up the process before a run: its arguments, its standard streams,
// what a closed output does to it, and the conventions of its system.
// Defined once for POSIX and once for Windows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conventions.h"
#include "progress.h"

namespace pairconv {

// The program's arguments (without the program name) as UTF-8.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// Opens the null device on any of the standard descriptors that the caller
// left closed, so that no file this process opens lands on one of them and
// receives what was meant for the terminal.
void ensure_standard_streams_open();

// Whether standard output was closed when the process started. What is
// written there (a listing) then goes nowhere, and the run says so as it
// says a write that failed: "write error: Bad file descriptor".
bool standard_output_closed_at_start();

// Makes a write to a pipe whose reader has gone, or past a file-size limit,
// fail with an error instead of ending the process, so the work goes on
// without its listing, and a manifest that cannot be written is reported.
void keep_running_when_writes_fail();

// How many more files this process may open before its limit (ulimit -n);
// the largest std::size_t where that is far beyond any run's needs.
std::size_t descriptors_free();

// The processors this process may run on (its affinity: taskset, a
// container's CPU set), at least 1.
unsigned processors_available();

// Whether standard input is a terminal, where someone is to type the count.
bool standard_input_is_terminal();

// Whether standard error is a terminal, where a progress line can be drawn.
bool standard_error_is_terminal();

// The width of the terminal standard error is, in columns; 0 when unknown.
int standard_error_columns();

// Whether this process may draw on the terminal standard error is: false
// while the shell has it in the background (Ctrl-Z, then bg), where the
// terminal belongs to the shell's prompt or another job.
bool standard_error_in_foreground();

// The two above, as the progress line asks them at each redraw.
TerminalQueries standard_error_terminal();

// The line end, path separator and shells of the system pairconv was built for.
const Conventions& native_conventions();

}  // namespace pairconv
