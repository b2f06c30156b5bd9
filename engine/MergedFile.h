// The new file that saving a side writes: the side's lines as the aligned
// rows show them, written through the safe writer (a temporary beside the
// source) until replaceSource puts it in the source's place.
#pragma once

#include "engine/LineList.h"
#include "engine/SafeWriter.h"

class MergedFile : public LineList {
public:
    // A writer for the source's name, not opened yet.
    explicit MergedFile(const char* sourcePathText);
    // An uncommitted temporary is removed: a failed or abandoned save
    // leaves no partial file behind.
    ~MergedFile() override;

    // The temporary's path text ("" before create).
    const char* sourcePath() const override;

    // Opens the writer: 0 done, 1 failed (nothing was created).
    [[nodiscard]] int create();
    // Gives the written file the source's mode (owner, attributes), flushes
    // it to the disk and closes it: 0 done, 1 failed.
    [[nodiscard]] int finish();
    // The file being written.
    FileStream& stream() { return writer.stream(); }

    SafeWriter writer;
};
