// FilePath: splitting and rebuilding path texts, deciding what a path names,
// and the file-system actions on one path. Every system call goes through
// platform::os(), so tests can make any of them fail.
#include "strings/FilePath.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Wildcard.h"

namespace {

bool isEmpty(const char* text) { return !text || !*text; }

// The length test also keeps the null text of a part that owns nothing away from hasWildcard.
bool hasWild(const DynString& part) {
    return part.length() > 0 && platform::hasWildcard(part.text());
}

// Looks a text with wildcards up: it exists when some entry of its directory
// matches, and the first match decides between file and directory.
bool firstMatch(const char* pattern, bool& isDirectory) {
    platform::FoundItem item;
    const long search = platform::os().findFirst(pattern, item);
    if (search < 0) return false;
    // One answer is enough, so the search handle is closed at once; a failed search has none to
    // close.
    platform::os().findClose(search);
    isDirectory = item.isDirectory;
    return true;
}

// True only when the kind matches too. For a pattern the first match alone counts: if it is a
// directory, the pattern is no existing file, whatever else matches.
bool exists(const std::string& path, bool wantDirectory) {
    if (platform::hasWildcard(path.c_str())) {
        bool isDirectory = false;
        return firstMatch(path.c_str(), isDirectory) && isDirectory == wantDirectory;
    }
    platform::FileStatus status;
    return platform::os().fileStatus(path.c_str(), status) && status.isDirectory == wantDirectory;
}

}  // namespace

FilePath::FilePath() : text("") {}

// A null argument becomes "" here because parse takes null to mean "split the present text again".
FilePath::FilePath(const char* pathText) : text("") { parse(pathText ? pathText : ""); }

// The snapshot isn't copied; a copy that needs change checks has to take its own.
FilePath::FilePath(const FilePath& other)
    : text(other.text), dir(other.dir), name(other.name), ext(other.ext), kind(other.kind) {
    std::memcpy(drive, other.drive, sizeof drive);
}

FilePath& FilePath::operator=(const FilePath& other) {
    if (this != &other) {
        text = other.text;
        std::memcpy(drive, other.drive, sizeof drive);
        dir = other.dir;
        name = other.name;
        ext = other.ext;
        kind = other.kind;
        // The snapshot described the file of the old path and would make checkChanged compare two
        // different files.
        snapshot.reset();
        hasSnapshotIdentity = false;
    }
    return *this;
}

FilePath::~FilePath() = default;

// Splits a text into drive, dir, name and ext; null splits the present text again.
// "C:\src\a.tar.gz" gives drive C, dir "\src\", name "a.tar" and ext ".gz".
void FilePath::parse(const char* newText) {
    // Copy first: the argument may point into this path's own texts.
    const std::string whole = newText ? newText : text.str();
    // A NUL in front makes the drive an empty string while the colon stays in place, so setting a
    // drive means writing one character.
    drive[0] = 0;
    drive[1] = ':';
    drive[2] = 0;
    dir.clear();
    name.clear();
    ext.clear();

    size_t rest = 0;
    if (whole.size() >= 2 && whole[1] == ':') {
        drive[0] = whole[0];
        rest = 2;
    }
    size_t sep = whole.rfind('\\');
    // A slash separates only when no backslash follows the drive: "a/b" splits into "a/" and "b",
    // but "a\b/c" has the name "b/c".
    if (sep == std::string::npos || sep < rest) sep = whole.rfind('/');
    if (sep != std::string::npos && sep >= rest) {
        // dir keeps its closing separator, which is why rebuild can simply join the parts.
        dir.assign(whole.substr(rest, sep + 1 - rest).c_str());
        rest = sep + 1;
    }
    if (rest < whole.size()) {
        const size_t dot = whole.rfind('.');
        // A dot inside the directory doesn't count, so "v1.2\readme" has no extension. A name that
        // starts with its only dot, such as ".profile", is all extension and has an empty name.
        if (dot != std::string::npos && dot >= rest) {
            ext.assign(whole.substr(dot).c_str());
            name.assign(whole.substr(rest, dot - rest).c_str());
        } else {
            name.assign(whole.substr(rest).c_str());
        }
    }
    rebuild();
}

