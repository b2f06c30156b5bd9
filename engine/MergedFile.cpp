// Saving a side of a text comparison: writing the side as the rows show it
// to a new file, then turning that file into the source with a backup.
//
// Unchanged stretches of the source are copied as byte ranges, so their
// lines keep their line ends (CR LF, LF, lone CR) and whatever follows the
// last line, bytes that are not well-formed in the file's encoding included;
// only inserted lines are written as text, in the file's encoding, each
// ending in the file's own line end (its first one; CR LF for a file without
// any), so that an LF file stays an LF file. A file with a byte order mark
// keeps it. A file saved as UTF-8 in place of its ANSI code page has its
// copied stretches converted on the way.
// The new file is written through SafeWriter: a temporary created new
// beside the source, flushed to the disk with the source's mode before
// anything is renamed. Backup names belong to SaveSession.
#include "engine/MergedFile.h"

#include <cstring>
#include <memory>
#include <string>
#include <new>

#include "engine/PairList.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"
#include "strings/FilePath.h"

MergedFile::MergedFile(const char* sourcePathText) : writer(sourcePathText ? sourcePathText : "") {
    writer.filesOnly();
}

MergedFile::~MergedFile() = default;

const char* MergedFile::sourcePath() const { return writer.temporaryPath(); }

int MergedFile::create() { return writer.open() == SafeWriter::kDone ? 0 : 1; }

int MergedFile::finish() { return writer.finish() == SafeWriter::kDone ? 0 : 1; }

namespace {

bool isLineEnd(uint32_t c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }

// Writes the merged file: copied runs of source lines and inserted lines.
//
// Pieces are joined so that a reader finds exactly the lines they hold: a
// copied last line without line end gets CR LF before anything follows it,
// and a piece that starts with CR or LF behind a lone CR gets an LF first,
// since a CR line end swallows the CRs and the one LF that follow it.
class MergedWriter {
public:
    MergedWriter(TextContent& source, FileStream& target)
        : source_(source),
          target_(target),
          outEncoding_(source.saveAsUtf8 && !source.encoding.isUnicode() ? TextEncoding::Utf8
                                                                     : source.encoding.encoding),
          unit_(source.encoding.isUtf16() ? 2 : 1),
          lineEnd_(encodeLineEnd(source.lineEnd, outEncoding_)) {}

