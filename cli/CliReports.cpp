// The reports of talve-cli.
#include "cli/CliReports.h"

#include <map>
#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "sides/BinaryContent.h"
#include "sides/ContentKind.h"
#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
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

bool isDirectoryList(const CompareSide& side) {
    return side.content != nullptr && side.content->isDirectory();
}

// A file read as it is: text or binary data (no archive, compressed file,
// listing or program file), or a pipe or device read once as it streams.
bool isPlainFile(ContentKind kind) {
    return kind == ContentKind::Text || kind == ContentKind::Binary || kind == ContentKind::Special;
}

// Binary data, compared as bytes; a pipe or device by the bytes it starts with.
bool holdsBinary(FilePath& path) {
    const ContentKind kind = classifyPath(path);
    return kind == ContentKind::Binary || (kind == ContentKind::Special && BinaryContent::isBinaryFile(path.str()));
}

ContentKind kindOf(const std::string& path) {
    FilePath probe(path.c_str());
    return classifyPath(probe);
}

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
        if (!writeLine(writer, escapedControls(text))) return false;
    }
    return true;
}

int writeFailed(std::string& error) {
    error = interruptRequested() ? "talve-cli: interrupted" : "talve-cli: cannot write to standard output";
    return kExitTrouble;
}

// The name a patch gives a side: its label as given, or else the path as
// typed; then the item of every row --open took, each joined with a slash,
// which patch -p and git apply split on every system.
std::string patchName(const CliSession& session, const CliOptions& options, int side) {
    std::string name;
    const std::string& label = side == 0 ? options.labelLeft : options.labelRight;
    if (!label.empty()) {
        name = label;
    } else {
        name = side == 0 ? options.left : options.right;
        for (char& c : name) {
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
    std::string base = root;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    return base + "/" + itemPathPart(item);
}

}  // namespace

bool briefByReading(const CliOptions& options) {
    // A line filter judges whole differences, which a reading that stops at
    // the first differing line cannot.
    for (const SettingEdit& edit : options.edits)
        if (edit.field == SettingEdit::Field::Filters) return false;
    return options.opens.empty() && isPlainFile(kindOf(options.left)) && isPlainFile(kindOf(options.right));
}

int writeQuickBrief(const CliOptions& options, CliSession& session, ConsoleWriter& writer,
                    std::string& error) {
    const Settings& settings = session.settings();
    FilePath left(options.left.c_str());
    FilePath right(options.right.c_str());
    int answer = kQuickUnreadable;
    if (holdsBinary(left) || holdsBinary(right)) {
        // Binary data is compared as bytes, as the full comparison does, up
        // to the first byte that differs.
        BinaryContent::Verdict verdict = BinaryContent::Verdict::Unreadable;
        std::string text;
        if (BinaryContent::compareFiles(left.str(), right.str(), verdict, text, nullptr) == 0 &&
            verdict != BinaryContent::Verdict::Unreadable)
            answer = verdict == BinaryContent::Verdict::Differ ? kQuickDiffer : kQuickSame;
    } else {
        answer = quickTextsDiffer(left.str(), right.str(), settings.compareOptions(), &interruptRequested);
    }
    if (answer == kQuickUnreadable) {
        error = interruptRequested() ? "talve-cli: interrupted"
                                     : "talve-cli: cannot read '" + options.left + "' or '" + options.right + "'";
        return kExitTrouble;
    }
    if (answer == kQuickDiffer &&
        !writeNameLines(writer, {"Files " + sideName(options, 0) + " and " + sideName(options, 1) + " differ"})) {
        return writeFailed(error);
    }
    if (!writer.finish()) return writeFailed(error);
    return answer == kQuickDiffer ? kExitDiffers : kExitSame;
}

int writeBrief(CliSession& session, int status, ConsoleWriter& writer, std::string& error) {
    CompareDocument& top = *session.top();
    const std::string leftName = top.left.shownName();
    const std::string rightName = top.right.shownName();
    std::vector<std::string> lines;
    if (status == kExitDiffers && isDirectoryList(top.left) && isDirectoryList(top.right)) {
        for (int32_t i = 0; i < top.pairs.pairCount; ++i) {
            const AlignedPair* pair = top.pairs.getPair(i);
            if ((pair->flags & kPairDiffers) == 0) continue;
            DynStringPtr l = top.itemNameOf(i, 0);
            DynStringPtr r = top.itemNameOf(i, 1);
            if (l && r) {
                lines.push_back("Files " + entryName(leftName, l->text()) + " and " + entryName(rightName, r->text()) +
                                " differ");
            } else if (l || r) {
                lines.push_back("Only in " + (l ? leftName : rightName) + ": " + itemPathPart((l ? l : r)->text()));
            }
        }
    } else if (status == kExitDiffers) {
        lines.push_back("Files " + leftName + " and " + rightName + " differ");
    }
    if (!writeNameLines(writer, lines) || !writer.finish()) return writeFailed(error);
    return kExitSame;
}

int writeUnified(CliSession& session, const CliOptions& options, ConsoleWriter& writer, std::string& error) {
    CompareDocument& top = *session.top();
    UnifiedOptions unified;
    unified.context = options.unifiedContext;
    unified.compare = session.settings().compareOptions();
    const TextSink sink = [&writer](const char* bytes, size_t count) { return writer.write(bytes, count); };
    const std::string leftName = patchName(session, options, 0);
    const std::string rightName = patchName(session, options, 1);

    if (dynamic_cast<BinaryContent*>(top.left.content.get()) ||
        dynamic_cast<BinaryContent*>(top.right.content.get())) {
        // Binary data gives no patch: one line says whether it differs, as
        // GNU diff and git write it.
        if (top.pairs.anyFlag(kPairDiffers) &&
            !writeLine(writer, "Binary files " + leftName + " and " + rightName + " differ")) {
            return writeFailed(error);
        }
        if (!writer.finish()) return writeFailed(error);
        return kExitSame;
    }
    if (!isDirectoryList(top.left) && !isDirectoryList(top.right)) {
        SideText left, right;
        if (left.load(top.left) != SideText::kLoaded || right.load(top.right) != SideText::kLoaded) {
            error = "talve-cli: the sides cannot be read again for the patch";
            return kExitTrouble;
        }
        if (!writeUnifiedDiff(rowsOf(top), left, right, unified, diffHeader(leftName, left),
                              diffHeader(rightName, right), sink) ||
            !writer.finish()) {
            return writeFailed(error);
        }
        return kExitSame;
    }
    if (!isDirectoryList(top.left) || !isDirectoryList(top.right)) {
        error = "talve-cli: --unified needs two files or two directories";
        return kExitTrouble;
    }
    bool written = true;
    std::string walkError;
    const int walked = walkFilePairs(top, [&](TreeEntry& entry) {
        const bool hasLeft = !entry.leftItem.empty();
        const bool hasRight = !entry.rightItem.empty();
        const std::string& item = hasLeft ? entry.leftItem : entry.rightItem;
        const std::string l = entryName(leftName, hasLeft ? entry.leftItem : item);
        const std::string r = entryName(rightName, hasRight ? entry.rightItem : item);
        std::vector<DiffRow> rows = hasLeft && hasRight ? rowsOf(*entry.pair)
                                    : hasLeft ? oneSidedRows(entry.left.lineCount(), 1)
                                              : oneSidedRows(entry.right.lineCount(), 2);
        written = writeUnifiedDiff(rows, entry.left, entry.right, unified, diffHeader(l, entry.left),
                                   diffHeader(r, entry.right), sink);
        return written;
    }, walkError);
    if (!written) return writeFailed(error);
    if (walked < 0) {
        error = "talve-cli: " + walkError;
        return kExitTrouble;
    }
    if (!writer.finish()) return writeFailed(error);
    return kExitSame;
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
