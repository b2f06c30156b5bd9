// Extraction: find the member, create the destination, dispatch on the
// compression method. The decoders read through the byte reader of
// DecoderIo, which takes the member's compressed bytes from the archive in
// reads of up to 16000 bytes, and write through its output buffer into the
// destination in writes of 16000 bytes.
#include "zip/ZipExtractor.h"

#include <new>

#include "zip/BZip2Decoder.h"
#include "zip/DecoderIo.h"
#include "zip/Explode.h"
#include "zip/Inflate.h"
#include "zip/LzmaDecoder.h"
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

}  // namespace

// The decoders' input is the archive from its current position, their
// output the destination file.
class ZipExtractor::MemberIo : public DecoderIo {
public:
    MemberIo(FileStream& archive, FileStream& output) : archive_(archive), output_(output) {}

protected:
    int32_t readInput(uint8_t* buffer, int32_t count) override {
        return archive_.readBytes(buffer, count, -1);
    }
    bool writeOutput(const uint8_t* data, int32_t count) override {
        return output_.writeBytes(data, count) == 0;
    }

private:
    FileStream& archive_;
    FileStream& output_;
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

    if (handle > 0) {
        if (rewind() != 0) return 1;
    } else if (openFile(kOpenReadOnly) != 0) {
        return 1;
    }

    // Walk to the first member of that name.
    const char* wanted = memberName ? memberName : "";
    DynString name;
    int32_t offset = 0;
    for (;;) {
        int32_t nextOffset = 0;
        if (readLocalHeader(offset, name, dataStart_, nextOffset) != 0) return 1;
        if (name.equals(wanted)) break;
        if (nextOffset < 0) return 1;
        offset = nextOffset;
    }
    if (dataStart_ < 0) return 1;

    output_.path.parse(destinationPath);
    if (output_.openFile(kOpenCreate) != 0) {
        errorText.assignJoin("error creating file: ", destinationPath, nullptr);
        return 1;
    }
    if (seekTo(dataStart_, 0) != 0) {
        errorText.assign("Error during extraction");
        return 1;
    }
    if (decodeMember() != 0) return 1;
    if (output_.closeFile() != 0) return 1;
    return 0;
}

int ZipExtractor::decodeMember() {
    io_->beginMember(header.compressedSize, header.uncompressedSize);
    errorText.assign("Error during extraction");

    const uint16_t method = header.method;
    if (method == kStored) {
        // The stored copy goes straight from the archive to the file.
        return copyRange(output_, dataStart_, static_cast<int32_t>(header.compressedSize)) == 0 ? 0
                                                                                              : 1;
    }
    if (method == kShrunk) {
        Unshrink decoder(*io_);
        decoderStatus_ = decoder.unshrinkMember();
    } else if (method >= kReducedFirst && method <= kReducedLast) {
        Unreduce decoder(*io_, method - 1);
        decoderStatus_ = decoder.unreduceMember();
    } else if (method == kImploded) {
        Explode decoder(*io_, header.flags, header.compressedSize);
        decoderStatus_ = decoder.explodeMember();
    } else if (method == kDeflated || method == kDeflate64) {
        Inflate decoder(*io_, method == kDeflate64);
        decoderStatus_ = decoder.inflateMember();
    } else if (method == kBZip2) {
        BZip2Decoder decoder(*io_);
        decoderStatus_ = decoder.decodeMember();
    } else if (method == kLzma) {
        LzmaDecoder decoder(*io_, header.uncompressedSize);
        decoderStatus_ = decoder.decodeMember();
    } else {
        errorText.assign("Unknown compression method");
        return 1;
    }
    io_->flushOutput();
    // A write that failed (a full disk) must not look like a good member.
    if (io_->outputFailed()) return 1;
    if (method >= kDeflated && decoderStatus_ != 0) return 1;
    return 0;
}
