// The two sides of a comparison: opening a side by what its path names,
// opening the entry of a directory row as a new side, extracting archive
// members, and the comparison of two opened sides.
#include "sides/CompareSide.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/EntryList.h"
#include "engine/FilteredRows.h"
#include "engine/LineFilterSet.h"
#include "engine/LineMatcher.h"
#include "engine/PairList.h"
#include "engine/ProgressMonitor.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "sides/BinaryContent.h"
#include "platform/Platform.h"
#include "sides/DirectoryContent.h"
#include "sides/DirectoryMatch.h"
#include "sides/InputSpool.h"
#include "sides/TemporaryFiles.h"
#include "sides/TreeFolders.h"
#include "sides/VersionInfoContent.h"
#include "archive/CompressedFile.h"
#include "archive/TarArchive.h"
#include "engine/FileStream.h"
#include "zip/ZipExtractor.h"

namespace {

// Empties an error text that holds one (a side that never failed keeps none).
void emptyError(DynString& text) {
    if (!text.ownsNothing()) text.assign("");
}

// An archive or listing entry that names a folder: its itemName ends in a
// backslash. A whole-tree member ("SUB\\A.TXT") holds backslashes too but is
// a file.
bool entryIsFolder(const char* name) {
    const size_t length = std::strlen(name);
    return length > 0 && name[length - 1] == '\\';
}

bool namesSomething(FilePath& path) { return path.determineKind() != PathKind::Undetermined; }

// The message of a side whose path names nothing (any more): the directory
// was listed, then the entry went away before its row was opened.
void reportVanished(CompareSide& side) {
    side.errorText.assign(side.shownName());
    side.errorText.append("\n\nFile no longer available!");
}

// kOk when the side's path names something; otherwise the side's errorText
// says which path is gone.
int checkNamesSomething(CompareSide& side) {
    if (namesSomething(side.path)) return CompareSide::kOk;
    reportVanished(side);
    return CompareSide::kFailed;
}

}  // namespace

CompareSide::CompareSide(const char* pathText) : path(pathText ? pathText : "") {}

CompareSide::CompareSide(const CompareSide& other)
    : path(other.path.str()),
      displayName(other.displayName),
      archiveFolder(other.archiveFolder),
      archiveName(other.archiveName),
      kind(other.kind) {}

CompareSide::~CompareSide() {
    (void)closeAndRemoveTemporary();
    releaseContent();
}

void CompareSide::assignFrom(const CompareSide& other) {
    if (&other == this) {
        isTemporary = 0;
        releaseContent();
        return;
    }
    path.parse(other.path.str());
    archiveFolder = other.archiveFolder;
    archiveName = other.archiveName;
    displayName = other.displayName;
    kind = other.kind;
    pairsTopFolder = other.pairsTopFolder;
    judgedName_ = other.judgedName_;
    isTemporary = 0;
    releaseContent();
}

namespace {

// The reason a side did not open, as the window and the console show it: the
// shown name, a blank line, the reason.
void reportFailure(CompareSide& side, const char* reason) {
    side.errorText.assignJoin(side.shownName(), "\n\n", reason);
}

bool isBinary(const CompareSide& side) { return dynamic_cast<BinaryContent*>(side.content.get()) != nullptr; }

// Whether the side holds a file that can be compared as bytes: binary data,
// a text file or a program file.
bool holdsFile(const CompareSide& side) {
    return isBinary(side) || dynamic_cast<FileLineList*>(side.content.get()) != nullptr;
}

// Replaces a text side's content by the binary content of the same file.
void takeAsBinary(CompareSide& side) {
    if (isBinary(side)) return;
    auto binary = std::make_unique<BinaryContent>();
    if (binary->load(side.content->sourcePath()) == 0) side.content = std::move(binary);
}

// Two sides of which at least one holds binary data: compared byte for byte,
// one row with the verdict on both sides.
int compareBinary(CompareSide& left, CompareSide& right, PairList& rows, ProgressMonitor* monitor) {
    auto* a = static_cast<BinaryContent*>(left.content.get());
    auto* b = static_cast<BinaryContent*>(right.content.get());
    std::string verdict;
    bool differs = true;
    if (monitor) monitor->setCaption("comparing");
    if (BinaryContent::compareFiles(a->sourcePath(), b->sourcePath(), verdict, differs, monitor) != 0)
        return -1;
    a->setVerdict(verdict);
    b->setVerdict(verdict);
    rows.rowKind = differs ? 1 : 0;
    if (rows.appendPair(0, 0) != 0) return -1;
    rows.rowKind = 0;
    rows.maxWidth = std::max<int32_t>(40, static_cast<int32_t>(verdict.size()));
    return 0;
}

}  // namespace

