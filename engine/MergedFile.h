// The new file that saving a side writes beside its source: the side's
// lines as the aligned rows show them, under a numbered extension, until
// replaceSource gives it the source's name.
#pragma once

#include "engine/FileStream.h"
#include "engine/LineList.h"

class MergedFile : public LineList {
public:
    // A stream on the path, not opened yet.
    explicit MergedFile(const char* pathText);
    // Closes the stream if it is still open; the file stays.
    ~MergedFile() override;

    // The stream's path text.
    const char* sourcePath() const override;

    LineReader stream;  // the new file, used here only for writing
};
