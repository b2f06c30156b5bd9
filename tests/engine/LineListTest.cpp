// Line entries in blocks, the cursor over them, the unmatched-key
// representation, row layout by column table and the line labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RowLayout.h"
#include "engine/EntryList.h"
#include "engine/LineList.h"

namespace {

// The checksum is i + 1, so it is never 0 for the sizes used here and each entry gets its own key,
// -(i + 1). Tests can therefore tell entries apart by key.
void fill(EntryList& list, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(list.appendEntry(i * 10, static_cast<uint32_t>(i % 7), static_cast<uint16_t>(i + 1), i), 0);
}

TEST(EntryList, BlocksHold512Entries) {
    EntryList list;
    // 1025 is two full blocks and one entry more, the smallest count that needs a third block.
    for (int32_t i = 0; i < 1025; ++i) ASSERT_EQ(list.appendEntry(i, 0, 1, 0), 0);
    EXPECT_EQ(list.lineCount(), 1025);
    EXPECT_EQ(list.blockCount, 3);
    EXPECT_EQ(list.firstBlock->fill, 512);
    EXPECT_EQ(list.firstBlock->next->fill, 512);
    EXPECT_EQ(list.lastBlock->fill, 1);
    EXPECT_EQ(list.firstBlock->next->next, list.lastBlock);
    // Line 513 (index 512) is the first of the second block.
    EXPECT_EQ(list.entryAt(512), &list.firstBlock->next->entries[0]);
    // Clearing must also reset the widest width, or a list filled again would keep the old
    // maximum.
    list.clearEntries();
    EXPECT_EQ(list.lineCount(), 0);
    EXPECT_EQ(list.blockCount, 0);
    EXPECT_EQ(list.firstBlock, nullptr);
    EXPECT_EQ(list.maxWidth, 0u);
}

TEST(EntryList, AppendKeepsTheWidestAndNegatesTheChecksum) {
    EntryList list;
    ASSERT_EQ(list.appendEntry(0, 5, 0x1234, 77), 0);
    // Read as signed, 0xFFFFFFF0 would be -16 and lose to the 5 before it. The checksum 0xFFFF is
    // that of an empty text, hence the empty-line key below.
    ASSERT_EQ(list.appendEntry(6, 0xFFFFFFF0u, 0xFFFF, 78), 0);  // widths compare unsigned
    ASSERT_EQ(list.appendEntry(9, 3, 0, 79), 0);
    EXPECT_EQ(list.maxWidth, 0xFFFFFFF0u);
    EXPECT_EQ(list.entryAt(0)->key, -0x1234);
    EXPECT_EQ(list.entryAt(1)->key, kEmptyLineKey);
    EXPECT_EQ(list.entryAt(0)->lineCrc, 77u);
    EXPECT_EQ(list.lineOffset(1), 6);
    // The list holds entries 0 to 2, so 3 is one past the end; positions outside the list answer
    // -1 instead of failing.
    EXPECT_EQ(list.lineOffset(3), -1);
    EXPECT_EQ(list.lineOffset(-1), -1);
}

TEST(EntryList, ChecksumZeroStaysUnmatched) {
    // Negating a CRC-16 of 0 would give key 0, "matched with line 0".
    EXPECT_LT(keyOfCrc16(0), 0);
    // The counter is wider than the checksum on purpose: a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would not end.
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        const int32_t key = keyOfCrc16(static_cast<uint16_t>(h));
        ASSERT_LT(key, 0);
        // Reading the checksum back for all 65536 values also proves that no two checksums share a
        // key, so 0 has a negative key of its own.
        ASSERT_EQ(crc16OfKey(key), h);
        if (h != 0) {
            ASSERT_EQ(key, -static_cast<int32_t>(h));
        }
    }
}

TEST(EntryList, NegativeOffsetsReadAsNone) {
    EntryList list;
    ASSERT_EQ(list.appendEntry(-1, 0, 1, 0), 0);
    EXPECT_EQ(list.lineOffset(0), -1);
}

