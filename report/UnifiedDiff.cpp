// The unified diff writer. First the context groups are found (see the
// header); the changes are the gaps between them. Changes closer than twice
// the context share one hunk, as GNU diff joins them.
#include "report/UnifiedDiff.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/PairList.h"
#include "report/SideText.h"
#include "strings/ControlEscapes.h"

namespace {

// The patch lines of one side: group g holds Talve's lines
// start[g] .. start[g + 1] - 1.
struct Groups {
    std::vector<int32_t> start;  // one more entry than there are groups
    std::vector<int32_t> of;     // the group of every line

    // Cuts the lines into groups after each LF and after the last line. For "a\rb\nc" the lines
    // are "a\r", "b\n" and "c", which gives start = {0, 2, 3} and of = {0, 0, 1}. An empty text
    // leaves start = {0}, so count() is 0.
    explicit Groups(const SideText& text) {
        const int32_t n = text.lineCount();
        of.resize(static_cast<size_t>(n));
        start.push_back(0);
        for (int32_t i = 0; i < n; ++i) {
            of[static_cast<size_t>(i)] = static_cast<int32_t>(start.size()) - 1;
            std::string_view line = text.line(i);
            if ((!line.empty() && line.back() == '\n') || i + 1 == n) {
                start.push_back(i + 1);
            }
        }
    }
    int32_t count() const { return static_cast<int32_t>(start.size()) - 1; }
    int32_t length(int32_t g) const { return start[static_cast<size_t>(g) + 1] - start[static_cast<size_t>(g)]; }
};

struct ContextPair {
    int32_t left;   // group on the left
    int32_t right;  // group on the right
};

bool endsWithLf(std::string_view bytes) {
    return !bytes.empty() && bytes.back() == '\n';
}

// Finds the groups that may be written as context, walking the rows once. The result rises
// strictly on both sides, which the gap search in writeUnifiedDiff relies on.
std::vector<ContextPair> contextPairs(const std::vector<DiffRow>& rows, const SideText& left,
                                      const SideText& right, const Groups& lg, const Groups& rg,
                                      bool ignoring) {
    std::vector<ContextPair> pairs;
    const size_t n = rows.size();
    for (size_t r = 0; r < n; ++r) {
        const DiffRow& row = rows[r];
        // The range checks also protect the lookups in of below, should a row name a line the
        // loaded text does not have.
        if (row.differs || row.left < 0 || row.right < 0 || row.left >= left.lineCount() ||
            row.right >= right.lineCount()) {
            continue;
        }
        const int32_t g = lg.of[static_cast<size_t>(row.left)];
        const int32_t h = rg.of[static_cast<size_t>(row.right)];
        // A pair can only start where both lines open their groups; a row in the middle of a group
        // cannot make the group context.
        if (row.left != lg.start[static_cast<size_t>(g)] || row.right != rg.start[static_cast<size_t>(h)]) {
            continue;
        }
        if (!pairs.empty() && (g <= pairs.back().left || h <= pairs.back().right)) {
            continue;  // rows out of order would make no patch
        }
        const int32_t length = lg.length(g);
        // The second test keeps rows[r + k] below inside the vector.
        if (length != rg.length(h) || r + static_cast<size_t>(length) > n) {
            continue;
        }
        bool aligned = true;
        for (int32_t k = 1; k < length && aligned; ++k) {
            const DiffRow& next = rows[r + static_cast<size_t>(k)];
            // The following rows must be equal and step by one on both sides, so a row with a
            // missing side or a skipped line breaks the alignment.
            aligned = !next.differs && next.left == row.left + k && next.right == row.right + k;
        }
        if (!aligned) {
            continue;
        }
        std::string_view a = left.lines(row.left, length);
        std::string_view b = right.lines(row.right, length);
        // Even when ignoring, both groups must agree on having a final LF, since the
        // missing-newline marker is written from the left bytes alone and a difference there would
        // be lost.
        if (ignoring ? endsWithLf(a) == endsWithLf(b) : a == b) {
            pairs.push_back({g, h});
            // Skips the rows just used; the loop's own ++r takes the last step.
            r += static_cast<size_t>(length) - 1;
        }
    }
    return pairs;
}

// One change: left groups [l0, l1) are replaced by right groups [r0, r1).
struct Change {
    int32_t l0, l1, r0, r1;
};

// "start,count" as a unified hunk header writes a range that begins after
// `before` lines.
std::string range(int32_t before, int32_t count) {
    if (count == 1) {
        return std::to_string(before + 1);
    }
    // An empty range names the line it follows, not the next one, so a file with no lines gives
    // "0,0". With before = 4, a count of 7 gives "5,7" and a count of 1 gives "5".
    if (count == 0) {
        return std::to_string(before) + ",0";
    }
    return std::to_string(before + 1) + "," + std::to_string(count);
}

// Gathers output into pieces of about 64 KB for the sink. Once the sink refuses a piece, later
// text is dropped without calling it again, and the final flush reports the failure. The sink is
// held by reference and must outlive this object.
class Output {
public:
    explicit Output(const TextSink& sink) : sink_(sink) {}
    void add(std::string_view text) {
        buffer_.append(text.data(), text.size());
        if (buffer_.size() >= 65536) flush();
    }
    // A patch line: its marker, its bytes, and the marker for a missing
    // final newline.
    void line(char marker, std::string_view bytes) {
        buffer_ += marker;
        add(bytes);
        // The bytes bring their own LF when they have one; otherwise the "\n" that opens the
        // marker text ends the patch line.
        if (!endsWithLf(bytes)) {
            add("\n\\ No newline at end of file\n");
        }
    }
    bool flush() {
        if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }

private:
    const TextSink& sink_;
    std::string buffer_;
    bool ok_ = true;
};

}  // namespace

