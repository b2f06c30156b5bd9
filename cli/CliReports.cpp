// The reports of talve-cli.
#include "cli/CliReports.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "sides/BinaryContent.h"
#include "sides/ContentKind.h"
#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
#include "cli/InterruptMonitor.h"
#include "engine/TextEncoding.h"
#include "cli/ReportFile.h"
#include "engine/LineList.h"
#include "engine/PairList.h"
#include "report/HtmlReport.h"
#include "report/QuickCompare.h"
#include "report/SideText.h"
#include "report/TreeWalk.h"
#include "report/UnifiedDiff.h"
#include "strings/FilePath.h"

namespace {

// A side whose content is null counts as no list, so the callers need no null test of their own.
bool isDirectoryList(const CompareSide& side) {
    return side.content != nullptr && side.content->isDirectory();
}

// A file read as it is: text or binary data (no archive, compressed file,
// listing or program file), or a pipe or device read once as it streams.
bool isPlainFile(const std::string& path) {
    FilePath probe(path.c_str());
    const ContentKind kind = classifyPath(probe);
    return kind == ContentKind::Text || kind == ContentKind::Binary || kind == ContentKind::Special;
}

// Stands in for shownName() where no document exists yet: the label if one was given, else the
// path as typed. Side 0 is the left, any other value the right.
std::string sideName(const CliOptions& options, int side) {
    const std::string& label = side == 0 ? options.labelLeft : options.labelRight;
    if (!label.empty()) return label;
    return side == 0 ? options.left : options.right;
}

bool writeLine(ConsoleWriter& writer, const std::string& line) {
    return writer.write(line.data(), line.size()) && writer.write("\n", 1);
}

// Writes the lines of a brief report. Their names are the sides' as typed
// or found: ANSI, or UTF-8 for an archive member and (on Windows) a name
// outside the ANSI code page. When any line holds UTF-8, every line is
// written as UTF-8, the others through the code page; else as they are. A
// name's control characters are escaped, so that no name ends a line.
bool writeNameLines(ConsoleWriter& writer, const std::vector<std::string>& lines) {
    bool utf8 = false;
    for (const std::string& line : lines) utf8 = utf8 || isUtf8Name(line.data(), line.size());
    writer.setUtf8(utf8);
    for (const std::string& line : lines) {
        const std::string text = utf8 && !isValidUtf8(line.data(), line.size()) ? ansiToUtf8(line.data(), line.size())
                                                                                  : line;
        if (!writeLine(writer, escapedControls(text, utf8))) return false;
    }
    return true;
}

// Sets error and returns the status together, so that a caller can leave with one statement. The
// interrupt is asked about first, because the message about standard output would hide it.
int writeFailed(std::string& error) {
    error = interruptRequested() ? "talve-cli: interrupted" : "talve-cli: cannot write to standard output";
    return kExitTrouble;
}

// The name a patch gives a side: its label as given, or else the path as
// typed; then the item of every row --open took, each joined with a slash,
// which patch -p and git apply split on every system.
// A brief report keeps the paths' own separators (slashes is false).
std::string patchName(const CliSession& session, const CliOptions& options, int side, bool slashes = true) {
    std::string name;
    const std::string& label = side == 0 ? options.labelLeft : options.labelRight;
    if (!label.empty()) {
        name = label;
    } else {
        name = side == 0 ? options.left : options.right;
        for (char& c : name) {
            if (!slashes) break;
            if (c == '\\') c = '/';
        }
    }
    for (const auto& items : session.openedItems()) {
        // A row without an entry on this side opened the other side's entry
        // against this whole side: the entry's name stands for both.
        const std::string& item = items[static_cast<size_t>(side)].empty() ? items[static_cast<size_t>(1 - side)]
                                                                            : items[static_cast<size_t>(side)];
        while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
        name += "/" + itemPathPart(item);
    }
    return name;
}

// A name inside a directory side: the side's name and the entry.
std::string entryName(const std::string& root, const std::string& item) {
    // Trimming first keeps a root typed as "old\" from giving two separators. A root made only of
    // separators becomes empty, and the result then starts with the slash added below.
    std::string base = root;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    return base + "/" + itemPathPart(item);
}

bool isBinary(const CompareSide& side) {
    return dynamic_cast<const BinaryContent*>(side.content.get()) != nullptr;
}

// A UTF-16 text gives no patch that GNU patch or git apply could read: its
// line ends are two bytes, the second of them after the LF the tools end a
// line at. Such a file is told as binary, as both tools tell it.
bool isUtf16(const CompareSide& side) {
    return side.content != nullptr && !side.content->isDirectory() && side.content->textEncoding().isUtf16();
}

// What differs, as the patch of the document on top sees it.
enum class Difference {
    Text,       // a patch with hunks was written
    Binary,     // binary (or UTF-16) files whose bytes differ
    OnlyLeft,   // a file of the left directory only (its patch was written too)
    OnlyRight,
    FolderOnlyLeft,  // a subdirectory of the left directory only: no patch holds it
    FolderOnlyRight,
};
using DifferenceSink = std::function<bool(Difference, const std::string& left, const std::string& right)>;

// Walks the patch of the document on top: for two files the one pair, for
// two directory lists every file row (new and deleted files against an
// empty file) and every subdirectory on one side only. The hunks go to sink;
// every difference found goes to onDifference, in row order. kExitSame or
// kExitDiffers (something was found) when done; kExitTrouble with error.
int walkPatch(CliSession& session, const CliOptions& options, const TextSink& sink,
              const DifferenceSink& onDifference, std::string& error, bool slashes = true) {
    CompareDocument& top = *session.top();
    UnifiedOptions unified;
    unified.context = options.unifiedContext;
    unified.compare = session.settings().compareOptions();
    const std::string leftName = patchName(session, options, 0, slashes);
    const std::string rightName = patchName(session, options, 1, slashes);
    bool found = false;
    bool refused = false;
    auto report = [&](Difference kind, const std::string& l, const std::string& r) {
        found = true;
        if (!onDifference(kind, l, r)) refused = true;
        return !refused;
    };

    if (!isDirectoryList(top.left) && !isDirectoryList(top.right)) {
        if (isBinary(top.left) || isBinary(top.right)) {
            // Binary data gives no patch: one line says whether it differs,
            // as GNU diff and git write it.
            if (top.pairs.anyFlag(kPairDiffers) && !report(Difference::Binary, leftName, rightName))
                return writeFailed(error);
            return found ? kExitDiffers : kExitSame;
        }
        SideText left, right;
        if (left.load(top.left) != SideText::kLoaded || right.load(top.right) != SideText::kLoaded) {
            error = "talve-cli: the sides cannot be read again for the patch";
            return kExitTrouble;
        }
        if (isUtf16(top.left) || isUtf16(top.right)) {
            if (left.bytes() != right.bytes() && !report(Difference::Binary, leftName, rightName))
                return writeFailed(error);
            return found ? kExitDiffers : kExitSame;
        }
        bool hunks = false;
        if (!writeUnifiedDiff(rowsOf(top), left, right, unified, diffHeader(leftName, left),
                              diffHeader(rightName, right), sink, &hunks) ||
            (hunks && !report(Difference::Text, leftName, rightName))) {
            return writeFailed(error);
        }
        return found ? kExitDiffers : kExitSame;
    }
    if (!isDirectoryList(top.left) || !isDirectoryList(top.right)) {
        error = "talve-cli: --unified needs two files or two directories";
        return kExitTrouble;
    }
    // Subdirectories on one side only: the patch covers one level, so they
    // are named, in row order among the files.
    std::vector<std::pair<int32_t, Difference>> lonely;
    for (int32_t row = 0; row < top.pairs.pairCount; ++row) {
        DynStringPtr l = top.itemNameOf(row, 0);
        DynStringPtr r = top.itemNameOf(row, 1);
        if ((l != nullptr) == (r != nullptr)) continue;
        const std::string item = (l ? l : r)->text();
        if (!item.empty() && item.back() == '\\')
            lonely.push_back({row, l ? Difference::FolderOnlyLeft : Difference::FolderOnlyRight});
    }
    size_t nextLonely = 0;
    auto reportLonely = [&](int32_t beforeRow) {
        for (; nextLonely < lonely.size() && lonely[nextLonely].first < beforeRow; ++nextLonely) {
            const auto& entry = lonely[nextLonely];
            const bool onLeft = entry.second == Difference::FolderOnlyLeft;
            DynStringPtr item = top.itemNameOf(entry.first, onLeft ? 0 : 1);
            if (!report(entry.second, onLeft ? leftName : rightName, itemPathPart(item ? item->text() : "")))
                return false;
        }
        return true;
    };
    bool written = true;
    std::string walkError;
    const int walked = walkFilePairs(top, [&](TreeEntry& entry) {
        if (!reportLonely(entry.row)) return written = false;
        const bool hasLeft = !entry.leftItem.empty();
        const bool hasRight = !entry.rightItem.empty();
        const std::string& item = hasLeft ? entry.leftItem : entry.rightItem;
        const std::string l = entryName(leftName, hasLeft ? entry.leftItem : item);
        const std::string r = entryName(rightName, hasRight ? entry.rightItem : item);
        const bool binary = isBinary(entry.pair->left) || isBinary(entry.pair->right) ||
                            (hasLeft && isUtf16(entry.pair->left)) || (hasRight && isUtf16(entry.pair->right));
        if (binary) {
            const bool differs = !(hasLeft && hasRight) || entry.left.bytes() != entry.right.bytes() ||
                                 entry.pair->pairs.anyFlag(kPairDiffers);
            if (!differs) return true;
            return written = report(Difference::Binary, l, r);
        }
        std::vector<DiffRow> rows = hasLeft && hasRight ? rowsOf(*entry.pair)
                                    : hasLeft ? oneSidedRows(entry.left.lineCount(), 1)
                                              : oneSidedRows(entry.right.lineCount(), 2);
        bool hunks = false;
        written = writeUnifiedDiff(rows, entry.left, entry.right, unified, diffHeader(l, entry.left),
                                   diffHeader(r, entry.right), sink, &hunks);
        if (!written) return false;
        if (!hasLeft || !hasRight) {
            // A file on one side only is a difference even when it is empty.
            return written = report(hasLeft ? Difference::OnlyLeft : Difference::OnlyRight, hasLeft ? leftName : rightName,
                                    itemPathPart(item));
        }
        return written = !hunks || report(Difference::Text, l, r);
    }, walkError);
    if (!written || refused) return writeFailed(error);
    if (walked < 0) {
        error = "talve-cli: " + walkError;
        return kExitTrouble;
    }
    if (!reportLonely(top.pairs.pairCount)) return writeFailed(error);
    return found ? kExitDiffers : kExitSame;
}

}  // namespace

