// Temporary files of extracted members.
#include "sides/TemporaryFiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/Platform.h"

namespace {

// The two loads of a comparison may ask for temporary files at once (two
// spooled inputs): the directory is made once, and each name is taken by
// making its file before another thread can choose it.
std::recursive_mutex& lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The directory made by this process, ending in a backslash; empty until made.
std::string& ownDirectory() {
    static std::string path;
    return path;
}

TemporaryFiles::Record& ownRecord() {
    static TemporaryFiles::Record record = {};
    return record;
}

void recordText(char* field, const std::string& text) {
    const size_t n = text.size() < TemporaryFiles::Record::kPathSize - 1 ? text.size()
                                                                          : TemporaryFiles::Record::kPathSize - 1;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

void recordDirectory(const std::string& dir) {
    TemporaryFiles::Record& record = ownRecord();
    record.directory[0] = 0;
    if (dir.size() < TemporaryFiles::Record::kPathSize) recordText(record.directory, dir);
}

void remember(const std::string& path) {
    TemporaryFiles::Record& record = ownRecord();
    if (path.size() >= TemporaryFiles::Record::kPathSize) return;
    for (int i = 0; i < TemporaryFiles::Record::kSlots; ++i) {
        if (record.inUse[i]) continue;
        recordText(record.files[i], path);
        record.inUse[i] = 1;
        return;
    }
}

void forget(const std::string& path) {
    TemporaryFiles::Record& record = ownRecord();
    for (int i = 0; i < TemporaryFiles::Record::kSlots; ++i)
        if (record.inUse[i] && path == record.files[i]) record.inUse[i] = 0;
}

void forgetAll() {
    TemporaryFiles::Record& record = ownRecord();
    for (int i = 0; i < TemporaryFiles::Record::kSlots; ++i) record.inUse[i] = 0;
}

bool isDeviceName(const std::string& name) {
    // Windows reads "CON .txt" and "con..x" as the device too: blanks and
    // dots after the device's name do not make it a file's.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (base == device) return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

}  // namespace

std::string TemporaryFiles::cleanName(const char* memberName) {
    std::string name = memberName ? memberName : "";
    const size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("<>\"|?*", c)) c = '_';
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    // A name of dots alone ("." or "..") was emptied above.
    constexpr size_t kMaxName = 200;
    if (name.size() > kMaxName) name.erase(0, name.size() - kMaxName);
    if (name.empty()) name = "MEMBER";
    if (isDeviceName(name)) name.insert(0, "_");
    return name;
}

std::string TemporaryFiles::directory() {
    const std::lock_guard<std::recursive_mutex> hold(lock());
    std::string& own = ownDirectory();
    if (!own.empty() && FilePath::isExistingDirectory(own.c_str())) return own;
    own.clear();
    char base[1024];
    if (!platform::os().temporaryDirectory(base, sizeof base)) return own;
    std::random_device random;
    for (int attempt = 0; attempt < 50; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "talve-%08x", static_cast<unsigned>(random()) ^
                                                            static_cast<unsigned>(std::time(nullptr)));
        const std::string candidate = std::string(base) + name;
        // Making the directory fails when the name exists already, so a
        // directory that someone else prepared is never taken.
        if (platform::os().makeDirectory(candidate.c_str())) {
            own = candidate + "\\";
            recordDirectory(own);
            break;
        }
    }
    return own;
}

int TemporaryFiles::pathFor(const char* memberName, FilePath& path) {
    const std::lock_guard<std::recursive_mutex> hold(lock());
    const std::string dir = directory();
    if (dir.empty()) return kNoDirectory;
    path.parse((dir + cleanName(memberName)).c_str());
    while (path.makeUniqueExt() == 0) {
        // The file is made here, empty, so that the name is taken.
        const int handle = platform::os().openFile(path.str(), platform::kOpenCreateNew);
        if (handle > 0) {
            (void)platform::os().closeFile(handle);
            remember(path.str());
            return kOk;
        }
        if (!FilePath::isExistingFile(path.str())) break;  // not a name taken meanwhile
    }
    fileRemoved(path);  // the directory, when it was made for this name alone
    return kNoFreeName;
}

void TemporaryFiles::fileRemoved(const FilePath& path) {
    const std::lock_guard<std::recursive_mutex> hold(lock());
    forget(path.str());
    const std::string& own = ownDirectory();
    if (own.empty()) return;
    const std::string dir = std::string(path.driveText()) + path.dir.str();
    if (dir != own) return;
    // Fails, as it should, while other temporary files are in it.
    if (platform::os().removeDirectory(own.substr(0, own.size() - 1).c_str())) {
        ownDirectory().clear();
        recordDirectory(std::string());
    }
}

void TemporaryFiles::removeAll() {
    const std::lock_guard<std::recursive_mutex> hold(lock());
    forgetAll();
    const std::string own = ownDirectory();
    if (own.empty()) return;
    platform::Platform& os = platform::os();
    platform::FoundItem item;
    // Deleting while searching may skip entries on some systems: search
    // again until a search finds nothing left to delete.
    for (int round = 0; round < 8; ++round) {
        const long search = os.findFirst((own + "*.*").c_str(), item);
        if (search < 0) break;
        bool removed = false;
        do {
            if (!item.isDirectory && os.removeFile((own + item.name).c_str())) removed = true;
        } while (os.findNext(search, item));
        os.findClose(search);
        if (!removed) break;
    }
    if (os.removeDirectory(own.substr(0, own.size() - 1).c_str())) {
        ownDirectory().clear();
        recordDirectory(std::string());
    }
}

const TemporaryFiles::Record& TemporaryFiles::record() { return ownRecord(); }

void TemporaryFiles::track(const std::string& path) { remember(path); }

void TemporaryFiles::untrack(const std::string& path) { forget(path); }
