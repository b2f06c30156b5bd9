// The content of a side that names a program file (.EXE, .DLL, .DRV): its
// version resource printed as a short listing (versions, flags, target
// system, type, subtype, language), compared line by line like a text file.
// The lines live in memory; the file is only looked at for change checks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/TextContent.h"
#include "strings/DynString.h"

class VersionInfoContent : public FileLineList {
public:
    static constexpr int kMaxLines = 200;

    VersionInfoContent();
    ~VersionInfoContent() override;

    // Lists the version resource of the file at path: 0 done, -1 when the
    // file is not found. A file without version information (or whose
    // resource cannot be read) gets the one line "NO VERSION INFORMATION n
    // bytes, CRC-32 XXXXXXXX" (the ZIP format's CRC-32 of the whole file),
    // so that two such files compare equal only when their bytes very
    // likely are.
    [[nodiscard]] int loadVersionInfo(const char* path);

    // Appends the listing lines of a version block (as the platform's
    // versionInfo returns it): "FILEVERSION a.b.c.d", "PRODUCTVERSION
    // a.b.c.d", "FILEFLAGS ..." when flags are set, "FILEOS name",
    // "FILETYPE name", "FILESUBTYPE name" for driver and font subtypes that
    // have a name, "LANGUAGE name" when the block carries a translation whose
    // first language has a name. Each line is hashed exactly as stored, so
    // the comparison options do not change a listing. A block without a
    // complete fixed record gives no lines.
    void printListing(const std::vector<uint8_t>& block);

    // -1 no snapshot, 0 unchanged, 1 missing, 2 modified since loading.
    [[nodiscard]] int reopen() override;
    // A copy of line i, or none when i is negative or not below the count.
    DynStringPtr lineText(int32_t i) override;

    // Line i of the listing is lines[i]; only the first entryCount are set.
    std::unique_ptr<DynString> lines[kMaxLines];

private:
    // Stores and hashes one line; false when it could not be appended.
    bool addLine(const char* text);
    // Adds the line that stands for a listing without version information.
    void describeBytes();
    void clearLines();
};
