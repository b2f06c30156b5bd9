// Saving a side of a text comparison: writing the side as the rows show it
// to a new file, then turning that file into the source with a backup.
//
// Unchanged stretches of the source are copied as byte ranges, so their
// lines keep their line ends (CR LF, LF, lone CR) and whatever follows the
// last line; only inserted lines are written as text, each ending in CR LF.
// The new file gets the first free numbered extension (.000, .100, ...) in
// the source's directory and is created new, so no file or link that takes
// the name meanwhile is written through; it is flushed to the disk with the
// source's mode before anything is renamed. Backup names and the replacing
// itself belong to SaveSession.
#include "engine/MergedFile.h"

#include <memory>
#include <new>

#include "engine/PairList.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"
#include "platform/Platform.h"
#include "strings/FilePath.h"

MergedFile::MergedFile(const char* pathText) : stream(pathText) {}

MergedFile::~MergedFile() {
    (void)stream.closeFile();
    if (!created_) return;
    // Only the file made here: another program may have put its own under
    // the name since.
    platform::FileIdentity now;
    if (platform::os().fileIdentity(sourcePath(), now) && hasIdentity_ && !platform::sameFile(now, identity_))
        return;
    (void)platform::os().removeFile(sourcePath());
}

const char* MergedFile::sourcePath() const { return stream.path.str(); }

int MergedFile::create() {
    if (stream.openFile(platform::kOpenCreateNew) != 0) return 1;
    created_ = true;
    hasIdentity_ = platform::os().handleIdentity(stream.handle, identity_);
    return 0;
}

int MergedFile::finish(const char* source) {
    platform::Platform& os = platform::os();
    const bool ready = os.copyOwnerAndMode(source, stream.handle) && os.flushFile(stream.handle);
    if (stream.closeFile() != 0 || !ready) return 1;
    return 0;
}

namespace {

bool isLineEnd(unsigned char c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }

// Writes the merged file: copied runs of source lines and inserted lines.
//
// Pieces are joined so that a reader finds exactly the lines they hold: a
// copied last line without line end gets CR LF before anything follows it,
// and a piece that starts with CR or LF behind a lone CR gets an LF first,
// since a CR line end swallows the CRs and the one LF that follow it.
class MergedWriter {
public:
    MergedWriter(TextContent& source, FileStream& target) : source_(source), target_(target) {}

    [[nodiscard]] bool prepare() {
        fileSize_ = source_.reader.fileSize();
        return fileSize_ >= 0;
    }
    bool runOpen() const { return runStart_ >= 0; }
    // A source line shown by an unchanged row: opens a run when none is
    // open. False when the list knows no such line.
    [[nodiscard]] bool meetLine(int32_t line) {
        lastLine_ = line;
        if (runStart_ < 0) runStart_ = source_.lineOffset(line);
        return runStart_ >= 0;
    }
    // Copies the open run up to the end of the last line met, or with
    // toFileEnd up to the end of the file. 0 done (also with no run open).
    [[nodiscard]] int copyRun(bool toFileEnd) {
        if (runStart_ < 0) return 0;
        int32_t end = fileSize_;
        if (!toFileEnd && lastLine_ + 1 < source_.lineCount()) end = source_.lineOffset(lastLine_ + 1);
        const int32_t start = runStart_;
        runStart_ = -1;
        if (end < start) return -1;
        if (end == start) return 0;
        unsigned char first = 0;
        unsigned char last = 0;
        if (source_.reader.readBytes(&first, 1, start) != 1) return -1;
        if (join(first) != 0) return -1;
        if (source_.reader.copyRange(target_, start, end - start) != 0) return -1;
        if (source_.reader.readBytes(&last, 1, end - 1) != 1) return -1;
        noteLast(last);
        return 0;
    }
    // Writes an inserted line (none: an empty line) with CR LF.
    [[nodiscard]] int writeLine(const char* text) {
        const unsigned char first = text && *text ? static_cast<unsigned char>(*text) : '\r';
        if (join(first) != 0) return -1;
        if (target_.writeText(text) != 0 || target_.writeText("\r\n") != 0) return -1;
        noteLast('\n');
        return 0;
    }

private:
    int join(unsigned char first) {
        if (!written_) return 0;
        if (!isLineEnd(last_)) return target_.writeText("\r\n");
        if (last_ == '\r' && (first == '\r' || first == '\n')) return target_.writeText("\n");
        return 0;
    }
    void noteLast(unsigned char c) {
        written_ = true;
        last_ = c;
    }

