// Archive sides beyond plain members: an archive inside an archive shown as
// a directory (its temporary copy living as long as its side), the messages
// of encrypted and damaged members, and the extraction limit setting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "sides/CompareSide.h"
#include "sides/SidesTestSupport.h"
#include "sides/TemporaryFiles.h"

using namespace sidestest;
using testsupport::TempDir;

namespace {

// Walks through zip archives the way a comparison does: a side is opened on the archive, openEntry
// points a second side at an entry of the first, and open then loads that entry's content. An
// extracted member lives in a temporary file owned by the side that extracted it, while a folder
// inside an archive owns none. The lifetimes of the sides are therefore part of what is tested,
// and a parent has to outlive the sides working on its copy. The remaining tests cover members
// that cannot be extracted and the size limit.
std::vector<std::string> linesOf(CompareSide& side) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < side.lineCount(); ++i) {
        DynStringPtr line = side.lineText(i);
        lines.push_back(line ? line->str() : "<none>");
    }
    return lines;
}

int open(CompareSide& side) {
    Settings settings;
    return side.open(settings, nullptr);
}

// Three archives inside each other: DEEP.ZIP is a member of INNER.ZIP, which lies in folder LIB of
// OUTER.ZIP. The checks in the constructor are EXPECT because ASSERT cannot be used in one.
struct Nested {
    TempDir dir;
    std::string outer;
    Nested() {
        EXPECT_TRUE(dir.ok());
        const std::string inner = ZipBuilder()
                                      .add("A.TXT", "inner a\r\n")
                                      .add("SUB/B.TXT", "inner b\r\n")
                                      .add("DEEP.ZIP", ZipBuilder().add("C.TXT", "deepest\r\n").bytes())
                                      .bytes();
        outer = dir.file("OUTER.ZIP");
        EXPECT_TRUE(ZipBuilder().add("TOP.TXT", "top\r\n").add("LIB/INNER.ZIP", inner).writeTo(outer));
    }
};

}  // namespace

TEST(ArchiveInArchive, OpensAsADirectoryAndItsMembersExtract) {
    Nested n;
    CompareSide archive(n.outer.c_str());
    ASSERT_EQ(open(archive), CompareSide::kOk);
    CompareSide lib;
    // The closing backslash marks a folder. Zip names use a slash, as in LIB/INNER.ZIP, but
    // entries are asked for and shown with backslashes.
    ASSERT_EQ(lib.openEntry(std::make_unique<DynString>("LIB\\"), archive, nullptr), CompareSide::kOk);
    ASSERT_EQ(open(lib), CompareSide::kOk);

    // Kept outside the block so the name is still there once the side that owns the file has been
    // destroyed.
    std::string innerCopy;
    {
        CompareSide inner;
        ASSERT_EQ(inner.openEntry(std::make_unique<DynString>("INNER.ZIP"), lib, nullptr), CompareSide::kOk);
        EXPECT_EQ(inner.isTemporary, 1);
        innerCopy = inner.path.str();
        EXPECT_TRUE(TempDir::exists(innerCopy));
        // The path is that of the temporary copy, but the shown name leads through the outer
        // archive, so the user does not see the temporary name.
        EXPECT_EQ(std::string(inner.shownName()), n.outer + "\\LIB\\INNER.ZIP");
        ASSERT_EQ(open(inner), CompareSide::kOk);
        ASSERT_TRUE(inner.content && inner.content->isDirectory());
        // Direct entries count, so B.TXT inside SUB is not among the three.
        EXPECT_EQ(inner.lineCount(), 3);  // A.TXT, SUB, DEEP.ZIP

        // A member of the inner archive, and one of its folders.
        CompareSide a;
        ASSERT_EQ(a.openEntry(std::make_unique<DynString>("A.TXT"), inner, nullptr), CompareSide::kOk);
        EXPECT_EQ(std::string(a.shownName()), n.outer + "\\LIB\\INNER.ZIP\\A.TXT");
        ASSERT_EQ(open(a), CompareSide::kOk);
        EXPECT_EQ(linesOf(a), (std::vector<std::string>{"inner a"}));

        CompareSide sub;
        ASSERT_EQ(sub.openEntry(std::make_unique<DynString>("SUB\\"), inner, nullptr), CompareSide::kOk);
        EXPECT_EQ(std::string(sub.shownName()), n.outer + "\\LIB\\INNER.ZIP\\SUB\\");
        EXPECT_EQ(sub.isTemporary, 0);  // the inner archive's side owns the copy
        ASSERT_EQ(open(sub), CompareSide::kOk);
        CompareSide b;
        ASSERT_EQ(b.openEntry(std::make_unique<DynString>("B.TXT"), sub, nullptr), CompareSide::kOk);
        ASSERT_EQ(open(b), CompareSide::kOk);
        EXPECT_EQ(linesOf(b), (std::vector<std::string>{"inner b"}));

        // Two levels down.
        CompareSide deep;
        ASSERT_EQ(deep.openEntry(std::make_unique<DynString>("DEEP.ZIP"), inner, nullptr), CompareSide::kOk);
        ASSERT_EQ(open(deep), CompareSide::kOk);
        const std::string deepCopy = deep.path.str();
        CompareSide c;
        ASSERT_EQ(c.openEntry(std::make_unique<DynString>("C.TXT"), deep, nullptr), CompareSide::kOk);
        EXPECT_EQ(std::string(c.shownName()), n.outer + "\\LIB\\INNER.ZIP\\DEEP.ZIP\\C.TXT");
        ASSERT_EQ(open(c), CompareSide::kOk);
        EXPECT_EQ(linesOf(c), (std::vector<std::string>{"deepest"}));
        const std::string cCopy = c.path.str();
        // Copies are removed from the inside out, and each call removes its own side's file: after
        // c and deep are closed, the copy of INNER.ZIP is still there. It goes with inner, which
        // is declared first in the block and so destroyed last.
        EXPECT_EQ(c.closeAndRemoveTemporary(), 0);
        EXPECT_FALSE(TempDir::exists(cCopy));
        EXPECT_EQ(deep.closeAndRemoveTemporary(), 0);
        EXPECT_FALSE(TempDir::exists(deepCopy));
        EXPECT_TRUE(TempDir::exists(innerCopy));
    }
    // The side that owned the inner archive's copy is gone, and so is the copy.
    EXPECT_FALSE(TempDir::exists(innerCopy));
}

