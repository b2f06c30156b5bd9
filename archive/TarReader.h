// The reader of tar archives, fed the archive's bytes in pieces as they are
// read or decompressed. A tar archive is a sequence of 512-byte blocks: each
// member is a header block and its data, padded to a whole block; two zero
// blocks end the archive. Headers are those of ustar (a name and a prefix
// joined by '/'), of GNU tar (long names and link names in members of type
// 'L' and 'K' before the member they name, sparse extension blocks) and of
// pax (records "LENGTH KEY=VALUE\n" in a member of type 'x' for the next
// member, or 'g' for all that follow; path, linkpath, size and mtime are
// used). Numbers are octal text or, for values too large for it (sizes of 8
// GiB and more), base-256 with the high bit of the first byte set.
// Every header's checksum is verified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// One member as its headers describe it.
struct TarMember {
    std::string name;      // as stored (pax path, GNU long name, or prefix/name), '/' between names
    char type = '0';       // '0' file, '1' hard link, '2' symbolic link, '5' directory, ...
    uint64_t size = 0;     // bytes of data in the archive
    int64_t mtime = 0;     // seconds since 1970, UTC
    std::string linkName;  // the target of a link
    uint64_t offset = 0;   // offset of the header block in the tar stream
};

class TarVisitor {
public:
    // What member() answers.
    static constexpr int kSkip = 0;  // pass over the member's data
    static constexpr int kData = 1;  // give the member's data to data()
    static constexpr int kStop = 2;  // stop reading

    virtual ~TarVisitor() = default;
    virtual int member(const TarMember& member) = 0;
    // A piece of the current member's data; false stops reading.
    virtual bool data(const uint8_t* bytes, size_t n) {
        (void)bytes;
        (void)n;
        return true;
    }
    // The current member's data is over (after its last data() call).
    virtual bool memberEnd() { return true; }
};

class TarReader {
public:
    // Results of feed and finish.
    static constexpr int kMore = 0;          // go on feeding
    static constexpr int kEnd = 1;           // the end blocks were read
    static constexpr int kStopped = 2;       // the visitor stopped
    static constexpr int kBadChecksum = -1;  // a header's checksum does not match
    static constexpr int kBadHeader = -2;    // a header field, a pax record or a long name is not valid
    static constexpr int kTruncated = -3;    // the input ended inside a member (finish only)

    explicit TarReader(TarVisitor& visitor);

    // The next n bytes of the archive. Returns kMore, or the first result
    // other than kMore, which every later call repeats.
    int feed(const uint8_t* bytes, size_t n);
    // The input is over: kEnd when the archive ended properly (its end
    // blocks, or the input ending where a header would start), else the
    // result that stands or kTruncated.
    int finish();

    // Offset in the stream of the block where a failure was found.
    uint64_t failedAt() const { return failedAt_; }

    // Whether block (512 bytes) is a tar header with a matching checksum;
    // with requireMagic also carrying the ustar or GNU magic.
    static bool isHeader(const uint8_t* block, bool requireMagic);

    // The value of a numeric field: octal text or base-256. False for a
    // field that is neither, or a negative or too large value.
    static bool parseNumber(const uint8_t* field, size_t width, uint64_t& value);

private:
    enum class State { Header, Data, Extension, Special, SparseExtension, Done };

    int header();
    int endSpecial();
    bool applyPax(const std::string& records, std::map<std::string, std::string>& into);
    int fail(int result);

    TarVisitor& visitor_;
    State state_ = State::Header;
    int result_ = kMore;
    uint8_t block_[512];
    size_t held_ = 0;          // bytes in block_
    uint64_t offset_ = 0;      // stream offset of block_'s start
    uint64_t failedAt_ = 0;
    int zeroBlocks_ = 0;       // consecutive zero blocks seen

    // The member whose data is being read.
    TarMember current_;
    bool wanted_ = false;      // its data goes to the visitor
    uint64_t dataLeft_ = 0;    // bytes of data not yet read
    uint64_t padLeft_ = 0;     // padding bytes after the data

    // A special member's data being collected ('L', 'K', 'x', 'g').
    char specialType_ = 0;
    std::string special_;
    // What earlier special members said about the next one, and the pax
    // globals.
    std::string longName_, longLink_;
    bool hasLongName_ = false, hasLongLink_ = false;
    std::map<std::string, std::string> pax_, paxGlobal_;
};
