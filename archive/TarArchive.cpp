// Listing and extraction over TarReader, fed by CompressedFile.
#include "archive/TarArchive.h"

#include <mutex>
#include <unordered_map>

#include "archive/CompressedFile.h"
#include "archive/TarReader.h"
#include "engine/FileStream.h"
#include "platform/Platform.h"
#include "zip/Crc32.h"

namespace {

constexpr uint64_t kMaxGitignore = 1u << 20;
constexpr int kOpenCreate = 1;  // FileStream::openFile: read-write, created, not truncated

bool isFileType(char type) {
    // Unknown types are read as regular files, as the format asks.
    return type != '1' && type != '2' && type != '3' && type != '4' && type != '5' && type != '6';
}

// For normalised names, whose separator is the backslash.
std::string baseName(const std::string& name) {
    const size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string damaged(const char* what, uint64_t at) { return std::string("is damaged (") + what + " at byte " + std::to_string(at) + ")"; }

std::string readerReason(int result, const TarReader& reader) {
    switch (result) {
        case TarReader::kBadChecksum: return damaged("bad header checksum", reader.failedAt());
        case TarReader::kBadHeader: return damaged("bad header", reader.failedAt());
        case TarReader::kTruncated: return "is truncated";
        default: return "is damaged";
    }
}

// Feeds the decompressed archive to the reader.
class ReaderSink : public StreamSink {
public:
    explicit ReaderSink(TarReader& reader) : reader_(reader) {}
    // False for anything but kMore, the regular end included, so decompression stops at the end
    // blocks and what follows them is not decoded.
    bool take(const uint8_t* data, size_t n) override { return reader_.feed(data, n) == TarReader::kMore; }

private:
    TarReader& reader_;
};

// Runs the reader over the whole archive: kOk when it ended or was stopped
// by its visitor, else a failure with reason.
int readArchive(const std::string& path, TarReader& reader, ProgressMonitor* monitor, std::string& reason) {
    // The output is not limited here, since the reader passes bytes on without storing whole
    // files; Extractor applies its own limit to the one member it writes.
    CompressedFile file(path.c_str());
    ReaderSink sink(reader);
    const int decoded = file.decode(sink, UINT64_MAX, monitor, reason);
    if (decoded == CompressedFile::kCancelled) return TarArchive::kCancelled;
    if (decoded == CompressedFile::kStopped) {
        // A feed without bytes consumes nothing and returns the result the reader has kept, which
        // tells why the sink refused more: the end, the visitor's wish or a bad header.
        const int result = reader.feed(nullptr, 0);
        if (result == TarReader::kEnd || result == TarReader::kStopped) return TarArchive::kOk;
        reason = readerReason(result, reader);
        return TarArchive::kFailed;
    }
    if (decoded != CompressedFile::kOk) {
        // A damaged stream after the end blocks does not matter to tar.
        if (reader.feed(nullptr, 0) == TarReader::kEnd) return TarArchive::kOk;
        return TarArchive::kFailed;
    }
    // The data ran out while the reader still wanted more. finish decides whether that was between
    // members, which counts as an end, or in the middle of one.
    const int result = reader.finish();
    if (result == TarReader::kEnd || result == TarReader::kStopped) return TarArchive::kOk;
    reason = readerReason(result, reader);
    return TarArchive::kFailed;
}

// Builds the listing.
class Lister : public TarVisitor {
public:
    explicit Lister(TarListing& listing) : listing_(listing) {}

    int member(const TarMember& m) override {
        // Counted before the name is looked at, so that members without a usable name take a
        // number too. Extractor counts its member calls the same way, and the two must agree for
        // an ordinal to find its member.
        const size_t ordinal = ordinal_++;
        bool isDirectory = false;
        std::string name = TarArchive::normalName(m.name, isDirectory);
        current_ = nullptr;
        if (name.empty()) return kSkip;
        TarEntry entry;
        entry.name = name;
        // A name ending in '/' makes a directory even when the type says regular file.
        entry.isDirectory = isDirectory || m.type == '5';
        entry.isSymbolicLink = m.type == '2';
        entry.isHardLink = m.type == '1';
        entry.mtime = m.mtime;
        entry.linkTarget = m.linkName;
        entry.ordinal = ordinal;
        entry.size = entry.isDirectory ? 0 : m.size;
        if (entry.isSymbolicLink) {
            // A link's content is the text of its target, so a link to "../lib" has size 6 and the
            // CRC of those six characters.
            entry.size = m.linkName.size();
            entry.crc = Crc32::of(m.linkName.data(), m.linkName.size());
        }
        auto found = byName_.find(name);
        if (found != byName_.end()) {
            // The new entry takes over the old one's slot, so the index in byName_ stays right,
            // while its ordinal is that of the later member. That ordinal is what extract goes by.
            listing_.entries[found->second] = entry;  // a later member of the name replaces the earlier
            // This points into the vector and would dangle after a push_back that reallocates. It
            // is used only until the member ends; the next member call sets it anew.
            current_ = &listing_.entries[found->second];
        } else {
            byName_.emplace(name, listing_.entries.size());
            listing_.entries.push_back(entry);
            current_ = &listing_.entries.back();
        }
        // For a skipped member the reader calls neither data nor memberEnd, so the size and CRC
        // set above for a symbolic link stay as they are.
        if (entry.isDirectory || !isFileType(m.type)) return kSkip;
        crc_ = 0;
        keepText_ = baseName(name) == ".gitignore" && m.size <= kMaxGitignore;
        text_.clear();
        return kData;
    }
    bool data(const uint8_t* bytes, size_t n) override {
        // The data comes in pieces of arbitrary length, so the CRC is carried from one to the
        // next.
        crc_ = Crc32::update(crc_, bytes, n);
        if (keepText_) text_.append(reinterpret_cast<const char*>(bytes), n);
        return true;
    }
    bool memberEnd() override {
        // Also reached for an empty file, without a data call before it; crc_ is then still 0,
        // which is the CRC-32 of no bytes.
        if (current_) {
            current_->crc = crc_;
            if (keepText_) listing_.gitignores[current_->name] = text_;
        }
        return true;
    }

    // Hard links take the size and CRC of the member they name, when it
    // comes before them; one naming nothing is shown as a link.
    void resolveLinks() {
        for (TarEntry& e : listing_.entries) {
            if (!e.isHardLink) continue;
            bool dir = false;
            // The target is stored with '/', so it needs the same normalising as the names it is
            // looked up among: "./src/a.c" finds src\a.c.
            auto found = byName_.find(TarArchive::normalName(e.linkTarget, dir));
            const TarEntry* target = found != byName_.end() ? &listing_.entries[found->second] : nullptr;
            // The name may have been replaced by a later member, which then has a higher ordinal
            // and is not what the link meant. Targets that are hard links themselves are refused,
            // so extract has to look up one name and no chain.
            if (target && !target->isHardLink && !target->isDirectory && target->ordinal < e.ordinal) {
                e.size = target->size;
                e.crc = target->crc;
            } else {
                // Changing the flags makes extract write the target's text, in line with the size
                // and CRC set here.
                e.isHardLink = false;
                e.isSymbolicLink = true;
                e.size = e.linkTarget.size();
                e.crc = Crc32::of(e.linkTarget.data(), e.linkTarget.size());
            }
        }
    }

private:
    TarListing& listing_;
    std::unordered_map<std::string, size_t> byName_;
    TarEntry* current_ = nullptr;
    size_t ordinal_ = 0;
    uint32_t crc_ = 0;
    bool keepText_ = false;
    std::string text_;
};

// Writes one member's data to the destination.
class Extractor : public TarVisitor {
public:
    Extractor(size_t ordinal, FileStream& output, uint64_t limit) : ordinal_(ordinal), output_(output), limit_(limit) {}
    // Picks the member by its place and not its name, since a name can occur several times in an
    // archive.
    int member(const TarMember&) override { return ordinal_ == seen_++ ? kData : kSkip; }
    bool data(const uint8_t* bytes, size_t n) override {
        // Checked before the write, so the destination never gets more than limit_ bytes. The flag
        // is needed because the reader reports a refused piece as kStopped, just like a normal
        // stop.
        if (written + n > limit_) {
            tooLarge = true;
            return false;
        }
        if (output_.writeBytes(bytes, static_cast<int32_t>(n)) != 0) {
            writeFailed = true;
            return false;
        }
        written += n;
        return true;
    }
    bool memberEnd() override {
        // Returning false ends the reading with kStopped, which readArchive turns into kOk; done
        // is what tells a complete member from an interrupted one.
        done = true;
        return false;  // nothing more to read
    }
    uint64_t written = 0;
    bool done = false, tooLarge = false, writeFailed = false;

private:
    size_t ordinal_;
    size_t seen_ = 0;
    FileStream& output_;
    uint64_t limit_;
};

// The last listing, for as long as its file is unchanged.
struct KeptListing {
    std::string path, stamp;
    std::shared_ptr<const TarListing> listing;
};
// Held for every access to kept, which is shared by all TarArchive objects.
std::mutex keptLock;
KeptListing kept;

// Size and time of the last write, to the second. An empty stamp, for a missing file, a directory
// or a special file, means that list neither looks up a kept listing nor stores one.
std::string stampOf(const std::string& path) {
    platform::FileStatus status;
    if (!platform::os().fileStatus(path.c_str(), status) || status.isDirectory || status.isSpecial) return "";
    const platform::LocalTime& t = status.lastWrite;
    return std::to_string(status.size) + " " + std::to_string(t.year) + "-" + std::to_string(t.month) + "-" +
           std::to_string(t.day) + " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second);
}

}  // namespace

TarArchive::TarArchive(const char* path) : path_(path ? path : "") {}

// Splits at '/' and joins the parts that are neither empty nor "." with backslashes: "./a//b/"
// becomes a\b with isDirectory set. The loop runs once more when the name ends in '/', on an empty
// part that adds nothing.
std::string TarArchive::normalName(const std::string& stored, bool& isDirectory) {
    isDirectory = !stored.empty() && stored.back() == '/';
    std::string out;
    size_t at = 0;
    while (at <= stored.size()) {
        size_t end = stored.find('/', at);
        if (end == std::string::npos) end = stored.size();
        const std::string part = stored.substr(at, end - at);
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '\\';
            out += part;
        }
        at = end + 1;
    }
    return out;
}