TEST(EntryList, StartMatchingRestoresTheUnmatchedKeys) {
    EntryList list;
    fill(list, 600);
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < 600; ++i) keys.push_back(list.entryAt(i)->key);
    // The first call has no earlier matching to undo, but it must remember the keys as they are
    // now, since partners will be written over them.
    list.startMatching();
    // Partners are line numbers from 0 up, while unmatched keys are negative; the sign tells the
    // two apart. Every third key is overwritten, in both blocks.
    for (int32_t i = 0; i < 600; i += 3) list.entryAt(i)->key = i;  // a matching wrote partners
    list.startMatching();
    for (int32_t i = 0; i < 600; ++i) ASSERT_EQ(list.entryAt(i)->key, keys[static_cast<size_t>(i)]);
    // Entries appended later are part of what is saved next time.
    ASSERT_EQ(list.appendEntry(0, 0, 0x42, 0), 0);
    // This call has to restore the first 600 keys and take in the new entry 600 as well; otherwise
    // the 5 written next could not be turned back into -0x42.
    list.startMatching();
    list.entryAt(600)->key = 5;
    list.startMatching();
    EXPECT_EQ(list.entryAt(600)->key, -0x42);
}

TEST(EntryCursor, SeekAnswersForEveryPosition) {
    EntryList list;
    fill(list, 513);
    EntryCursor c;
    // A high of -1 means up to the end of the list, and high is exclusive: 513 entries give the
    // range 0 to 513.
    c.init(&list, 0, -1);
    EXPECT_EQ(c.low, 0);
    EXPECT_EQ(c.high, 513);
    // The answer is -1 before the list, 0 on an entry and 1 beyond the end; where there is no
    // entry, the entry pointer is null.
    EXPECT_EQ(c.seek(-1), -1);
    EXPECT_EQ(c.entry, nullptr);
    EXPECT_EQ(c.seek(512), 0);
    EXPECT_EQ(c.blockIndex, 1);
    EXPECT_EQ(c.slot, 0);
    EXPECT_EQ(c.entry, list.entryAt(512));
    // Index 513 still belongs to the second block, which holds one entry, while 1024 would need a
    // third block. Both must answer 1, though they miss for different reasons.
    EXPECT_EQ(c.seek(513), 1);   // beyond the last entry of the last block
    EXPECT_EQ(c.seek(1024), 1);  // beyond the last block
    EXPECT_EQ(c.entry, nullptr);
}

TEST(EntryCursor, StepsAcrossBlockBoundaries) {
    EntryList list;
    fill(list, 1100);
    EntryCursor c;
    c.init(&list, 511, 1030);
    ASSERT_TRUE(c.valid());
    EXPECT_EQ(c.next(), 0);
    EXPECT_EQ(c.index, 512);
    EXPECT_EQ(c.entry, list.entryAt(512));
    // A 1 from prev means the cursor is now at low, whether it moved there or already stood there.
    // The index has to be compared to tell the two apart, and the entry at low still has to be
    // visited.
    EXPECT_EQ(c.prev(), 1);  // moved back onto low
    EXPECT_EQ(c.index, 511);
    EXPECT_EQ(c.entry, list.entryAt(511));
    EXPECT_EQ(c.prev(), 1);  // at low: no move
    EXPECT_EQ(c.index, 511);
    // The count starts at 1 because the cursor already stands on 511 and next moves before the
    // body runs. Entries 511 to 1029 make 519.
    int32_t visited = 1;
    while (c.next() == 0) {
        ASSERT_EQ(c.entry, list.entryAt(c.index));
        ++visited;
    }
    EXPECT_EQ(visited, 1030 - 511);
    EXPECT_EQ(c.index, 1030);
    EXPECT_FALSE(c.valid());
    EXPECT_EQ(c.next(), 1);
    // Back from the end of the range over the block boundary at 1024.
    c.seek(1025);
    // From 1025 the first step stays in the third block, reaching its slot 0; the second crosses
    // to the last slot of the block before.
    EXPECT_EQ(c.prev(), 0);
    EXPECT_EQ(c.index, 1024);
    EXPECT_EQ(c.prev(), 0);
    EXPECT_EQ(c.index, 1023);
    EXPECT_EQ(c.entry, list.entryAt(1023));
}

TEST(EntryCursor, PrevReportsArrivalAtLow) {
    EntryList list;
    fill(list, 10);
    EntryCursor c;
    c.init(&list, 3, 8);
    c.seek(4);
    EXPECT_EQ(c.prev(), 1);  // moved onto low
    EXPECT_EQ(c.index, 3);
    // A cursor that was never given a list answers -1, which differs from the 1 that marks the end
    // of a range.
    EntryCursor none;
    EXPECT_EQ(none.next(), -1);
    EXPECT_EQ(none.prev(), -1);
}