bool briefByReading(const CliOptions& options, const CompareOptions& compare) {
    // A line filter judges whole differences, which a reading that stops at
    // the first differing byte cannot.
    for (const SettingEdit& edit : options.edits)
        if (edit.field == SettingEdit::Field::Filters) return false;
    return options.opens.empty() && !compare.relaxed() && isPlainFile(options.left) && isPlainFile(options.right);
}

int writeQuickBrief(const CliOptions& options, CliSession& session, ConsoleWriter& writer,
                    std::string& error) {
    (void)session;
    // Without an ignore option the patch is exact, so the files differ for
    // it exactly when their bytes do: the reading stops at the first byte
    // that differs.
    FilePath left(options.left.c_str());
    FilePath right(options.right.c_str());
    BinaryContent::Verdict verdict = BinaryContent::Verdict::Unreadable;
    std::string text;
    InterruptMonitor monitor;
    if (BinaryContent::compareFiles(left.str(), right.str(), verdict, text, &monitor) != 0 ||
        verdict == BinaryContent::Verdict::Unreadable) {
        error = interruptRequested() ? "talve-cli: interrupted"
                                     : "talve-cli: cannot read '" + options.left + "' or '" + options.right + "'";
        return kExitTrouble;
    }
    const bool differs = verdict == BinaryContent::Verdict::Differ;
    if (differs &&
        !writeNameLines(writer, {"Files " + sideName(options, 0) + " and " + sideName(options, 1) + " differ"})) {
        return writeFailed(error);
    }
    if (!writer.finish()) return writeFailed(error);
    return differs ? kExitDiffers : kExitSame;
}

