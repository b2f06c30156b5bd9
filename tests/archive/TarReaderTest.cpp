// The tar reader on streams composed here block by block: octal and
// base-256 numbers, sizes beyond 8 GiB (base-256 and pax), pax and GNU long
// names and links, the ustar prefix, checksums (unsigned and signed sums),
// the end blocks, and the same result whatever pieces the stream comes in.
#include "archive/TarReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One 512-byte header; the checksum is filled in last.
struct Header {
    // Fields that are not put stay NUL. Every setter must keep the length at 512, because sealed()
    // sums the whole string and readers expect full blocks.
    std::string block = std::string(512, '\0');

    // Eight bytes are copied from magic, so a caller must pass at least that many readable ones.
    // The default literal is split because "\000" would be read as a single octal escape, not as a
    // NUL and two digits.
    Header(const std::string& name, char type, uint64_t size, const char* magic = "ustar\0" "00") {
        put(0, name.substr(0, 100));
        put(100, "0000644");
        put(108, "0000000");
        put(116, "0000000");
        octal(124, 12, size);
        octal(136, 12, 1700000000);
        block[156] = type;
        std::memcpy(&block[257], magic, 8);
    }
    // Overwrites in place without a bounds check, so at plus the text's length must stay within
    // 512. Bytes behind the text keep their old value: "12z" put over a zero size field gives
    // "12z00000000" and its NUL.
    Header& put(size_t at, const std::string& text) {
        std::memcpy(&block[at], text.data(), text.size());
        return *this;
    }
    Header& octal(size_t at, size_t width, uint64_t value) {
        char text[32];
        // Writes width - 1 digits with leading zeros, then a NUL: size 3 in 12 bytes is
        // "00000000003". Eleven digits end just below 8 GiB; a larger value would lose its last
        // digits here, hence base256().
        std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
        block.replace(at, width, std::string(text, width - 1) + '\0');
        return *this;
    }
    Header& base256(size_t at, size_t width, uint64_t value) {
        block[at] = static_cast<char>(0x80);
        for (size_t i = 1; i < width; ++i) {
            // The value is stored big-endian behind the marker byte. With width 12 the shifts run
            // from 80 down to 0; those of 64 and more get a zero byte, since shifting a 64-bit
            // value that far is undefined.
            const size_t shift = 8 * (width - 1 - i);
            block[at + i] = static_cast<char>(shift < 64 ? value >> shift : 0);
        }
        return *this;
    }
    // Seals a copy, so block itself keeps an empty checksum field; the bad checksum case uses
    // block directly for that reason.
    std::string sealed(bool signedSum = false) const {
        std::string b = block;
        // The checksum is defined with its own field read as eight blanks, so these must be in
        // place before the sum is taken.
        std::memset(&b[148], ' ', 8);
        long sum = 0;
        // The two sums differ only for bytes from 0x80 up: 0xE9 counts 233 unsigned but -23
        // signed. A header in plain ASCII cannot tell them apart.
        for (char c : b) sum += signedSum ? static_cast<signed char>(c) : static_cast<unsigned char>(c);
        char text[8];
        std::snprintf(text, sizeof text, "%06lo", sum & 0777777);
        std::memcpy(&b[148], text, 6);
        b[154] = '\0';
        b[155] = ' ';
        return b;
    }
};

// The outer remainder keeps whole blocks unpadded: 3 bytes get 509 zeros, while 512 bytes or none
// get nothing.
std::string padded(const std::string& data) { return data + std::string((512 - data.size() % 512) % 512, '\0'); }
const std::string kEnd(1024, '\0');

std::string paxRecord(const std::string& key, const std::string& value) {
    const std::string body = " " + key + "=" + value + "\n";
    // A record's length counts its own digits, so it is raised until it fits. For mtime=1234.5 the
    // body has 14 bytes: 15 fails, as two digits make 16, and 16 holds, giving "16 mtime=1234.5".
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) ++length;
    return std::to_string(length) + body;
}

struct Seen {
    std::string name, link;
    char type;
    uint64_t size;
    std::string data;
};

class Recorder : public TarVisitor {
public:
    int member(const TarMember& m) override {
        seen.push_back({m.name, m.linkName, m.type, m.size, ""});
        // The member is recorded before the answer is chosen, so the one that stops the reading is
        // in seen too: stopAt 2 leaves three entries. With -1 the reading is never stopped.
        return stopAt >= 0 && static_cast<int>(seen.size()) > stopAt ? kStop : kData;
    }
    bool data(const uint8_t* bytes, size_t n) override {
        // One member's data may arrive in several calls, so it is appended to the entry that
        // member() pushed last. A call before any member() would have no entry to go to.
        seen.back().data.append(reinterpret_cast<const char*>(bytes), n);
        return true;
    }
    std::vector<Seen> seen;
    int stopAt = -1;
};

