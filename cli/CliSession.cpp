// One run of talve-cli. The steps follow what the window does: the paths are
// set on the document as the start-up sets them, a refresh loads and compares
// both sides, and --open marks a row and opens its pair as a double-click
// does, pushing the new document on the stack.
#include "cli/CliSession.h"

#include "engine/LineFilterSet.h"

#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
#include "cli/InterruptMonitor.h"
#include "engine/LineList.h"
#include "engine/PairList.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "strings/FilePath.h"

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name in one form for comparing: UTF-8. Names on the command line and
// from the file system are ANSI on Windows (UTF-8 where the code page cannot
// hold them), archive members' are UTF-8.
std::string comparable(const std::string& name) {
    return isValidUtf8(name.data(), name.size()) ? name : ansiToUtf8(name.data(), name.size());
}

// How closely an item name matches the name asked for: 3 byte for byte, 2
// when trailing separators are ignored, 1 when letter case is ignored too,
// 0 not at all. The item is the name the system knows the entry by; its
// escapes (a POSIX name holding a backslash, '*' or '?') are taken back
// first, so the name matches as the listing shows it, and both names are
// compared in UTF-8, so that an ANSI argument finds a UTF-8 member.
int matchQuality(const char* item, const std::string& wantedText) {
    if (item == nullptr) {
        return 0;
    }
    const std::string itemText = comparable(platform::unescapeText(item));
    const std::string wanted = comparable(wantedText);
    if (itemText == wanted || item == wantedText) {
        return 3;
    }
    auto trimmed = [](std::string text) {
        while (!text.empty() && isSeparator(text.back())) {
            text.pop_back();
        }
        return text;
    };
    std::string a = trimmed(itemText);
    std::string b = trimmed(wanted);
    if (a.empty()) {
        return 0;
    }
    if (a == b) {
        return 2;
    }
    if (a.size() != b.size()) {
        return 0;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return 0;
        }
    }
    return 1;
}

bool isDirectoryList(const CompareSide& side) {
    return side.content != nullptr && side.content->isDirectory();
}

std::string quoted(const char* text) {
    return std::string("'") + text + "'";
}

}  // namespace

CliSession::CliSession() {
    previousSettings_ = setSettings(&settings_);
}

CliSession::~CliSession() {
    while (!documents_.empty()) {
        documents_.pop_back();
    }
    setSettings(previousSettings_);
}

int CliSession::trouble(const std::string& text) {
    // The engine's error texts are written for message boxes, with blank
    // lines between the name and the reason; the console gets one line.
    const std::string line = messageLine(text);
    errorLine_ = "talve-cli: " + line;
    return kExitTrouble;
}

std::unique_ptr<ProgressMonitor> CliSession::makeMonitor(bool useMonitor) const {
    if (!useMonitor) {
        return nullptr;
    }
    return std::make_unique<InterruptMonitor>(1);
}

int CliSession::loadSettings(const std::string& iniFile) {
    // The profile functions would look for a bare name in the system's place
    // for INI files; on the command line a bare name means this directory.
    std::string path = iniFile;
    if (path.find_first_of("\\/:") == std::string::npos) {
        path = ".\\" + path;
    }
    if (!FilePath::isExistingFile(path.c_str())) {
        return trouble("--ini " + quoted(iniFile.c_str()) + ": no such file");
    }
    settings_.iniFile.assign(path.c_str());
    settings_.load();
    return kExitSame;
}

std::string CliSession::failedSide(CompareDocument& document) {
    // A failure past the sides (memory for the comparison) has its own
    // message; the sides are closed by then.
    if (document.failedSide == 0 && !document.errorText.equals("")) {
        return document.errorText.str();
    }
    CompareSide* sides[] = {&document.left, &document.right};
    for (CompareSide* side : sides) {
        FilePath probe(side->path.str());
        if (probe.determineKind() == PathKind::Undetermined) {
            return quoted(side->shownName()) + ": no such file, directory or pattern";
        }
    }
    // The refresh tells which side did not open and why.
    if (document.failedSide == 0) {
        return "the comparison failed";
    }
    CompareSide& culprit = document.failedSide == 1 ? document.left : document.right;
    std::string text = "cannot open " + quoted(culprit.shownName());
    std::string reason = document.errorText.str();
    // The side's message leads with its name, which the line has already.
    const std::string named = std::string(culprit.shownName()) + "\n\n";
    if (reason.compare(0, named.size(), named) == 0) reason.erase(0, named.size());
    if (!reason.empty()) text += ": " + reason;
    return text;
}

