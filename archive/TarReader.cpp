// The tar reader: a small state machine over 512-byte blocks. Header blocks
// are collected whole; member data is handed on (or passed over) as it
// comes, and the special members that describe the next one are collected
// up to kMaxSpecial bytes.
#include "archive/TarReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlock = 512;
constexpr uint64_t kMaxSpecial = 1u << 20;  // a long name or a pax header

// Field offsets and widths of a header block.
constexpr size_t kName = 0, kNameWidth = 100;
constexpr size_t kSize = 124, kSizeWidth = 12;
constexpr size_t kMtime = 136, kMtimeWidth = 12;
constexpr size_t kChecksum = 148, kChecksumWidth = 8;
constexpr size_t kType = 156;
constexpr size_t kLink = 157, kLinkWidth = 100;
constexpr size_t kMagic = 257;
constexpr size_t kPrefix = 345, kPrefixWidth = 155;
constexpr size_t kSparseExtended = 482;       // old GNU sparse: more sparse blocks follow
constexpr size_t kSparseBlockExtended = 504;  // in a sparse extension block

// A field that fills its whole width has no NUL at the end, so the width ends the scan.
std::string fieldText(const uint8_t* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

bool allZero(const uint8_t* block) {
    for (size_t i = 0; i < kBlock; ++i)
        if (block[i] != 0) return false;
    return true;
}

bool checksumMatches(const uint8_t* block) {
    uint64_t stored = 0;
    if (!TarReader::parseNumber(block + kChecksum, kChecksumWidth, stored)) return false;
    // The sum with the checksum field read as blanks; old writers summed
    // signed bytes.
    uint64_t unsignedSum = 0;
    int64_t signedSum = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        const bool inField = i >= kChecksum && i < kChecksum + kChecksumWidth;
        // Eight blanks add 256 to the sum. A byte such as 0xC3 counts as 195 in the unsigned sum
        // and as -61 in the signed one, so the two differ only for headers with bytes from 0x80
        // up.
        const uint8_t b = inField ? uint8_t(' ') : block[i];
        unsignedSum += b;
        signedSum += static_cast<int8_t>(b);
    }
    return stored == unsignedSum || static_cast<int64_t>(stored) == signedSum;
}

// The bytes up to the next full block: 24 for a size of 1000, 0 for 1024. The outer remainder
// turns 512 into 0.
uint64_t padding(uint64_t size) { return (kBlock - size % kBlock) % kBlock; }

// A decimal number of a pax record, with an optional fraction (of mtime)
// that is dropped and an optional sign.
bool paxNumber(const std::string& text, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Leaves room for one more digit: v * 10 + 9 still fits into an int64_t, so neither the
        // sum nor the negation can overflow.
        if (v > (uint64_t(INT64_MAX) - 9) / 10) return false;
        v = v * 10 + uint64_t(text[i] - '0');
    }
    // Digits must be followed by the end or a fraction: "1700000000.5" gives 1700000000, "12x" is
    // refused.
    if (i < text.size() && text[i] != '.') return false;
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

}  // namespace

TarReader::TarReader(TarVisitor& visitor) : visitor_(visitor) {}

// Reads both forms of a header number, octal text and binary. The octal field "00000001750" with a
// NUL gives 1000. value is 0 at first and may hold a partial number after false, so it counts only
// on true.
bool TarReader::parseNumber(const uint8_t* field, size_t width, uint64_t& value) {
    value = 0;
    if (field[0] & 0x80) {
        // Base-256, big-endian; 0xFF starts a negative value.
        if (field[0] == 0xFF) return false;
        value = field[0] & 0x7F;
        for (size_t i = 1; i < width; ++i) {
            // The top byte must be free before the shift, or a number too large for 64 bits would
            // silently lose its high part.
            if (value > (UINT64_MAX >> 8)) return false;
            value = value << 8 | field[i];
        }
        return true;
    }
    size_t i = 0;
    while (i < width && (field[i] == ' ' || field[i] == 0)) {
        // Two NULs in a row before a digit mean that the field was left empty; this counts as 0
        // and not as an error.
        if (field[i] == 0 && i + 1 < width && field[i + 1] == 0) return true;  // an empty field
        ++i;
    }
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value > (UINT64_MAX >> 3)) return false;
        value = value << 3 | uint64_t(field[i] - '0');
    }
    // The digits end at a blank, a NUL or the field's end.
    return i == width || field[i] == ' ' || field[i] == 0;
}

bool TarReader::isHeader(const uint8_t* block, bool requireMagic) {
    if (allZero(block) || !checksumMatches(block)) return false;
    // Five letters are compared, so both the POSIX magic, with a NUL after them, and the GNU one,
    // with a blank, pass.
    return !requireMagic || std::memcmp(block + kMagic, "ustar", 5) == 0;
}

// The failure is kept in result_, so later calls of feed and finish return it again. While a
// header block is handled offset_ has not moved on yet, so failedAt_ is that block's start.
int TarReader::fail(int result) {
    failedAt_ = offset_;
    result_ = result;
    state_ = State::Done;
    return result;
}