void FilePath::rebuild() {
    std::string whole = driveText();
    whole += dir.str();
    whole += name.str();
    whole += ext.str();
    text.assign(whole.c_str());
    // Any rebuilt text may name something else, so the cached answer is dropped and the next
    // question goes to the file system again.
    kind = PathKind::Undetermined;
}

void FilePath::setDrive(const char* newDrive) {
    // The setters split the text first, so the parts they leave alone come from the text as it
    // stands now.
    parse();
    drive[0] = isEmpty(newDrive) ? 0 : newDrive[0];
    rebuild();
}

void FilePath::setDir(const char* path) {
    parse();
    if (!isEmpty(path)) {
        const FilePath split(path);
        // Only what stands before the last separator is taken: "C:\a\b" gives "\a\", while
        // "C:\a\b\" gives "\a\b\".
        dir = split.dir;
    } else {
        dir.clear();
    }
    rebuild();
}

void FilePath::setNameExt(const char* path) {
    parse();
    if (!isEmpty(path)) {
        const FilePath split(path);
        name = split.name;
        ext = split.ext;
    } else {
        name.clear();
        ext.clear();
    }
    rebuild();
}

void FilePath::setExt(const char* path) {
    parse();
    if (!isEmpty(path)) {
        // The argument is split like a path, so the dot is required: ".txt" sets the extension,
        // while "txt" counts as a name and clears it.
        const FilePath split(path);
        ext = split.ext;
    } else {
        ext.clear();
    }
    rebuild();
}

void FilePath::setDirPath(const char* directory) {
    std::string asDir = directory ? directory : "";
    if (!asDir.empty() && asDir.back() != '\\') {
        // A text written with slashes alone may end in its own separator.
        const bool slashForm = asDir.find('\\') == std::string::npos && asDir.back() == '/';
        // Without a closing separator the last folder would be split off as a file name and lost.
        if (!slashForm) asDir += '\\';
    }
    const FilePath split(asDir.c_str());
    // The drive is replaced as well, so a directory without a drive removes the present one.
    setDrive(split.driveText());
    setDir(asDir.c_str());
}

void FilePath::copyDriveDir(const FilePath& other) {
    drive[0] = other.drive[0];
    dir = other.dir;
    rebuild();
}

// A side with wildcards is taken over whole. Otherwise this path moves to the side's folder,
// keeping its own pattern if it has one and the folder exists; if not, it gets "*" plus the side's
// extension, such as "*.c" for "src\a.c".
void FilePath::setBrowsePattern(const FilePath& side) {
    if (side.hasWildName() || side.hasWildExt()) {
        parse(side.text.str());
        return;
    }
    const std::string sideDir = std::string(side.driveText()) + side.dir.str();
    setDirPath(sideDir.c_str());
    if (namesPattern()) return;
    const std::string pattern = std::string("*") + side.ext.str();
    setNameExt(pattern.c_str());
}

// Asks the file system what the path names and caches the answer in kind. It may also change the
// text: a bare name that is no existing file gets the prefix ".\", and a directory gets its
// closing backslash.
PathKind FilePath::determineKind() {
    const bool wild = hasWildName() || hasWildExt();
    // Patterns skip this test, since isExistingFile would accept one whose first match is a file.
    if (!wild && isExistingFile(text.str())) {
        kind = PathKind::File;
        return kind;
    }
    if (dir.length() == 0) {
        // A bare name is taken relative to the current directory and keeps
        // that prefix from now on.
        dir.assign(".\\");
        rebuild();
    }
    // For a pattern the folder is what must exist, so name and extension are removed from a copy
    // and this path keeps them.
    FilePath work(*this);
    if (wild) {
        work.name.clear();
        work.ext.clear();
        work.rebuild();
    }
    if (!isExistingDirectory(work.text.str())) {
        // A plain name that doesn't exist ends here even if its folder does. Undetermined isn't a
        // cached answer: the next question looks again.
        kind = PathKind::Undetermined;
        return kind;
    }
    if (wild) {
        kind = PathKind::Pattern;
        return kind;
    }
    if (text.length() == 0 || text.lastChar() != '\\') {
        const std::string whole = std::string(text.str()) + "\\";
        // Splitting again moves the last folder from name into dir: "C:\src" then has dir "\src\"
        // and no name. The split resets kind, so kind is set after it.
        parse(whole.c_str());
    }
    kind = PathKind::Directory;
    return kind;
}