bool TarArchive::holdsTar(const char* path, bool allowOldHeader) {
    CompressedFile file(path);
    uint8_t block[512];
    size_t got = 0;
    // readHead succeeds on shorter content too, so got must be checked before the block is read as
    // a header.
    if (!file.readHead(block, sizeof block, got) || got < sizeof block) return false;
    return TarReader::isHeader(block, !allowOldHeader);
}

void TarArchive::forgetListings() {
    const std::lock_guard<std::mutex> hold(keptLock);
    // Callers that hold the old listing keep it alive through their own shared pointer.
    kept = KeptListing();
}

int TarArchive::list(std::shared_ptr<const TarListing>& listing, ProgressMonitor* monitor, std::string& reason) {
    reason.clear();
    // Taken before the archive is read: if the file changes meanwhile, the kept stamp is the old
    // one and the next call reads again.
    const std::string stamp = stampOf(path_);
    {
        // The lock covers the lookup only and not the reading below, so a long read does not block
        // other threads. Two threads may then build the same listing, and the one that finishes
        // last is kept.
        const std::lock_guard<std::mutex> hold(keptLock);
        if (!stamp.empty() && kept.listing && kept.path == path_ && kept.stamp == stamp) {
            listing = kept.listing;
            return kOk;
        }
    }
    auto built = std::make_shared<TarListing>();
    Lister lister(*built);
    TarReader reader(lister);
    const int result = readArchive(path_, reader, monitor, reason);
    if (result != kOk) return result;
    // Done after the whole archive was read, because the entries may still be replaced until then.
    // From here on the listing is shared and no longer changed.
    lister.resolveLinks();
    listing = built;
    if (!stamp.empty()) {
        const std::lock_guard<std::mutex> hold(keptLock);
        kept = KeptListing{path_, stamp, built};
    }
    return kOk;
}