// Later records override earlier ones with the same key, and an empty value takes the key out of
// the map passed in. False means a malformed record; those before it have been applied by then.
bool TarReader::applyPax(const std::string& records, std::map<std::string, std::string>& into) {
    size_t at = 0;
    while (at < records.size()) {
        // "LENGTH KEY=VALUE\n", LENGTH counting the whole record.
        size_t i = at;
        uint64_t length = 0;
        // The bound on length stops the digits long before the number could overflow.
        while (i < records.size() && records[i] >= '0' && records[i] <= '9' && length < kMaxSpecial)
            length = length * 10 + uint64_t(records[i++] - '0');
        if (i == at || i >= records.size() || records[i] != ' ') {
            // Zero padding after the last record is no record.
            return records.find_first_not_of('\0', at) == std::string::npos;
        }
        // The least length leaves room for the blank, one character and the newline, so the
        // subtraction below cannot wrap. In "11 path=ab" with its newline, LENGTH is 11 and the
        // record cut out is the 7 characters "path=ab".
        if (length > records.size() - at || length < i - at + 3 || records[at + length - 1] != '\n') return false;
        const std::string record = records.substr(i + 1, at + length - 1 - (i + 1));
        // Split at the first '=', so a value may contain more of them.
        const size_t equals = record.find('=');
        if (equals == std::string::npos || equals == 0) return false;
        const std::string key = record.substr(0, equals);
        const std::string value = record.substr(equals + 1);
        if (value.empty()) into.erase(key);
        else into[key] = value;
        at += length;
    }
    return true;
}

int TarReader::endSpecial() {
    switch (specialType_) {
        case 'L':
            // The text is cut at its first NUL; without one, find gives npos and the whole text is
            // taken.
            longName_ = special_.substr(0, special_.find('\0'));
            hasLongName_ = true;
            break;
        case 'K':
            longLink_ = special_.substr(0, special_.find('\0'));
            hasLongLink_ = true;
            break;
        case 'x':
            // pax_ describes the next member only and is cleared in header, whereas paxGlobal_
            // stays in force for the rest of the archive.
            if (!applyPax(special_, pax_)) return fail(kBadHeader);
            break;
        case 'g':
            if (!applyPax(special_, paxGlobal_)) return fail(kBadHeader);
            break;
        default: break;  // a volume label, a GNU dump directory: nothing to keep
    }
    special_.clear();
    state_ = State::Header;
    return kMore;
}

int TarReader::header() {
    if (allZero(block_)) {
        // Two zero blocks in a row end the archive. A single one is passed over, and the next
        // header resets the count.
        if (++zeroBlocks_ == 2) {
            state_ = State::Done;
            result_ = kEnd;
            return kEnd;
        }
        return kMore;
    }
    zeroBlocks_ = 0;
    if (!checksumMatches(block_)) return fail(kBadChecksum);

    const char type = static_cast<char>(block_[kType]);
    uint64_t size = 0, mtime = 0;
    if (!parseNumber(block_ + kSize, kSizeWidth, size)) return fail(kBadHeader);
    if (!parseNumber(block_ + kMtime, kMtimeWidth, mtime)) mtime = 0;  // before 1970: shown as unknown

    if (type == 'L' || type == 'K' || type == 'x' || type == 'g' || type == 'V' || type == 'N' || type == 'D') {
        // Collected (or, for labels and dump directories, passed over).
        const bool keep = type == 'L' || type == 'K' || type == 'x' || type == 'g';
        // The size comes from the archive, so it is bounded before that much is collected in
        // memory. Types that are passed over need no bound.
        if (keep && size > kMaxSpecial) return fail(kBadHeader);
        specialType_ = keep ? type : 0;
        special_.clear();
        dataLeft_ = size;
        padLeft_ = padding(size);
        state_ = State::Special;
        // An empty special member must be ended here, because feed ends members without data only
        // in the Data state.
        if (dataLeft_ == 0 && padLeft_ == 0) return endSpecial();
        return kMore;
    }

    TarMember m;
    m.type = type == 0 ? '0' : type;
    m.offset = offset_;
    m.mtime = static_cast<int64_t>(std::min<uint64_t>(mtime, uint64_t(INT64_MAX)));
    // The prefix field counts only with the NUL after "ustar"; the GNU format puts other fields in
    // that place.
    const bool posix = std::memcmp(block_ + kMagic, "ustar\0", 6) == 0;
    // The member's own record goes before a global one. The pointer leads into the maps, so the
    // value has to be copied before pax_ is cleared below.
    auto pax = [&](const char* key) -> const std::string* {
        auto found = pax_.find(key);
        if (found != pax_.end()) return &found->second;
        found = paxGlobal_.find(key);
        return found != paxGlobal_.end() ? &found->second : nullptr;
    };
    // The order of precedence is pax record, GNU long name, then the header's own fields. A prefix
    // of "usr/share" and a name of "doc" give "usr/share/doc".
    if (const std::string* path = pax("path")) {
        m.name = *path;
    } else if (hasLongName_) {
        m.name = longName_;
    } else {
        m.name = fieldText(block_ + kName, kNameWidth);
        const std::string prefix = posix ? fieldText(block_ + kPrefix, kPrefixWidth) : std::string();
        if (!prefix.empty()) m.name = prefix + "/" + m.name;
    }
    if (const std::string* link = pax("linkpath")) m.linkName = *link;
    else if (hasLongLink_) m.linkName = longLink_;
    else m.linkName = fieldText(block_ + kLink, kLinkWidth);
    // Has to come before dataLeft_ is set: a wrong size would make the reader look for the next
    // header in the wrong place.
    if (const std::string* paxSize = pax("size")) {
        int64_t v = 0;
        if (!paxNumber(*paxSize, v) || v < 0) return fail(kBadHeader);
        size = static_cast<uint64_t>(v);
    }
    if (const std::string* paxTime = pax("mtime")) {
        int64_t v = 0;
        if (paxNumber(*paxTime, v)) m.mtime = v;
    }
    // These described this one member. Left in place, they would rename the next.
    pax_.clear();
    hasLongName_ = hasLongLink_ = false;
    longName_.clear();
    longLink_.clear();

    // Links, devices and FIFOs have no data, whatever their size says.
    if (m.type == '1' || m.type == '2' || m.type == '3' || m.type == '4' || m.type == '6') size = 0;
    m.size = size;
    current_ = m;
    dataLeft_ = size;
    padLeft_ = padding(size);
    // The extra blocks lie between the header and the data and are not counted in the size, so
    // they are passed over in a state of their own.
    const bool sparseExtended = m.type == 'S' && block_[kSparseExtended] != 0;

    const int answer = visitor_.member(m);
    if (answer == TarVisitor::kStop) {
        state_ = State::Done;
        result_ = kStopped;
        return kStopped;
    }
    // Without kData the bytes are still counted off, but neither data nor memberEnd is called.
    wanted_ = answer == TarVisitor::kData;
    // feed ends a member without data at once.
    state_ = sparseExtended ? State::SparseExtension : State::Data;
    return kMore;
}