    [[nodiscard]] bool prepare() {
        fileSize_ = source_.reader.fileSize();
        if (fileSize_ < 0) return false;
        // The byte order mark lies before the first line, where no run starts.
        if (source_.encoding.bom && !source_.saveAsUtf8) {
            const char* bom = source_.encoding.encoding == TextEncoding::Utf8 ? "\xEF\xBB\xBF"
                              : source_.encoding.encoding == TextEncoding::Utf16Le ? "\xFF\xFE"
                                                                                   : "\xFE\xFF";
            if (target_.writeText(bom) != 0) return false;
        }
        return true;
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
        // A last byte without its partner unit cannot stand before more text.
        if (!toFileEnd && (end - start) % unit_ != 0) --end;
        if (end == start) return 0;
        uint32_t first = 0;
        uint32_t last = 0;
        if (!readUnit(start, first) || join(first) != 0) return -1;
        if (source_.saveAsUtf8 && !source_.encoding.isUnicode()) {
            if (copyConverted(start, end - start) != 0) return -1;
        } else if (source_.reader.copyRange(target_, start, end - start) != 0) {
            return -1;
        }
        if ((end - start) % unit_ != 0) {
            noteLast(kReplacementChar);  // only at the file's end: nothing follows
        } else if (!readUnit(end - unit_, last)) {
            return -1;
        } else {
            noteLast(last);
        }
        return 0;
    }
    // Writes an inserted line (none: an empty line), in the side's own form,
    // then the line end. False for a UTF-8 line that an ANSI file cannot
    // hold: saving never replaces a character silently.
    [[nodiscard]] int writeLine(const char* text, bool utf8) {
        if (!text) text = "";
        const size_t n = std::strlen(text);
        std::string bytes;
        if (outEncoding_ == TextEncoding::Ansi) {
            if (utf8) return -1;
            bytes.assign(text, n);
        } else {
            // The side's form is UTF-8, except an ANSI side saved as UTF-8.
            const bool ansiText = !source_.encoding.isUnicode() && !utf8;
            const std::string asUtf8 = ansiText ? ansiToUtf8(text, n) : std::string(text, n);
            bool ok;
            bytes = encodeText(asUtf8.data(), asUtf8.size(), outEncoding_, ok);
        }
        const uint32_t first = n > 0 ? static_cast<unsigned char>(*text) : '\r';
        if (join(first) != 0) return -1;
        if (target_.writeBytes(bytes.data(), static_cast<int32_t>(bytes.size())) != 0) return -1;
        if (target_.writeBytes(lineEnd_.data(), static_cast<int32_t>(lineEnd_.size())) != 0) return -1;
        noteLast(static_cast<unsigned char>(source_.lineEnd[std::strlen(source_.lineEnd) - 1]));
        return 0;
    }

private:
    // The code unit at a file offset: a byte, or two in the file's order.
    bool readUnit(int32_t at, uint32_t& value) {
        unsigned char b[2] = {0, 0};
        if (source_.reader.readBytes(b, unit_, at) != unit_) return false;
        if (unit_ == 1) value = b[0];
        else value = source_.encoding.encoding == TextEncoding::Utf16Le ? (b[0] | (b[1] << 8u)) : ((b[0] << 8u) | b[1]);
        return true;
    }
    // Copies n bytes of an ANSI source from offset, as UTF-8.
    int copyConverted(int32_t offset, int32_t n) {
        char buffer[8192];
        int32_t at = offset;
        while (n > 0) {
            const int32_t want = n < static_cast<int32_t>(sizeof buffer) ? n : static_cast<int32_t>(sizeof buffer);
            if (source_.reader.readBytes(buffer, want, at) != want) return -1;
            const std::string text = ansiToUtf8(buffer, static_cast<size_t>(want));
            if (target_.writeBytes(text.data(), static_cast<int32_t>(text.size())) != 0) return -1;
            at += want;
            n -= want;
        }
        return 0;
    }
    int writeEncoded(const char* text) {
        const std::string bytes = encodeLineEnd(text, outEncoding_);
        return target_.writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    int join(uint32_t first) {
        if (!wroteAny_) return 0;
        if (!isLineEnd(last_)) {
            // The line end added is what the piece now follows: after a lone
            // CR, a piece that starts with CR or LF needs its LF too.
            if (writeEncoded(source_.lineEnd) != 0) return -1;
            noteLast(static_cast<unsigned char>(source_.lineEnd[std::strlen(source_.lineEnd) - 1]));
        }
        if (last_ == '\r' && (first == '\r' || first == '\n')) return writeEncoded("\n");
        return 0;
    }
    void noteLast(uint32_t c) {
        wroteAny_ = true;
        last_ = c;
    }

    TextContent& source_;
    FileStream& target_;
    TextEncoding outEncoding_;  // the encoding the new file is written in
    int32_t unit_;            // bytes per code unit of the source: 1, or 2 for UTF-16
    std::string lineEnd_;     // the file's line end, encoded
    int32_t fileSize_ = 0;
    int32_t runStart_ = -1;   // offset where the open run begins, -1 for none
    int32_t lastLine_ = -1;   // index of the last source line met
    bool wroteAny_ = false; // something was written
    uint32_t last_ = 0;       // the last code unit written
};

}  // namespace

std::unique_ptr<LineList> TextContent::writeMerged(const PairBlock* rows, int side) {
    if (side != kPairLeftEdited && side != kPairRightEdited) return nullptr;
    // A character the file's encoding cannot hold is never replaced: the
    // caller asks whether to save as UTF-8 first.
    if (!saveAsUtf8 && unstorableLine(rows, side) != -1) return nullptr;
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
    std::unique_ptr<MergedFile> merged(new (std::nothrow) MergedFile(sourcePath()));
    if (!merged || merged->create() != 0) return nullptr;

    MergedWriter out(*this, merged->stream());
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
                const bool utf8 = insertedLines && insertedLines->isUtf8(line);
                if (out.writeLine(insertedLines ? insertedLines->find(line) : nullptr, utf8) != 0) return nullptr;
            }
            previousChanged = changed;
        }
    }
    if (!previousChanged && out.copyRun(true) != 0) return nullptr;
    if (merged->finish() != 0) return nullptr;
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
    MergedFile* file = dynamic_cast<MergedFile*>(&written);
    if (!file || file->writer.target() != source) return 1;
    (void)closeSource();
    session.closeKeptSources();
    SafeWriter& writer = file->writer;
    writer.useSession(&session);
    if (writer.commit() != SafeWriter::kDone) {
        // The old text went back into the file: it is the file loaded.
        if (writer.restored()) loaded = writer.restoredIdentity();
        return 1;
    }
    return 0;
}
