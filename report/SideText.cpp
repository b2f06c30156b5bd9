// Reading a side's bytes for the reports. A text content knows where each of
// its lines starts; the bytes between two starts are that line with its line
// end, so the lines cover the file without gap or overlap.
#include "report/SideText.h"

#include "engine/EntryList.h"
#include "engine/LineList.h"
#include "engine/TextContent.h"
#include "sides/CompareSide.h"

namespace {

bool readWhole(const char* path, std::string& bytes) {
    platform::Platform& os = platform::os();
    const int handle = os.openFile(path, platform::kOpenRead);
    if (handle <= 0) {
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const int n = os.readFile(handle, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return os.closeFile(handle) == 0 && ok;
}

}  // namespace

void SideText::clear() {
    bytes_.clear();
    starts_.clear();
    hasTime = false;
    time = platform::LocalTime();
}

int SideText::load(CompareSide& side) {
    clear();
    LineList* content = side.content.get();
    if (content == nullptr || content->isDirectory()) {
        return kUnreadable;
    }
    const int32_t count = content->lineCount();
    const char* source = content->sourcePath();
    platform::FileStatus status;
    if (source != nullptr && platform::os().fileStatus(source, status)) {
        hasTime = true;
        time = status.lastWrite;
    }
    // A version listing is made from the file's resources, not its bytes.
    auto* text = dynamic_cast<TextContent*>(content);
    if (text != nullptr && source != nullptr) {
        if (!readWhole(source, bytes_)) {
            clear();
            return kUnreadable;
        }
        if (count == 0) {
            // An empty file; any bytes a loader took for no line at all
            // still count, as one line.
            if (!bytes_.empty()) {
                starts_ = {0, bytes_.size()};
            }
            return kLoaded;
        }
        starts_.reserve(static_cast<size_t>(count) + 1);
        for (int32_t i = 0; i < count; ++i) {
            // Whatever comes before the first line belongs to it.
            const int32_t offset = i == 0 ? 0 : text->lineOffset(i);
            if (offset < 0 || static_cast<size_t>(offset) > bytes_.size() ||
                (!starts_.empty() && static_cast<size_t>(offset) < starts_.back())) {
                clear();
                return kUnreadable;  // the file changed since it was loaded
            }
            starts_.push_back(static_cast<size_t>(offset));
        }
        starts_.push_back(bytes_.size());
        return kLoaded;
    }
    starts_.reserve(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        starts_.push_back(bytes_.size());
        DynStringPtr line = content->lineText(i);
        if (line) {
            bytes_ += line->text();
        }
        bytes_ += '\n';
    }
    starts_.push_back(bytes_.size());
    return kLoaded;
}

std::string_view SideText::line(int32_t i) const {
    return lines(i, 1);
}

std::string_view SideText::lines(int32_t first, int32_t count) const {
    if (first < 0 || count <= 0 || first + count > lineCount()) {
        return {};
    }
    const size_t begin = starts_[static_cast<size_t>(first)];
    const size_t end = starts_[static_cast<size_t>(first + count)];
    return std::string_view(bytes_).substr(begin, end - begin);
}
