// The xz container and LZMA2 on streams composed here (uncompressed LZMA2
// chunks, so every byte is known): each check type verified, the index and
// footer compared with the blocks, every reset rule of LZMA2 enforced, and
// the checksums against their published check values.
#include "zip/XzDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zip/Crc32.h"
#include "zip/Crc64.h"
#include "zip/DecoderIo.h"
#include "zip/Lzma2Decoder.h"
#include "zip/Sha256.h"

namespace {

class MemoryIo : public DecoderIo {
public:
    // Writes cannot fail here, so an output failure reported in these tests comes from the output
    // limit.
    explicit MemoryIo(const std::string& input) : input_(input) {}
    std::string output;

protected:
    // Near the end a read is cut to what is left, and at the end it returns 0. at_ never passes
    // input_.size(), so the subtraction cannot wrap.
    int32_t readInput(uint8_t* buffer, int32_t count) override {
        const size_t n = std::min<size_t>(static_cast<size_t>(count), input_.size() - at_);
        std::memcpy(buffer, input_.data() + at_, n);
        at_ += n;
        return static_cast<int32_t>(n);
    }
    bool writeOutput(const uint8_t* data, int32_t count) override {
        output.append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
        return true;
    }

private:
    std::string input_;
    size_t at_ = 0;
};

void le32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
// Seven bits go into a byte, lowest first, with the high bit set on all but the last byte: 300
// becomes AC 02. Zero still takes one byte.
void number(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// LZMA2 data of uncompressed chunks holding text, then the end chunk.
std::string storedLzma2(const std::string& text, bool resetFirst = true) {
    std::string out;
    for (size_t at = 0; at < text.size(); at += 65536) {
        const size_t n = std::min<size_t>(65536, text.size() - at);
        // Control byte 1 is a stored chunk that resets the dictionary, 2 one that does not. With
        // resetFirst false the data starts without a reset, which the decoder must refuse.
        out += static_cast<char>(at == 0 && resetFirst ? 0x01 : 0x02);
        // The chunk size is stored less one, high byte first, so a full 65536 bytes fits as FF FF
        // and 10 bytes read 00 09.
        out += static_cast<char>((n - 1) >> 8);
        out += static_cast<char>((n - 1) & 0xFF);
        out.append(text, at, n);
    }
    out += '\0';
    return out;
}

// Type 0 and types not handled here give an empty check.
std::string checkOf(int type, const std::string& data) {
    std::string out;
    if (type == 1) le32(out, Crc32::of(data.data(), data.size()));
    if (type == 4) {
        const uint64_t c = Crc64::of(data.data(), data.size());
        le32(out, static_cast<uint32_t>(c));
        le32(out, static_cast<uint32_t>(c >> 32));
    }
    if (type == 10) {
        Sha256 sha;
        sha.update(data.data(), data.size());
        uint8_t digest[32];
        sha.finish(digest);
        out.assign(reinterpret_cast<char*>(digest), 32);
    }
    return out;
}

// An xz stream of one block holding text, with the pieces a test may spoil.
struct XzStream {
    int check = 1;
    std::string filters = std::string("\x21\x01\x10", 3);  // LZMA2, dictionary 2^(16/2+12) = 1 MiB
    // Must match the number of filters encoded in the string above.
    int filterCount = 1;
    bool sizesInHeader = true;
    std::string lzma2;
    std::string text;
    // Added to the size in the index only, whose CRC is still computed afterwards, so just the
    // comparison with the block can notice it.
    int64_t indexUncompressedDelta = 0;
    bool spoilCheck = false;

    std::string bytes() const {
        // The literal is split because \xFD would take the 7 as another hex digit, and the length
        // is given because the magic ends in a NUL.
        std::string s("\xFD" "7zXZ\0", 6);
        const std::string flags{'\0', static_cast<char>(check)};
        s += flags;
        le32(s, Crc32::of(flags.data(), 2));
        // Placeholder for the header's size byte, known only after the padding.
        std::string header(1, '\0');
        // The low two bits hold the filter count less one; 0xC0 announces both the compressed and
        // the uncompressed size.
        header += static_cast<char>((filterCount - 1) | (sizesInHeader ? 0xC0 : 0));
        if (sizesInHeader) {
            number(header, lzma2.size());
            number(header, text.size());
        }
        header += filters;
        while ((header.size() + 4) % 4) header += '\0';
        // The size byte counts four-byte units, CRC included, less one. With the 10-byte text the
        // 7 header bytes are padded to 8, the CRC makes 12, and the byte is 2. It must be set
        // before the CRC that covers it.
        header[0] = static_cast<char>((header.size() + 4) / 4 - 1);
        le32(header, Crc32::of(header.data(), header.size()));
        // Everything before the LZMA2 data is a multiple of four bytes long, so padding the whole
        // string also pads the block.
        s += header + lzma2;
        while ((lzma2.size() + (s.size() - lzma2.size())) % 4) s += '\0';
        std::string c = checkOf(check, text);
        if (spoilCheck && !c.empty()) c[0] ^= 1;
        s += c;
        std::string index(1, '\0');
        number(index, 1);
        // The size in the index counts the header with its CRC, the data and the check, but not
        // the block padding: 12 + 14 + 4 = 30 for the 10-byte text.
        number(index, header.size() + lzma2.size() + c.size());
        number(index, static_cast<uint64_t>(static_cast<int64_t>(text.size()) + indexUncompressedDelta));
        while (index.size() % 4) index += '\0';
        le32(index, Crc32::of(index.data(), index.size()));
        s += index;
        std::string footer;
        le32(footer, static_cast<uint32_t>(index.size() / 4 - 1));
        footer += flags;
        std::string whole;
        // The footer's CRC stands before the bytes it covers, so those are composed first.
        le32(whole, Crc32::of(footer.data(), footer.size()));
        s += whole + footer + "YZ";
        return s;
    }
};

int decode(const std::string& bytes, std::string& output, uint64_t limit = UINT64_MAX) {
    MemoryIo io(bytes);
    EXPECT_TRUE(io.allocate());
    io.beginMember(bytes.size(), UINT64_MAX);
    io.setOutputLimit(limit);
    XzDecoder decoder(io);
    const int status = decoder.decodeMember();
    // Flushed after a failure too, so that output shows what was decoded up to that point.
    io.flushOutput();
    output = io.output;
    return status;
}

// Gives 88,890 bytes, stored as a chunk of 65,536 and one of 23,354.
std::string sampleText() {
    std::string t;
    for (int i = 0; i < 9000; ++i) t += "line " + std::to_string(i) + "\n";
    return t;  // more than one 64 KiB chunk
}

TEST(Checksums, PublishedCheckValues) {
    EXPECT_EQ(Crc64::of("123456789", 9), 0x995DC9BBDF1939FAull);
    EXPECT_EQ(Crc64::of("", 0), 0u);
    // The 56-byte message leaves no room in its 64-byte block for the SHA-256 padding and length,
    // which forces a second block.
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Fed in uneven pieces, so that block boundaries fall anywhere.
        Sha256 sha;
        // Empty input never enters the loop, so finish is also tried without an update.
        for (size_t at = 0; at < c.input.size(); at += 37) sha.update(c.input.data() + at, std::min<size_t>(37, c.input.size() - at));
        uint8_t digest[32];
        sha.finish(digest);
        char hex[65];
        for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.digest) << c.input.substr(0, 20);
    }
}

