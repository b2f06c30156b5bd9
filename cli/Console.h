// The console around talve-cli: standard streams in the form the report
// needs (see ConsoleWriter) and the user's interrupt (Ctrl+C), which must
// stop a long comparison through the engine's cancel path so that the
// temporary files of extracted archive members are still removed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Puts the standard streams into the mode ConsoleWriter expects (binary on
// Windows), turns off the C run time's own pop-ups and makes an interrupt
// or termination request set the flag that interruptRequested reads; a
// second interrupt ends the process at once. A closed pipe on standard
// output becomes a write error instead of a signal.
void prepareConsole();

// The program's arguments, argv[0] included, in the form the platform takes
// for paths: on POSIX as they are; on Windows read from the wide command
// line, each in the ANSI code page where it fits and in UTF-8 where it does
// not, so that a name outside the code page reaches the program whole.
std::vector<std::string> commandArguments(int argc, char** argv);

// True once the user asked to stop (Ctrl+C, Ctrl+Break, a termination signal).
bool interruptRequested();
// Sets or clears the request, as the signal handlers do; tests use it to
// drive the cancel path.
void setInterruptRequested(bool requested);

// Writes n bytes of the report to out in the system's form: on POSIX as
// UTF-8 (an ANSI text's bytes mapped through the ANSI code page); on a
// Windows console through the console's wide output, elsewhere on Windows
// (a pipe or a file) as the bytes are. The bytes never end inside a UTF-8
// sequence. False when the write failed.
[[nodiscard]] bool writeConsoleBytes(std::FILE* out, const char* bytes, size_t n, bool utf8);
