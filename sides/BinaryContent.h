// The content of a side whose file holds binary data (a NUL byte among its
// first kSniffLength bytes, the test that diff and git use): it is compared
// with the other side byte for byte, and its one line is the verdict of that
// comparison ("Binary files differ at byte 1234", "Binary files are
// identical"), the same on both sides.
#pragma once

#include <cstdint>
#include <string>

#include "engine/LineList.h"
#include "strings/DynString.h"
#include "strings/FilePath.h"

class ProgressMonitor;

class BinaryContent : public LineList {
public:
    // How many leading bytes the binary test looks at.
    static constexpr int32_t kSniffLength = 8000;

    // Whether the file at path is binary by the test above: true when a NUL
    // byte lies among its first kSniffLength bytes; behind a UTF-16 byte
    // order mark (FF FE or FE FF), when a two-byte unit of zero does, at an
    // even offset. A file that cannot be
    // opened or read is not binary (its loader reports the failure).
    static bool isBinaryFile(const char* path);
    // The same test on the first n bytes of a file.
    static bool isBinaryHead(const uint8_t* head, size_t n);

    // What compareFiles found.
    enum class Verdict {
        Identical,
        Differ,
        Unreadable,  // a read failed
    };

    // Compares the bytes of two files. Returns 0 with verdict set to "Binary
    // files are identical" (differs false) or "Binary files differ at byte
    // N" (N counts from 1; a file that is a prefix of the other differs at
    // the byte after its end), "Binary files cannot be read" when a read
    // fails (differs true); -1 when the monitor cancelled.
    [[nodiscard]] static int compareFiles(const char* left, const char* right, std::string& verdict,
                                          bool& differs, ProgressMonitor* monitor);
    // The same, giving the verdict as a value (and the text as above).
    [[nodiscard]] static int compareFiles(const char* left, const char* right, Verdict& verdict,
                                          std::string& text, ProgressMonitor* monitor);

    // Names the file and takes its snapshot: 0, or -1 when it is not found.
    [[nodiscard]] int load(const char* path);
    // The verdict shown as the one line until the next comparison.
    void setVerdict(const std::string& text);

    // -1 no snapshot, 0 unchanged, 1 missing, 2 modified since loading.
    [[nodiscard]] int reopen() override;
    int closeSource() override { return 1; }  // nothing is kept open
    // Line 0 is the verdict; none for any other index.
    DynStringPtr lineText(int32_t i) override;
    const char* sourcePath() const override { return path_.str(); }
    int32_t lineCount() const override { return 1; }

private:
    FilePath path_;     // the file, with its snapshot
    DynString verdict_; // the text of the one line
};