int TarArchive::extract(const char* memberName, const char* destination, uint64_t limit, ProgressMonitor* monitor,
                        std::string& reason) {
    std::shared_ptr<const TarListing> listing;
    // The listing gives the ordinal, the link flags and the expected size. A failed listing ends
    // the extraction before the destination is touched.
    if (const int listed = list(listing, monitor, reason); listed != kOk) return listed;
    const std::string wanted = memberName ? memberName : "";
    const TarEntry* entry = nullptr;
    for (const TarEntry& e : listing->entries)
        if (e.name == wanted && !e.isDirectory) entry = &e;
    if (!entry) {
        reason = "Error";
        return kFailed;
    }
    if (entry->isHardLink) {
        bool dir = false;
        const std::string target = normalName(entry->linkTarget, dir);
        const TarEntry* named = nullptr;
        for (const TarEntry& e : listing->entries)
            if (e.name == target) named = &e;
        // From here on the member the link names is extracted. When that one is a symbolic link,
        // its text is written.
        if (named) entry = named;
    }

    FileStream output;
    output.path.parse(destination);
    // Opened only once the member is known, so an unknown name creates no file.
    if (output.openFile(kOpenCreate) != 0) {
        reason = std::string("error creating file: ") + destination;
        return kFailed;
    }
    if (entry->isSymbolicLink) {
        // A link is never followed: its content is its target's text.
        if (entry->linkTarget.size() > limit) {
            reason = "is too large to extract";
            return kTooLarge;
        }
        const bool written = entry->linkTarget.empty() ||
                             output.writeBytes(entry->linkTarget.data(), static_cast<int32_t>(entry->linkTarget.size())) == 0;
        // closeFile stands first so that the file is closed even when the write failed.
        if (output.closeFile() != 0 || !written) {
            reason = "Error during extraction";
            return kFailed;
        }
        return kOk;
    }
    Extractor extractor(entry->ordinal, output, limit);
    TarReader reader(extractor);
    const int result = readArchive(path_, reader, monitor, reason);
    // Closed before the results are looked at, so that each return below leaves the file closed; a
    // failing close counts as a failed write.
    const bool closed = output.closeFile() == 0;
    if (result == kCancelled) return kCancelled;
    if (extractor.tooLarge) {
        reason = "is too large to extract";
        return kTooLarge;
    }
    if (extractor.writeFailed || !closed) {
        reason = "Error during extraction";
        return kFailed;
    }
    // A failure after the member was complete does not matter to it. Otherwise reason already
    // holds what readArchive said.
    if (!extractor.done && result != kOk) return kFailed;
    // Also reached when the archive ended without the member, or when the bytes written do not
    // match the listed size.
    if (!extractor.done || extractor.written != entry->size) {
        reason = "is damaged";
        return kFailed;
    }
    return kOk;
}
