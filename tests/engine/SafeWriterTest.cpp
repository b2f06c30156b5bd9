// The safe writer through the real file system, natively and under Wine:
// links at the backup and temporary names are never followed or removed, a
// file reached through a link is saved in place, the old backup survives a
// save that fails, a read-only backup is asked about, outputs that are not
// files are written where they stand, inputs are never written over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/PairList.h"
#include "engine/SafeWriter.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/Links.h"
#include "tests/support/TempDir.h"

// windows.h (through Links.h) names a function ReplaceFile.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;
using testsupport::makeHardLink;
using testsupport::makeSymbolicLink;

namespace {

platform::NameKind kindOf(const std::string& path) { return platform::native().nameKind(path.c_str()); }

std::string textOf(const std::string& path) {
    return TempDir::exists(path) ? TempDir::readAll(path) : std::string("<missing>");
}

// Loads path, shows every line replaced by `line`, saves: the replaceSource
// result (-1 when loading or writing failed).
int saveSide(const std::string& path, const std::string& line, SaveSession* session = nullptr) {
    TextContent content;
    if (content.loadFile(path.c_str(), CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return -1;
    PairList rows;
    for (int32_t i = 0; i < content.lineCount(); ++i) {
        if (rows.appendPair(kNoLine, kNoLine) != 0) return -1;
        rows.getPair(i)->flags = kPairDiffers | kPairLeftEdited;
    }
    if (rows.appendPair(content.addInsertedLine(line.c_str()), kNoLine) != 0) return -1;
    rows.getPair(rows.pairCount - 1)->flags = kPairDiffers | kPairLeftEdited;
    std::unique_ptr<LineList> merged = content.writeMerged(rows.firstBlock.get(), kPairLeftEdited);
    if (!merged) return -1;
    SaveSession own;
    SaveSession& s = session ? *session : own;
    s.keep(content);
    return content.replaceSource(*merged, s);
}

constexpr int kOutputWritten = 0;
constexpr int kOutputFailed = -1;

// Writes an output as talve-cli and the merge window do.
int writeOutputFile(const char* path, const std::string& bytes, std::string& error,
                    const std::vector<std::string>& inputs = {}, std::string* backup = nullptr) {
    SafeWriter writer(path);
    for (const std::string& input : inputs) writer.keep(input.c_str());
    if (writer.writeWhole(bytes) != SafeWriter::kDone) {
        error = writer.errorText();
        return kOutputFailed;
    }
    if (backup) *backup = writer.backupName();
    return kOutputWritten;
}

int leftovers(const std::string& target) {
    int n = 0;
    for (int k = 0; k < SafeWriter::kTemporaries; ++k) n += TempDir::exists(SafeWriter::temporaryName(target, k));
    return n;
}

// A folder with a file outside the compared ones that a link points at.
struct LinkFixture {
    TempDir dir;
    std::string precious;
    LinkFixture() {
        EXPECT_TRUE(dir.makeDir("ELSEWHERE"));
        precious = dir.file("ELSEWHERE\\PRECIOUS.TXT");
        EXPECT_TRUE(TempDir::writeFile(precious, "precious\r\n"));
    }
};

}  // namespace

// A link at the backup name (to a file elsewhere, or dangling) is never
// removed or written through: it is passed over for the next name.
TEST(SafeWriter, ALinkAtTheBackupNameIsPassedOver) {
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file elsewhere");
        LinkFixture f;
        ASSERT_TRUE(f.dir.ok());
        const std::string a = f.dir.file("A.TXT");
        ASSERT_TRUE(TempDir::writeFile(a, "old\r\n"));
        const std::string to = dangling ? f.dir.file("ELSEWHERE\\NOTHING.TXT") : f.precious;
        ASSERT_TRUE(makeSymbolicLink(to, f.dir.file("A.BAK")));
        ASSERT_EQ(kindOf(f.dir.file("A.BAK")), platform::NameKind::Link);
        SaveSession session;
        ASSERT_EQ(saveSide(a, "new", &session), 0);
        EXPECT_EQ(textOf(a), "new\r\n");
        EXPECT_EQ(textOf(f.dir.file("A.$RK")), "old\r\n");
        EXPECT_EQ(std::string(session.lastBackup()), f.dir.file("A.$RK"));
        EXPECT_TRUE(session.lastBackupPassedOver());
        EXPECT_EQ(textOf(f.precious), "precious\r\n");
        EXPECT_EQ(kindOf(f.dir.file("A.BAK")), platform::NameKind::Link);
        EXPECT_EQ(leftovers(a), 0);

        // The merge window's output and talve-cli's the same way.
        const std::string out = f.dir.file("OUT.TXT");
        ASSERT_TRUE(TempDir::writeFile(out, "old output\n"));
        ASSERT_TRUE(makeSymbolicLink(to, f.dir.file("OUT.BAK")));
        std::string error, backup;
        ASSERT_EQ(writeOutputFile(out.c_str(), "merged\n", error, {}, &backup), kOutputWritten) << error;
        EXPECT_EQ(backup, f.dir.file("OUT.$RK"));
        EXPECT_EQ(textOf(f.dir.file("OUT.$RK")), "old output\n");
        EXPECT_EQ(textOf(f.precious), "precious\r\n");
        EXPECT_EQ(kindOf(f.dir.file("OUT.BAK")), platform::NameKind::Link);
    }
}

// A file reached through a symbolic link is saved in place: the link stays
// a link, the real file gets the new text, the backup is a plain copy beside
// the link; the next save too. The same for an output and a report.
TEST(SafeWriter, AFileReachedThroughALinkIsSavedInPlace) {
    LinkFixture f;
    ASSERT_TRUE(f.dir.ok());
    ASSERT_TRUE(f.dir.makeDir("REAL"));
    const std::string real = f.dir.file("REAL\\A.TXT");
    const std::string link = f.dir.file("L.TXT");
    ASSERT_TRUE(TempDir::writeFile(real, "old\r\n"));
    ASSERT_TRUE(makeSymbolicLink(real, link));
    platform::FileIdentity before;
    ASSERT_TRUE(platform::native().fileIdentity(link.c_str(), before));
    EXPECT_TRUE(before.isSymbolicLink) << "the link is seen as one";
    for (const char* text : {"new", "newer"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(saveSide(link, text), 0);
        EXPECT_EQ(kindOf(link), platform::NameKind::Link);
        EXPECT_EQ(textOf(real), std::string(text) + "\r\n");
        EXPECT_EQ(kindOf(f.dir.file("L.BAK")), platform::NameKind::File);
        EXPECT_EQ(textOf(f.dir.file("L.BAK")), std::string(text) == "new" ? "old\r\n" : "new\r\n");
        EXPECT_EQ(kindOf(f.dir.file("REAL\\A.BAK")), platform::NameKind::Free);
        platform::FileIdentity now;
        ASSERT_TRUE(platform::native().fileIdentity(real.c_str(), now));
        EXPECT_TRUE(platform::sameFile(now, before)) << "the real file keeps its identity";
        EXPECT_EQ(leftovers(link), 0);
    }
    std::string error;
    ASSERT_EQ(writeOutputFile(link.c_str(), "merged\n", error), kOutputWritten) << error;
    EXPECT_EQ(kindOf(link), platform::NameKind::Link);
    EXPECT_EQ(textOf(real), "merged\n");
    EXPECT_EQ(textOf(f.dir.file("L.BAK")), "newer\r\n");
}

// A link planted at the temporary name is never written through; a file
// with two names keeps both, its identity and (natively) its mode; an
// output that is one of the inputs is refused.
TEST(SafeWriter, OutputsKeepLinksModesAndInputs) {
    LinkFixture f;
    ASSERT_TRUE(f.dir.ok());
    const std::string out = f.dir.file("OUT.TXT");
    ASSERT_TRUE(TempDir::writeFile(out, "old\n"));
    ASSERT_TRUE(makeSymbolicLink(f.precious, SafeWriter::temporaryName(out, 0)));
    ASSERT_TRUE(makeHardLink(out, f.dir.file("SECOND.TXT")));
#ifndef _WIN32
    std::string sys = out;
    for (char& c : sys)
        if (c == '\\') c = '/';
    ASSERT_EQ(chmod(sys.c_str(), 0600), 0);
#endif
    platform::FileIdentity before;
    ASSERT_TRUE(platform::native().fileIdentity(out.c_str(), before));
    std::string error, backup;
    ASSERT_EQ(writeOutputFile(out.c_str(), "new\n", error, {}, &backup), kOutputWritten) << error;
    EXPECT_EQ(textOf(out), "new\n");
    EXPECT_EQ(textOf(f.dir.file("SECOND.TXT")), "new\n");
    EXPECT_EQ(textOf(f.dir.file("OUT.BAK")), "old\n");
    EXPECT_EQ(textOf(f.precious), "precious\r\n");
    EXPECT_EQ(kindOf(SafeWriter::temporaryName(out, 0)), platform::NameKind::Link);
    platform::FileIdentity after;
    ASSERT_TRUE(platform::native().fileIdentity(out.c_str(), after));
    EXPECT_TRUE(platform::sameFile(before, after));
    EXPECT_EQ(after.links, 2u);
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat(sys.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
#endif
    // One of the inputs, by name or through another name of it.
    for (const char* name : {"OUT.TXT", "out.txt", "SECOND.TXT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(writeOutputFile(f.dir.file(name).c_str(), "x\n", error, {out}), kOutputFailed);
        EXPECT_NE(error.find("one of the files"), std::string::npos) << error;
    }
    EXPECT_EQ(textOf(out), "new\n");
}

// A save that fails (a full disk) keeps the old backup: a new backup takes
// its name only when complete. A file the save itself put back is the file
// loaded, so the next save goes ahead.
TEST(SafeWriter, AFailedSaveKeepsTheOldBackupAndTheNextSaveWorks) {
    struct Case {
        const char* description;
        bool inPlace;
        Service service;
        int nth;
    } cases[] = {
        {"replace: the replace fails", false, Service::ReplaceFile, 1},
        {"in place: the backup copy cannot be written", true, Service::WriteFile, 1},
        {"in place: the file cannot be rewritten", true, Service::WriteFile, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string a = dir.file("A.TXT");
        ASSERT_TRUE(TempDir::writeFile(a, "old\r\n"));
        ASSERT_TRUE(TempDir::writeFile(dir.file("A.BAK"), "older\r\n"));
        if (c.inPlace) {
            ASSERT_TRUE(makeHardLink(a, dir.file("B.TXT")));
        }
        TextContent content;
        ASSERT_EQ(content.loadFile(a.c_str(), CompareOptions(0u, 8), nullptr), FileLineList::kLoaded);
        PairList rows;
        ASSERT_EQ(rows.appendPair(content.addInsertedLine("new"), kNoLine), 0);
        ASSERT_EQ(rows.appendPair(kNoLine, kNoLine), 0);
        rows.getPair(0)->flags = rows.getPair(1)->flags = kPairDiffers | kPairLeftEdited;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::unique_ptr<LineList> merged = content.writeMerged(rows.firstBlock.get(), kPairLeftEdited);
            ASSERT_NE(merged, nullptr) << "attempt " << attempt << ": the restored file counts as unchanged";
            FaultPlatform faults;
            int result;
            {
                ScopedPlatform use(faults);
                if (attempt == 0) faults.failAt(c.service, c.nth);
                result = content.replaceSource(*merged);
            }
            merged.reset();
            if (attempt == 0) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(textOf(a), "old\r\n");
                EXPECT_EQ(textOf(dir.file("A.BAK")), c.service == Service::WriteFile && c.nth == 2 ? "old\r\n" : "older\r\n");
                EXPECT_EQ(leftovers(a), 0);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(textOf(a), "new\r\n");
                EXPECT_EQ(textOf(dir.file("A.BAK")), "old\r\n");
            }
        }
    }
}

namespace {
struct Answers : BackupQuestions {
    bool answer = false;
    int asked = 0;
    bool replaceReadOnlyBackup(const char*) override {
        ++asked;
        return answer;
    }
};
}  // namespace

// A read-only old backup is asked about, on every system: Yes replaces it,
// No (or nobody to ask) keeps it and takes the next name.
TEST(SafeWriter, AReadOnlyBackupIsAskedAbout) {
    enum Who { kNobody, kNo, kYes };
    for (Who who : {kNobody, kNo, kYes}) {
        SCOPED_TRACE(who);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string a = dir.file("A.TXT");
        const std::string bak = dir.file("A.BAK");
        ASSERT_TRUE(TempDir::writeFile(a, "old\r\n"));
        ASSERT_TRUE(TempDir::writeFile(bak, "older\r\n"));
#ifdef _WIN32
        ASSERT_TRUE(SetFileAttributesA(bak.c_str(), FILE_ATTRIBUTE_READONLY));
#else
        std::string sys = bak;
        for (char& c : sys)
            if (c == '\\') c = '/';
        ASSERT_EQ(chmod(sys.c_str(), 0444), 0);
#endif
        Answers answers;
        answers.answer = who == kYes;
        SaveSession session;
        if (who != kNobody) session.setQuestions(&answers);
        ASSERT_EQ(saveSide(a, "new", &session), 0);
        EXPECT_EQ(answers.asked, who == kNobody ? 0 : 1);
        EXPECT_EQ(textOf(a), "new\r\n");
        EXPECT_EQ(textOf(bak), who == kYes ? "old\r\n" : "older\r\n");
        EXPECT_EQ(textOf(dir.file("A.$RK")), who == kYes ? "<missing>" : "old\r\n");
#ifdef _WIN32
        SetFileAttributesA(bak.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    }
}

// Outputs that are not files are written where they stand, never replaced:
// standard output by name, a device, a FIFO (natively), the NUL device.
TEST(SafeWriter, AnOutputThatIsNotAFileIsWrittenWhereItStands) {
#ifdef _WIN32
    for (const char* device : {"NUL", "nul.txt"}) {
        SafeWriter writer(device);
        ASSERT_EQ(writer.writeWhole("gone\n"), SafeWriter::kDone) << writer.errorText();
        EXPECT_EQ(writer.mode(), SafeWriter::Mode::Direct);
        EXPECT_EQ(writer.backupName(), "");
    }
#else
    for (const char* device : {"\\dev\\null", "/dev/null"}) {
        SafeWriter writer(device);
        ASSERT_EQ(writer.writeWhole("gone\n"), SafeWriter::kDone) << writer.errorText();
        EXPECT_EQ(writer.mode(), SafeWriter::Mode::Direct);
        struct stat st;
        ASSERT_EQ(stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string fifo = dir.file("PIPE");
    for (char& c : fifo)
        if (c == '\\') c = '/';
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        char buffer[64];
        ssize_t n;
        while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(n));
        if (fd >= 0) close(fd);
    });
    std::string error;
    EXPECT_EQ(writeOutputFile(dir.file("PIPE").c_str(), "through the pipe\n", error), kOutputWritten) << error;
    reader.join();
    EXPECT_EQ(received, "through the pipe\n");
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(TempDir::exists(dir.file("PIPE.BAK")));
    // A link to a device: the device is written, the link stays.
    ASSERT_TRUE(makeSymbolicLink("/dev/null", dir.file("NULL.TXT")));
    EXPECT_EQ(writeOutputFile(dir.file("NULL.TXT").c_str(), "x\n", error), kOutputWritten) << error;
    EXPECT_EQ(kindOf(dir.file("NULL.TXT")), platform::NameKind::Link);
    EXPECT_FALSE(TempDir::exists(dir.file("NULL.BAK")));
#endif
    // A saved side is never written to a device.
#ifdef _WIN32
    SafeWriter side("NUL");
#else
    SafeWriter side("/dev/null");
#endif
    side.filesOnly();
    EXPECT_EQ(side.open(), SafeWriter::kFailed);
}

#ifndef _WIN32
// A new output gets the mode any new file gets (the umask's), not the
// private mode of the temporary it was written as.
TEST(SafeWriter, ANewFileGetsTheOrdinaryMode) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const mode_t mask = umask(022);
    SafeWriter writer(dir.file("NEW.TXT"));
    const int result = writer.writeWhole("new\n");
    umask(mask);
    ASSERT_EQ(result, SafeWriter::kDone) << writer.errorText();
    std::string sys = dir.file("NEW.TXT");
    for (char& c : sys)
        if (c == '\\') c = '/';
    struct stat st;
    ASSERT_EQ(stat(sys.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Extended attributes (the ACLs among them) go to the new file; where they
// cannot, the file is saved in place, so that they stay.
TEST(SafeWriter, ExtendedAttributesAreKeptOrTheFileIsSavedInPlace) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string a = dir.file("A.TXT");
    std::string sys = a;
    for (char& c : sys)
        if (c == '\\') c = '/';
    ASSERT_TRUE(TempDir::writeFile(a, "old\r\n"));
    if (setxattr(sys.c_str(), "user.talve", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    ASSERT_EQ(saveSide(a, "new"), 0);
    char value[16] = {};
    EXPECT_EQ(getxattr(sys.c_str(), "user.talve", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
    // Copying refused: saved in place, the attribute with the file.
    struct stat before;
    ASSERT_EQ(stat(sys.c_str(), &before), 0);
    FaultPlatform faults;
    int result;
    {
        ScopedPlatform use(faults);
        faults.failMatching(Service::CopyAttributes, "A.TXT");
        result = saveSide(a, "newer");
    }
    ASSERT_EQ(result, 0);
    struct stat after;
    ASSERT_EQ(stat(sys.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(textOf(a), "newer\r\n");
    EXPECT_EQ(textOf(dir.file("A.BAK")), "new\r\n");
    EXPECT_EQ(getxattr(sys.c_str(), "user.talve", value, sizeof value), 4);
}
#endif

// Replacing only (the copies between folder trees): a link is refused and
// nothing reaches its target; a file with a second name is replaced by the
// new file, the other name keeping the old bytes, so the name never holds a
// part; modeFrom gives the new file its original's mode.
TEST(SafeWriter, ReplacingOnlyNeverWritesThroughALinkOrIntoAFile) {
    LinkFixture f;
    ASSERT_TRUE(f.dir.ok());
    const std::string link = f.dir.file("L.TXT");
    ASSERT_TRUE(makeSymbolicLink(f.precious, link));
    {
        SafeWriter out(link);
        out.replaceOnly();
        EXPECT_EQ(out.open(), SafeWriter::kFailed);
        EXPECT_NE(out.errorText().find("link"), std::string::npos) << out.errorText();
    }
    EXPECT_EQ(textOf(f.precious), "precious\r\n");

    const std::string file = f.dir.file("A.TXT");
    const std::string other = f.dir.file("OTHER.TXT");
    ASSERT_TRUE(TempDir::writeFile(file, "old\r\n"));
    ASSERT_TRUE(makeHardLink(file, other));
    SafeWriter out(file);
    out.replaceOnly();
    ASSERT_EQ(out.writeWhole("new\r\n"), SafeWriter::kDone) << out.errorText();
    EXPECT_EQ(out.mode(), SafeWriter::Mode::Replace);
    EXPECT_EQ(textOf(file), "new\r\n");
    EXPECT_EQ(textOf(other), "old\r\n");
    EXPECT_EQ(leftovers(file), 0);
#ifndef _WIN32
    auto posix = [](std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    };
    const std::string script = f.dir.file("RUN.SH");
    ASSERT_TRUE(TempDir::writeFile(script, "#!/bin/sh\n"));
    ASSERT_EQ(::chmod(posix(script).c_str(), 0751), 0);
    const std::string copy = f.dir.file("COPY.SH");
    SafeWriter copier(copy);
    copier.modeFrom(script.c_str());
    ASSERT_EQ(copier.writeWhole("#!/bin/sh\n"), SafeWriter::kDone) << copier.errorText();
    struct stat st;
    ASSERT_EQ(::stat(posix(copy).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
#endif
}