std::vector<DiffRow> rowsOf(CompareDocument& document) {
    std::vector<DiffRow> rows;
    rows.reserve(static_cast<size_t>(document.pairs.pairCount));
    for (int32_t i = 0; i < document.pairs.pairCount; ++i) {
        const AlignedPair* pair = document.pairs.getPair(i);
        const bool filtered = (pair->flags & kPairFiltered) != 0;
        rows.push_back({pair->left, pair->right, (pair->flags & kPairDiffers) != 0 || filtered, filtered});
    }
    return rows;
}

std::vector<DiffRow> oneSidedRows(int32_t lineCount, int side) {
    std::vector<DiffRow> rows;
    rows.reserve(static_cast<size_t>(lineCount));
    for (int32_t i = 0; i < lineCount; ++i) {
        // Any side other than 1 is taken as the right one.
        rows.push_back(side == 1 ? DiffRow{i, -1, true} : DiffRow{-1, i, true});
    }
    return rows;
}

std::string quoteDiffName(const std::string& name) {
    // Quoted C-style, as GNU diff quotes: a name with a control character
    // (C0, DEL, C1 or bidirectional, or a byte outside a well-formed UTF-8
    // sequence) or a double quote. Inside the quotes every byte above 0x7F
    // is written in octal, so no byte of the name reaches a terminal raw. A
    // backslash alone needs no quotes: GNU patch and git apply take an
    // unquoted name as it stands (a Windows label keeps its backslashes).
    bool quote = false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '"') quote = true;
    }
    if (!quote && holdsControlsUtf8(name.data(), name.size())) quote = true;
    if (!quote) {
        return name;
    }
    std::string out = "\"";
    for (unsigned char c : name) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\v': out += "\\v"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                char octal[8];
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                out += octal;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string formatDiffTime(const platform::LocalTime& time) {
    std::tm local = {};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    // Leaves it to the C library to decide whether daylight saving time applies at that moment.
    local.tm_isdst = -1;
    long offsetMinutes = 0;
    const std::time_t moment = std::mktime(&local);
    if (moment != static_cast<std::time_t>(-1)) {
        std::tm* utcParts = std::gmtime(&moment);
        if (utcParts != nullptr) {
            // Copied because gmtime returns shared static storage that later time calls may
            // overwrite.
            std::tm utc = *utcParts;
            utc.tm_isdst = local.tm_isdst;
            // Reading the UTC fields as local time shifts them by the zone offset, so the
            // difference is that offset. For 03:23 local at +0100, the UTC fields say 02:23, and
            // the two moments lie 60 minutes apart.
            const std::time_t asLocal = std::mktime(&utc);
            if (asLocal != static_cast<std::time_t>(-1)) {
                offsetMinutes = static_cast<long>(std::difftime(moment, asLocal)) / 60;
            }
        }
    }
    // The sign is split off first so that the division and remainder work on a positive number:
    // -90 minutes gives "-0130". If a conversion failed, the offset stays 0 and prints as +0000.
    const char sign = offsetMinutes < 0 ? '-' : '+';
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.000000000 %c%02ld%02ld", time.year,
                  time.month, time.day, time.hour, time.minute, time.second, sign, magnitude / 60,
                  magnitude % 60);
    return text;
}

std::string epochDiffTime() {
    return "1970-01-01 00:00:00.000000000 +0000";
}

std::string diffHeader(const std::string& name, const SideText& side) {
    return quoteDiffName(name) + "\t" + (side.hasTime ? formatDiffTime(side.time) : epochDiffTime());
}

