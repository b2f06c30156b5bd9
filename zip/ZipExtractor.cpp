// Extraction: find the member, create the destination, dispatch on the
// compression method. The decoders read through the byte reader of
// DecoderIo, which takes the member's compressed bytes from the archive in
// reads of up to 16000 bytes, and write through its output buffer into the
// destination in writes of 16000 bytes.
#include "zip/ZipExtractor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/ProgressMonitor.h"
#include "zip/BZip2Decoder.h"
#include "zip/DecoderIo.h"
#include "zip/Explode.h"
#include "zip/Inflate.h"
#include "zip/LzmaDecoder.h"
#include "zip/MemberNames.h"
#include "zip/Unreduce.h"
#include "zip/Unshrink.h"

namespace {

enum Method : uint16_t {
    kStored = 0,
    kShrunk = 1,
    kReducedFirst = 2,  // factor 1
    kReducedLast = 5,   // factor 4
    kImploded = 6,
    kDeflated = 8,
    kDeflate64 = 9,
    kBZip2 = 12,
    kLzma = 14,
};

// FileStream::openFile modes.
constexpr int kOpenReadOnly = 0;
constexpr int kOpenCreate = 1;  // read and write, created when missing, not truncated

constexpr uint16_t kFlagEncrypted = 0x0001;  // general purpose bit 0

}  // namespace

// The decoders' input is the archive from its current position, their
// output the destination file.
class ZipExtractor::MemberIo : public DecoderIo {
public:
    MemberIo(FileStream& archive, FileStream& output) : archive_(archive), output_(output) {}
    void setMonitor(ProgressMonitor* monitor) { monitor_ = monitor; }

protected:
    int32_t readInput(uint8_t* buffer, int32_t count) override {
        return archive_.readBytes(buffer, count, -1);
    }
    bool writeOutput(const uint8_t* data, int32_t count) override {
        return output_.writeBytes(data, count) == 0;
    }
    // A member of hundreds of megabytes takes seconds: the user's cancel is
    // asked every few hundred kilobytes.
    bool stopRequested() override { return monitor_ && monitor_->pollCancel() != 0; }

private:
    FileStream& archive_;
    FileStream& output_;
    ProgressMonitor* monitor_ = nullptr;
};

ZipExtractor::ZipExtractor(const char* archivePath) : ZipArchive(archivePath) {}

ZipExtractor::~ZipExtractor() {
    (void)output_.closeFile();
    (void)closeFile();
}

int ZipExtractor::extractMember(ProgressMonitor* monitor, const char* memberName,
                                const char* destinationPath) {
    errorText.assign("Error");
    monitor_ = monitor;
    decoderStatus_ = 0;

    if (!io_) io_ = std::unique_ptr<MemberIo>(new (std::nothrow) MemberIo(*this, output_));
    if (!io_ || !io_->allocate()) {
        errorText.assign("out of memory");
        return 1;
    }
    io_->setMonitor(monitor);

    if (handle > 0) {
        if (rewind() != 0) return 1;
    } else if (openFile(kOpenReadOnly) != 0) {
        return 1;
    }

    const char* wanted = memberName ? memberName : "";
    DynString name;
    checkable_ = true;
    if (useCentralDirectory()) {
        // The central directory names the member and gives its sizes,
        // method, flags and CRC; the local header still says where the data
        // starts (its own name and extra field lengths).
        const ZipMember* found = centralDirectory().find(wanted);
        if (!found) return 1;
        member_ = *found;
        int64_t nextOffset = 0;
        if (member_.localOffset < 0 || readLocalHeader(member_.localOffset, name, dataStart_, nextOffset) != 0 ||
            dataStart_ < 0 ||
            uint64_t(dataStart_) + member_.compressedSize > uint64_t(centralDirectory().start())) {
            errorText.assignJoin(wanted, " is damaged", nullptr);
            return 1;
        }
    } else {
        // Walk to the first member of that name.
        int64_t offset = 0;
        for (;;) {
            int64_t nextOffset = 0;
            if (readLocalHeader(offset, name, dataStart_, nextOffset) != 0) return 1;
            if (membernames::displayName(name.str(), size_t(header.nameLength), header.flags,
                                         membernames::ExtraFields()) == wanted)
                break;
            if (nextOffset < 0) return 1;
            offset = nextOffset;
        }
        if (dataStart_ < 0) return 1;
        member_ = ZipMember();
        member_.name = wanted;
        member_.flags = header.flags;
        member_.method = header.method;
        member_.crc32 = header.crc32;
        member_.compressedSize = compressedSize64;
        member_.uncompressedSize = uncompressedSize64;
        // A streamed member's CRC and sizes follow its data; without the
        // central directory they are not known here.
        checkable_ = !(header.flags & LocalFileHeader::kFlagDataDescriptor);
    }
    if (member_.flags & kFlagEncrypted) {
        errorText.assignJoin(wanted, " is encrypted", nullptr);
        return 1;
    }

    output_.path.parse(destinationPath);
    if (output_.openFile(kOpenCreate) != 0) {
        errorText.assignJoin("error creating file: ", destinationPath, nullptr);
        return 1;
    }
    if (seekTo64(dataStart_) != 0) {
        errorText.assign("Error during extraction");
        return 1;
    }
    if (decodeMember() != 0) return 1;
    if (output_.closeFile() != 0) {
        errorText.assign("Error during extraction");
        return 1;
    }
    return 0;
}

