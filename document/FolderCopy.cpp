#include "document/FolderCopy.h"

#include <memory>

#include "engine/SafeWriter.h"
#include "platform/Platform.h"

namespace {

std::string lastPart(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

class Handle {
public:
    explicit Handle(int h) : h_(h) {}
    ~Handle() {
        if (h_ > 0) (void)platform::os().closeFile(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int get() const { return h_; }

private:
    int h_;
};

}  // namespace

FolderItem lookAt(const std::string& path) {
    FolderItem item;
    platform::Platform& os = platform::os();
    platform::FileIdentity identity;
    if (os.fileIdentity(path.c_str(), identity)) {
        item.exists = true;
        item.link = identity.isSymbolicLink;
        item.folder = identity.isDirectory;
        if (!item.link && !item.folder) {
            platform::FileStatus status;
            item.special = os.fileStatus(path.c_str(), status) && status.isSpecial;
        }
        return item;
    }
    // A dangling link has a name but no identity: the search still lists it.
    platform::FoundItem found;
    const long search = os.findFirst(path.c_str(), found);
    if (search >= 0) {
        const std::string name = found.systemName[0] ? found.systemName : found.name;
        if (name == lastPart(path)) {
            item.exists = true;
            item.link = found.isLink;
            item.folder = found.isDirectory;
        }
        os.findClose(search);
    }
    return item;
}

int FolderCopy::fail(const std::string& text) {
    error_ = text;
    return kFailed;
}

int FolderCopy::copy(const std::string& source, const std::string& target, bool replace, bool keepBackup) {
    error_.clear();
    backup_.clear();
    platform::Platform& os = platform::os();
    const FolderItem from = lookAt(source);
    if (!from.exists) return fail(source + ": no longer there");
    if (from.link) return fail(source + ": is a link; links are not copied");
    if (from.folder || from.special) return fail(source + ": is not a regular file");
    const FolderItem to = lookAt(target);
    if (to.exists) {
        if (to.link) return fail(target + ": is a link; nothing is written through a link");
        if (to.folder) return fail(target + ": is a folder");
        if (to.special) return fail(target + ": is not a regular file; it is never replaced");
        if (!replace) return fail(target + ": exists");
    }

    // The engine's safe writer does the rest: a new temporary beside the
    // target, flushed, then one rename (the old file becoming the backup).
    SafeWriter out(target);
    out.filesOnly();
    out.replaceOnly();
    out.modeFrom(source.c_str());
    out.keep(source.c_str());
    if (out.open() != SafeWriter::kDone) return fail(out.errorText());
    {
        Handle in(os.openFile(source.c_str(), platform::kOpenRead));
        if (in.get() <= 0) return fail(source + ": cannot be read");
        std::unique_ptr<char[]> buffer(new char[1u << 18]);
        for (;;) {
            const int n = os.readFile(in.get(), buffer.get(), 1u << 18);
            if (n < 0) return fail(source + ": cannot be read");
            if (n == 0) break;
            if (out.write(buffer.get(), static_cast<size_t>(n)) != SafeWriter::kDone) return fail(out.errorText());
        }
    }
    (void)os.copyLastWrite(source.c_str(), out.stream().handle);
    if (out.finish() != SafeWriter::kDone || out.commit() != SafeWriter::kDone) return fail(out.errorText());
    if (keepBackup)
        backup_ = out.backupName();
    else if (!out.backupName().empty())
        (void)os.removeFile(out.backupName().c_str());
    return kDone;
}
