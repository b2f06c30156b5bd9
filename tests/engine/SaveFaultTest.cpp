// Saving with failures injected at every step through the platform layer:
// whatever fails, the old text and the new one stay on disk, under the
// names the failure leaves them (the source untouched, the new text under
// the numbered name while the merged file lives), and a failed write leaves
// no partial file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/MergedFile.h"
#include "engine/SafeWriter.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

using testsupport::Fault;
using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

namespace {

constexpr int kLines = 60;

// A source of about 60 KB, so that unchanged stretches take several chunks,
// and rows that copy three stretches around two inserted lines.
class SaveFaultFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        for (int i = 0; i < kLines; ++i) oldText += "line " + std::to_string(i) + " " + std::string(1000, 'a' + i % 26) + "\r\n";
        for (int i = 0; i < kLines; ++i) {
            if (i == 20) newText += "inserted one\r\n";
            if (i == 45) {
                newText += "inserted two\r\n";
                continue;
            }
            newText += "line " + std::to_string(i) + " " + std::string(1000, 'a' + i % 26) + "\r\n";
        }
        ASSERT_TRUE(TempDir::writeFile(file("NOTES.BAK"), oldBackup));
    }

    // A freshly loaded source with the rows of the edit.
    std::unique_ptr<TextContent> loadSource() {
        EXPECT_TRUE(TempDir::writeFile(file("NOTES.TXT"), oldText));
        auto content = std::make_unique<TextContent>();
        if (content->loadFile(file("NOTES.TXT").c_str(), CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return nullptr;
        rows.clear();
        for (int32_t i = 0; i < kLines; ++i) {
            if (i == 20) {
                EXPECT_EQ(rows.appendPair(content->addInsertedLine("inserted one"), kNoLine), 0);
                rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
            }
            EXPECT_EQ(rows.appendPair(i == 45 ? content->addInsertedLine("inserted two") : i, kNoLine), 0);
            if (i == 45) rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
        }
        return content;
    }

    std::string file(const std::string& name) const { return dir.file(name); }
    std::string read(const std::string& name) const { return TempDir::readAll(file(name)); }
    bool exists(const std::string& name) const { return TempDir::exists(file(name)); }
    void removeLeftovers() {
        for (const char* name : {"NOTES.TXT.~talve-000", "NOTES.TXT.~talve-001", "NOTES.TXT.~talve-002", "NOTES.TXT"})
            platform::native().removeFile(file(name).c_str());
        ASSERT_TRUE(TempDir::writeFile(file("NOTES.BAK"), oldBackup));
    }

    TempDir dir;
    PairList rows;
    std::string oldText;
    std::string newText;
    const std::string oldBackup = "the backup of an earlier save\r\n";
};

struct WriteStep {
    const char* description;
    Service service;
    Fault fault;
};

}  // namespace

// Every call of every service that writing makes, failed in turn: either
// writeMerged fails and the source and old backup are untouched, or the
// call did not matter and the merged file holds exactly the new text.
TEST_F(SaveFaultFixture, AFailureWhileWritingLeavesTheSourceUntouched) {
    const WriteStep steps[] = {
        {"open", Service::OpenFile, Fault::Error},
        {"read", Service::ReadFile, Fault::Error},
        {"short read", Service::ReadFile, Fault::Short},
        {"write", Service::WriteFile, Fault::Error},
        {"short write", Service::WriteFile, Fault::Short},
        {"seek", Service::SeekFile, Fault::Error},
        {"close", Service::CloseFile, Fault::Error},
        {"the change check", Service::FileIdentity, Fault::Error},
        {"the identity of the new file", Service::HandleIdentity, Fault::Error},
        {"giving the new file the old mode", Service::CopyOwnerMode, Fault::Error},
        {"flushing the new file", Service::FlushFile, Fault::Error},
        {"looking at a name", Service::NameKind, Fault::Error},
        {"the extended attributes", Service::CopyAttributes, Fault::Error},
    };
    for (const WriteStep& step : steps) {
        int failedCalls = 0;
        for (int nth = 1; nth < 200; ++nth) {
            SCOPED_TRACE(std::string(step.description) + " call " + std::to_string(nth));
            std::unique_ptr<TextContent> content = loadSource();
            ASSERT_NE(content, nullptr);
            FaultPlatform faults;
            std::unique_ptr<LineList> merged;
            {
                ScopedPlatform use(faults);
                faults.failAt(step.service, nth, step.fault);
                merged = content->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
            }
            const bool hit = faults.failures(step.service) > 0;
            EXPECT_EQ(read("NOTES.TXT"), oldText);
            EXPECT_EQ(read("NOTES.BAK"), oldBackup);
            if (merged) {
                EXPECT_EQ(TempDir::readAll(merged->sourcePath()), newText);
            } else {
                EXPECT_FALSE(exists("NOTES.TXT.~talve-000")) << "a failed write left its file";
            }
            merged.reset();
            EXPECT_FALSE(exists("NOTES.TXT.~talve-000")) << "an abandoned merged file stays";
            EXPECT_FALSE(exists("NOTES.TXT.~talve-001")) << "an abandoned merged file stays";
            content.reset();
            removeLeftovers();
            if (!hit) break;
            ++failedCalls;
        }
        EXPECT_GT(failedCalls, 0) << step.description << ": writing never made such a call";
    }
}