int ZipExtractor::decodeMember() {
    io_->beginMember(member_.compressedSize, member_.uncompressedSize);
    // Output stops at the declared size (more is damage) and at the limit.
    const uint64_t declared = checkable_ ? member_.uncompressedSize : UINT64_MAX;
    io_->setOutputLimit(std::min(declared, sizeLimit_));
    errorText.assign("Error during extraction");

    const uint16_t method = member_.method;
    if (method == kStored) {
        decoderStatus_ = io_->copyThrough() ? 0 : 1;
    } else if (method == kShrunk) {
        Unshrink decoder(*io_);
        decoderStatus_ = decoder.unshrinkMember();
    } else if (method >= kReducedFirst && method <= kReducedLast) {
        Unreduce decoder(*io_, method - 1);
        decoderStatus_ = decoder.unreduceMember();
    } else if (method == kImploded) {
        const uint32_t declaredCompressed =
            member_.compressedSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(member_.compressedSize);
        Explode decoder(*io_, member_.flags, declaredCompressed);
        decoderStatus_ = decoder.explodeMember();
    } else if (method == kDeflated || method == kDeflate64) {
        Inflate decoder(*io_, method == kDeflate64);
        decoderStatus_ = decoder.inflateMember();
    } else if (method == kBZip2) {
        BZip2Decoder decoder(*io_);
        decoderStatus_ = decoder.decodeMember();
    } else if (method == kLzma) {
        LzmaDecoder decoder(*io_, member_.uncompressedSize);
        decoderStatus_ = decoder.decodeMember();
    } else {
        errorText.assign("Unknown compression method");
        return 1;
    }
    io_->flushOutput();
    if (io_->stopped()) {
        errorText.assign("cancelled");
        return 1;
    }
    if (io_->limitReached() && io_->outputCount() >= sizeLimit_) {
        errorText.assignJoin(member_.name.c_str(), " is too large to extract", nullptr);
        return 1;
    }
    if (io_->limitReached() && checkable_) {
        errorText.assignJoin(member_.name.c_str(), " is damaged", nullptr);
        return 1;
    }
    // A write that failed (a full disk) must not look like a good member.
    if (io_->outputFailed()) return 1;
    // The legacy methods' statuses do not fail a member: the check below
    // tells whether what they produced is right.
    if ((method == kStored || method >= kDeflated) && decoderStatus_ != 0) return 1;
    if (checkable_ &&
        (io_->outputCount() != member_.uncompressedSize || io_->outputCrc() != member_.crc32)) {
        errorText.assignJoin(member_.name.c_str(), " is damaged", nullptr);
        return 1;
    }
    return 0;
}
