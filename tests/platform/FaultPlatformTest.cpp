// The fault-injecting test platform: which calls fail, what a failed call
// returns, and that installing it is undone at the end of the scope.
#include "tests/support/FaultPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

using testsupport::Fault;
using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

namespace {

// Which of six status calls of one file fail under a plan.
std::vector<bool> failuresOf(const std::string& path) {
    // The path must name an existing file. The real call then succeeds each time, and a true entry
    // can only come from an injected failure.
    std::vector<bool> failed;
    for (int i = 0; i < 6; ++i) {
        platform::FileStatus status;
        failed.push_back(!platform::os().fileStatus(path.c_str(), status));
    }
    return failed;
}

TEST(FaultPlatform, PlansChooseTheFailingCalls) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("F.TXT");
    ASSERT_TRUE(TempDir::writeFile(file, "x"));
    using V = std::vector<bool>;
    // nth counts from 1, starting with the first call after failAt, and times is the length of the
    // run of failures. With nth 2 and times 2, calls 2 and 3 fail; times 0 means that the failures
    // do not stop.
    struct Case {
        const char* what;
        int nth, times;
        V expected;
    } cases[] = {
        {"the next call", 1, 1, {true, false, false, false, false, false}},
        {"the third call", 3, 1, {false, false, true, false, false, false}},
        {"two in a row from the second", 2, 2, {false, true, true, false, false, false}},
        {"every call from the fifth", 5, 0, {false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new platform for each case starts the counts at zero. It is declared before the scope
        // object, so it is destroyed after the scope has put the old platform back.
        FaultPlatform faults;
        ScopedPlatform use(faults);
        faults.failAt(Service::FileStatus, c.nth, Fault::Error, c.times);
        EXPECT_EQ(failuresOf(file), c.expected);
        // Failed calls are counted like the ones that pass.
        EXPECT_EQ(faults.calls(Service::FileStatus), 6);
    }
}

TEST(FaultPlatform, MatchingPathsFailAndOthersPass) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "a"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.BAK"), "b"));
    FaultPlatform faults;
    ScopedPlatform use(faults);
    faults.failMatching(Service::RenameFile, ".BAK");
    // A rename has two paths, and a match in either is enough: here the new name contains .BAK, in
    // the next call the old one.
    EXPECT_FALSE(platform::os().renameFile(dir.file("A.TXT").c_str(), dir.file("B.BAK").c_str()));
    EXPECT_FALSE(platform::os().renameFile(dir.file("A.BAK").c_str(), dir.file("C.TXT").c_str()));
    // The injected failure must not touch the disk, otherwise the last rename would have no A.TXT
    // to move.
    EXPECT_TRUE(TempDir::exists(dir.file("A.TXT")));
    EXPECT_TRUE(platform::os().renameFile(dir.file("A.TXT").c_str(), dir.file("D.TXT").c_str()));
    EXPECT_EQ(faults.failures(Service::RenameFile), 2);
}

TEST(FaultPlatform, FailedFindNextIsAnErrorEndOfTheSearch) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) ASSERT_TRUE(TempDir::writeFile(dir.file(name), name));
    const std::string pattern = dir.path() + "*.TXT";
    // The run without a fault is the control: it shows that the search would have gone on to three
    // files.
    for (const bool inject : {false, true}) {
        FaultPlatform faults;
        ScopedPlatform use(faults);
        if (inject) faults.failAt(Service::FindNext, 1);
        platform::FoundItem item;
        const long search = platform::os().findFirst(pattern.c_str(), item);
        // A search handle may be 0, unlike a file handle, which has to be above 0.
        ASSERT_GE(search, 0);
        // findFirst has already delivered one item, so the count starts at 1.
        int found = 1;
        while (platform::os().findNext(search, item)) ++found;
        EXPECT_EQ(found, inject ? 1 : 3);
        // findNext returns false both at the end and on an error. Only findFailed tells them
        // apart, and it is asked while the search is still open.
        EXPECT_EQ(platform::os().findFailed(search), inject) << (inject ? "injected" : "natural end");
        platform::os().findClose(search);
    }
}

TEST(FaultPlatform, ShortTransfersMoveHalf) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    FaultPlatform faults;
    ScopedPlatform use(faults);
    const int h = platform::os().openFile(dir.file("S.BIN").c_str(), platform::kOpenReadWrite);
    ASSERT_GT(h, 0);
    faults.failAt(Service::WriteFile, 1, Fault::Short);
    // Half of the eight bytes go to the file, and the result reports those four, as a caller that
    // handles partial writes expects.
    EXPECT_EQ(platform::os().writeFile(h, "abcdefgh", 8), 4);
    // The short write left the position at 4, so without this seek the read would start at the end
    // of the file.
    EXPECT_EQ(platform::os().seekFile(h, 0, platform::kSeekSet), 0);
    char buffer[8];
    faults.failAt(Service::ReadFile, 1, Fault::Short);
    EXPECT_EQ(platform::os().readFile(h, buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Without a named kind the fault is an error, which read and close report as -1. The count
    // starts again with each failAt, so 1 means the next read even though one was already made.
    faults.failAt(Service::ReadFile, 1);
    EXPECT_EQ(platform::os().readFile(h, buffer, 4), -1);
    faults.failAt(Service::CloseFile, 1);
    EXPECT_EQ(platform::os().closeFile(h), -1);
    // Only the four bytes of the short write are there. A caller that sees -1 from closeFile must
    // not close the handle again.
    EXPECT_EQ(TempDir::readAll(dir.file("S.BIN")), "abcd") << "the failed close still closed";
}

TEST(FaultPlatform, ScopesNestAndRestore) {
    platform::Platform* before = &platform::os();
    FaultPlatform outer, inner;
    {
        ScopedPlatform a(outer);
        EXPECT_EQ(&platform::os(), &outer);
        {
            ScopedPlatform b(inner);
            EXPECT_EQ(&platform::os(), &inner);
        }
        EXPECT_EQ(&platform::os(), &outer);
    }
    EXPECT_EQ(&platform::os(), before);
    // Fails also when an earlier test in the same process left its own platform installed.
    EXPECT_EQ(&platform::os(), &platform::native());
}

}  // namespace
