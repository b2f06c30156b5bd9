// The content of a text file: read once at load time into line entries (an
// offset, a width and two checksums of the normalised text per line), with
// the line texts read back from the file on demand. TextContent adds the
// lines that edits insert into the side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/EntryList.h"
#include "engine/FileStream.h"
#include "engine/TextEncoding.h"
#include "platform/Platform.h"
#include "strings/DynString.h"

class Settings;
class ProgressMonitor;
class LineSplitter;

// Bytes read at a time by a load, into a buffer of its own (with a NUL
// behind them).
constexpr int kLoadChunk = 8192;

// A list of lines that live in a file.
class FileLineList : public EntryList {
public:
    FileLineList();
    ~FileLineList() override;

    // The most lines a list takes. Each line costs 12 bytes here and about
    // as much again in the matcher's tables, for each side: 2^24 lines keep
    // a comparison of two such files well inside the 2 GB a 32-bit process
    // can address.
    static constexpr int32_t kMaxLines = 16777216;
    static constexpr const char* kTooManyLinesText =
        "The file has more than 16,777,216 lines and cannot be compared";
    static constexpr const char* kNoMemoryText = "Not enough memory to load the file";

    // Load status values.
    static constexpr int kLoaded = 0;
    static constexpr int kLoadFailed = -1;   // missing, unreadable, 2 GiB or more, more
                                             // than kMaxLines lines, or the old file
                                             // could not be closed
    static constexpr int kLoadCancelled = 1; // the monitor cancelled; lines so far kept

    // Reads the file once through an 8 KB buffer of its own into entries,
    // cut into lines by a LineSplitter, normalising each line by the
    // settings' CompareOptions and hashing it (LineHasher). Reports step(file size, bytes consumed) to the monitor. Returns
    // kLoaded, kLoadFailed (the list is empty; reader.errorText says why
    // when the file was found and opened: 2 GiB or larger, more than
    // kMaxLines lines, out of memory; empty otherwise) or kLoadCancelled.
    // After a load the file stays open in the reader. A Tabsize below 1
    // counts as 1.
    [[nodiscard]] int loadFile(const char* path, const Settings& settings,
                               ProgressMonitor* monitor);
    // The same with the comparison options given directly.
    [[nodiscard]] int loadFile(const char* path, const CompareOptions& options,
                               ProgressMonitor* monitor);

    // Before this ANSI list is compared with a Unicode one: when it holds
    // bytes above ASCII it is loaded again with ansiAsUnicode, so that its
    // checksums are those of the same text on the other side. kLoaded when
    // nothing needed doing, else the load's status.
    [[nodiscard]] int hashLike(const FileLineList& other, ProgressMonitor* monitor);

    // 0 when the reader is open. Otherwise changedSinceLoad() when nonzero;
    // else the result of opening the file again for reading (0 on success,
    // 2 when the file opened is not the one checked a moment before).
    [[nodiscard]] int reopen() override;
    // Whether the file at the path is still the one loaded, looked up by the
    // exact name: -1 when nothing was loaded, 1 when nothing is there, 2 when
    // it is another file (device and inode, or volume and file index) or its
    // size or last-write time (at full resolution) differ; else 0.
    [[nodiscard]] int changedSinceLoad() const;
    // The file at the path is read-only or not writable by this process.
    bool sourceReadOnly() const override;
    // Closes the reader: 0, or 1 when it was not open or the close failed.
    int closeSource() override;
    // Line i read back from the file, or none (i < 0, out of range, the file
    // cannot be reopened, a seek or read fails). Reading line i + 1 after line
    // i continues without a seek.
    DynStringPtr lineText(int32_t i) override;
    const char* sourcePath() const override;  // the reader's path text
    // Records a line inserted by an edit and returns its id (-2 or less);
    // 0 here: a plain file list keeps no inserted lines.
    virtual int32_t addInsertedLine(const char* text);
    // The same for a text that is UTF-8 (utf8) or ANSI: it is converted to
    // the side's own form; on an ANSI side a UTF-8 text that the code page
    // cannot hold is kept as UTF-8 (lineIsUtf8), for saving to ask about.
    virtual int32_t addInsertedLine(const char* text, bool utf8);
    FileEncoding textEncoding() const override;

    LineReader reader;     // the file, its path and snapshot, position and line state
    platform::FileIdentity loaded;  // the file as it was opened for loading
    bool hasLoaded = false;         // loaded holds a file
    CompareOptions options;  // the comparison options in force at load time