TEST(EntryCursor, EmptyLines) {
    EntryList list;
    ASSERT_EQ(list.appendEntry(0, 0, 0xFFFF, 0), 0);
    ASSERT_EQ(list.appendEntry(1, 1, 0x1111, 0), 0);
    EntryCursor c;
    c.init(&list, 0, -1);
    EXPECT_TRUE(c.isEmptyLine());
    c.next();
    EXPECT_FALSE(c.isEmptyLine());
}

// A list with a column table and cells, as a directory list lays out rows.
class Columns : public LineList {
public:
    // Must end with an entry of width 0 before a row is laid out; the tests append it after
    // copying a case's table.
    std::vector<ColumnSpec> table;
    std::vector<std::string> cells;
    int32_t lineCount() const override { return 1; }
    DynStringPtr cellText(int32_t, int column) override {
        // A null cell, unlike an empty one, ends the row: the columns after it are not laid out.
        if (column >= static_cast<int>(cells.size())) return nullptr;
        return std::make_unique<DynString>(cells[static_cast<size_t>(column)].c_str());
    }
    ColumnSpec* columnTable(int) override { return table.data(); }
    bool utf8 = false;
    bool lineIsUtf8(int32_t) const override { return utf8; }
};

struct RowCase {
    const char* description;
    std::vector<ColumnSpec> table;  // without the terminator
    std::vector<std::string> cells;
    std::string row;
};

TEST(FormatRow, LaysOutCellsByTheTable) {
    // A cell has its width less one for text, and a separator goes before the next cell unless
    // that one has kColumnNoSeparator. So width 5 leaves four characters and "abcdefg" becomes
    // "ab..", while ".TXT" fills its width of 4 and directly follows the eight characters of the
    // name.
    const RowCase cases[] = {
        {"directory row",
         {{9, "Name", 0}, {4, "Ext", kColumnNoSeparator}, {10, "Size", kColumnRightAligned}, {15, "Date", 0}},
         {"README", ".TXT", "1234", "15.03.96 14:05"},
         "README  .TXT      1234 15.03.96 14:05"},
        {"left cell cut with dots", {{5, "", 0}, {3, "", 0}}, {"abcdefg", "xy"}, "ab.. xy"},
        {"right cell keeps its end", {{2, "", 0}, {5, "", kColumnRightAligned}}, {"a", "1234567"}, "a ..67"},
        {"one character of room", {{2, "", 0}, {2, "", 0}}, {"abc", "z"}, ". z"},
        {"formatting stops at a missing cell", {{4, "", 0}, {4, "", 0}, {4, "", 0}}, {"a", "b"}, "a   b  "},
        {"no cells gives the empty row", {{4, "", 0}}, {}, ""},
    };
    for (const RowCase& c : cases) {
        Columns list;
        list.table = c.table;
        list.table.push_back({0, nullptr, 0});
        list.cells = c.cells;
        DynStringPtr row = list.lineText(0);  // the base's lineText is the formatted row
        ASSERT_TRUE(row) << c.description;
        EXPECT_EQ(std::string(row->str()), c.row) << c.description;
    }
}

// A UTF-8 row is laid out by display columns: a two-byte letter takes one,
// a CJK character two, a combining mark none; cuts fall between characters.
TEST(FormatRow, Utf8CellsTakeTheirDisplayColumns) {
    const ColumnSpec name{9, "Name", 0}, size{6, "Size", kColumnRightAligned};
    // Width 6 leaves five columns, and two go to the dots. Of the three left, the first wide
    // character takes two and the next would need a fourth, so a space fills the gap and the cell
    // still ends in its column.
    const RowCase cases[] = {
        {"two-byte letters", {name, size}, {"Grüße", "12"}, "Grüße       12"},
        {"wide characters", {name, size}, {"日本語", "12"}, "日本語      12"},
        {"a combining mark takes no column", {name, size}, {"e\u0301te", "12"}, "e\u0301te         12"},
        {"cut between characters", {{5, "", 0}, size}, {"Grüßen", "1"}, "Gr..     1"},
        {"a wide character that would cross the cut gives way", {{6, "", 0}, size}, {"日本語", "1"},
         "日 ..     1"},
        {"the right-aligned end is kept", {{2, "", 0}, {5, "", kColumnRightAligned}}, {"a", "äöüß€"}, "a ..ß€"},
    };
    for (const RowCase& c : cases) {
        Columns list;
        // Set before the row is made, as it decides how cells are measured: "Grüße" is seven bytes
        // but five columns.
        list.utf8 = true;
        list.table = c.table;
        list.table.push_back({0, nullptr, 0});
        list.cells = c.cells;
        DynStringPtr row = list.lineText(0);
        ASSERT_TRUE(row) << c.description;
        EXPECT_EQ(std::string(row->str()), c.row) << c.description;
    }
}

