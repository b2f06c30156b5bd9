// talve-cli: compares two paths as the window does and prints the comparison
// as the text Copy builds when nothing is marked, or merges three files
// (--merge). See docs/cli.md and docs/merge.md.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliReports.h"
#include "cli/CliSession.h"
#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
#include "cli/MergeCommand.h"
#include "engine/Settings.h"
#include "engine/TextEncoding.h"
#include "sides/TemporaryFiles.h"

namespace {

// A message line may quote names and texts from files; it is written as
// its bytes are, so it is escaped in the form the console reads them: UTF-8
// on POSIX, on Windows the ANSI code page unless the line holds UTF-8.
std::string consoleLine(const std::string& line) {
#ifdef _WIN32
    const bool utf8 = isUtf8Name(line.data(), line.size());
#else
    const bool utf8 = true;
#endif
    return escapedControls(line, utf8) + "\n";
}

int fail(const std::string& line) {
    // The engine's messages are laid out for message boxes: one line here.
    (void)writeText(consoleLine(messageLine(line)).c_str(), stderr);
    return kExitTrouble;
}

// The Options bits that the edits of the command line leave.
int32_t optionsAfterEdits(int32_t bits, const std::vector<SettingEdit>& edits) {
    for (const SettingEdit& edit : edits) {
        if (edit.field != SettingEdit::Field::Options) continue;
        if (edit.action == SettingEdit::Action::Assign) bits = edit.value;
        else if (edit.action == SettingEdit::Action::SetBits) bits |= edit.value;
        else if (edit.action == SettingEdit::Action::ClearBits) bits &= ~edit.value;
    }
    return bits;
}

// Everything that owns documents lives in here, so that their temporary
// files are gone before the process ends.
int run(const CliOptions& options) {
    CliSession session;
    if (!options.iniFile.empty() && session.loadSettings(options.iniFile) != kExitSame) {
        return fail(session.errorLine());
    }
    using Format = CliOptions::Format;
    // A patch is exact unless the user asks for an ignore option: the
    // built-in defaults that ignore trailing blanks and expand tabs are
    // left out for it (an INI file or the command line can set them). The
    // brief answer is the patch's, so the same holds for it.
    const bool patchLike = options.format == Format::Unified || options.format == Format::Brief;
    if (patchLike && options.iniFile.empty()) {
        session.settings().Options &= ~(kOptIgnoreTrailing | kOptExpandTabs);
    }
    std::string error;
    // Filters stored in an --ini file judge whole differences too: no quick reading.
    if (options.format == Format::Brief && options.htmlFile.empty() && !session.settings().filters.hasEnabled() &&
        briefByReading(options, CompareOptions(static_cast<uint32_t>(optionsAfterEdits(session.settings().Options,
                                                                                         options.edits)),
                                               session.settings().Tabsize))) {
        applyEdits(options.edits, session.settings());
        ConsoleWriter writer(stdout);
        const int answer = writeQuickBrief(options, session, writer, error);
        return answer == kExitTrouble ? fail(error) : answer;
    }
    int status = session.compare(options, true);
    if (status == kExitTrouble) {
        return fail(session.errorLine());
    }
    if (!options.htmlFile.empty() && writeHtml(session, options, error) != kExitSame) {
        return fail(error);
    }
    // The side-by-side rows quote names and lines from files: their control
    // characters are escaped. A patch keeps every byte as the files hold it.
    ConsoleWriter writer(stdout, options.format != Format::Unified, options.format == Format::Rows);
    switch (options.format) {
    case Format::Rows: {
        const int32_t columnLimit = options.widthGiven ? 0 : CliSession::kDefaultColumnLimit;
        if (session.writeReport(options.width, writer, columnLimit) != kExitSame) {
            return fail(session.errorLine());
        }
        break;
    }
    case Format::Unified:
        // The status is the patch's: 1 whenever it holds a hunk (or a
        // binary or one-sided entry), as GNU diff answers.
        status = writeUnified(session, options, writer, error);
        if (status == kExitTrouble) return fail(error);
        break;
    case Format::Brief:
        // The same answer as the patch's.
        status = writeBrief(session, options, status, writer, error);
        if (status == kExitTrouble) return fail(error);
        break;
    case Format::None:
        break;
    }
    // A listing cut by a limit is said in the report's header; the console
    // says it too, and a comparison that saw only a part never answers 0.
    const std::string note = session.incompleteNote();
    if (!note.empty()) (void)writeText(consoleLine(note).c_str(), stderr);
    return session.finalStatus(status);
}

int runMerge(const CliOptions& options) {
    MergeCommand command;
    const int status = command.run(options, true, stdout);
    if (status == kMergeTrouble) {
        return fail(command.errorLine());
    }
    if (!command.noteLine().empty()) {
        (void)writeText(consoleLine(command.noteLine()).c_str(), stderr);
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
    const std::vector<std::string> arguments = commandArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& a : arguments) pointers.push_back(a.c_str());
    pointers.push_back(nullptr);
    CliOptions options;
    std::string error;
    if (parseCommandLine(static_cast<int>(arguments.size()), pointers.data(), options, error) != kParseOk) {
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