int CliSession::refresh(CompareDocument& document, bool useMonitor) {
    document.removeMark();
    std::unique_ptr<ProgressMonitor> monitor = makeMonitor(useMonitor);
    if (document.reloadAndCompare(monitor.get()) != 0) {
        if (interruptRequested()) {
            return trouble("interrupted");
        }
        return trouble(failedSide(document));
    }
    return document.pairs.anyFlag(kPairDiffers) ? kExitDiffers : kExitSame;
}

int32_t CliSession::findRow(CompareDocument& document, const std::string& name) {
    int32_t best = -1;
    int bestQuality = 0;
    for (int32_t row = 0; row < document.pairs.pairCount; ++row) {
        for (int side = 0; side < 2; ++side) {
            DynStringPtr item = document.itemNameOf(row, side);
            int quality = matchQuality(item ? item->text() : nullptr, name);
            if (quality > bestQuality) {
                best = row;
                bestQuality = quality;
                if (quality == 3) {
                    return best;
                }
            }
        }
    }
    return best;
}

int CliSession::compare(const CliOptions& options, bool useMonitor) {
    applyEdits(options.edits, settings_);

    documents_.push_back(std::make_unique<CompareDocument>(nullptr));
    CompareDocument& first = *documents_.back();
    first.markMovedRows = options.markMoved;
    first.setSidePath(0, options.left.c_str());
    first.setSidePath(1, options.right.c_str());
    // A label replaces the name the side shows, nothing else.
    if (!options.labelLeft.empty()) first.left.displayName.assign(options.labelLeft.c_str());
    if (!options.labelRight.empty()) first.right.displayName.assign(options.labelRight.c_str());
    int status = refresh(first, useMonitor);

    for (const std::string& name : options.opens) {
        if (status == kExitTrouble) {
            break;
        }
        CompareDocument& current = *documents_.back();
        if (!isDirectoryList(current.left) && !isDirectoryList(current.right)) {
            return trouble("--open " + quoted(name.c_str()) + ": not a directory comparison");
        }
        int32_t row = findRow(current, name);
        if (row < 0) {
            return trouble("--open " + quoted(name.c_str()) + ": no row has that name");
        }
        std::array<std::string, 2> items;
        for (int side = 0; side < 2; ++side) {
            DynStringPtr item = current.itemNameOf(row, side);
            if (item) items[static_cast<size_t>(side)] = item->text();
        }
        openedItems_.push_back(items);
        // A double-click first marks the row on both sides of a directory
        // comparison, so openPair takes the entries of both sides.
        current.markSides = 3;
        current.markAnchor = current.markEnd = current.cursorRow = row;
        std::unique_ptr<ProgressMonitor> monitor = makeMonitor(useMonitor);
        std::unique_ptr<CompareDocument> opened = current.openPair(row, monitor);
        if (!opened) {
            if (interruptRequested()) {
                return trouble("interrupted");
            }
            std::string text = "--open " + quoted(name.c_str()) + ": cannot open the pair";
            if (!current.errorText.equals("")) {
                text += ": ";
                text += current.errorText.str();
            }
            return trouble(text);
        }
        opened->parent = &current;
        opened->markMovedRows = options.markMoved;
        documents_.push_back(std::move(opened));
        status = refresh(*documents_.back(), useMonitor);
    }
    return status;
}

std::string CliSession::incompleteNote() {
    CompareDocument* shown = top();
    if (shown == nullptr) return std::string();
    std::string note;
    for (CompareSide* side : {&shown->left, &shown->right}) {
        const auto* list = dynamic_cast<const DirectoryContent*>(side->content.get());
        if (!list || list->cutAt == 0) continue;
        if (!note.empty()) note += "; ";
        note += quoted(side->shownName()) + ": " + listingCutText(*list) + ", the rest was not compared";
    }
    return note.empty() ? note : "talve-cli: " + note;
}

int CliSession::finalStatus(int status) {
    return status == kExitSame && !incompleteNote().empty() ? kExitTrouble : status;
}

DynStringPtr CliSession::report(int32_t width) {
    CompareDocument* shown = top();
    if (shown == nullptr) {
        return nullptr;
    }
    return shown->textOfRows(width);
}

int CliSession::writeReport(int32_t width, ConsoleWriter& writer, int32_t columnLimit) {
    CompareDocument* shown = top();
    if (shown == nullptr) {
        return trouble("nothing was compared");
    }
    writer.setUtf8(shown->rowsTextIsUtf8());
    // Names and lines from files are quoted with their control characters
    // escaped, in the layout: a name holding CR LF cannot end a row.
    const int built = shown->textOfRows(
        width, [&writer](const char* bytes, size_t count) { return writer.write(bytes, count); },
        columnLimit, true, true);
    if (built == 0 && writer.finish()) {
        return kExitSame;
    }
    if (writer.failed()) {
        return trouble(interruptRequested() ? "interrupted" : "cannot write to standard output");
    }
    return trouble("the report cannot be built (out of memory)");
}