// Every temporary name taken by something that is not a plain file (never
// removed): nothing is written.
TEST_F(SaveFaultFixture, NoFreeTemporaryName) {
    std::unique_ptr<TextContent> content = loadSource();
    ASSERT_NE(content, nullptr);
    for (int n = 0; n < SafeWriter::kTemporaries; ++n)
        ASSERT_TRUE(dir.makeDir("NOTES.TXT" + SafeWriter::temporaryName("", n)));
    EXPECT_EQ(content->writeMerged(rows.firstBlock.get(), kPairLeftEdited), nullptr);
    EXPECT_EQ(read("NOTES.TXT"), oldText);
    for (int n = 0; n < SafeWriter::kTemporaries; ++n)
        ASSERT_TRUE(platform::native().removeDirectory(file("NOTES.TXT" + SafeWriter::temporaryName("", n)).c_str()));
}

// A name taken after all is never written into: the next number is.
TEST_F(SaveFaultFixture, ATemporaryNameTakenAfterTheCheckIsPassedOver) {
    std::unique_ptr<TextContent> content = loadSource();
    ASSERT_NE(content, nullptr);
    FaultPlatform faults;
    std::unique_ptr<LineList> merged;
    {
        ScopedPlatform use(faults);
        // Made by another program after the leftovers were looked at, and
        // the check finds nothing there.
        faults.failMatching(Service::NameKind, "~talve-000");
        ASSERT_TRUE(TempDir::writeFile(file("NOTES.TXT.~talve-000"), "another program's file"));
        merged = content->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
    }
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(std::string(merged->sourcePath()), file("NOTES.TXT.~talve-001"));
    EXPECT_EQ(read("NOTES.TXT.~talve-000"), "another program's file");
    EXPECT_EQ(read("NOTES.TXT"), oldText);
}

// The table of replaceSource failures: each step made to fail, and what is
// on disk afterwards.
TEST_F(SaveFaultFixture, AFailureWhileReplacingKeepsBothTexts) {
    enum Expect { kReplaced, kNothingChanged };
    struct Case {
        const char* description;
        Service service;
        const char* fragment;  // fail calls naming this; none: the first call
        int nth;
        Expect expect;
    };
    const Case cases[] = {
        {"the merged file cannot replace the source", Service::ReplaceFile, nullptr, 1, kNothingChanged},
        {"the old backup cannot be replaced in one step", Service::RenameReplacing, nullptr, 1, kReplaced},
        {"the change check cannot find the source", Service::FileIdentity, "NOTES.TXT", 0, kNothingChanged},
        {"the folder cannot be flushed", Service::FlushFolder, nullptr, 1, kReplaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::unique_ptr<TextContent> content = loadSource();
        ASSERT_NE(content, nullptr);
        std::unique_ptr<LineList> merged = content->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        ASSERT_NE(merged, nullptr);
        ASSERT_EQ(std::string(merged->sourcePath()), file("NOTES.TXT.~talve-000"));
        FaultPlatform faults;
        int result;
        {
            ScopedPlatform use(faults);
            if (c.fragment)
                faults.failMatching(c.service, c.fragment);
            else
                faults.failAt(c.service, c.nth);
            result = content->replaceSource(*merged);
        }
        EXPECT_GT(faults.failures(c.service), 0);
        EXPECT_EQ(result, c.expect == kReplaced ? 0 : 1);
        switch (c.expect) {
        case kReplaced:
            EXPECT_EQ(read("NOTES.TXT"), newText);
            EXPECT_EQ(read("NOTES.BAK"), oldText);
            EXPECT_FALSE(exists("NOTES.TXT.~talve-000"));
            EXPECT_FALSE(exists("NOTES.TXT.~talve-001"));
            break;
        case kNothingChanged:
            // The old backup stays until a new one is complete.
            EXPECT_EQ(read("NOTES.TXT"), oldText);
            EXPECT_EQ(read("NOTES.BAK"), oldBackup);
            EXPECT_EQ(read("NOTES.TXT.~talve-000"), newText);
            break;
        }
        merged.reset();
        content.reset();
        removeLeftovers();
    }
}

// Every call replacing makes, failed in turn: the result is success or
// failure, never a state where the old or the new text is gone.
TEST_F(SaveFaultFixture, NoFailureWhileReplacingLosesText) {
    const Service services[] = {Service::FileStatus,   Service::FindFirst,    Service::RemoveFile,
                                Service::RenameFile,   Service::CloseFile,    Service::FileIdentity,
                                Service::ReplaceFile,  Service::FlushFolder,  Service::OpenFile,
                                Service::NameKind,     Service::RenameReplacing};
    for (Service service : services) {
        for (int nth = 1; nth < 50; ++nth) {
            SCOPED_TRACE("service " + std::to_string(static_cast<int>(service)) + " call " + std::to_string(nth));
            std::unique_ptr<TextContent> content = loadSource();
            ASSERT_NE(content, nullptr);
            std::unique_ptr<LineList> merged = content->writeMerged(rows.firstBlock.get(), kPairLeftEdited);
            ASSERT_NE(merged, nullptr);
            FaultPlatform faults;
            int result;
            {
                ScopedPlatform use(faults);
                faults.failAt(service, nth);
                result = content->replaceSource(*merged);
            }
            std::vector<std::string> texts;
            for (const char* name : {"NOTES.TXT", "NOTES.BAK", "NOTES.TXT.~talve-000", "NOTES.TXT.~talve-001"})
                if (exists(name)) texts.push_back(read(name));
            EXPECT_NE(std::find(texts.begin(), texts.end(), oldText), texts.end()) << "the old text is gone";
            EXPECT_NE(std::find(texts.begin(), texts.end(), newText), texts.end()) << "the new text is gone";
            if (result == 0) {
                EXPECT_EQ(read("NOTES.TXT"), newText);
                EXPECT_EQ(read("NOTES.BAK"), oldText);
            }
            const bool hit = faults.failures(service) > 0;
            merged.reset();
            content.reset();
            removeLeftovers();
            if (!hit) break;
        }
    }
}