bool FilePath::hasWildName() const { return hasWild(name); }
bool FilePath::hasWildExt() const { return hasWild(ext); }

// The extension is given with its dot. Case is ignored for ASCII letters, on copies, so the path
// keeps its spelling.
bool FilePath::hasExt(const char* extension) const {
    if (isEmpty(extension) || ext.length() == 0) return false;
    DynString a(extension), b(ext);
    a.toUpper();
    b.toUpper();
    return a.equals(b);
}

// This and the next three questions use the cached kind and ask the system only while it is
// undetermined. That first question can rewrite the text, so a text pointer obtained earlier may
// no longer be good.
bool FilePath::namesFile() {
    if (kind == PathKind::Undetermined) determineKind();
    return kind == PathKind::File;
}

bool FilePath::namesDirectory() {
    if (kind == PathKind::Undetermined) determineKind();
    return kind == PathKind::Directory;
}

bool FilePath::namesPattern() {
    if (kind == PathKind::Undetermined) determineKind();
    return kind == PathKind::Pattern;
}

bool FilePath::namesNothing() {
    if (kind == PathKind::Undetermined) determineKind();
    return kind == PathKind::Undetermined;
}

bool FilePath::namesZip() { return namesFile() && hasExt(".ZIP"); }

// A plain file can be browsed only as a ZIP archive. All other kinds pass, including a path that
// names nothing.
bool FilePath::isBrowsable() {
    if (kind == PathKind::Undetermined) determineKind();
    return kind == PathKind::File ? hasExt(".ZIP") : true;
}

bool FilePath::isExistingFile(const char* path) {
    if (isEmpty(path)) return false;
    std::string p = path;
    // A closing backslash is ignored, so "a.txt\" still finds the file "a.txt"; a lone "\" leaves
    // nothing and is no file.
    if (p.back() == '\\') p.pop_back();
    if (p.empty()) return false;
    return exists(p, false);
}

bool FilePath::isExistingDirectory(const char* path) {
    if (isEmpty(path)) return false;
    std::string p = path;
    // "C:\" and "\" name roots and are asked about as they are.
    if (p.size() > 1 && p.back() == '\\' && p[p.size() - 2] != ':') p.pop_back();
    return exists(p, true);
}

void FilePath::setToCurrentDir() {
    std::vector<char> buffer(100);
    for (;;) {
        const unsigned long n =
            platform::os().currentDirectory(buffer.data(), static_cast<unsigned long>(buffer.size()));
        // On failure the path stays as it was.
        if (n == 0) return;
        // A result that fits is the length without the NUL, so a value equal to the buffer size
        // already means too small. For a reported 150 the buffer grows from 100 over 140 to 180,
        // and the call is repeated.
        if (n < buffer.size()) break;
        // Too small: grow by 40 characters as often as the reported need says.
        size_t size = buffer.size();
        while (size <= n) size += 40;
        buffer.assign(size, 0);
    }
    setDirPath(buffer.data());
}

// Failure is 1 here, not -1 as in the actions on files below.
int FilePath::changeToDir() const {
    const std::string where = std::string(driveText()) + dir.str();
    return platform::os().setCurrentDirectory(where.c_str()) ? 0 : 1;
}

int FilePath::removeFile() const { return platform::os().removeFile(text.str()) ? 0 : -1; }

// This path is the new name, and oldPath is the file that gets it.
int FilePath::renameFrom(const char* oldPath) const {
    if (!oldPath) return -1;
    return platform::os().renameFile(oldPath, text.str()) ? 0 : -1;
}