// Feeds the stream in pieces, the last one perhaps shorter, until the reader answers something
// other than kMore. finish() is asked only if the input ran out first. A piece of 0 would never
// advance.
int readWhole(const std::string& stream, Recorder& recorder, size_t piece) {
    TarReader reader(recorder);
    int result = TarReader::kMore;
    for (size_t at = 0; at < stream.size() && result == TarReader::kMore; at += piece)
        result = reader.feed(reinterpret_cast<const uint8_t*>(stream.data()) + at, std::min(piece, stream.size() - at));
    return result == TarReader::kMore ? reader.finish() : result;
}

TEST(TarReader, LongNamesPrefixesAndPaxRecordsNameTheMember) {
    // 159 characters, more than the header's 100-byte name field holds.
    const std::string longName = std::string(150, 'n') + "/file.txt";
    std::string stream;
    // GNU long name and long link before a symbolic link.
    const std::string gnu = "ustar  \0";
    // The size of a long-name member includes the closing NUL, hence the + 1 here and 201 for 200
    // characters below.
    stream += Header("././@LongLink", 'L', longName.size() + 1, gnu.c_str()).sealed() + padded(longName + '\0');
    stream += Header("././@LongLink", 'K', 201, gnu.c_str()).sealed() + padded(std::string(200, 't') + '\0');
    stream += Header("cut", '2', 0, gnu.c_str()).sealed();
    // A ustar prefix; a GNU header's bytes at that place are no prefix.
    stream += Header("name.c", '0', 3).put(345, "some/prefix").sealed() + padded("abc");
    stream += Header("gnu.c", '0', 2, gnu.c_str()).put(345, "atime-bytes").sealed() + padded("de");
    // pax: path and size for the next member only; a global record for all.
    const std::string pax = paxRecord("path", "pax/\xc3\xa9t\xc3\xa9.txt") + paxRecord("size", "5");
    stream += Header("PaxHeaders/x", 'x', pax.size()).sealed() + padded(pax);
    // The header claims 999 bytes, which would take two blocks, but only one follows. A reader
    // that ignored the pax size of 5 would swallow the next header as data.
    stream += Header("ignored", '0', 999).sealed() + padded("hello");
    const std::string global = paxRecord("mtime", "1234.5");
    stream += Header("GlobalHead", 'g', global.size()).sealed() + padded(global);
    stream += Header("after.txt", '0', 0).sealed();
    stream += kEnd;

    // Pieces of 7 do not divide 512, so their borders fall at shifting places in headers and data;
    // 1 splits everything, and the last size passes the stream in one call.
    for (size_t piece : {size_t(1), size_t(7), size_t(512), stream.size()}) {
        SCOPED_TRACE(piece);
        Recorder r;
        ASSERT_EQ(readWhole(stream, r, piece), TarReader::kEnd);
        // Nine headers are in the stream; the L, K, x and g ones only describe others and must not
        // reach the visitor.
        ASSERT_EQ(r.seen.size(), 5u);
        EXPECT_EQ(r.seen[0].name, longName);
        EXPECT_EQ(r.seen[0].link, std::string(200, 't'));
        EXPECT_EQ(r.seen[0].type, '2');
        EXPECT_EQ(r.seen[1].name, "some/prefix/name.c");
        EXPECT_EQ(r.seen[1].data, "abc");
        EXPECT_EQ(r.seen[2].name, "gnu.c");
        EXPECT_EQ(r.seen[3].name, "pax/\xc3\xa9t\xc3\xa9.txt");
        EXPECT_EQ(r.seen[3].size, 5u);
        EXPECT_EQ(r.seen[3].data, "hello");
        EXPECT_EQ(r.seen[4].name, "after.txt");
    }
}

// A member larger than 8 GiB, as base-256 (GNU) and as a pax size: the
// reader passes over its data and finds the next header after it.
TEST(TarReader, SizesBeyondEightGigabytes) {
    // Eleven octal digits hold at most 8 GiB - 1. The extra 5 bytes also make the data end inside
    // a block.
    const uint64_t huge = (uint64_t(8) << 30) + 5;
    const std::string zeros(1u << 20, '\0');
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "base-256" : "pax");
        std::string head;
        if (form == 0) {
            head = Header("big.img", '0', 0).base256(124, 12, huge).sealed();
        } else {
            const std::string pax = paxRecord("size", std::to_string(huge));
            head = Header("PaxHeaders/big", 'x', pax.size()).sealed() + padded(pax) + Header("big.img", '0', 0).sealed();
        }
        // Answers kSkip and only notes sizes, so nothing of the huge member is kept.
        class Counter : public TarVisitor {
        public:
            int member(const TarMember& m) override {
                sizes.push_back(m.size);
                return kSkip;
            }
            std::vector<uint64_t> sizes;
        } counter;
        TarReader reader(counter);
        ASSERT_EQ(reader.feed(reinterpret_cast<const uint8_t*>(head.data()), head.size()), TarReader::kMore);
        // Rounded up to whole blocks: 5 bytes over need 507 more, giving 8 GiB + 512.
        const uint64_t data = huge + (512 - huge % 512) % 512;
        // The same 1 MiB buffer is fed 8192 times, then 512 bytes of it. These zeros look like end
        // blocks, so a reader that lost count would answer kEnd instead of kMore.
        for (uint64_t at = 0; at < data; at += zeros.size()) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), data - at));
            ASSERT_EQ(reader.feed(reinterpret_cast<const uint8_t*>(zeros.data()), n), TarReader::kMore);
        }
        const std::string tail = Header("next.txt", '0', 0).sealed() + kEnd;
        EXPECT_EQ(reader.feed(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()), TarReader::kEnd);
        // The second size is 0, so the huge size was not carried over to the next member.
        EXPECT_EQ(counter.sizes, (std::vector<uint64_t>{huge, 0}));
    }
}