TEST(XzDecoder, EveryCheckTypeIsVerified) {
    const std::string text = sampleText();
    for (int check : {0, 1, 4, 10}) {
        SCOPED_TRACE(check);
        XzStream x;
        x.check = check;
        x.text = text;
        x.lzma2 = storedLzma2(text);
        std::string out;
        ASSERT_EQ(decode(x.bytes(), out), kXzOk);
        EXPECT_EQ(out, text);
        // Without sizes in the header, the end chunk of the LZMA2 data alone marks where the block
        // ends.
        x.sizesInHeader = false;
        ASSERT_EQ(decode(x.bytes(), out), kXzOk);
        if (check == 0) continue;
        x.spoilCheck = true;
        EXPECT_EQ(decode(x.bytes(), out), kXzBadCheck);
    }
}

TEST(XzDecoder, DamageAndUnsupportedFeaturesAreRefused) {
    const std::string text = "some text\n";
    // The cases that alter a copy of this stream get their checksums recomputed by bytes(), so the
    // refusal comes from the altered field and not from a CRC.
    XzStream base;
    base.text = text;
    base.lzma2 = storedLzma2(text);
    // The control byte 0x80 starts an LZMA chunk that relies on properties set earlier, and a
    // stored chunk sets none. The cut at 40 bytes falls right before the check: 12 of stream
    // header, 12 of block header, 14 of data and 2 of padding.
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"not xz", std::string("\xFD" "7zXY\0\0\0\0\0\0\0", 12), kXzBadHeader},
        {"index disagrees", [&] { XzStream x = base; x.indexUncompressedDelta = 1; return x.bytes(); }(), kXzBadData},
        {"header sizes disagree", [&] { XzStream x = base; x.text += "!"; return x.bytes(); }(), kXzBadData},
        {"BCJ x86 before LZMA2", [&] { XzStream x = base; x.filters = std::string("\x04\x00\x21\x01\x10", 5); x.filterCount = 2; return x.bytes(); }(), kXzUnsupportedFilter},
        {"Delta", [&] { XzStream x = base; x.filters = std::string("\x03\x01\x00", 3); return x.bytes(); }(), kXzUnsupportedFilter},
        {"check 3", [&] { XzStream x = base; x.check = 3; return x.bytes(); }(), kXzUnsupportedCheck},
        {"first chunk without a dictionary reset", [&] { XzStream x = base; x.lzma2 = storedLzma2(text, false); return x.bytes(); }(), kXzBadData},
        {"control byte 0x03", [&] { XzStream x = base; x.lzma2 = std::string("\x03\x00\x00", 3); return x.bytes(); }(), kXzBadData},
        {"an LZMA chunk without properties after a reset", [&] { XzStream x = base; x.lzma2 = storedLzma2(text); x.lzma2.insert(x.lzma2.size() - 1, std::string("\x80\x00\x00\x00\x04\x00\x00\x00\x00\x00", 10)); return x.bytes(); }(), kXzBadData},
        {"dictionary property 41", [&] { XzStream x = base; x.filters = std::string("\x21\x01\x29", 3); return x.bytes(); }(), kXzBadData},
        {"truncated", base.bytes().substr(0, 40), kXzTruncated},
        {"footer magic", [&] { std::string b = base.bytes(); b.back() = 'Q'; return b; }(), kXzBadData},
        {"padding then garbage", base.bytes() + std::string("\0\0\0\0junk", 8), kXzBadHeader},
        {"padding of three bytes", base.bytes() + std::string(3, '\0'), kXzBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(decode(c.bytes, out), c.status);
    }
    std::string out;
    // Zero padding between streams must come in multiples of four bytes. Eight are accepted, and
    // the outputs of both streams are joined.
    EXPECT_EQ(decode(base.bytes() + std::string(8, '\0') + base.bytes(), out), kXzOk);
    EXPECT_EQ(out, text + text);
}

