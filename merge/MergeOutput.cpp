// Writing the merged text with conflict markers.
#include "merge/MergeOutput.h"

namespace {

// Turns the chunks of a finished merge into one text. formatMerge settles the line end, then walks
// the chunks in order and hands their line ranges to a Writer, which appends to a single string
// and counts marker-like lines in the shared statistics as it goes. The string is moved out at the
// end, so a Writer serves one merge.
constexpr int kMarkerSize = 7;

class Writer {
public:
    Writer(const char* lineEnd, MergeOutputStats& stats) : lineEnd_(lineEnd), stats_(stats) {}

    // Line i of text; own: the left side's, copied as it is.
    void line(const MergeText& text, int32_t i, bool own) {
        const std::string_view content = text.content(i);
        if (looksLikeMarker(content)) ++stats_.markerLines;
        if (own) {
            out_.append(text.whole(i));
        } else {
            out_.append(content);
            // A final line without an end stays without one here; marker() supplies it when a
            // marker follows.
            if (text.hasLineEnd(i)) out_.append(lineEnd_);
        }
    }
    void lines(const MergeText& text, int32_t from, int32_t to, bool own) {
        for (int32_t i = from; i < to; ++i) line(text, i, own);
    }
    // A marker line; the text before it is ended first when it has no end.
    void marker(char c, const std::string& label) {
        // Without this the marker would continue the unended line and no longer stand at a line
        // start. Empty output is left alone, so no blank line precedes a leading marker.
        if (!out_.empty() && out_.back() != '\n') out_.append(lineEnd_);
        out_.append(static_cast<size_t>(kMarkerSize), c);
        if (!label.empty()) {
            out_.push_back(' ');
            out_.append(label);
        }
        out_.append(lineEnd_);
    }
    std::string take() { return std::move(out_); }

    void reserve(size_t n) { out_.reserve(n); }

private:
    const char* lineEnd_;
    MergeOutputStats& stats_;
    std::string out_;
};

}  // namespace

const char* mergeLineEnd(const MergeText& base, const MergeText& left, const MergeText& right) {
    // lineEnd() is an empty string when no line of that text has an end, so testing its first
    // character moves on to the next input.
    if (*left.lineEnd()) return left.lineEnd();
    if (*base.lineEnd()) return base.lineEnd();
    if (*right.lineEnd()) return right.lineEnd();
    return "\n";
}

bool looksLikeMarker(std::string_view line) {
    if (line.size() < static_cast<size_t>(kMarkerSize)) return false;
    const char c = line[0];
    if (c != '<' && c != '=' && c != '>' && c != '|') return false;
    for (int k = 1; k < kMarkerSize; ++k) {
        if (line[static_cast<size_t>(k)] != c) return false;
    }
    // Eight '<' in a row are no marker, because the character at index 7 must then be a blank or a
    // tab.
    return line.size() == static_cast<size_t>(kMarkerSize) || line[kMarkerSize] == ' ' ||
           line[kMarkerSize] == '\t';
}

std::string formatMerge(const ThreeWayMerge& merge, const MergeText& base, const MergeText& left,
                        const MergeText& right, const MergeLabels& labels, ConflictStyle style,
                        MergeOutputStats* stats) {
    MergeOutputStats local;
    // The Writer needs somewhere to count even when the caller passes null.
    MergeOutputStats& counts = stats ? *stats : local;
    counts = MergeOutputStats();
    Writer out(mergeLineEnd(base, left, right), counts);
    out.reserve(left.bytes().size() + right.bytes().size() / 8);
    for (const MergeChunk& chunk : merge.chunks()) {
        switch (chunk.kind) {
        case ChunkKind::Unchanged:
        case ChunkKind::LeftOnly:
        case ChunkKind::BothSame:
            // Under relaxing options the sides may differ in bytes here, and the left spelling
            // wins.
            out.lines(left, chunk.leftStart, chunk.leftEnd, true);
            break;
        case ChunkKind::RightOnly:
            out.lines(right, chunk.rightStart, chunk.rightEnd, false);
            break;
        case ChunkKind::Conflict:
            ++counts.conflicts;
            out.marker('<', labels.left);
            out.lines(left, chunk.leftStart, chunk.leftEnd, true);
            if (style == ConflictStyle::Diff3) {
                out.marker('|', labels.base);
                out.lines(base, chunk.baseStart, chunk.baseEnd, false);
            }
            out.marker('=', std::string());
            out.lines(right, chunk.rightStart, chunk.rightEnd, false);
            out.marker('>', labels.right);
            break;
        }
    }
    return out.take();
}
