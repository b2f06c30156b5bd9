// The new file that saving a side writes beside its source: the side's
// lines as the aligned rows show them, under a numbered extension, until
// replaceSource gives it the source's name.
#pragma once

#include "engine/FileStream.h"
#include "engine/LineList.h"
#include "platform/Platform.h"

class MergedFile : public LineList {
public:
    // A stream on the path, not opened yet.
    explicit MergedFile(const char* pathText);
    // Closes the stream if it is still open. A file this object created and
    // that has not become the source is removed: a failed or abandoned save
    // leaves no partial file behind.
    ~MergedFile() override;

    // The stream's path text.
    const char* sourcePath() const override;

    // Creates the file, new (nothing may have the name, a link included):
    // 0 done, 1 failed (nothing was created).
    [[nodiscard]] int create();
    // Gives the written file the mode (and owner) of `source`, flushes it to
    // the disk and closes it: 0 done, 1 failed.
    [[nodiscard]] int finish(const char* source);
    // The file has taken the source's place (or was removed by it): it is no
    // longer this object's to remove.
    void handOver() { created_ = false; }

    LineReader stream;  // the new file, used here only for writing

private:
    bool created_ = false;            // this object made the file and still owns it
    platform::FileIdentity identity_; // the file as created
    bool hasIdentity_ = false;
};
