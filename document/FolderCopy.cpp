#include "document/FolderCopy.h"

#include <cstdio>
#include <memory>

#include "engine/SaveSession.h"
#include "platform/Platform.h"

namespace {

std::string lastPart(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A name beside target that nothing has yet, of the form "<target>.~talve-NNN".
std::string freeNameBeside(const std::string& target, const char* tag) {
    for (int n = 0; n < 1000; ++n) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".~talve-%s%03d", tag, n);
        const std::string name = target + suffix;
        if (!lookAt(name).exists) return name;
    }
    return std::string();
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
    bool close() {
        const int h = h_;
        h_ = -1;
        return platform::os().closeFile(h) == 0;
    }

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

    const std::string temporary = freeNameBeside(target, "");
    if (temporary.empty()) return fail(target + ": no free temporary name beside it");
    {
        Handle in(os.openFile(source.c_str(), platform::kOpenRead));
        if (in.get() <= 0) return fail(source + ": cannot be read");
        Handle out(os.openFile(temporary.c_str(), platform::kOpenCreateNew));
        if (out.get() <= 0) return fail(target + ": cannot be written beside");
        bool ok = true;
        std::unique_ptr<char[]> buffer(new char[1u << 18]);
        for (;;) {
            const int n = os.readFile(in.get(), buffer.get(), 1u << 18);
            if (n < 0) {
                error_ = source + ": cannot be read";
                ok = false;
                break;
            }
            if (n == 0) break;
            if (os.writeFile(out.get(), buffer.get(), static_cast<unsigned>(n)) != n) {
                error_ = target + ": cannot be written (disk full?)";
                ok = false;
                break;
            }
        }
        if (ok) {
            (void)os.copyOwnerAndMode(source.c_str(), out.get());
            (void)os.copyLastWrite(source.c_str(), out.get());
            if (!os.flushFile(out.get())) {
                error_ = target + ": cannot be written to the disk";
                ok = false;
            }
        }
        if (!out.close() && ok) {
            error_ = target + ": cannot be written (disk full?)";
            ok = false;
        }
        if (!ok) {
            os.removeFile(temporary.c_str());
            return kFailed;
        }
    }

    if (!to.exists) {
        if (!os.renameFile(temporary.c_str(), target.c_str())) {
            os.removeFile(temporary.c_str());
            return fail(target + ": cannot take the copy's name");
        }
    } else {
        std::string backup;
        if (keepBackup) {
            SaveSession session;
            session.keep(source.c_str());
            bool passedOver = false;
            if (session.chooseBackup(target.c_str(), backup, passedOver) != 0) backup.clear();
            // As saving does: an old backup of that name gives way to the new one.
            if (!backup.empty() && lookAt(backup).exists && !os.removeFile(backup.c_str()))
                return fail(backup + ": the old backup cannot be deleted"), os.removeFile(temporary.c_str()), kFailed;
        } else {
            backup = freeNameBeside(target, "old");
        }
        if (backup.empty()) {
            os.removeFile(temporary.c_str());
            return fail(target + ": no free backup name");
        }
        if (!os.replaceFile(target.c_str(), temporary.c_str(), backup.c_str())) {
            os.removeFile(temporary.c_str());
            return fail(target + ": cannot be replaced");
        }
        if (keepBackup)
            backup_ = backup;
        else
            (void)os.removeFile(backup.c_str());
    }
    (void)os.flushFolderOf(target.c_str());
    return kDone;
}
