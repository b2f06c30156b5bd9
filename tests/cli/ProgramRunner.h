// Runs talve-cli as a child process and collects what it printed and how it
// ended. Natively that is fork and exec; in the Win32 build the test program
// itself runs under the emulator and starts talve-cli.exe with CreateProcess,
// so the real program is what the tests see in both builds.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace clitest {

struct ProgramResult {
    bool started = false;  // false when the program could not be run at all
    int exitCode = -1;     // the exit status, or -1 when it did not exit normally
    std::string out;       // standard output, bytes as written
    std::string err;       // standard error, bytes as written
};

struct RunSettings {
    std::string workingDirectory;  // empty: the test's own
    // Environment variables set for the child only (name, value).
    std::vector<std::pair<std::string, std::string>> environment;
};

// Runs the talve-cli built with these tests with the given arguments.
ProgramResult runCli(const std::vector<std::string>& arguments, const RunSettings& settings = {});

// A path of the core's DOS form as the system's own command line writes it
// (slashes on POSIX).
std::string systemPath(const std::string& dosPath);

// The system's line end: "\n" on POSIX, "\r\n" on Windows.
const char* lineEnd();

}  // namespace clitest
