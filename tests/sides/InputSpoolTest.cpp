// Inputs that can be read only once: pipes, FIFOs and devices are copied to
// a temporary file of the side's own before they are compared, with the
// 2 GiB bound counted while copying, a signal ending every wait, and no
// temporary file left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "sides/CompareSide.h"
#include "sides/InputSpool.h"
#include "sides/SidesTestSupport.h"
#include "sides/TemporaryFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#endif

using testsupport::TempDir;

namespace {

std::vector<std::string> linesOf(CompareSide& side) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < side.lineCount(); ++i) {
        DynStringPtr line = side.lineText(i);
        lines.push_back(line ? line->str() : "<none>");
    }
    return lines;
}

// Files left in the process's temporary directory.
int temporaryFilesLeft() {
    const std::string dir = TemporaryFiles::directory();
    if (dir.empty()) return 0;
    platform::FoundItem item;
    int count = 0;
    const long search = platform::os().findFirst((dir + "*.*").c_str(), item);
    if (search < 0) return 0;
    do {
        if (!item.isDirectory) ++count;
    } while (platform::os().findNext(search, item));
    platform::os().findClose(search);
    return count;
}

}  // namespace

TEST(InputSpool, CopiesUpToTheBoundAndLeavesNothingWhenItIsPassed) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string input = dir.file("IN.TXT");
    ASSERT_TRUE(TempDir::writeFile(input, std::string(200000, 'x')));
    struct Case {
        int64_t limit;
        bool copied;
    } cases[] = {{199999, false}, {200000, true}, {65536, false}, {1, false}};
    for (const Case& c : cases) {
        FilePath spooled;
        std::string error;
        const int status = InputSpool::spool(input.c_str(), spooled, error, nullptr, c.limit);
        EXPECT_EQ(status == InputSpool::kOk, c.copied) << c.limit;
        if (c.copied) {
            EXPECT_EQ(TempDir::readAll(spooled.str()), std::string(200000, 'x'));
            EXPECT_TRUE(spooled.removeFile() == 0);
            TemporaryFiles::fileRemoved(spooled);
        } else {
            EXPECT_EQ(error, "more than " + std::to_string(c.limit) + " bytes of input");
        }
        EXPECT_EQ(temporaryFilesLeft(), 0) << c.limit;
    }
    FilePath spooled;
    std::string error;
    EXPECT_EQ(InputSpool::spool(dir.file("MISSING.TXT").c_str(), spooled, error, nullptr), InputSpool::kFailed);
    EXPECT_EQ(error, "cannot be read");
    EXPECT_EQ(temporaryFilesLeft(), 0);
}

#ifndef _WIN32
namespace {

// A pipe whose write end a thread fills with bytes and then closes; the
// read end is named by its /dev/fd path.
class FedPipe {
public:
    explicit FedPipe(std::string bytes) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        read_ = fds[0];
        writer_ = std::thread([fd = fds[1], bytes = std::move(bytes)]() {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            close(fd);
        });
    }
    ~FedPipe() {
        close(read_);
        writer_.join();
    }
    std::string path() const { return "/dev/fd/" + std::to_string(read_); }

private:
    int read_ = -1;
    std::thread writer_;
};

void onAlarm(int) {}

}  // namespace

