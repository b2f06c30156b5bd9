// The abstract base of every side's content: an ordered list of lines that
// can be counted and fetched as text, with the hooks that editing, saving
// and the view need. Text files, version listings and directory lists derive
// from it; each subclass replaces what it supports and inherits the rest.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/RowLayout.h"
#include "engine/TextEncoding.h"
#include "strings/DynString.h"

struct PairBlock;
class SaveSession;

class LineList {
public:
    LineList() = default;
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;
    virtual ~LineList() = default;

    // Makes the line source readable again: 0 ready. Base: -1.
    [[nodiscard]] virtual int reopen();
    // Releases the file behind the list: 0 closed. Base: -1.
    virtual int closeSource();
    // Text of line i, or none. Base: formatRow(*this, i).
    virtual DynStringPtr lineText(int32_t i);
    // Text of one column of line i, or none. Base: none.
    virtual DynStringPtr cellText(int32_t i, int column);
    // Name of the item shown on line i, or none. Base: none.
    virtual DynStringPtr itemName(int32_t i);
    // Path of the file behind the list, or none (nullptr). Base: none.
    virtual const char* sourcePath() const;
    // Number of lines. Base: 0.
    virtual int32_t lineCount() const;
    // Drops a line inserted by an edit. Base: -1 (nothing to drop).
    [[nodiscard]] virtual int removeInsertedLine(int32_t id);
    // True for directory contents. Base: false.
    virtual bool isDirectory() const;
    // Writes this side as the aligned rows show it (rows: the first block of
    // the document's pair list; side: the side's edit bit, 0x04 or 0x10) to a
    // new file and returns it, or none. Base: none.
    virtual std::unique_ptr<LineList> writeMerged(const PairBlock* rows, int side);
    // Makes the written file the source, keeping a backup: 0 done, 1 failed.
    // Base: 1. The form with a session is one side of a save of several
    // sides: the session names the files that must survive it and collects
    // the backups made.
    [[nodiscard]] virtual int replaceSource(LineList& written);
    [[nodiscard]] virtual int replaceSource(LineList& written, SaveSession& session);
    // True when the file behind the list may not be written (a read-only
    // file, or one this process has no right to write). Base: false.
    virtual bool sourceReadOnly() const;
    // The column layout for formatRow, starting at column `layout`; ends with
    // a width of 0. Base: an empty table (its first width is 0). The table
    // lives as long as the list; the window changes widths and the sort flags
    // of its entries in place (never the terminating entry).
    virtual ColumnSpec* columnTable(int layout);
    // The encoding of the file behind the list: ANSI lines are their bytes,
    // the lines of any other encoding are UTF-8 text. Base: ANSI.
    virtual FileEncoding textEncoding() const;
    // True when line i's text (lineText) is UTF-8: on a Unicode side every
    // line; on an ANSI side an inserted line whose characters the code page
    // cannot hold. Base: textEncoding().isUnicode().
    virtual bool lineIsUtf8(int32_t i) const;
    // True when some line's text is UTF-8 (lineIsUtf8). Base:
    // textEncoding().isUnicode().
    virtual bool holdsUtf8Lines() const;
};
