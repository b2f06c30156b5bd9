// One input of a three-way merge: the whole file held in memory and split
// into lines by the engine's LineSplitter, each line hashed for the line
// matcher with the comparison options. A line ends at LF (LineEnds::LfOnly:
// a CR before the LF belongs to the line end, so CR LF and LF lines compare
// equal); a lone CR is text, as git's merge reads it. The last line may
// have no line end, and it then compares unequal to the same text with one,
// so that adding or removing a final line end is a change like any other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/EntryList.h"

class MergeText {
public:
    // Load status values.
    static constexpr int kLoaded = 0;
    static constexpr int kUnreadable = -1;  // missing, a directory, or a read error
    static constexpr int kTooLarge = -2;    // 2 GiB or more
    static constexpr int kBinary = -3;      // holds a NUL byte
    static constexpr int kNoMemory = -4;    // the line entries could not be stored

    MergeText() = default;
    MergeText(const MergeText&) = delete;
    MergeText& operator=(const MergeText&) = delete;

    // Reads the file and splits it. Returns kLoaded or one of the failures,
    // which leave the text empty.
    [[nodiscard]] int load(const char* path, const CompareOptions& options);
    // Takes the bytes as the file's content (tests, and texts held elsewhere).
    // kLoaded, or kBinary / kTooLarge as load would answer.
    [[nodiscard]] int setText(std::string bytes, const CompareOptions& options);

    int32_t lineCount() const { return static_cast<int32_t>(starts_.size()) - 1; }
    // Line i without its line end; i must be in range.
    std::string_view content(int32_t i) const;
    // Line i with its line end as the file has it.
    std::string_view whole(int32_t i) const;
    // True when line i has a line end (every line but possibly the last).
    bool hasLineEnd(int32_t i) const { return i + 1 < lineCount() || finalLineEnd_; }
    // The file's line end: that of its first line, "" when it has none.
    const char* lineEnd() const { return lineEnd_; }
    // The hashes of line i's normalised text (the last line without a line
    // end gets different ones from the same text with a line end).
    uint16_t crc16(int32_t i) const { return crc16_[static_cast<size_t>(i)]; }
    uint32_t crc32(int32_t i) const { return crc32_[static_cast<size_t>(i)]; }
    const CompareOptions& options() const { return options_; }

    // Appends lines low..high-1 to an empty entry list for the matcher;
    // false when memory ran out.
    bool fillEntries(EntryList& list, int32_t low, int32_t high) const;
    // The entry list of every line, kept for the merge's two alignments.
    EntryList& entries() { return entries_; }

    const std::string& bytes() const { return bytes_; }

private:
    int split(const CompareOptions& options);

    std::string bytes_;
    std::vector<int32_t> starts_;  // start offset of each line, then the end of the text
    std::vector<uint16_t> crc16_;
    std::vector<uint32_t> crc32_;
    std::vector<uint32_t> widths_;
    bool finalLineEnd_ = false;
    const char* lineEnd_ = "";
    CompareOptions options_;
    EntryList entries_;
};

// Two lines are the same for the merge when their hashes agree and, when no
// comparison option relaxes the comparison, their texts (without line ends)
// and whether they have a line end agree byte for byte.
bool sameLine(const MergeText& a, int32_t i, const MergeText& b, int32_t j);