// Gives the path the first numbered extension that no existing file has, starting behind after, or
// at ".000" when after isn't a dot and three digits. Returns 0, or -1 with the path left at ".999"
// when the numbers run out.
int FilePath::makeUniqueExt(const char* after) {
    char candidate[] = ".000";
    // Count up with the first digit changing fastest; false past ".999".
    auto next = [&candidate]() {
        int digit = 1;
        while (digit <= 3 && candidate[digit] == '9') candidate[digit++] = '0';
        if (digit > 3) return false;
        // The digits before this one have rolled over to 0: ".000" is followed by ".100", ".900"
        // by ".010", and ".990" by ".001".
        ++candidate[digit];
        return true;
    };
    bool more = true;
    if (after && after[0] == '.' && std::strlen(after) == 4 && std::isdigit(static_cast<unsigned char>(after[1])) &&
        std::isdigit(static_cast<unsigned char>(after[2])) && std::isdigit(static_cast<unsigned char>(after[3]))) {
        std::memcpy(candidate, after, 4);
        // The number passed in counts as used, so the search begins with the one after it; after
        // ".999" there is none.
        more = next();
    }
    while (more) {
        setExt(candidate);
        if (!isExistingFile(text.str())) return 0;
        more = next();
    }
    setExt(".999");
    return -1;
}

// Null when nothing is found. For a path with wildcards the entry is that of the first match.
std::unique_ptr<DirEntry> FilePath::readEntry() const {
    std::string p = text.str();
    // The search names items, not "dir\"; a root is asked about as it is.
    if (p.size() > 1 && p.back() == '\\' && p[p.size() - 2] != ':' ) p.pop_back();
    if (p.empty()) return nullptr;
    platform::FoundItem item;
    const long search = platform::os().findFirst(p.c_str(), item);
    if (search < 0) return nullptr;
    platform::os().findClose(search);
    return std::make_unique<DirEntry>(item, item.name);
}

// Looks for the directory entry that is the given file under another spelling, and takes that
// spelling over. Returns true only when the path was changed; typed "readme.txt" becomes
// "README.TXT" if that entry has the same identity.
bool FilePath::takeNameOnDisk(const platform::FileIdentity& file) {
    const std::string typed = std::string(name.str()) + ext.str();
    if (typed.empty() || hasWildName() || hasWildExt()) return false;
    // The snapshot is the search's first answer for this path: spelt as
    // typed, the name is the file's own and no second search is needed.
    if (snapshot && typed == snapshot->systemText()) return false;
    const std::string folder = std::string(driveText()) + dir.str();
    platform::FoundItem item;
    const long search = platform::os().findFirst(text.str(), item);
    if (search < 0) return false;
    std::string found;
    for (bool more = true; more; more = platform::os().findNext(search, item)) {
        const char* own = item.systemName[0] ? item.systemName : item.name;
        if (typed == own) {
            // An entry spelt exactly as typed wins over a match found before it, so the path stays
            // as it is.
            found.clear();
            break;
        }
        platform::FileIdentity identity;
        // The cheap tests come first, so identities are asked for only until one entry matches;
        // the first match is kept.
        if (found.empty() && !item.isDirectory && platform::os().fileIdentity((folder + own).c_str(), identity) &&
            platform::sameFile(identity, file))
            found = folder + own;
    }
    platform::os().findClose(search);
    if (found.empty()) return false;
    parse(found.c_str());
    (void)takeSnapshot();
    return true;
}

// The returned entry still belongs to this path and is gone after the next snapshot or an
// assignment.
const DirEntry* FilePath::takeSnapshot() {
    snapshot = readEntry();
    // A missing identity is no failure: checkChanged then relies on time, date and size alone.
    hasSnapshotIdentity = snapshot && platform::os().fileIdentity(text.str(), snapshotIdentity);
    return snapshot.get();
}

ChangeState FilePath::checkChanged() const {
    if (!snapshot) return ChangeState::NoSnapshot;
    // The path is looked up anew, so a file deleted and created again is judged by its new entry.
    const std::unique_ptr<DirEntry> now = readEntry();
    if (!now) return ChangeState::Missing;
    if (now->time != snapshot->time || now->date != snapshot->date || now->size != snapshot->size)
        return ChangeState::Modified;
    // The same second and size can still be another file, or a rewrite
    // within that second: the identity tells.
    platform::FileIdentity current;
    if (hasSnapshotIdentity && platform::os().fileIdentity(text.str(), current) &&
        !platform::sameContent(current, snapshotIdentity))
        return ChangeState::Modified;
    return ChangeState::Unchanged;
}

// Only ASCII letters are folded; bytes from 0x80 up must be equal, whatever the locale. The length
// test comes first because the loop indexes both texts by the size of a.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
