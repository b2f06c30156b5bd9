// Writing a merge result through a temporary name: the target gets the whole
// text or stays as it was, and no numbered file is left behind, also when a
// write or a rename fails.
#include <gtest/gtest.h>

#include <string>

#include "engine/SafeWriter.h"
#include "merge/OutputFile.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::Fault;
using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

// The named files exist in dir, and no temporary of OUT.TXT.
void expectOnly(const TempDir& dir, std::vector<std::string> names) {
    // Tries the first three temporary names for OUT.TXT, so a leftover is noticed even when a
    // writer had moved on to a higher number.
    for (int n = 0; n < 3; ++n) {
        const std::string temporary = SafeWriter::temporaryName(dir.file("OUT.TXT"), n);
        EXPECT_FALSE(TempDir::exists(temporary)) << temporary;
    }
    for (const std::string& name : names) EXPECT_TRUE(TempDir::exists(dir.file(name))) << name;
}

TEST(OutputFile, WritesANewFile) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string error;
    ASSERT_EQ(kOutputWritten, writeOutputFile(dir.file("OUT.TXT").c_str(), "merged\n", error)) << error;
    EXPECT_EQ("merged\n", TempDir::readAll(dir.file("OUT.TXT")));
    expectOnly(dir, {"OUT.TXT"});
}

TEST(OutputFile, ReplacesAnExistingFileKeepingItAsTheBackup) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("OUT.TXT"), "old text\n"));
    std::string error;
    std::string backup;
    // The empty list names no input files to protect. The backup's path comes back through the
    // last argument, with the extension replaced: OUT.TXT gives OUT.BAK.
    ASSERT_EQ(kOutputWritten, writeOutputFile(dir.file("OUT.TXT").c_str(), "new\n", error, {}, &backup)) << error;
    EXPECT_EQ("new\n", TempDir::readAll(dir.file("OUT.TXT")));
    EXPECT_EQ(backup, dir.file("OUT.BAK"));
    EXPECT_EQ("old text\n", TempDir::readAll(dir.file("OUT.BAK")));
    expectOnly(dir, {"OUT.TXT", "OUT.BAK"});
    // A second time the backup holds the text just replaced.
    ASSERT_EQ(kOutputWritten, writeOutputFile(dir.file("OUT.TXT").c_str(), "newer\n", error)) << error;
    // One backup is kept: "old text" was in it after the first write and has now given way to
    // "new".
    EXPECT_EQ("new\n", TempDir::readAll(dir.file("OUT.BAK")));
}

TEST(OutputFile, AnInputIsNeverWrittenOver) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("LEFT"), "left\n"));
    std::string error;
    // The same input in two spellings: the comparison has to ignore case, or "left" would get past
    // the check and overwrite LEFT. BASE is never created, so a listed input need not exist.
    for (const std::string& name : {std::string("LEFT"), std::string("left")}) {
        EXPECT_EQ(kOutputFailed,
                  writeOutputFile(dir.file(name).c_str(), "merged\n", error, {dir.file("BASE"), dir.file("LEFT")}));
        EXPECT_NE(std::string::npos, error.find("one of the files")) << error;
    }
    EXPECT_EQ("left\n", TempDir::readAll(dir.file("LEFT")));
    // The refusal comes before any step of the replacement, so not even a backup is made.
    EXPECT_FALSE(TempDir::exists(dir.file("LEFT.BAK")));
}

TEST(OutputFile, AMissingFolderIsAnErrorAndCreatesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string error;
    EXPECT_EQ(kOutputFailed, writeOutputFile(dir.file("MISSING\\OUT.TXT").c_str(), "x\n", error));
    EXPECT_NE(std::string::npos, error.find("OUT.TXT")) << error;
    EXPECT_FALSE(TempDir::exists(dir.file("MISSING")));
}

struct FaultCase {
    const char* description;
    Service service;
    // Which call of the service fails, counted from 1.
    int nth;
};

// Each step of the replacement fails once; the old text stays under the
// target's name and nothing numbered remains.
TEST(OutputFile, AFailingStepKeepsTheOldFile) {
    const FaultCase cases[] = {
        {"the write of the new file", Service::WriteFile, 1},
        {"the close of the new file", Service::CloseFile, 1},
        {"the flush of the new file", Service::FlushFile, 1},
        {"the replace", Service::ReplaceFile, 1},
        {"giving the new file the old mode", Service::CopyOwnerMode, 1},
    };
    for (const FaultCase& c : cases) {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(TempDir::writeFile(dir.file("OUT.TXT"), "old text\n"));
        // Declared outside the inner block, so it outlives the ScopedPlatform that refers to it,
        // and the checks after the block run without the injected fault.
        FaultPlatform faults;
        std::string error;
        {
            ScopedPlatform scoped(faults);
            faults.failAt(c.service, c.nth);
            // Even a failure to copy the old file's mode makes the whole write fail, so that step
            // has to come before the new text takes over the target's name.
            EXPECT_EQ(kOutputFailed, writeOutputFile(dir.file("OUT.TXT").c_str(), "new\n", error))
                << c.description;
        }
        EXPECT_FALSE(error.empty()) << c.description;
        EXPECT_EQ("old text\n", TempDir::readAll(dir.file("OUT.TXT"))) << c.description;
        // The backup must appear only with a successful replacement, so a failed replace may not
        // leave one either.
        EXPECT_FALSE(TempDir::exists(dir.file("OUT.BAK"))) << c.description;
        expectOnly(dir, {"OUT.TXT"});
    }
}

}  // namespace
