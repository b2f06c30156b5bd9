// Child-process plumbing of the talve-cli tests: both output streams are
// read at once (a full pipe must not stall the child) until it exits.
#include "ProgramRunner.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace clitest {

namespace {

// Sets the variables for the lifetime of the object and puts the old values
// back afterwards; the child inherits them.
class ScopedEnvironment {
public:
    // Each old value is read before the new one is set. existed tells a variable that was absent
    // from one that was empty, since both are stored as "".
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& entry : values) {
            const char* old = std::getenv(entry.first.c_str());
            saved_.push_back({entry.first, old != nullptr, old ? old : ""});
            set(entry.first, entry.second.c_str());
        }
    }
    // Runs on every return from runCli, so an early return after a failed pipe restores the
    // environment too.
    ~ScopedEnvironment() {
        for (const Saved& entry : saved_) {
            set(entry.name, entry.existed ? entry.value.c_str() : nullptr);
        }
    }
    // A copy would put the old values back a second time, possibly after later changes.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        std::string name;
        bool existed;
        std::string value;
    };
    // A null value removes the variable. On Windows there are two copies to keep in step: the
    // process block, which a child inherits, and the C run time's own, which getenv reads. _putenv
    // takes "NAME=" as a removal.
    static void set(const std::string& name, const char* value) {
#ifdef _WIN32
        SetEnvironmentVariableA(name.c_str(), value);
        _putenv((name + "=" + (value ? value : "")).c_str());
#else
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
#endif
    }
    std::vector<Saved> saved_;
};

}  // namespace

// On POSIX only the separators change, so "SUB\A.TXT" becomes "SUB/A.TXT"; letter case and
// everything else stay as given.
std::string systemPath(const std::string& dosPath) {
#ifdef _WIN32
    return dosPath;
#else
    std::string path = dosPath;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
#endif
}

const char* lineEnd() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

#ifdef _WIN32

namespace {

// The build system gives the program's path in the host's form; under the
// emulator a POSIX path is reached through drive Z:.
std::string programPath() {
    std::string path = TALVE_CLI_PROGRAM;
    // "/build/talve" becomes "Z:/build/talve" here and "Z:\build\talve" after the loop. A path
    // that doesn't start with a slash gets no drive.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// One argument quoted by the rules the C run time uses to split a command
// line: backslashes are literal except before a quote.
std::string quoteArgument(const std::string& arg) {
    // An empty argument must go on to be quoted as "", or it would vanish from the command line.
    // Backslashes alone need no quoting, as they are literal when no quote follows.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    // Counts the backslashes not yet written, because how many to write depends on the character
    // after them.
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Doubling keeps the pending backslashes literal and the extra one escapes the quote:
            // a\"b has one pending backslash, so three are written before the quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows these, so they are doubled as well; the argument "a b\" is written
    // with two backslashes before its closing quote.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// Reads until ReadFile fails, which it does once the last write end of the pipe is closed and the
// pipe is empty.
void drain(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        into.append(buffer, got);
    }
}

}  // namespace

ProgramResult runCli(const std::vector<std::string>& arguments, const RunSettings& settings) {
    ProgramResult result;
    // Has to outlive the start of the child: CreateProcessA is given no environment block of its
    // own, so the child gets a copy of this process's current one.
    ScopedEnvironment environment(settings.environment);
    std::string program = programPath();
    std::string commandLine = quoteArgument(program);
    for (const std::string& arg : arguments) {
        commandLine += ' ';
        commandLine += quoteArgument(arg);
    }

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return result;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return result;
    }
    // The pipes were created inheritable at both ends; the child should get only the write ends.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes the command line as a non-const buffer, so it gets a writable copy with
    // its own terminating zero.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    BOOL created = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  settings.workingDirectory.empty() ? nullptr
                                                                    : settings.workingDirectory.c_str(),
                                  &startup, &process);
    // Must come before the reading. While this process holds a write end the pipe never reports
    // its end, and drain would not return.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (created) {
        result.started = true;
        // The second stream needs its own thread because ReadFile blocks. The thread writes only
        // result.err and this one only result.out, and the join comes before the result is
        // returned.
        std::thread errReader(drain, errRead, std::ref(result.err));
        drain(outRead, result.out);
        errReader.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) {
            // Codes above 0x7FFFFFFF turn negative, so an access violation, 0xC0000005, does not
            // read as a small exit status.
            result.exitCode = static_cast<int>(code);
        }
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

#else

ProgramResult runCli(const std::vector<std::string>& arguments, const RunSettings& settings) {
    ProgramResult result;
    ScopedEnvironment environment(settings.environment);
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    // Owns the argument text. argv points into these strings, so the vector must be complete
    // before the pointers are taken.
    std::vector<std::string> argvText;
    argvText.push_back(TALVE_CLI_PROGRAM);
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        // After the two dup2 calls the child writes through 1 and 2, and the four original
        // descriptors are surplus.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        if (!settings.workingDirectory.empty() && chdir(settings.workingDirectory.c_str()) != 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; the parent sees an exit code of 127.
        _exit(127);
    }
    // As long as the parent kept a write end open, read would never return 0 and the loop below
    // would not end.
    close(outPipe[1]);
    close(errPipe[1]);
    if (child < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    result.started = true;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up may still have bytes waiting,
            // and read returns 0 once they are gone.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Closes what is left only when poll failed; after a normal end both entries are -1.
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    // Also reaps the child. One ended by a signal fails WIFEXITED and leaves exitCode at -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

#endif

}  // namespace clitest
