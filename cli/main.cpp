// talve-cli: compares two paths as the window does and prints the comparison
// as the text Copy builds when nothing is marked, or merges three files
// (--merge). See docs/cli.md and docs/merge.md.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
#include "cli/MergeCommand.h"
#include "sides/TemporaryFiles.h"

namespace {

int fail(const std::string& line) {
    // The line may quote names and texts from files.
    (void)writeText((escapedControls(line) + "\n").c_str(), stderr);
    return kExitTrouble;
}

// Everything that owns documents lives in here, so that their temporary
// files are gone before the process ends.
int run(const CliOptions& options) {
    CliSession session;
    if (!options.iniFile.empty() && session.loadSettings(options.iniFile) != kExitSame) {
        return fail(session.errorLine());
    }
    int status = session.compare(options, true);
    if (status == kExitTrouble) {
        return fail(session.errorLine());
    }
    ConsoleWriter writer(stdout, true);
    const int32_t columnLimit = options.widthGiven ? 0 : CliSession::kDefaultColumnLimit;
    if (session.writeReport(options.width, writer, columnLimit) != kExitSame) {
        return fail(session.errorLine());
    }
    return status;
}

int runMerge(const CliOptions& options) {
    MergeCommand command;
    const int status = command.run(options, true, stdout);
    if (status == kMergeTrouble) {
        return fail(command.errorLine());
    }
    if (!command.noteLine().empty()) {
        (void)writeText((escapedControls(command.noteLine()) + "\n").c_str(), stderr);
    }
    return status;
}

// An exception that no handler takes ends here.
[[noreturn]] void onTerminate() {
    TemporaryFiles::removeAll();
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(onTerminate);
    prepareConsole();
    CliOptions options;
    std::string error;
    if (parseCommandLine(argc, argv, options, error) != kParseOk) {
        return fail(error);
    }
    if (options.request == CliOptions::Request::Help) {
        return writeText(usageText(), stdout) ? 0 : kExitTrouble;
    }
    if (options.request == CliOptions::Request::Version) {
        return writeText((std::string(versionText()) + "\n").c_str(), stdout) ? 0 : kExitTrouble;
    }
    // Nothing is meant to escape run(); should anything still, the documents
    // have been unwound by the time it is caught, and what is left of the
    // temporary files goes too.
    try {
        if (options.request == CliOptions::Request::Merge) {
            return runMerge(options);
        }
        return run(options);
    } catch (const std::bad_alloc&) {
        TemporaryFiles::removeAll();
        return fail("talve-cli: Not enough memory to compare " + options.left + " and " + options.right);
    } catch (...) {
        TemporaryFiles::removeAll();
        return fail("talve-cli: internal error");
    }
}