int writeBrief(CliSession& session, const CliOptions& options, int status, ConsoleWriter& writer,
               std::string& error) {
    CompareDocument& top = *session.top();
    std::vector<std::string> lines;
    if (isDirectoryList(top.left) != isDirectoryList(top.right)) {
        // A file against a directory has no patch: the comparison answers.
        if (status == kExitDiffers)
            lines.push_back("Files " + std::string(top.left.shownName()) + " and " + top.right.shownName() + " differ");
        if (!writeNameLines(writer, lines) || !writer.finish()) return writeFailed(error);
        return status;
    }
    // The answer is the patch's: what -u would find, with the same options.
    const TextSink discard = [](const char*, size_t) { return true; };
    const int found = walkPatch(session, options, discard,
                                [&lines](Difference kind, const std::string& l, const std::string& r) {
                                    if (kind == Difference::Text || kind == Difference::Binary)
                                        lines.push_back("Files " + l + " and " + r + " differ");
                                    else
                                        lines.push_back("Only in " + l + ": " + r);
                                    return true;
                                },
                                error, false);
    if (found == kExitTrouble) return kExitTrouble;
    if (!writeNameLines(writer, lines) || !writer.finish()) return writeFailed(error);
    return found;
}

int writeUnified(CliSession& session, const CliOptions& options, ConsoleWriter& writer, std::string& error) {
    const TextSink sink = [&writer](const char* bytes, size_t count) { return writer.write(bytes, count); };
    const int found = walkPatch(session, options, sink,
                                [&writer](Difference kind, const std::string& l, const std::string& r) {
                                    // Hunks are written already; the rest is a line of its own.
                                    if (kind == Difference::Binary)
                                        return writeLine(writer, "Binary files " + quoteDiffName(l) + " and " +
                                                                     quoteDiffName(r) + " differ");
                                    if (kind == Difference::FolderOnlyLeft || kind == Difference::FolderOnlyRight)
                                        return writeLine(writer, "Only in " + quoteDiffName(l) + ": " +
                                                                     quoteDiffName(r));
                                    return true;
                                },
                                error);
    if (found == kExitTrouble) return kExitTrouble;
    if (!writer.finish()) return writeFailed(error);
    return found;
}

