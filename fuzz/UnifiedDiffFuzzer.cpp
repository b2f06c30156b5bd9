// Fuzz target: the unified diff writer on decoded text. Two halves of the
// input are loaded as text files (any encoding the loader detects: ANSI,
// UTF-8, a BOM, UTF-16), compared, and the patch is written from the rows
// and the files' bytes, as talve-cli does. The patch must be well formed
// (every line ends in LF; hunk ranges count the lines that follow), apply
// to the left file, and without an ignore option give the right file byte
// for byte, with a hunk exactly when the bytes differ. A name taken from the
// input is quoted for a header: a quoted name holds no control character
// nor a byte above 0x7F and reads back as the name; an unquoted one needed
// no quotes. Its escapes for the console hold no control either.
//
// Input: byte 0: option bits 0x78 (ignore case, spaces, trailing blanks,
// expand tabs) and the context (bits 0-1); byte 1: the name's length (low
// 6 bits); the name; the rest split in two halves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "fuzz/FuzzSupport.h"
#include "report/SideText.h"
#include "report/UnifiedDiff.h"
#include "sides/CompareSide.h"
#include "strings/ControlEscapes.h"

namespace {

std::vector<std::string_view> patchLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

// "l" or "l,n" of a hunk header.
bool parseRange(std::string_view text, long& start, long& count) {
    size_t i = 0;
    start = 0;
    count = 1;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') start = start * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == ',') {
        ++i;
        count = 0;
        if (i >= text.size()) return false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') count = count * 10 + (text[i++] - '0');
    }
    return i == text.size();
}

// Applies the patch to the left bytes as GNU patch would, strictly: every
// context and deleted line must be the left's. False when it does not apply
// or is malformed.
bool applyPatch(std::string_view patch, std::string_view left, std::string& result) {
    const std::vector<std::string_view> source = patchLines(left);
    const std::vector<std::string_view> lines = patchLines(patch);
    for (std::string_view line : lines)
        if (line.empty() || line.back() != '\n') return false;
    if (lines.empty()) {
        result.assign(left);
        return true;
    }
    if (lines.size() < 3 || lines[0].substr(0, 4) != "--- " || lines[1].substr(0, 4) != "+++ ") return false;
    size_t at = 0;  // next source line not yet copied
    size_t i = 2;
    result.clear();
    while (i < lines.size()) {
        std::string_view head = lines[i++];
        if (head.substr(0, 4) != "@@ -") return false;
        const size_t plus = head.find(" +", 4);
        const size_t end = head.find(" @@\n", plus == std::string_view::npos ? 4 : plus);
        if (plus == std::string_view::npos || end == std::string_view::npos) return false;
        long oldStart, oldCount, newStart, newCount;
        if (!parseRange(head.substr(4, plus - 4), oldStart, oldCount) ||
            !parseRange(head.substr(plus + 2, end - plus - 2), newStart, newCount))
            return false;
        const size_t first = static_cast<size_t>(oldCount == 0 ? oldStart : oldStart - 1);
        if (first < at || first > source.size()) return false;
        for (; at < first; ++at) result.append(source[at]);
        long seenOld = 0, seenNew = 0;
        while (i < lines.size() && lines[i].substr(0, 2) != "@@") {
            std::string_view line = lines[i++];
            const char marker = line[0];
            if (marker != ' ' && marker != '-' && marker != '+') return false;
            std::string text(line.substr(1));
            // A "\ No newline" behind a line takes its LF off.
            if (i < lines.size() && lines[i] == "\\ No newline at end of file\n") {
                text.pop_back();
                ++i;
            }
            if (marker == ' ' || marker == '-') {
                if (at >= source.size() || source[at] != text) return false;
                ++at;
                ++seenOld;
            }
            if (marker == ' ' || marker == '+') {
                result += text;
                ++seenNew;
            }
        }
        if (seenOld != oldCount || seenNew != newCount) return false;
    }
    for (; at < source.size(); ++at) result.append(source[at]);
    return true;
}

