// Unified diff output made from Talve's own rows: the rows say which lines
// pair up as equal, and the bytes of both sides (SideText) are written as
// the patch lines that GNU patch and git apply read.
//
// A patch line ends at an LF. Talve also ends lines at a lone CR, a NUL or
// Ctrl-Z, so one patch line can hold several of Talve's lines; such a group
// is context only when every one of its lines pairs, in order, with the
// lines of one group on the other side. Context further needs the bytes of
// both groups to be the same, except when an ignore option is in force:
// then lines that compare equal are context and are written as the left
// side has them, which is the text the patch is applied to. Everything
// between two context groups is a change; only the context groups decide
// what is written, so the patch turns the left file into the right one
// exactly whenever no ignore option is in force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/CompareOptions.h"
#include "platform/Platform.h"

class SideText;

// One row as the writer needs it: the line index of each side (-1 none) and
// whether Talve found the row different.
struct DiffRow {
    int32_t left;
    int32_t right;
    bool differs;
    // A row of a difference that line filters took out: it differs, but a
    // hunk made only of such changes is not written (GNU diff -I).
    bool filtered = false;
};

struct UnifiedOptions {
    int32_t context = 3;   // lines of context around each change
    // The options the rows were compared with: when they are relaxed, lines
    // of a context may differ in their bytes.
    CompareOptions compare;
};

// The rows of a document's pair list (every row, shown or hidden).
std::vector<DiffRow> rowsOf(CompareDocument& document);
// The rows of a file compared with nothing: every line added (side 2) or
// deleted (side 1).
std::vector<DiffRow> oneSidedRows(int32_t lineCount, int side);

// The header of a file: "--- NAME\tTIME" / "+++ NAME\tTIME". The name is
// written as it is unless it holds a control character (C0, DEL, C1, a
// bidirectional control, or a byte outside well-formed UTF-8) or a double
// quote: then it is quoted C-style as GNU diff does, with every byte above
// 0x7F in octal.
std::string quoteDiffName(const std::string& name);
// A time as GNU diff writes it: "2026-12-21 03:23:49.000000000 +0100", in
// the local zone whose offset the C library reports for that moment.
std::string formatDiffTime(const platform::LocalTime& time);
// The time GNU diff gives a file that does not exist (diff -N): the epoch.
std::string epochDiffTime();

// Writes the patch of one file pair: nothing when no change is found, else
// the two header lines (leftHeader and rightHeader are the texts after
// "--- " and "+++ ") and the hunks. False when sink refused a piece. With
// hunks given, it tells whether a hunk was written.
[[nodiscard]] bool writeUnifiedDiff(const std::vector<DiffRow>& rows, const SideText& left,
                                    const SideText& right, const UnifiedOptions& options,
                                    const std::string& leftHeader, const std::string& rightHeader,
                                    const TextSink& sink, bool* hunks = nullptr);

// The header text of a side: its name (quoted when needed), a tab, and its
// time or, without one, the epoch.
std::string diffHeader(const std::string& name, const SideText& side);
