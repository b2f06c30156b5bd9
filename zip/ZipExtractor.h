// ZipExtractor writes one member of a ZIP archive to a file: it finds the
// member in the central directory (or, without one, by walking the local
// headers as ZipArchive does), creates the destination and decodes the
// member's data into it. Methods: 0 stored, 1 shrunk, 2-5 reduced (factors
// 1-4), 6 imploded, 8 deflated, 9 Deflate64, 12 BZip2, 14 LZMA. The output
// is checked against the member's CRC-32 and uncompressed size, stops at
// that size and at a limit on the file's size.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/FileStream.h"
#include "zip/ZipArchive.h"

class ProgressMonitor;

class ZipExtractor : public ZipArchive {
public:
    // On the archive's path, not yet open; no buffers yet.
    explicit ZipExtractor(const char* archivePath);
    // Closes the destination if it is still open, then the archive; frees
    // the buffers.
    ~ZipExtractor() override;

    // Extracts the member named memberName to destinationPath. memberName is
    // the full name as ZipArchive lists it: UTF-8, backslashes for slashes,
    // stored case, folder and entry name (e.g. "SRC\MAIN.C"); the first
    // member of that name in stored order is taken. monitor may be null;
    // its pollCancel is asked every few hundred kilobytes of input or
    // output, and a cancel stops the extraction with "cancelled".
    //
    // Returns 0 on success. On failure returns 1 with errorText holding:
    //   "out of memory"                  the buffers could not be allocated
    //   "Error"                          the archive cannot be opened or rewound, no member has
    //                                    that name, or (without a central directory) a header
    //                                    or name cannot be read or a record is not a local header
    //   "<name> is encrypted"            general purpose bit 0 is set (no destination is made)
    //   "error creating file: <path>"    the destination cannot be created or opened
    //   "Unknown compression method"     a method not listed above (the destination is left empty)
    //   "Error during extraction"        the stored copy comes short, the data of a method from 8
    //                                    on is damaged or cut short, a write of the output fails,
    //                                    or closing the destination fails
    //   "<name> is damaged"              the central directory points outside the local data or
    //                                    at no local header, the data would run into the central
    //                                    directory, or the output differs from the member's
    //                                    uncompressed size or CRC-32
    //   "<name> is too large to extract" the output reached sizeLimit()
    //   "cancelled"                      the monitor answered a cancel
    // <name> is memberName. Damaged shrunk, reduced or imploded data is
    // caught by the size and CRC check. A streamed member (bit 3) found by
    // the walk has no known size or CRC and is not checked. A failed
    // extraction leaves the destination on disk as far as it was written.
    //
    // The destination is opened for writing without truncation, so it should
    // name a file that does not exist yet (a fresh temporary name).
    [[nodiscard]] int extractMember(ProgressMonitor* monitor, const char* memberName,
                                    const char* destinationPath);

    // The most bytes an extraction writes (default kDefaultSizeLimit).
    static constexpr uint64_t kDefaultSizeLimit = uint64_t(1024) << 20;
    void setSizeLimit(uint64_t bytes) { sizeLimit_ = bytes; }
    uint64_t sizeLimit() const { return sizeLimit_; }

    // The status the last decoder returned (InflateStatus, UnshrinkStatus,
    // UnreduceStatus, ExplodeStatus, BZip2Status or LzmaStatus by method; 0
    // for a stored member, 1 for a stored copy that came short).
    // Tells why decoding ended, also when the extraction counted it a success.
    int decoderStatus() const { return decoderStatus_; }

protected:
    // Decodes the member whose header was found and whose data the archive
    // is positioned at, into the open destination. 0 on success, else
    // nonzero with errorText set.
    int decodeMember();

private:
    class MemberIo;

    ProgressMonitor* monitor_ = nullptr;  // not owned; asked through io_
    FileStream output_;                   // the destination file
    std::unique_ptr<MemberIo> io_;        // buffers, byte reader, bit fill, output buffer
    int64_t dataStart_ = 0;               // offset of the found member's data
    ZipMember member_;                    // the member being extracted
    bool checkable_ = true;               // member_ has a known size and CRC
    uint64_t sizeLimit_ = kDefaultSizeLimit;
    int decoderStatus_ = 0;
};