    // Decided by the last load (see detectEncoding): a BOM, else UTF-8 when
    // the first 64 KB are well-formed UTF-8 with a multi-byte sequence, else
    // ANSI. A file whose first 64 KB are ASCII becomes UTF-8 at its first
    // byte above ASCII when that starts a well-formed sequence. Ill-formed
    // bytes of a UTF-8 side, wherever they come, count as U+FFFD; lineText
    // shows them so and saving copies unchanged lines byte for byte.
    FileEncoding encoding;
    // The file's first line end ("\r\n", "\n" or "\r"; "\r\n" when it has
    // none): the line end of the lines that edits insert.
    char lineEnd[3] = {'\r', '\n', 0};
    // An ANSI side held a byte above ASCII at the last load.
    bool hasHighBytes = false;
    // Set before a load to hash an ANSI side's lines through the ANSI code
    // page, as the same text on a Unicode side would hash (an ANSI side
    // compared with a Unicode one). Cleared by a load that finds Unicode.
    bool ansiAsUnicode = false;
    // Saving writes the file as UTF-8 (without BOM), converting its ANSI
    // lines through the code page: the answer Yes to the question that
    // unstorableLine prompts. Cleared by a load.
    bool saveAsUtf8 = false;
    // The side this list is compared on (1 left, 2 right, 0 unknown): the
    // substitution filters of one side apply to that side's loads only.
    int filterSide = 0;
    // Set by a load: lines left unsubstituted because a substitution
    // stopped at its match limit, and why the filters could not be used.
    int32_t filterLimitLines = 0;
    std::string filterError;

private:
    // The rest of a load, read through the load's own buffer (kLoadChunk + 1
    // bytes) from startOffset on.
    int loadBytes(char* buffer, int32_t startOffset, int32_t total, bool undecided,
                  ProgressMonitor* monitor);
    int loadUtf16(char* buffer, int32_t startOffset, int32_t total, ProgressMonitor* monitor);
    // Takes the file's first line end from the splitter of a load.
    void keepLineEnd(const LineSplitter& splitter);
    // Empties the list, closes the file and keeps reason (when given) in
    // reader.errorText; returns kLoadFailed.
    int failLoad(const char* reason);
};

// The texts of lines copied into a side by edits. Ids are negative and count
// down from -2; an id is never reused while the store lives.
class InsertedLineStore {
public:
    InsertedLineStore();
    ~InsertedLineStore();
    InsertedLineStore(const InsertedLineStore&) = delete;
    InsertedLineStore& operator=(const InsertedLineStore&) = delete;

    // Stores a copy of the text (none stores the empty text) and returns its
    // id, or 0 when memory runs out or the ids are used up.
    int32_t add(const char* text, bool utf8 = false);
    // The text of the line with that id, or none.
    const char* find(int32_t id) const;
    // The line was stored as UTF-8 on a side whose own form is ANSI.
    bool isUtf8(int32_t id) const;
    // Some line is stored as UTF-8.
    bool anyUtf8() const { return utf8Count_ > 0; }
    // -1 when there is no line with that id; otherwise drops it and returns
    // 1 when the store is now empty, else 0.
    int remove(int32_t id);
    bool empty() const { return liveCount_ == 0; }

private:
    struct Node {
        int32_t id;
        DynString text;
        bool utf8;
    };
    // Slot k holds the line with id -2 - k, none once removed: lookups are
    // constant time however many lines a paste inserted.
    std::vector<std::unique_ptr<Node>> nodes_;
    int32_t lastId_ = -1;  // the id handed out last; the next is one below
    int32_t liveCount_ = 0;
    int32_t utf8Count_ = 0;  // live lines stored as UTF-8
};

class TextContent : public FileLineList {
public:
    TextContent();
    ~TextContent() override;

    // i >= 0: as FileLineList; i <= -2: a copy of the inserted line's text, or
    // none when there is no such line; -1: none.
    DynStringPtr lineText(int32_t i) override;
    // -1 without a store or without that line; else 1 when the store is now
    // empty, 0 otherwise.
    [[nodiscard]] int removeInsertedLine(int32_t id) override;
    // Creates the store on first use and returns the new line's id (-2 or
    // less), or 0 when it cannot be stored.
    int32_t addInsertedLine(const char* text) override;
    int32_t addInsertedLine(const char* text, bool utf8) override;
    bool lineIsUtf8(int32_t i) const override;
    bool holdsUtf8Lines() const override;
    // The first line index (-2 or less) of a changed row of side whose text
    // the file's encoding cannot hold (a UTF-8 line on an ANSI side), or -1
    // when every line can be stored.
    int32_t unstorableLine(const PairBlock* rows, int side) const;
    // Saving (defined with the merged file).
    std::unique_ptr<LineList> writeMerged(const PairBlock* rows, int side) override;
    // Alone, the session knows only this side's file.
    [[nodiscard]] int replaceSource(LineList& written) override;
    [[nodiscard]] int replaceSource(LineList& written, SaveSession& session) override;

    std::unique_ptr<InsertedLineStore> insertedLines;  // none until the first insert
};