TEST(XzDecoder, TheOutputLimitStopsDecoding) {
    const std::string text = sampleText();
    XzStream x;
    x.text = text;
    x.lzma2 = storedLzma2(text);
    std::string out;
    EXPECT_EQ(decode(x.bytes(), out, 20000), kXzOutputFailed);
    EXPECT_LE(out.size(), 20000u);
}

// The property's low bit picks a factor of 2 or 3, shifted left by half the property plus 11: 1
// gives 3 << 11 = 6144. By that rule 40 would give 2^32, which does not fit, so it stands for 2^32
// - 1.
TEST(Lzma2Decoder, DictionarySizesOfThePropertyByte) {
    uint32_t size = 0;
    ASSERT_TRUE(Lzma2Decoder::dictionarySize(0, size));
    EXPECT_EQ(size, 4096u);
    ASSERT_TRUE(Lzma2Decoder::dictionarySize(1, size));
    EXPECT_EQ(size, 6144u);
    ASSERT_TRUE(Lzma2Decoder::dictionarySize(18, size));
    EXPECT_EQ(size, 2u << 20);
    ASSERT_TRUE(Lzma2Decoder::dictionarySize(40, size));
    EXPECT_EQ(size, 0xFFFFFFFFu);
    EXPECT_FALSE(Lzma2Decoder::dictionarySize(41, size));
}

}  // namespace