int writeHtml(CliSession& session, const CliOptions& options, std::string& error) {
    CompareDocument& top = *session.top();
    const std::string leftName = top.left.shownName();
    const std::string rightName = top.right.shownName();
    ReportFile file(options.htmlFile);
    // A report is never written over what it compares.
    file.keep(top.left.path.str());
    file.keep(top.right.path.str());
    if (!file.open()) {
        error = "talve-cli: " + file.errorText();
        return kExitTrouble;
    }
    // Every piece handed on is a moment to act on the user's interrupt: a
    // page of two lines of hundreds of megabytes takes seconds.
    const TextSink sink = [&file](const char* bytes, size_t count) {
        return !interruptRequested() && file.write(bytes, count);
    };
    HtmlReport page(session.settings(), sink);
    page.begin(leftName, rightName);
    // A listing cut by a limit says so on the page too.
    const std::string incomplete = session.incompleteNote();
    if (!incomplete.empty()) page.heading(incomplete.substr(std::string("talve-cli: ").size()));
    if (isDirectoryList(top.left) && isDirectoryList(top.right)) {
        // The sections are made first, so that the table can link to them.
        std::string sections;
        const TextSink toSections = [&sections](const char* bytes, size_t count) {
            if (interruptRequested()) return false;
            sections.append(bytes, count);
            return true;
        };
        HtmlReport part(session.settings(), toSections);
        std::map<int32_t, std::string> anchors;
        std::string walkError;
        const int walked = walkFilePairs(top, [&](TreeEntry& entry) {
            if (!entry.differs) return true;
            const std::string anchor = "f" + std::to_string(anchors.size() + 1);
            anchors[entry.row] = anchor;
            const std::string& item = entry.leftItem.empty() ? entry.rightItem : entry.leftItem;
            part.heading(itemPathPart(item));
            part.fileSection(*entry.pair, entryName(leftName, entry.leftItem.empty() ? item : entry.leftItem),
                             entry.left, entryName(rightName, entry.rightItem.empty() ? item : entry.rightItem),
                             entry.right, anchor);
            return true;
        }, walkError);
        if (walked < 0) {
            error = "talve-cli: " + walkError;
            return kExitTrouble;
        }
        (void)part.flush();
        page.directoryTable(top, leftName, rightName, [&anchors](int32_t row) {
            auto found = anchors.find(row);
            return found == anchors.end() ? std::string() : found->second;
        });
        page.raw(sections);
    } else {
        SideText left, right;
        (void)left.load(top.left);
        (void)right.load(top.right);
        page.fileSection(top, leftName, left, rightName, right, std::string());
    }
    if (!page.end() || !file.commit()) {
        if (interruptRequested())
            error = "talve-cli: interrupted";
        else
            error = file.errorText().empty() ? "talve-cli: cannot write '" + options.htmlFile + "'"
                                             : "talve-cli: " + file.errorText();
        return kExitTrouble;
    }
    return kExitSame;
}
