// The bytes of one compared side, cut into the side's own lines: for a text
// file every line keeps the line end the file holds (CR LF, LF, a lone CR,
// none for an unterminated last line), so that a report can reproduce the
// file byte for byte. Other contents (version listings) give their line
// texts, each with an LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

class CompareSide;

class SideText {
public:
    static constexpr int kLoaded = 0;
    static constexpr int kUnreadable = -1;  // no content, a directory list, or a read failed

    // Reads what side shows. The side must be open. kLoaded or kUnreadable
    // (the text is then empty).
    [[nodiscard]] int load(CompareSide& side);
    // An empty side: no lines (a file missing on one side of a tree).
    void clear();

    int32_t lineCount() const { return static_cast<int32_t>(starts_.empty() ? 0 : starts_.size() - 1); }
    // Line i with its line end; empty outside 0 .. lineCount() - 1.
    std::string_view line(int32_t i) const;
    // The bytes of lines first .. first + count - 1, in one piece.
    std::string_view lines(int32_t first, int32_t count) const;
    // Every byte: the file's as it is, or the listing's lines.
    std::string_view bytes() const { return bytes_; }

    // The file's last write, when the side is a file.
    bool hasTime = false;
    platform::LocalTime time;

private:
    std::string bytes_;
    std::vector<size_t> starts_;  // start of every line, then the size; empty for no lines
};