TEST(ArchiveInArchive, EncryptedAndDamagedMembersSayWhich) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string zip = dir.file("MIXED.ZIP");
    // The flags and wrongCrc calls apply to the member added just before them, leaving GOOD.TXT
    // intact.
    ASSERT_TRUE(ZipBuilder()
                    .add("SECRET.TXT", "ciphertext").flags(0x0001)
                    .add("DIR/BAD.TXT", "bytes").wrongCrc()
                    .add("GOOD.TXT", "good\r\n")
                    .writeTo(zip));
    CompareSide archive(zip.c_str());
    ASSERT_EQ(open(archive), CompareSide::kOk);
    CompareSide folder;
    ASSERT_EQ(folder.openEntry(std::make_unique<DynString>("DIR\\"), archive, nullptr), CompareSide::kOk);
    struct {
        CompareSide* parent;
        const char* member;
        const char* message;
    } cases[] = {
        {&archive, "SECRET.TXT", "SECRET.TXT is encrypted"},
        {&folder, "BAD.TXT", "DIR\\BAD.TXT is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        CompareSide member;
        EXPECT_EQ(member.openEntry(std::make_unique<DynString>(c.member), *c.parent, nullptr), CompareSide::kFailed);
        EXPECT_STREQ(member.errorText.str(), c.message);
        EXPECT_EQ(member.isTemporary, 0);
        const std::string base = TemporaryFiles::cleanName(c.member);
        // A failed extraction must leave no file behind. The name looked for is the part before
        // the first dot plus .000, so a base of BAD gives BAD.000.
        EXPECT_FALSE(TempDir::exists(TemporaryFiles::directory() + base.substr(0, base.find('.')) + ".000"));
    }
    CompareSide good;
    // Bad members do not spoil the archive: a good one still extracts from the same open side.
    ASSERT_EQ(good.openEntry(std::make_unique<DynString>("GOOD.TXT"), archive, nullptr), CompareSide::kOk);
}

TEST(ArchiveInArchive, TheExtractLimitSettingStopsALargeMember) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string zip = dir.file("BIG.ZIP");
    // This is 3145728 bytes, three megabytes, chosen to lie between the two limits of 2 and 4 used
    // below.
    const std::string big(3 << 20, 'x');
    ASSERT_TRUE(ZipBuilder().add("BIG.TXT", big).add("SMALL.TXT", "small\r\n").writeTo(zip));
    CompareSide archive(zip.c_str());
    ASSERT_EQ(open(archive), CompareSide::kOk);

    Settings limited;
    limited.ExtractLimit = 2;  // megabytes
    // The settings are held by pointer, and the former pointer comes back for restoring at the
    // end. Up to then the checks are EXPECT, since an ASSERT would return early and leave the
    // pointer on a local that is gone.
    Settings* before = setSettings(&limited);
    {
        CompareSide member;
        EXPECT_EQ(member.openEntry(std::make_unique<DynString>("BIG.TXT"), archive, nullptr), CompareSide::kFailed);
        EXPECT_STREQ(member.errorText.str(), "BIG.TXT is too large to extract");
        EXPECT_FALSE(TempDir::exists(TemporaryFiles::directory() + "BIG.000"));
        CompareSide small;
        EXPECT_EQ(small.openEntry(std::make_unique<DynString>("SMALL.TXT"), archive, nullptr), CompareSide::kOk);
    }
    // No second setSettings is needed, because the pointer already leads to this object.
    limited.ExtractLimit = 4;
    {
        CompareSide member;
        EXPECT_EQ(member.openEntry(std::make_unique<DynString>("BIG.TXT"), archive, nullptr), CompareSide::kOk)
            << member.errorText.str();
    }
    setSettings(before);
}