TEST(InputSpool, PipesAreComparedByTheirLinesAndShownByTheirNames) {
    struct Case {
        const char* what;
        std::string left, right;
        std::vector<std::string> leftLines;
        int differingRows;
    } cases[] = {
        {"two lines against one changed", "a\nb\n", "a\nc\n", {"a", "b"}, 1},
        {"the same text", "one\r\ntwo\r\n", "one\r\ntwo\r\n", {"one", "two"}, 0},
        {"an empty pipe", "", "x\n", {}, 1},
        {"more than one read of a pipe", std::string(300000, 'q') + "\n", "q\n", {std::string(300000, 'q')}, 1},
    };
    for (const Case& c : cases) {
        std::string leftName;
        {
            FedPipe left(c.left), right(c.right);
            leftName = left.path();
            CompareSide a(left.path().c_str()), b(right.path().c_str());
            Settings settings;
            ASSERT_EQ(a.open(settings, nullptr), CompareSide::kOk) << c.what;
            ASSERT_EQ(b.open(settings, nullptr), CompareSide::kOk) << c.what;
            EXPECT_EQ(a.shownName(), left.path()) << c.what;
            EXPECT_TRUE(a.isTemporary) << c.what;
            EXPECT_EQ(linesOf(a), c.leftLines) << c.what;
            PairList rows;
            ASSERT_EQ(compareSides(a, b, rows, settings, nullptr), 0) << c.what;
            int differing = 0;
            for (int32_t r = 0; r < rows.pairCount; ++r) differing += (rows.getPair(r)->flags & kPairDiffers) ? 1 : 0;
            EXPECT_EQ(differing, c.differingRows) << c.what;
            // A second refresh reads the copy, not the drained pipe.
            ASSERT_EQ(a.open(settings, nullptr), CompareSide::kOk) << c.what;
            EXPECT_EQ(linesOf(a), c.leftLines) << c.what;
        }
        EXPECT_EQ(temporaryFilesLeft(), 0) << c.what;
    }
}

TEST(InputSpool, DevicesAreReadOnlyUpToTheBound) {
    // /dev/zero never ends: the count while reading stops it.
    FilePath spooled;
    std::string error;
    EXPECT_EQ(InputSpool::spool("/dev/zero", spooled, error, nullptr, 1 << 20), InputSpool::kFailed);
    EXPECT_EQ(error, "more than 1048576 bytes of input");
    EXPECT_EQ(temporaryFilesLeft(), 0);
    // /dev/null is an empty input.
    CompareSide side("/dev/null");
    Settings settings;
    ASSERT_EQ(side.open(settings, nullptr), CompareSide::kOk);
    EXPECT_EQ(side.lineCount(), 0);
    EXPECT_TRUE(InputSpool::isSpecialFile("/dev/null"));
}

TEST(InputSpool, ASignalEndsTheWaitForAWriter) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fifo = dir.file("FIFO");
    std::string sys = fifo;
    for (char& c : sys)
        if (c == '\\') c = '/';
    ASSERT_EQ(mkfifo(sys.c_str(), 0600), 0);
    struct sigaction action = {}, previous = {};
    action.sa_handler = onAlarm;  // no SA_RESTART, as the console installs it
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    const pthread_t waiting = pthread_self();
    std::atomic<bool> done{false};
    // Signals until the open gives up, in case one arrives before it waits.
    std::thread signaller([&]() {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done) pthread_kill(waiting, SIGALRM);
        }
    });
    CompareSide side(fifo.c_str());
    Settings settings;
    EXPECT_EQ(side.open(settings, nullptr), CompareSide::kFailed);
    done = true;
    signaller.join();
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(temporaryFilesLeft(), 0);
}
#endif

// The last resort of a program ending on an error: whatever is left in the
// process's temporary directory goes, the directory with it.
TEST(TemporaryFiles, RemoveAllDeletesWhatIsLeft) {
    std::vector<std::string> made;
    for (const char* member : {"A.TXT", "A.TXT", "B.BIN"}) {
        FilePath path;
        ASSERT_EQ(TemporaryFiles::pathFor(member, path), TemporaryFiles::kOk);
        ASSERT_TRUE(TempDir::writeFile(path.str(), "left over\n"));
        made.push_back(path.str());
    }
    ASSERT_EQ(temporaryFilesLeft(), 3);
    const std::string directory = TemporaryFiles::directory();
    TemporaryFiles::removeAll();
    for (const std::string& path : made) EXPECT_FALSE(TempDir::exists(path)) << path;
    EXPECT_FALSE(TempDir::exists(directory.substr(0, directory.size() - 1)));
    // A later temporary file gets a directory again.
    FilePath again;
    EXPECT_EQ(TemporaryFiles::pathFor("C.TXT", again), TemporaryFiles::kOk);
}