    TextContent& source_;
    FileStream& target_;
    int32_t fileSize_ = 0;
    int32_t runStart_ = -1;  // offset where the open run begins, -1 for none
    int32_t lastLine_ = -1;  // index of the last source line met
    bool written_ = false;   // something was written
    unsigned char last_ = 0; // the last byte written
};

}  // namespace

std::unique_ptr<LineList> TextContent::writeMerged(const PairBlock* rows, int side) {
    if (side != kPairLeftEdited && side != kPairRightEdited) return nullptr;
    // The line offsets describe the file as it was loaded; a file changed
    // since (even while open) would be copied as garbage.
    if (changedSinceLoad() != 0) return nullptr;
    if (reopen() != 0) return nullptr;
    // Writing moves the source's handle (its size, the copied stretches)
    // behind the reader's back; whatever happens, the reader starts again
    // from the top afterwards, so the next lineText finds its line.
    struct Rewind {
        LineReader& reader;
        ~Rewind() { (void)reader.rewind(); }
    } rewindAfterwards{reader};
    FilePath mergedPath(sourcePath());
    if (mergedPath.makeUniqueExt() != 0) return nullptr;

    // A name taken after all (another program, a link planted there, or a
    // failed existence check) is left alone rather than written into.
    std::unique_ptr<MergedFile> merged(new (std::nothrow) MergedFile(mergedPath.str()));
    if (!merged || merged->create() != 0) return nullptr;

    MergedWriter out(*this, merged->stream);
    if (!out.prepare()) return nullptr;
    bool previousChanged = false;  // also for the first row: a run never opens before it
    for (const PairBlock* block = rows; block; block = block->next.get()) {
        for (int slot = 0; slot < block->fill; ++slot) {
            const AlignedPair& pair = block->pairs[slot];
            const int32_t line = side == kPairLeftEdited ? pair.left : pair.right;
            const bool changed = (pair.flags & side) != 0;
            if (line >= 0 && !out.meetLine(line)) return nullptr;
            if (changed && !previousChanged && out.copyRun(false) != 0) return nullptr;
            if (line <= kFirstInsertedLine) {
                // A line removed by Clear and brought back by an undo is
                // missing from the store: it is saved as an empty line.
                if (out.writeLine(insertedLines ? insertedLines->find(line) : nullptr) != 0) return nullptr;
            }
            previousChanged = changed;
        }
    }
    if (!previousChanged && out.copyRun(true) != 0) return nullptr;
    if (merged->finish(sourcePath()) != 0) return nullptr;
    return merged;
}

int TextContent::replaceSource(LineList& written) {
    SaveSession session;
    session.keep(*this);
    return replaceSource(written, session);
}

int TextContent::replaceSource(LineList& written, SaveSession& session) {
    const char* source = sourcePath();
    const char* mergedName = written.sourcePath();
    session.startSide();
    if (!source || !*source || !mergedName || !*mergedName) return 1;

    // Never replace a file that is no longer the one the rows were made
    // from (another program's write, or the other side of a comparison of
    // one file saved first): its text would be pushed out of the backup.
    platform::FileIdentity current;
    if (changedSinceLoad() != 0 || !platform::os().fileIdentity(source, current) ||
        session.alreadySaved(current)) {
        session.noteChanged();
        return 1;
    }
    const DynString sourceText(source);
    (void)closeSource();
    session.closeKeptSources();
    if (session.replace(sourceText.str(), mergedName, current) != 0) return 1;
    if (MergedFile* file = dynamic_cast<MergedFile*>(&written)) file->handOver();
    return 0;
}
