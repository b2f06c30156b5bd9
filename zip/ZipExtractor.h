// ZipExtractor writes one member of a ZIP archive to a file: it finds the
// member by walking the local headers as ZipArchive does, creates the
// destination and decodes the member's data into it. Methods: 0 stored,
// 1 shrunk, 2-5 reduced (factors 1-4), 6 imploded, 8 deflated. There is no
// integrity check: the CRC is not computed and the length written is not
// compared with the header's size.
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
    // the full name as ZipArchive lists it: backslashes for slashes, stored
    // case, folder and entry name (e.g. "SRC\MAIN.C"); the first member of
    // that name in stored order is taken. monitor may be null; it is
    // remembered but never polled, so an extraction cannot be cancelled.
    //
    // Returns 0 on success. On failure returns 1 with errorText holding:
    //   "out of memory"                  the buffers could not be allocated
    //   "Error"                          the archive cannot be opened or rewound, a header or
    //                                    name cannot be read, a record is not a local header,
    //                                    or no member has that name
    //   "error creating file: <path>"    the destination cannot be created or opened
    //   "Unknown compression method"     method 7 or above 8 (the destination is left empty)
    //   "Error during extraction"        the stored copy fails, the Deflate data is damaged or
    //                                    cut short, a write of the output fails, or closing
    //                                    the destination fails
    // Damaged shrunk, reduced or imploded data still counts as extracted:
    // the destination holds what the decoder produced. A failed extraction
    // leaves the destination on disk as far as it was written.
    //
    // The destination is opened for writing without truncation, so it should
    // name a file that does not exist yet (a fresh temporary name).
    [[nodiscard]] int extractMember(ProgressMonitor* monitor, const char* memberName,
                                    const char* destinationPath);

    // The status the last decoder returned (InflateStatus, UnshrinkStatus,
    // UnreduceStatus or ExplodeStatus by method; 0 for a stored member).
    // Tells why decoding ended, also when the extraction counted it a success.
    int decoderStatus() const { return decoderStatus_; }

protected:
    // Decodes the member whose header was found and whose data the archive
    // is positioned at, into the open destination. 0 on success, else
    // nonzero with errorText set.
    int decodeMember();

private:
    class MemberIo;

    ProgressMonitor* monitor_ = nullptr;  // not owned, not consulted
    FileStream output_;                   // the destination file
    std::unique_ptr<MemberIo> io_;        // buffers, byte reader, bit fill, output buffer
    int32_t dataStart_ = 0;               // offset of the found member's data
    int decoderStatus_ = 0;
};
