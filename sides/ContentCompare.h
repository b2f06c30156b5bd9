// Comparing two files by their bytes, for directory comparisons that look
// at contents: files of different sizes differ without being read; files of
// equal size are read side by side in large blocks until the first
// difference. At most the two files are open at once. A file compared with
// an archive member is read once to compute the CRC-32 that the archive
// stores for the member.
#pragma once

#include <cstdint>
#include <memory>

class ProgressMonitor;

class ContentComparer {
public:
    // Results of the comparisons.
    static constexpr int kSame = 0;
    static constexpr int kDiffer = 1;
    static constexpr int kLeftUnreadable = 2;   // the left file could not be opened or read
    static constexpr int kRightUnreadable = 3;  // the same for the right file
    static constexpr int kCancelled = -1;

    ContentComparer();
    ~ContentComparer();
    ContentComparer(const ContentComparer&) = delete;
    ContentComparer& operator=(const ContentComparer&) = delete;

    // Compares the files at the two paths (DOS form), both expected to hold
    // size bytes. A file that ends early or goes on past size (it changed
    // since it was listed) differs. The monitor's pollCancel is asked
    // between blocks.
    [[nodiscard]] int compareFiles(const char* left, const char* right, uint64_t size,
                                   ProgressMonitor* monitor);
    // Compares the file at path with the stored size and CRC-32 of an archive
    // member. kLeftUnreadable when the file cannot be read.
    [[nodiscard]] int compareWithCrc(const char* path, uint64_t size, uint32_t crc,
                                     ProgressMonitor* monitor);

    static constexpr unsigned kBlockSize = 1u << 18;

private:
    std::unique_ptr<unsigned char[]> left_;
    std::unique_ptr<unsigned char[]> right_;
};
