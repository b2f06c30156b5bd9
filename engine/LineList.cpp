// Base behaviour of a side's content: a list with no lines whose rows, if a
// subclass gives cells and a column table, are laid out by formatRow.
#include "engine/LineList.h"

int LineList::reopen() { return -1; }
int LineList::closeSource() { return -1; }
DynStringPtr LineList::lineText(int32_t i) { return formatRow(*this, i); }
DynStringPtr LineList::cellText(int32_t, int) { return nullptr; }
DynStringPtr LineList::itemName(int32_t) { return nullptr; }
const char* LineList::sourcePath() const { return nullptr; }
int32_t LineList::lineCount() const { return 0; }
int LineList::removeInsertedLine(int32_t) { return -1; }
bool LineList::isDirectory() const { return false; }
std::unique_ptr<LineList> LineList::writeMerged(const PairBlock*, int) { return nullptr; }
int LineList::replaceSource(LineList&) { return 1; }
int LineList::replaceSource(LineList&, SaveSession&) { return 1; }
bool LineList::sourceReadOnly() const { return false; }

ColumnSpec* LineList::columnTable(int) {
    // Shared by every list without columns. Nobody writes the terminating
    // entry, and it is the only one.
    static ColumnSpec empty[1] = {{0, nullptr, 0}};
    return empty;
}

FileEncoding LineList::textEncoding() const { return FileEncoding{}; }

bool LineList::lineIsUtf8(int32_t) const { return textEncoding().isUnicode(); }

bool LineList::holdsUtf8Lines() const { return textEncoding().isUnicode(); }