bool writeUnifiedDiff(const std::vector<DiffRow>& rows, const SideText& left, const SideText& right,
                      const UnifiedOptions& options, const std::string& leftHeader,
                      const std::string& rightHeader, const TextSink& sink, bool* hunks) {
    if (hunks) *hunks = false;
    const Groups lg(left);
    const Groups rg(right);
    std::vector<ContextPair> pairs = contextPairs(rows, left, right, lg, rg, options.compare.relaxed());
    pairs.push_back({lg.count(), rg.count()});  // the end, as a context pair behind the last group

    std::vector<Change> changes;
    ContextPair previous{-1, -1};
    for (const ContextPair& pair : pairs) {
        if (pair.left > previous.left + 1 || pair.right > previous.right + 1) {
            changes.push_back({previous.left + 1, pair.left, previous.right + 1, pair.right});
        }
        previous = pair;
    }
    if (changes.empty()) {
        return true;
    }
    // A change is ignorable when every line of it lies on a filtered row.
    std::vector<uint8_t> leftKept(static_cast<size_t>(left.lineCount()), 0);
    std::vector<uint8_t> rightKept(static_cast<size_t>(right.lineCount()), 0);
    bool anyFiltered = false;
    for (const DiffRow& row : rows) {
        anyFiltered = anyFiltered || row.filtered;
        if (!row.differs || row.filtered) continue;
        if (row.left >= 0 && row.left < left.lineCount()) leftKept[static_cast<size_t>(row.left)] = 1;
        if (row.right >= 0 && row.right < right.lineCount()) rightKept[static_cast<size_t>(row.right)] = 1;
    }
    std::vector<uint8_t> ignorable(changes.size(), 0);
    if (anyFiltered) {
        for (size_t k = 0; k < changes.size(); ++k) {
            const Change& c = changes[k];
            bool all = true;
            for (int32_t i = lg.start[static_cast<size_t>(c.l0)]; all && i < lg.start[static_cast<size_t>(c.l1)]; ++i)
                all = !leftKept[static_cast<size_t>(i)];
            for (int32_t j = rg.start[static_cast<size_t>(c.r0)]; all && j < rg.start[static_cast<size_t>(c.r1)]; ++j)
                all = !rightKept[static_cast<size_t>(j)];
            ignorable[k] = all ? 1 : 0;
        }
    }

    Output out(sink);
    bool headerWritten = false;
    const int32_t context = std::max<int32_t>(options.context, 0);
    // Groups are taken as whole patch lines here; a context group has the
    // same index distance on both sides.
    auto groupBytes = [](const SideText& text, const Groups& groups, int32_t g) {
        return text.lines(groups.start[static_cast<size_t>(g)], groups.length(g));
    };
    size_t first = 0;
    while (first < changes.size()) {
        size_t last = first;
        // As GNU diff joins changes: an ignorable change joins the hunk
        // when it comes within the context, another within twice that.
        while (last + 1 < changes.size() &&
               changes[last + 1].l0 - changes[last].l1 < (ignorable[last + 1] ? context : 2 * context + 1)) {
            ++last;
        }
        bool onlyIgnorable = true;
        for (size_t k = first; k <= last && onlyIgnorable; ++k) onlyIgnorable = ignorable[k] != 0;
        if (onlyIgnorable) {
            first = last + 1;
            continue;
        }
        if (!headerWritten) {
            out.add("--- " + leftHeader + "\n+++ " + rightHeader + "\n");
            headerWritten = true;
            if (hunks) *hunks = true;
        }
        const int32_t lead = std::min(context, changes[first].l0);
        const int32_t l0 = changes[first].l0 - lead;
        const int32_t r0 = changes[first].r0 - lead;
        const int32_t trail = std::min(context, lg.count() - changes[last].l1);
        const int32_t l1 = changes[last].l1 + trail;
        const int32_t r1 = changes[last].r1 + trail;
        out.add("@@ -" + range(l0, l1 - l0) + " +" + range(r0, r1 - r0) + " @@\n");
        int32_t at = l0;
        for (size_t k = first; k <= last; ++k) {
            const Change& change = changes[k];
            for (; at < change.l0; ++at) out.line(' ', groupBytes(left, lg, at));
            for (int32_t g = change.l0; g < change.l1; ++g) out.line('-', groupBytes(left, lg, g));
            for (int32_t h = change.r0; h < change.r1; ++h) out.line('+', groupBytes(right, rg, h));
            at = change.l1;
        }
        for (; at < l1; ++at) out.line(' ', groupBytes(left, lg, at));
        first = last + 1;
    }
    return out.flush();
}