TEST(TarReader, NumbersAreOctalTextOrBase256) {
    // Fields are built with explicit lengths because they contain NULs. 01750 is 1000 in decimal;
    // an 8 or a letter among the digits makes the field invalid, while an all-NUL field counts as
    // 0.
    struct Case {
        std::string field;
        bool ok;
        uint64_t value;
    } cases[] = {
        {std::string("00000001750\0", 12), true, 01750},
        {std::string("     1750 \0\0", 12), true, 01750},
        {std::string("1750", 4) + std::string(8, '\0'), true, 01750},
        {std::string(12, '\0'), true, 0},
        {std::string("00000001758\0", 12), false, 0},
        {std::string("12x4\0\0\0\0\0\0\0\0", 12), false, 0},
        {std::string("\x80\0\0\0\0\0\0\x02\0\0\0\x05", 12), true, (uint64_t(2) << 32) + 5},
        {std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 12), false, 0},  // negative
        {std::string("\x80\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 12), false, 0},  // past 64 bits
        {std::string("77777777777777777777777", 23) + '\0', false, 0},                     // past 64 bits
    };
    for (const Case& c : cases) {
        // Starts at 99 so that a valid zero field passes only if the parser really stored 0. After
        // a failure the value is not looked at.
        uint64_t value = 99;
        const bool ok = TarReader::parseNumber(reinterpret_cast<const uint8_t*>(c.field.data()), c.field.size(), value);
        EXPECT_EQ(ok, c.ok) << c.field;
        if (c.ok) EXPECT_EQ(value, c.value) << c.field;
    }
}

TEST(TarReader, ChecksumsEndsAndDamage) {
    const std::string good = Header("a.txt", '0', 1).sealed() + padded("x");
    // members counts the member() calls before the end or the error. The member cut in its data is
    // counted, as its header was whole; one with a bad header is not.
    struct Case {
        const char* what;
        std::string stream;
        int result;
        size_t members;
    } cases[] = {
        {"two end blocks", good + kEnd, TarReader::kEnd, 1},
        {"the input ends at a header", good, TarReader::kEnd, 1},
        {"one end block, then the input ends", good + std::string(512, '\0'), TarReader::kEnd, 1},
        {"signed sum", Header("\xe9t\xe9.txt", '0', 0).sealed(true) + kEnd, TarReader::kEnd, 1},
        {"bad checksum", good + Header("b.txt", '0', 0).put(1, "Z").block + kEnd, TarReader::kBadChecksum, 1},
        {"cut in the data", good + Header("b.txt", '0', 600).sealed() + std::string(100, 'y'),
         TarReader::kTruncated, 2},
        {"cut in a header", good + std::string(100, 'h'), TarReader::kTruncated, 1},
        {"bad size field", Header("a", '0', 0).put(124, "12z").sealed(), TarReader::kBadHeader, 0},
        {"bad pax record", Header("p", 'x', 9).sealed() + padded("9 nokey\n\n") + good, TarReader::kBadHeader, 0},
        {"pax record longer than its data", Header("p", 'x', 12).sealed() + padded("99 path=x\n\0\0"),
         TarReader::kBadHeader, 0},
        {"a link's size is no data", Header("l", '1', 5000).put(157, "a.txt").sealed() + good + kEnd, TarReader::kEnd, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        // Pieces of 100 bytes do not divide 512, so each whole header is put together from several
        // calls.
        EXPECT_EQ(readWhole(c.stream, r, 100), c.result);
        EXPECT_EQ(r.seen.size(), c.members);
    }
}

TEST(TarReader, AVisitorStopsTheReading) {
    std::string stream;
    for (int i = 0; i < 5; ++i) stream += Header("m" + std::to_string(i), '0', 3).sealed() + padded("abc");
    stream += kEnd;
    Recorder r;
    r.stopAt = 2;
    EXPECT_EQ(readWhole(stream, r, 50), TarReader::kStopped);
    // The third member was announced and stopped the reading; the last two were never reached.
    EXPECT_EQ(r.seen.size(), 3u);
    EXPECT_TRUE(TarReader::isHeader(reinterpret_cast<const uint8_t*>(stream.data()), true));
    EXPECT_FALSE(TarReader::isHeader(reinterpret_cast<const uint8_t*>(kEnd.data()), false));
}

}  // namespace