// Takes pieces of arbitrary length and keeps its place between calls. Once result_ is no longer
// kMore, further bytes are ignored and the same result comes back; a call with n at 0 just asks
// for it.
int TarReader::feed(const uint8_t* bytes, size_t n) {
    while (n > 0 && result_ == kMore) {
        if (state_ == State::Header || state_ == State::SparseExtension) {
            // A block may be spread over several calls: of pieces of 300 and 400 bytes, the second
            // gives 212 to complete the header, and its other 188 go on to the next state.
            const size_t piece = std::min(n, kBlock - held_);
            std::memcpy(block_ + held_, bytes, piece);
            held_ += piece;
            bytes += piece;
            n -= piece;
            if (held_ < kBlock) break;
            held_ = 0;
            if (state_ == State::SparseExtension) {
                if (block_[kSparseBlockExtended] == 0) state_ = State::Data;
            } else {
                // The return value is not needed, as header leaves its outcome in result_ and
                // state_.
                header();
            }
            // Moved on after header, which takes offset_ as the start of the block both for the
            // member and for a failure.
            offset_ += kBlock;
            // A member without data would otherwise wait in the Data state with nothing to count
            // down. Both a header and the last sparse block can lead here.
            if (state_ == State::Data && dataLeft_ == 0 && padLeft_ == 0) {
                state_ = State::Header;
                if (wanted_ && !visitor_.memberEnd()) {
                    state_ = State::Done;
                    result_ = kStopped;
                }
            }
            continue;
        }
        if (state_ == State::Done) break;
        // Data of a member or of a special member, then its padding.
        if (dataLeft_ > 0) {
            // The minimum is taken in 64 bits, since dataLeft_ may be larger than a size_t holds.
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, dataLeft_));
            if (state_ == State::Special) {
                if (specialType_) special_.append(reinterpret_cast<const char*>(bytes), piece);
            } else if (wanted_ && !visitor_.data(bytes, piece)) {
                state_ = State::Done;
                result_ = kStopped;
                break;
            }
            dataLeft_ -= piece;
            bytes += piece;
            n -= piece;
            offset_ += piece;
        } else {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, padLeft_));
            padLeft_ -= piece;
            bytes += piece;
            n -= piece;
            offset_ += piece;
        }
        // A member ends only after its padding, so one of 1000 bytes gets its memberEnd when the
        // 24 bytes behind them have come too. An archive cut within them gives none.
        if (dataLeft_ == 0 && padLeft_ == 0) {
            if (state_ == State::Special) {
                endSpecial();
            } else {
                state_ = State::Header;
                if (wanted_ && !visitor_.memberEnd()) {
                    state_ = State::Done;
                    result_ = kStopped;
                }
            }
        }
    }
    return result_;
}

// To be called once no more bytes follow. An archive without its two zero blocks is accepted when
// it stops exactly between members; a partly filled block or data still owed means that it was cut
// off.
int TarReader::finish() {
    if (result_ != kMore) return result_;
    if (state_ == State::Header && held_ == 0) {
        result_ = kEnd;
        return kEnd;
    }
    failedAt_ = offset_;
    result_ = kTruncated;
    return kTruncated;
}