namespace {

// The name a decompressed file is judged and extracted under: the shown
// name without its compression extension ("NOTES.TXT.GZ" is "NOTES.TXT").
std::string decompressedName(const char* shown) {
    size_t stem = 0;
    if (endsWithCompressionExtension(shown, stem)) return std::string(shown, stem);
    return std::string(shown) + ".out";
}

// Whether a decoder's reason speaks of the file ("is damaged", "uses the xz
// filter ..."), so that a message puts the file's name in front of it.
bool aboutTheFile(const std::string& reason) {
    return reason.compare(0, 3, "is ") == 0 || reason.compare(0, 5, "uses ") == 0 ||
           reason.compare(0, 6, "needs ") == 0;
}

std::string lastName(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Writes the decompressed bytes to the temporary file.
class FileSink : public StreamSink {
public:
    explicit FileSink(FileStream& file) : file_(file) {}
    bool take(const uint8_t* data, size_t n) override {
        if (file_.writeBytes(data, static_cast<int32_t>(n)) == 0) return true;
        failed = true;
        return false;
    }
    bool failed = false;

private:
    FileStream& file_;
};

}  // namespace

int CompareSide::decompressToTemporary(ProgressMonitor* monitor) {
    const std::string shown = shownName();
    const std::string inner = decompressedName(shown.c_str());
    FilePath temporary;
    if (TemporaryFiles::pathFor(inner.c_str(), temporary) != TemporaryFiles::kOk) {
        reportFailure(*this, "cannot create temp file");
        return kFailed;
    }
    std::string reason;
    int decoded = CompressedFile::kFailed;
    bool written = false;
    {
        FileStream output;
        output.path.parse(temporary.str());
        if (output.openFile(1) == 0) {
            FileSink sink(output);
            CompressedFile file(path.str());
            decoded = file.decode(sink, extractLimit(), monitor, reason);
            written = output.closeFile() == 0 && !sink.failed;
        } else {
            reason = std::string("error creating file: ") + temporary.str();
        }
    }
    if (decoded != CompressedFile::kOk || !written) {
        if (FilePath::isExistingFile(temporary.str()) && temporary.removeFile() == 0)
            TemporaryFiles::fileRemoved(temporary);
        if (decoded == CompressedFile::kCancelled) return kFailed;
        if (reason.empty()) reason = "Error during extraction";
        reportFailure(*this, aboutTheFile(reason) ? (lastName(shown) + " " + reason).c_str() : reason.c_str());
        return kFailed;
    }
    if (displayName.length() == 0) displayName.assign(path.str());
    if (isTemporary) (void)closeAndRemoveTemporary();
    path.parse(temporary.str());
    isTemporary = 1;
    judgedName_ = inner;
    return kOk;
}

uint64_t CompareSide::extractLimit() const {
    if (const Settings* s = ::settings()) return uint64_t(s->ExtractLimit) << 20;
    return ZipExtractor::kDefaultSizeLimit;
}

int CompareSide::open(const Settings& settings, ProgressMonitor* monitor) {
    releaseContent();
    emptyError(errorText);
    pairsTopFolder = pairsTopFolder && archiveFolder.length() > 0;
    if (path.determineKind() == PathKind::Undetermined) return kFailed;
    if (path.namesFile() && InputSpool::isSpecialFile(path.str())) {
        // Read once into a file of our own, which this side then compares
        // and deletes; the side keeps showing what the user named.
        FilePath spooled;
        std::string reason;
        const int status = InputSpool::spool(path.str(), spooled, reason, monitor);
        if (status != InputSpool::kOk) {
            if (status == InputSpool::kFailed) reportFailure(*this, reason.c_str());
            return kFailed;
        }
        if (displayName.length() == 0) displayName.assign(path.str());
        if (isTemporary) (void)closeAndRemoveTemporary();
        path.parse(spooled.str());
        isTemporary = 1;
        if (path.determineKind() == PathKind::Undetermined) return kFailed;
    }

    // A member extracted to a temporary file is judged by its own name, a
    // decompressed file by the name without its compression extension. A
    // compressed file inside a compressed file is undone in turn.
    kind = classifyPath(path, judgedName());
    for (int depth = 0; kind == ContentKind::Compressed; ++depth) {
        if (depth == 4) {
            reportFailure(*this, "too many layers of compression");
            return kFailed;
        }
        if (decompressToTemporary(monitor) != kOk) return kFailed;
        kind = classifyPath(path, judgedName());
    }

    if (isDirectoryList(kind)) {
        auto directory = std::make_unique<DirectoryContent>();
        DirectoryContent& list = *directory;
        content = std::move(directory);
        if (path.namesDirectory()) path.setNameExt("*.*");
        ScanOptions options;
        options.longNames = (settings.DirOptions & kDirLongNames) != 0;
        options.wholeTree = (settings.DirOptions & kDirWholeTree) != 0;
        options.gitignore = (settings.DirOptions & kDirGitignore) != 0;
        options.excludePatterns = settings.ExcludePatterns.str();
        if (list.scan(*this, options, monitor) < 0) {
            if (!list.scanError.empty()) reportFailure(*this, (std::string(archiveShownName()) + " " + list.scanError).c_str());
            return kFailed;
        }
        if (archiveFolder.length() > 0) displayName.assignJoin(archiveShownName(), "\\", archiveFolder.str());
        return kOk;
    }

    if (kind == ContentKind::ProgramFile) {
        auto listing = std::make_unique<VersionInfoContent>();
        const int loaded = listing->loadVersionInfo(path.str());
        content = std::move(listing);
        return loaded == 0 ? kOk : kFailed;
    }
    // Binary data is told apart before any line is read.
    if (kind == ContentKind::Binary) {
        auto binary = std::make_unique<BinaryContent>();
        const int loaded = binary->load(path.str());
        content = std::move(binary);
        return loaded == 0 ? kOk : kFailed;
    }
    auto text = std::make_unique<TextContent>();
    text->filterSide = sideNumber;
    const int loaded = text->loadFile(path.str(), settings, monitor);
    if (loaded == FileLineList::kLoadFailed && text->reader.errorText.length() > 0)
        reportFailure(*this, text->reader.errorText.str());
    content = std::move(text);
    return loaded == FileLineList::kLoaded ? kOk : kFailed;
}

const char* CompareSide::judgedName() const {
    if (!judgedName_.empty()) return judgedName_.c_str();
    return isTemporary ? shownName() : path.str();
}

bool CompareSide::namesArchive() {
    if (kind == ContentKind::Missing && path.namesFile()) kind = classifyPath(path, judgedName());
    return isArchive(kind);
}

bool CompareSide::opensAsText() { return classifyPath(path, judgedName()) == ContentKind::Text; }

int CompareSide::openEntry(DynStringPtr entryName, CompareSide& parent, ProgressMonitor* monitor) {
    emptyError(errorText);
    if (!entryName) {
        assignFrom(parent);
        return checkNamesSomething(*this);
    }
    const char* name = entryName->str();

    if (!parent.path.namesFile()) {
        // A file or subdirectory of a real directory or pattern.
        const std::string text = std::string(parent.path.driveText()) + parent.path.dir.str() + name;
        path.parse(text.c_str());
        // The path holds the system's names, escaped where they hold a
        // separator or wildcard; the shown name gives those bytes back.
        displayName.assign(platform::unescapeText(path.str()).c_str());
    } else if (entryIsFolder(name)) {
        // A folder inside the archive or listing.
        path.parse(parent.path.str());
        archiveName = parent.archiveName;
        kind = parent.kind;
        const FilePath folder(parent.archiveFolder.str());
        const std::string inner = std::string(folder.driveText()) + folder.dir.str() + name;
        archiveFolder.assign(inner.c_str());
        displayName.assignJoin(archiveShownName(), "\\", archiveFolder.str());
    } else if (!parent.namesArchive()) {
        // A listing's files have no content: the entry is compared with the
        // whole listing.
        assignFrom(parent);
        return checkNamesSomething(*this);
    } else {
        if (parent.extractToTemporary(name, *this, monitor) != kOk) {
            // The extractor always leaves a reason; a failure without one
            // still must not reach the user as an empty message.
            if (parent.errorText.length() > 0)
                errorText.assign(parent.errorText.str());
            else
                errorText.assign("Error");
            return kFailed;
        }
        isTemporary = 1;
    }
    return checkNamesSomething(*this);
}

int CompareSide::extractToTemporary(const char* memberName, CompareSide& target,
                                    ProgressMonitor* monitor) {
    emptyError(errorText);
    if (!memberName) return kFailed;

    FilePath temporary;
    if (TemporaryFiles::pathFor(memberName, temporary) != TemporaryFiles::kOk) {
        errorText.assign("cannot create temp file");
        return kFailed;
    }
    if (monitor) {
        monitor->addStages(1);
        const std::string caption = std::string("extract ") + memberName;
        monitor->setCaption(caption.c_str());
    }

    const std::string member = std::string(archiveFolder.str()) + memberName;
    const ContentKind archive = isArchive(kind) ? kind : classifyFile(path.str(), archiveShownName());
    bool extracted;
    if (archive == ContentKind::TarArchive) {
        TarArchive tar(path.str());
        std::string reason;
        extracted = tar.extract(member.c_str(), temporary.str(), extractLimit(), monitor, reason) == TarArchive::kOk;
        if (!extracted) errorText.assign((aboutTheFile(reason) ? member + " " + reason : reason).c_str());
    } else {
        ZipExtractor extractor(path.str());
        extractor.setSizeLimit(extractLimit());
        extracted = extractor.extractMember(monitor, member.c_str(), temporary.str()) == 0;
        if (!extracted) errorText.assign(extractor.errorText.str());
    }
    if (!extracted) {
        // What a failed extraction wrote is nobody's file. The extractor is
        // gone by now, so the file is closed and can be deleted everywhere.
        // The process's directory goes too when nothing else is in it, also
        // when the extractor refused before it wrote anything (a damaged
        // member, a name the system will not take).
        if (FilePath::isExistingFile(temporary.str())) (void)temporary.removeFile();
        TemporaryFiles::fileRemoved(temporary);
        return kFailed;
    }

    // The target may own an earlier temporary file; it would be lost once
    // the target points elsewhere.
    if (target.isTemporary) (void)target.closeAndRemoveTemporary();
    const std::string shown = std::string(archiveShownName()) + "\\" + member;
    target.path.parse(temporary.str());
    target.displayName.assign(shown.c_str());
    target.isTemporary = 1;
    // An archive inside the archive is shown as a directory of its own
    // members; its temporary copy goes with the side that owns it.
    target.archiveFolder.assign("");
    target.judgedName_.clear();
    target.kind = classifyFile(temporary.str(), member.c_str());
    target.archiveName.assign(isArchive(target.kind) ? shown.c_str() : "");
    return kOk;
}

std::unique_ptr<CompareSide> CompareSide::extractToTemporary(const char* memberName,
                                                             ProgressMonitor* monitor) {
    auto side = std::make_unique<CompareSide>();
    if (extractToTemporary(memberName, *side, monitor) != kOk) return nullptr;
    return side;
}

void CompareSide::releaseContent() { content.reset(); }

int CompareSide::closeAndRemoveTemporary() {
    if (content) content->closeSource();
    if (!isTemporary) return 0;
    isTemporary = 0;
    judgedName_.clear();  // it named what the temporary file held
    const int removed = path.removeFile();
    if (removed == 0) TemporaryFiles::fileRemoved(path);
    return removed;
}

const char* CompareSide::shownName() const {
    return displayName.length() > 0 ? displayName.str() : path.str();
}

std::string CompareSide::titleName() const {
    std::string name = shownName();
    if (const auto* list = dynamic_cast<const DirectoryContent*>(content.get())) {
        if (pairsTopFolder) name += "  (one top folder)";
        if (list->filteredCount > 0) name += "  (" + std::to_string(list->filteredCount) + " filtered)";
        if (list->cutAt > 0) name += "  (" + listingCutText(*list) + ")";
    }
    return name;
}

std::string listingCutText(const DirectoryContent& list) {
    return "only the first " + std::to_string(list.cutAt) + " members listed";
}

bool CompareSide::listingCut() const {
    const auto* list = dynamic_cast<const DirectoryContent*>(content.get());
    return list && list->cutAt > 0;
}

int CompareSide::reopen() { return content ? content->reopen() : 0; }

void CompareSide::closeSource() {
    if (content) content->closeSource();
}

DynStringPtr CompareSide::lineText(int32_t index) { return content ? content->lineText(index) : nullptr; }

DynStringPtr CompareSide::itemName(int32_t index) { return content ? content->itemName(index) : nullptr; }

int CompareSide::removeInsertedLine(int32_t id) { return content ? content->removeInsertedLine(id) : -1; }

int32_t CompareSide::lineCount() const { return content ? content->lineCount() : 0; }

namespace {

// The line filters on the rows of two text lists, then the moved blocks.
void findAfterMatching(EntryList& left, EntryList& right, PairList& rows, const Settings& settings,
                       CompareFindings* findings) {
    const CompareOptions options = settings.compareOptions();
    if (findings) {
        for (EntryList* list : {&left, &right}) {
            if (auto* file = dynamic_cast<FileLineList*>(list)) {
                findings->limitLines += file->filterLimitLines;
                if (findings->filterError.empty()) findings->filterError = file->filterError;
            }
        }
    }
    if (options.filters && options.filters->hasEnabled(FilterKind::Ignore)) {
        FilterMatcher leftFilters, rightFilters;
        std::string message;
        if (leftFilters.build(*options.filters, 1, options.ignoreCase, message) == LineFilterSet::kOk &&
            rightFilters.build(*options.filters, 2, options.ignoreCase, message) == LineFilterSet::kOk) {
            const FilterCounts counts =
                markFilteredRows(rows, left, right, leftFilters, rightFilters, rows.contextRows);
            if (findings) {
                findings->ignoredLines += counts.ignoredLines;
                findings->limitLines += counts.limitLines;
            }
        } else if (findings && findings->filterError.empty()) {
            findings->filterError = message;
        }
    }
    if (findings && !(settings.Options & kOptNoMovedBlocks)) findings->moved.find(rows, left, right);
}

}  // namespace

int filteredTextsDiffer(const char* leftPath, const char* rightPath, const Settings& settings) {
    if (BinaryContent::isBinaryFile(leftPath) || BinaryContent::isBinaryFile(rightPath)) return 1;
    TextContent left, right;
    left.filterSide = 1;
    right.filterSide = 2;
    if (left.loadFile(leftPath, settings, nullptr) != FileLineList::kLoaded ||
        right.loadFile(rightPath, settings, nullptr) != FileLineList::kLoaded)
        return 1;
    if (left.hashLike(right, nullptr) != 0 || right.hashLike(left, nullptr) != 0) return 1;
    PairList rows;
    if (compareLists(left, right, rows, nullptr, 0) != 0) return 1;
    findAfterMatching(left, right, rows, settings, nullptr);
    return rows.anyFlag(kPairDiffers) ? 1 : 0;
}

int compareSides(CompareSide& left, CompareSide& right, PairList& rows, const Settings& settings,
                 ProgressMonitor* monitor, CompareFindings* findings) {
    if (findings) findings->clear();
    rows.clear();
    rows.maxWidth = 0;
    if (!left.content || !right.content) return -1;

    auto* leftDirectory = left.content->isDirectory() ? dynamic_cast<DirectoryContent*>(left.content.get()) : nullptr;
    auto* rightDirectory = right.content->isDirectory() ? dynamic_cast<DirectoryContent*>(right.content.get()) : nullptr;
    auto* leftText = dynamic_cast<EntryList*>(left.content.get());
    auto* rightText = dynamic_cast<EntryList*>(right.content.get());

    if (leftDirectory && rightDirectory) {
        foldTreeFolders(*leftDirectory, *rightDirectory);
        return compareDirectories(*leftDirectory, *rightDirectory, rows, settings, monitor);
    }
    // A file of binary data is compared as bytes, also with a text file.
    if ((isBinary(left) || isBinary(right)) && holdsFile(left) && holdsFile(right)) {
        takeAsBinary(left);
        takeAsBinary(right);
        if (isBinary(left) && isBinary(right)) return compareBinary(left, right, rows, monitor);
        return -1;  // the text side's file is gone
    }
    if (leftText && rightText) {
        // An ANSI text against a Unicode one compares through the code page.
        auto* leftFile = dynamic_cast<FileLineList*>(leftText);
        auto* rightFile = dynamic_cast<FileLineList*>(rightText);
        if (leftFile && rightFile &&
            (leftFile->hashLike(*rightFile, monitor) != 0 || rightFile->hashLike(*leftFile, monitor) != 0))
            return -1;
        rows.contextRows = settings.contextRows;
        const int matched = compareLists(*leftText, *rightText, rows, monitor, 0);
        if (matched == 0) findAfterMatching(*leftText, *rightText, rows, settings, findings);
        return matched;
    }

    // One directory list and one text: row k pairs line k of each side, and
    // every row differs.
    if (monitor) monitor->setCaption("comparing");
    if (leftDirectory) sortList(*leftDirectory, settings.SortMode);
    if (rightDirectory) sortList(*rightDirectory, settings.SortMode);
    const int32_t nL = left.content->lineCount();
    const int32_t nR = right.content->lineCount();
    for (int32_t k = 0; k < nL || k < nR; ++k) {
        rows.rowKind = 1;
        const int32_t i = k < nL ? k : -1;
        const int32_t j = k < nR ? k : -1;
        if (rows.appendPair(i, j) != 0) return -1;
        if (monitor && monitor->step(nL + nR, i + j) != 0) return -1;
    }
    rows.maxWidth = std::max(rows.maxWidth, int32_t(40));
    if (leftText) rows.maxWidth = std::max(rows.maxWidth, int32_t(leftText->maxWidth));
    if (rightText) rows.maxWidth = std::max(rows.maxWidth, int32_t(rightText->maxWidth));
    return 0;
}

int subtreesDiffer(CompareSide& left, CompareSide& right, int32_t leftLine, int32_t rightLine,
                   const Settings& settings, ProgressMonitor* monitor) {
    Settings tree;
    tree.DirOptions = uint16_t(settings.DirOptions | kDirWholeTree);
    tree.SortMode = kSortName;
    tree.ExcludePatterns = settings.ExcludePatterns;
    CompareSide l, r;
    if (l.openEntry(left.itemName(leftLine), left, monitor) != CompareSide::kOk) return -1;
    if (r.openEntry(right.itemName(rightLine), right, monitor) != CompareSide::kOk) return -1;
    if (l.open(tree, monitor) != CompareSide::kOk || r.open(tree, monitor) != CompareSide::kOk) return -1;
    PairList rows;
    if (compareSides(l, r, rows, tree, monitor) != 0) return -1;
    return rows.anyFlag(kPairDiffers) ? 1 : 0;
}
