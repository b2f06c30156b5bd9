// talve-cli: compares two paths as the window does and prints the comparison
// as the text Copy builds when nothing is marked, or merges three files
// (--merge). See docs/cli.md and docs/merge.md.
#include <cstdio>
#include <string>

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
#include "cli/MergeCommand.h"

namespace {

int fail(const std::string& line) {
    (void)writeText((line + "\n").c_str(), stderr);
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
    ConsoleWriter writer(stdout);
    if (session.writeReport(options.width, writer) != kExitSame) {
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
        (void)writeText((command.noteLine() + "\n").c_str(), stderr);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (options.request == CliOptions::Request::Merge) {
        return runMerge(options);
    }
    return run(options);
}
