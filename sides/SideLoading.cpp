// Opening both sides. Two text loads share nothing but the platform (whose
// directory searches are locked) and write lists of their own, so they can
// run at once; the monitor, though, belongs to the calling thread (in the
// window it pumps messages), so each load reports to a small monitor of its
// own and the calling thread passes progress on and a cancel back.
#include "sides/SideLoading.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <string>
#include <thread>

#include "engine/ProgressMonitor.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"

namespace {

// How often the calling thread reports while the loads run.
constexpr std::chrono::milliseconds kReportInterval(25);

// The monitor of one load on its thread: keeps the last progress and answers
// the shared cancel. The two loads' monitors are written at every line: each
// has a cache line of its own, so that the two threads do not take it from
// each other.
class alignas(64) LoadMonitor : public ProgressMonitor {
public:
    explicit LoadMonitor(const std::atomic<bool>& cancel) : cancel_(cancel) {}
    void setCaption(const char*) override {}
    int pollCancel() override { return cancel_.load(std::memory_order_relaxed) ? 1 : 0; }
    int step(int32_t total, int32_t done) override {
        total_.store(total, std::memory_order_relaxed);
        done_.store(done, std::memory_order_relaxed);
        return pollCancel();
    }
    int32_t total() const { return total_.load(std::memory_order_relaxed); }
    int32_t done() const { return done_.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& cancel_;
    std::atomic<int32_t> total_{0};
    std::atomic<int32_t> done_{0};
};

int openOneAfterTheOther(CompareSide& left, CompareSide& right, const Settings& settings,
                         ProgressMonitor* monitor) {
    if (monitor) monitor->setCaption("Reading left side");
    if (left.open(settings, monitor) != CompareSide::kOk) return 1;
    if (monitor) monitor->setCaption("Reading right side");
    if (right.open(settings, monitor) != CompareSide::kOk) return 2;
    return pairTopFolder(left, right, settings, monitor);
}

// The one folder that holds every entry of an archive's listing, or empty.
std::string onlyTopFolder(const DirectoryContent& list) {
    std::string top;
    for (const DirEntry* e = list.entries; e; e = e->nextEntry) {
        const std::string name = e->systemText();
        const size_t slash = name.find('\\');
        std::string first = name.substr(0, slash);
        // One level: the folder's own entry; a whole tree: names below it
        // (or the folder itself, empty).
        const bool inFolder = slash != std::string::npos || (e->attributes & kAttrDirectory);
        if (!inFolder || first.empty() || (!top.empty() && first != top)) return std::string();
        top = first;
    }
    return top;
}

// Whether a folder's listing holds an entry named name or below it.
bool holdsFolder(const DirectoryContent& list, const std::string& name) {
    for (const DirEntry* e = list.entries; e; e = e->nextEntry) {
        const std::string entry = e->systemText();
        if (entry == name || entry.compare(0, name.size() + 1, name + "\\") == 0) return true;
    }
    return false;
}

// Two threads pay for themselves only when loading takes clearly longer than
// starting them: on a busy machine a new thread waits for a processor, and
// its stack and heap arena cost page faults. Two small files (an everyday
// change, a difftool run) load one after the other; a file whose size the
// system does not tell (a device, a pipe) counts as large.
constexpr uint64_t kThreadedLoadBytes = 512 * 1024;

bool loadsQuickly(const CompareSide& side) {
    platform::FileStatus status;
    return platform::os().fileStatus(side.path.str(), status) && !status.isSpecial &&
           status.size < kThreadedLoadBytes;
}

// One load on its own thread; done is set (under the lock) when it ends.
struct Load {
    CompareSide& side;
    LoadMonitor monitor;
    int result = CompareSide::kFailed;
    bool done = false;
    std::thread thread;
};

}  // namespace

int pairTopFolder(CompareSide& left, CompareSide& right, const Settings& settings, ProgressMonitor* monitor) {
    for (int k = 0; k < 2; ++k) {
        CompareSide& archive = k == 0 ? left : right;
        CompareSide& folder = k == 0 ? right : left;
        if (!archive.namesArchive() || archive.archiveFolder.length() > 0 || folder.kind != ContentKind::Directory)
            continue;
        const auto* members = dynamic_cast<const DirectoryContent*>(archive.content.get());
        const auto* entries = dynamic_cast<const DirectoryContent*>(folder.content.get());
        if (!members || !entries) continue;
        const std::string top = onlyTopFolder(*members);
        if (top.empty() || holdsFolder(*entries, top)) continue;
        archive.archiveFolder.assign((top + "\\").c_str());
        archive.pairsTopFolder = true;
        if (archive.open(settings, monitor) != CompareSide::kOk) return k + 1;
        return 0;
    }
    return 0;
}

int openSides(CompareSide& left, CompareSide& right, const Settings& settings, ProgressMonitor* monitor) {
    left.sideNumber = 1;
    right.sideNumber = 2;
    // A replaced platform (the tests' fault injection) is not made for two
    // threads and counts its calls in order.
    if (&platform::os() != &platform::native() || !left.opensAsText() || !right.opensAsText() ||
        (loadsQuickly(left) && loadsQuickly(right)))
        return openOneAfterTheOther(left, right, settings, monitor);

    std::atomic<bool> cancel{false};
    std::atomic<bool> memoryShort{false};
    std::mutex lock;
    std::condition_variable ended;
    Load loads[2] = {{left, LoadMonitor(cancel)}, {right, LoadMonitor(cancel)}};
    auto run = [&](Load& load) {
        int result = CompareSide::kFailed;
        try {
            result = load.side.open(settings, &load.monitor);
        } catch (const std::bad_alloc&) {
            result = CompareSide::kFailed;
            memoryShort.store(true);
            cancel.store(true);
        }
        {
            const std::lock_guard<std::mutex> hold(lock);
            load.result = result;
            load.done = true;
        }
        ended.notify_all();
    };
    for (Load& load : loads) {
        try {
            load.thread = std::thread(run, std::ref(load));
        } catch (const std::system_error&) {
            run(load);  // no thread to be had: this one loads it
        }
    }

    // Reports each load under its caption until it ends; a cancel, or a
    // failed left side, stops the other load too.
    const char* const captions[2] = {"Reading left side", "Reading right side"};
    for (int k = 0; k < 2; ++k) {
        Load& load = loads[k];
        if (monitor) monitor->setCaption(captions[k]);
        std::unique_lock<std::mutex> hold(lock);
        while (!load.done) {
            ended.wait_for(hold, kReportInterval);
            if (!monitor) continue;
            hold.unlock();
            if (monitor->step(load.monitor.total(), load.monitor.done()) != 0 || monitor->pollCancel() != 0)
                cancel.store(true);
            hold.lock();
        }
        if (load.result != CompareSide::kOk) cancel.store(true);
    }
    for (Load& load : loads)
        if (load.thread.joinable()) load.thread.join();
    // Memory that ran out on a load's thread is reported as it would have
    // been on this one: the caller turns it into its message.
    if (memoryShort.load()) throw std::bad_alloc();
    if (loads[0].result != CompareSide::kOk) return 1;
    if (loads[1].result != CompareSide::kOk) return 2;
    return 0;
}
