// A tar archive, plain or compressed with gzip, bzip2 or xz (CompressedFile
// tells which by its content): the list of its members under normalised
// names, and the extraction of one member. Listing reads the whole archive
// once (a compressed one must be decompressed to find its headers) and
// computes every file's CRC-32 on the way, so that members compare by
// content like a ZIP archive's; the last listing is kept for as long as
// the file stays unchanged, so that opening folders and members does not
// read the archive again.
//
// Names are made safe to show and to pair with a folder's: '/' becomes a
// backslash, leading '/' and "./" parts and empty parts go ("/etc/passwd"
// lists as etc\passwd); ".." parts stay visible as they are. Nothing here
// writes anywhere but the destination the caller names.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ProgressMonitor;

struct TarEntry {
    std::string name;           // normalised, backslashes, no trailing separator
    bool isDirectory = false;
    bool isSymbolicLink = false;  // shown as a link; its content is the target's text
    bool isHardLink = false;      // a second name of an earlier member (its size and CRC)
    uint64_t size = 0;          // bytes of the file (of the target's text for a link)
    int64_t mtime = 0;          // seconds since 1970, UTC
    std::string linkTarget;     // a link's target as stored
    uint32_t crc = 0;           // CRC-32 of the content
    size_t ordinal = 0;         // the member's place in the archive (0 for the first)
};

struct TarListing {
    std::vector<TarEntry> entries;                  // in stored order, each name once (the last member wins)
    std::map<std::string, std::string> gitignores;  // name of each .gitignore member -> its text (at most 1 MiB)
};

class TarArchive {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = -1;     // reason says why
    static constexpr int kTooLarge = -2;   // the member reached the limit
    static constexpr int kCancelled = -3;

    explicit TarArchive(const char* path);

    // The archive's members. reason (after the archive's name in a
    // message): "is damaged (bad header checksum at byte N)", "is damaged
    // (bad header at byte N)", "is truncated", or what the decompression
    // said.
    [[nodiscard]] int list(std::shared_ptr<const TarListing>& listing, ProgressMonitor* monitor, std::string& reason);

    // Writes the member of that normalised name to destination (a fresh
    // file: opened without truncation), at most limit bytes. A symbolic
    // link gives the text of its target, a hard link the content of the
    // member it names; nothing is ever read or written through a link.
    // reason: "is too large to extract", "is damaged", "error creating
    // file: PATH", or the listing's.
    [[nodiscard]] int extract(const char* memberName, const char* destination, uint64_t limit,
                              ProgressMonitor* monitor, std::string& reason);

    // A stored name in its normalised form; isDirectory is set for a name
    // that ends in '/'. Empty for a name with nothing left (".", "/").
    static std::string normalName(const std::string& stored, bool& isDirectory);

    // Whether the file holds a tar archive: its first 512 bytes (after
    // decompression) are a header with a matching checksum and the ustar
    // or GNU magic; a header without the magic (old tar) counts when
    // allowOldHeader is true (the file is named .tar).
    static bool holdsTar(const char* path, bool allowOldHeader);

    // Forgets the kept listing (tests that rewrite an archive in place
    // within one second).
    static void forgetListings();

private:
    std::string path_;
};
