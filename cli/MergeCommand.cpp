// The three-way merge of talve-cli.
#include "cli/MergeCommand.h"

#include <memory>

#include "cli/CliSession.h"
#include "cli/Console.h"
#include "cli/InterruptMonitor.h"
#include "engine/CompareOptions.h"
#include "merge/MergeOutput.h"
#include "merge/MergeText.h"
#include "merge/OutputFile.h"
#include "merge/ThreeWayMerge.h"

namespace {

// Called just for a status other than kLoaded. The path comes first so that the user can tell
// which of the three inputs stopped the merge; a status without a case of its own reads as "cannot
// be read".
std::string loadProblem(int status, const std::string& path) {
    switch (status) {
    case MergeText::kTooLarge: return path + ": a file of 2 GiB or more cannot be merged";
    case MergeText::kBinary: return path + ": a binary file (it holds NUL bytes) cannot be merged";
    case MergeText::kNoMemory: return path + ": not enough memory to merge it";
    default: return path + ": cannot be read";
    }
}

}  // namespace

// Returns the status as well as storing the text, so a failing step in run can leave with a single
// return statement.
int MergeCommand::trouble(const std::string& text) {
    errorLine_ = "talve-cli: " + text;
    return kMergeTrouble;
}

int MergeCommand::run(const CliOptions& options, bool useMonitor, FILE* standardOutput) {
    // Results of an earlier run are dropped first, so the accessors never mix two merges on one
    // object.
    errorLine_.clear();
    noteLine_.clear();
    conflicts_ = 0;
    markerLines_ = 0;

    // The session only provides the settings here: the INI file and the
    // edits, applied as for a comparison.
    CliSession session;
    Settings& settings = session.settings();
    if (!options.iniFile.empty()) {
        if (session.loadSettings(options.iniFile) != kExitSame) {
            errorLine_ = session.errorLine();
            return kMergeTrouble;
        }
    } else {
        // A merge that ignored blanks or case by default would drop such
        // changes of the right side without a word.
        settings.Options &= ~kCompareOptionBits;
    }
    // The edits must come after the mask above: applied earlier, a comparison flag from the
    // command line would be cleared again with the default bits.
    applyEdits(options.edits, settings);
    const CompareOptions compareOptions = settings.compareOptions();

    const MergeArguments& args = options.merge;
    MergeText base;
    MergeText left;
    MergeText right;
    const std::pair<MergeText*, const std::string*> inputs[] = {
        {&base, &args.base}, {&left, &args.left}, {&right, &args.right}};
    // The first input that fails ends the run, before any output is opened or written.
    for (const auto& input : inputs) {
        const int status = input.first->load(input.second->c_str(), compareOptions);
        if (status != MergeText::kLoaded) return trouble(loadProblem(status, *input.second));
    }

    std::unique_ptr<InterruptMonitor> monitor;
    if (useMonitor) monitor = std::make_unique<InterruptMonitor>(3);
    ThreeWayMerge merge;
    const ConflictStyle style = args.diff3 ? ConflictStyle::Diff3 : ConflictStyle::Merge;
    // Without useMonitor the pointer passed is null, and an interrupt is then not polled through a
    // monitor.
    if (merge.run(base, left, right, style == ConflictStyle::Merge, monitor.get()) !=
        ThreeWayMerge::kMerged) {
        // The merge's result is not looked at further; the interrupt flag alone picks the message.
        return trouble(interruptRequested() ? std::string("interrupted") : std::string("not enough memory to merge"));
    }

    MergeLabels labels;
    labels.left = options.labelLeft.empty() ? args.left : options.labelLeft;
    labels.base = options.labelBase.empty() ? args.base : options.labelBase;
    labels.right = options.labelRight.empty() ? args.right : options.labelRight;
    MergeOutputStats stats;
    const std::string text = formatMerge(merge, base, left, right, labels, style, &stats);
    // Taken before the output is written, so both counts stay set even when writing fails and the
    // run ends in kMergeTrouble.
    conflicts_ = stats.conflicts;
    markerLines_ = stats.markerLines;

    // "-" names standard output, as no output does.
    if (args.output.empty() || args.output == "-") {
        // An empty result is a valid merge and skips the write. The flush brings out errors that
        // buffering would otherwise hide until after the status is returned.
        if (!text.empty() && (std::fwrite(text.data(), 1, text.size(), standardOutput) != text.size() ||
                              std::fflush(standardOutput) != 0)) {
            return trouble("cannot write to standard output");
        }
    } else {
        std::string problem;
        if (writeOutputFile(args.output.c_str(), text, problem, {args.base, args.left, args.right}) !=
            kOutputWritten) {
            return trouble(problem);
        }
    }
    if (markerLines_ > 0) {
        noteLine_ = "talve-cli: " + std::to_string(markerLines_) +
                    (markerLines_ == 1 ? " line" : " lines") +
                    " of the inputs look like conflict markers; kept as text";
    }
    // Marker-like input lines don't affect the status: 0 conflicts with 3 such lines gives
    // kMergeClean and a note.
    return conflicts_ > 0 ? kMergeConflicts : kMergeClean;
}