bool quotedNameReadsBack(const std::string& name, const std::string& quoted) {
    if (quoted.empty() || quoted[0] != '"') {
        return quoted == name && name.find('"') == std::string::npos && !holdsControlsUtf8(name.data(), name.size());
    }
    if (quoted.size() < 2 || quoted.back() != '"') return false;
    std::string back;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(quoted[i]);
        if (c < 0x20 || c >= 0x7F || c == '"') return false;
        if (c != '\\') {
            back += static_cast<char>(c);
            continue;
        }
        if (++i + 1 >= quoted.size()) return false;
        const char e = quoted[i];
        switch (e) {
        case '\\': back += '\\'; break;
        case '"': back += '"'; break;
        case 't': back += '\t'; break;
        case 'n': back += '\n'; break;
        case 'r': back += '\r'; break;
        case 'a': back += '\a'; break;
        case 'b': back += '\b'; break;
        case 'f': back += '\f'; break;
        case 'v': back += '\v'; break;
        default: {
            if (i + 2 >= quoted.size()) return false;
            int value = 0;
            for (int k = 0; k < 3; ++k) {
                const char d = quoted[i + static_cast<size_t>(k)];
                if (d < '0' || d > '7') return false;
                value = value * 8 + (d - '0');
            }
            back += static_cast<char>(value);
            i += 2;
        }
        }
    }
    return back == name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 64 * 1024) return 0;
    const uint32_t options = data[0] & static_cast<uint32_t>(kCompareOptionBits);
    const int32_t context = data[0] & 0x03;
    size_t nameLength = data[1] & 0x3F;
    data += 2;
    size -= 2;
    if (nameLength > size) nameLength = size;
    const std::string name(reinterpret_cast<const char*>(data), nameLength);
    data += nameLength;
    size -= nameLength;

    // The header quoting and the console escapes of a name.
    if (!quotedNameReadsBack(name, quoteDiffName(name))) __builtin_trap();
    const std::string utf8 = escapedControlsUtf8(name.data(), name.size());
    const std::string ansi = escapedControls(name.data(), name.size());
    if (holdsControlsUtf8(utf8.data(), utf8.size()) || holdsControls(ansi.data(), ansi.size())) __builtin_trap();

    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    const size_t half = size / 2;
    files.addFile("left.txt", data, half);
    files.addFile("right.txt", data + half, size - half);
    const std::string leftBytes(reinterpret_cast<const char*>(data), half);
    const std::string rightBytes(reinterpret_cast<const char*>(data + half), size - half);

    CompareSide left, right;
    auto leftText = std::make_unique<TextContent>();
    auto rightText = std::make_unique<TextContent>();
    const CompareOptions compare(options, 8);
    if (leftText->loadFile("left.txt", compare, nullptr) != FileLineList::kLoaded ||
        rightText->loadFile("right.txt", compare, nullptr) != FileLineList::kLoaded)
        __builtin_trap();
    if (leftText->hashLike(*rightText, nullptr) != FileLineList::kLoaded ||
        rightText->hashLike(*leftText, nullptr) != FileLineList::kLoaded)
        __builtin_trap();
    PairList pairs;
    if (compareLists(*leftText, *rightText, pairs, nullptr, 0) != 0) __builtin_trap();
    // A UTF-16 text is told as binary by the program: no patch is written.
    const bool utf16 = leftText->encoding.isUtf16() || rightText->encoding.isUtf16();
    left.content = std::move(leftText);
    right.content = std::move(rightText);
    if (utf16) return 0;

    SideText a, b;
    if (a.load(left) != SideText::kLoaded || b.load(right) != SideText::kLoaded) __builtin_trap();
    if (a.bytes() != leftBytes || b.bytes() != rightBytes) __builtin_trap();
    std::vector<DiffRow> rows;
    for (int32_t i = 0; i < pairs.pairCount; ++i) {
        const AlignedPair* p = pairs.getPair(i);
        rows.push_back({p->left, p->right, (p->flags & kPairDiffers) != 0});
    }
    UnifiedOptions unified;
    unified.context = context;
    unified.compare = compare;
    std::string patch;
    bool hunks = false;
    const TextSink sink = [&patch](const char* bytes, size_t n) {
        patch.append(bytes, n);
        return true;
    };
    if (!writeUnifiedDiff(rows, a, b, unified, diffHeader(name, a), diffHeader(name, b), sink, &hunks))
        __builtin_trap();
    if (hunks != !patch.empty()) __builtin_trap();
    std::string patched;
    if (!applyPatch(patch, leftBytes, patched)) __builtin_trap();
    if (!unified.compare.relaxed() && (patched != rightBytes || hunks != (leftBytes != rightBytes))) __builtin_trap();
    return 0;
}