TEST(FormatRow, NeverWritesPastItsRow) {
    Columns list;
    list.table = {{250, "", 0}, {250, "", kColumnRightAligned}, {-40, "", 0}, {250, "", 0}, {0, nullptr, 0}};
    list.cells = {std::string(400, 'a'), std::string(400, 'b'), "c", std::string(400, 'd')};
    DynStringPtr row = formatRow(list, 0);
    ASSERT_TRUE(row);
    // Just the upper bound and the first character are checked; where exactly such a row is cut
    // stays open.
    EXPECT_LE(row->length(), kFormatRowBuffer - 2);
    EXPECT_EQ(row->str()[0], 'a');
}

TEST(FormatRow, EmptyTableOfTheBase) {
    LineList plain;
    EXPECT_EQ(plain.columnTable(0)[0].width, 0);
    // The base has no cells, so any line number gives an empty string, not a null pointer.
    DynStringPtr row = plain.lineText(3);
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->str(), "");
}

struct LabelCase {
    int32_t line;
    int marker;
    int width;
    const char* label;
};

TEST(Labels, LineLabel) {
    // Lines count from 0 and labels from 1. A marker of 1 gives "+", 0 a space and -1 nothing.
    // Without a line number the label is blank up to the "+", or empty if there is none; a width
    // of 0 drops the number but keeps the marker.
    const LabelCase cases[] = {
        {41, 0, 3, "42 "}, {41, 1, 3, "42+"}, {-1, 1, 3, "   +"}, {-1, 0, 3, ""}, {4, -1, 2, "5 "},
        {-3, -1, 2, ""},   {4, 1, 0, "+"},    {4, 0, 0, " "},     {4, -1, 0, ""},
    };
    for (const LabelCase& c : cases) {
        DynStringPtr label = lineLabel(c.line, c.marker, c.width);
        ASSERT_TRUE(label);
        EXPECT_STREQ(label->str(), c.label) << c.line << " " << c.marker << " " << c.width;
    }
}

struct CopyCase {
    int32_t line;
    int marker, width, tabSize;
    const char* text;
    int32_t startColumn;
    const char* result;
};

TEST(Labels, CopyLabel) {
    // Unlike lineLabel, numbers are padded with zeros, and a marker of -1 still leaves a space
    // after the number field; with width 0 that space goes too. The start column applies to the
    // text alone: "a\tb" from column 4 gives four spaces and b behind the label.
    const CopyCase cases[] = {
        {41, 1, 5, 8, "x", 0, "00042+x"},
        {41, -1, 5, 8, "x", 0, "00042 x"},
        {-1, -1, 5, 8, nullptr, 0, "      "},
        {-1, 1, 2, 8, "", 0, "  +"},
        {3, -1, 5, 4, "a\tb", 0, "00004 a   b"},
        {3, 0, 0, 8, "abcdef", 3, " def"},
        {3, -1, 0, 8, "ab", 2, ""},
        {0, -1, 5, 8, "a\tb", 4, "00001     b"},
        {0, -1, 1, 0, "a\tb", 0, "1 a b"},  // a tab size below 1 counts as 1
    };
    for (const CopyCase& c : cases) {
        DynStringPtr label = copyLabel(c.line, c.marker, c.width, c.tabSize, c.text, c.startColumn);
        ASSERT_TRUE(label);
        EXPECT_STREQ(label->str(), c.result) << c.line << " " << (c.text ? c.text : "(none)");
    }
}

TEST(Labels, TextFromColumn) {
    // The start counts columns after tabs are expanded, so it may fall inside a tab: in "\t\tx"
    // with tabs of 4, x stands in column 8, and a start of 5 leaves columns 5 to 7 as three spaces
    // before it.
    struct Case {
        int tabSize;
        const char* text;
        int32_t start;
        const char* result;
    } cases[] = {
        {8, "a\tb", 0, "a       b"}, {8, "a\tb", 4, "    b"}, {8, "abc", 3, ""},   {8, "abc", 2, "c"},
        {8, "", 0, ""},              {8, nullptr, 0, ""},    {4, "\t\tx", 5, "   x"},
    };
    for (const Case& c : cases) {
        DynStringPtr text = textFromColumn(c.tabSize, c.text, c.start);
        ASSERT_TRUE(text);
        EXPECT_STREQ(text->str(), c.result) << (c.text ? c.text : "(none)") << " from " << c.start;
    }
}

}  // namespace
