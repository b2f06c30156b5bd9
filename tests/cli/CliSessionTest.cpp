// The session and the console in process: the user's interrupt goes
// through the engine's cancel path, the process-wide settings are the
// session's only while it lives, and the output's line ends are converted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "cli/CliSession.h"
#include "cli/Console.h"
#include "cli/ConsoleWriter.h"
#include "engine/TextContent.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/CentralDirectory.h"

namespace {

using testsupport::TempDir;

// Clears the interrupt request however the test ends.
struct InterruptGuard {
    // A failed ASSERT returns from the test at once, so the request is lowered in a destructor;
    // left raised, it would carry over into whichever test runs next in the process.
    ~InterruptGuard() { setInterruptRequested(false); }
};

CliOptions pairOf(const std::string& left, const std::string& right) {
    CliOptions options;
    options.left = left;
    options.right = right;
    return options;
}

TEST(CliSession, InterruptCancelsTheComparison) {
    InterruptGuard guard;
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "one\ntwo\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "one\nthree\n"));
    const CliOptions options = pairOf(dir.file("L.TXT"), dir.file("R.TXT"));

    // The request is raised before either session starts, so no thread or timing is involved. It
    // stays up through both blocks: only the second argument of compare differs between them, and
    // so only that decides whether the request is noticed.
    setInterruptRequested(true);
    {
        CliSession session;
        EXPECT_EQ(kExitTrouble, session.compare(options, true));
        EXPECT_EQ("talve-cli: interrupted", session.errorLine());
    }
    {
        // Without a monitor nothing asks, so the comparison runs through.
        CliSession session;
        EXPECT_EQ(kExitDiffers, session.compare(options, false)) << session.errorLine();
    }
    setInterruptRequested(false);
    CliSession session;
    EXPECT_EQ(kExitDiffers, session.compare(options, true)) << session.errorLine();
    // "three" stands in the right file alone, so finding it shows that the report carries the
    // differing line itself and not just a verdict.
    DynStringPtr report = session.report(0);
    ASSERT_TRUE(report);
    EXPECT_NE(nullptr, std::strstr(report->str(), "three"));
}

TEST(CliSession, SettingsAreTheSessionsWhileItLives) {
    // The test compares addresses, not values: settings() must point into the session while it
    // lives and back at the very same object afterwards.
    Settings* before = settings();
    {
        CliSession session;
        EXPECT_EQ(&session.settings(), settings());
        EXPECT_EQ(kDefaultOptions, session.settings().Options);
    }
    EXPECT_EQ(before, settings());
}

// What write does to a file, read back.
template <typename Write>
std::string writtenBy(Write write) {
    TempDir dir;
    // Without a directory or file this placeholder is returned, so a failed setup shows up as a
    // mismatch in the caller's comparison.
    std::string out = "<no file>";
    if (!dir.ok()) return out;
    const std::string path = clitest::systemPath(dir.file("OUT.TXT"));
    // Binary mode keeps the C runtime from translating line ends itself. In text mode on Windows a
    // written CR LF would reach the file as CR CR LF and hide what the writer did.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return out;
    write(file);
    // Closing flushes the stream's buffer, so it has to come before the file is read back.
    std::fclose(file);
    TempDir::readFile(dir.file("OUT.TXT"), out);
    return out;
}

// What writeText leaves in a file.
std::string written(const char* text, bool interrupted, bool& ok) {
    InterruptGuard guard;
    setInterruptRequested(interrupted);
    // The guard is destroyed only after this expression has been evaluated, so the request holds
    // for the whole write. ok is assigned only if the file could be opened; callers therefore
    // start it at the value that would fail their check.
    return writtenBy([&](std::FILE* file) { ok = writeText(text, file); });
}

// The text with CR LF turned into the system's line end.
std::string systemForm(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a full CR LF pair is replaced. A lone CR or LF is copied as it is, and the bounds
        // check lets a CR be the last character: "a\r\nb\r" becomes "a", the system's line end,
        // "b" and CR.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += clitest::lineEnd();
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A bare LF counts as a line end just as CR LF does, while a CR without an LF is ordinary text. So
// "\r\n\n" gives two line ends, the pair and then the single LF.
TEST(CliConsole, LineEndsBecomeTheSystemsOwn) {
    const std::string nl = clitest::lineEnd();
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"a\r\nb\r\n", "a" + nl + "b" + nl},
        {"a\nb\n", "a" + nl + "b" + nl},
        {"no end", "no end"},
        {"\r\n\n", nl + nl},
        {"lone\rcr\r\n", "lone\rcr" + nl},
        {"", ""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(c.expected, written(c.text, false, ok)) << "'" << c.text << "'";
        EXPECT_TRUE(ok) << "'" << c.text << "'";
    }
}

// A CR at the end of a piece can't be judged until the next piece or finish arrives. With "a\r"
// and then "\r\n", the first CR turns out to stand alone and the second belongs to the LF, which
// gives "a\r" and one line end.
TEST(CliConsole, LineEndSplitBetweenPiecesIsOneLineEnd) {
    const std::string nl = clitest::lineEnd();
    struct Case {
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {{"a\r", "\nb"}, "a" + nl + "b"},
        {{"a\r", "\r\n"}, "a\r" + nl},
        {{"a\r", "b"}, "a\rb"},
        {{"\r"}, "\r"},
        {{"x", "\r", "\n", "\n"}, "x" + nl + nl},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::string out = writtenBy([&](std::FILE* file) {
            ConsoleWriter writer(file);
            bool all = true;
            // The write stands on the left of && so that each piece is still written after an
            // earlier one has failed. Swapped, the first failure would skip the rest. The call to
            // finish below is placed first for the same reason.
            for (const std::string& piece : c.pieces) all = writer.write(piece.data(), piece.size()) && all;
            ok = writer.finish() && all;
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.expected, out) << c.pieces.size() << " pieces";
    }
}

TEST(CliSession, StreamedReportIsTheCopyText) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string left, right;
    for (int i = 0; i < 5000; ++i) {
        left += "line " + std::to_string(i) + "\n";
        right += (i % 97 == 0 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), left));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), right));
    CliSession session;
    ASSERT_EQ(kExitDiffers, session.compare(pairOf(dir.file("L.TXT"), dir.file("R.TXT")), false));
    for (int32_t width : {0, 30}) {
        DynStringPtr whole = session.report(width);
        ASSERT_TRUE(whole);
        int status = -1;
        const std::string streamed = writtenBy([&](std::FILE* file) {
            ConsoleWriter writer(file);
            status = session.writeReport(width, writer);
        });
        // Here kExitSame says that the writing went well, not that the files are alike: compare
        // has just returned kExitDiffers for them.
        EXPECT_EQ(kExitSame, status) << session.errorLine();
        // The report in memory uses CR LF and the streamed one the system's line end, so the first
        // is converted before the two are compared.
        EXPECT_EQ(systemForm(whole->str()), streamed) << "width " << width;
    }
}

TEST(CliConsole, LongTextsArriveWhole) {
    std::string text;
    // The rows come to 318,890 bytes, and no two are equal, so a chunk that is lost, repeated or
    // out of order breaks the comparison.
    for (int i = 0; i < 30000; ++i) text += "row " + std::to_string(i) + "\r\n";
    bool ok = false;
    const std::string out = written(text.c_str(), false, ok);
    EXPECT_TRUE(ok);
    std::string expected;
    for (int i = 0; i < 30000; ++i) expected += "row " + std::to_string(i) + clitest::lineEnd();
    EXPECT_EQ(expected, out);
}

TEST(CliConsole, InterruptStopsWriting) {
    std::string text(200000, 'x');
    bool ok = true;
    const std::string out = written(text.c_str(), true, ok);
    EXPECT_FALSE(ok);
    // How much gets out before the request is noticed is left open; the output only has to be
    // shorter than the text.
    EXPECT_LT(out.size(), text.size());
}

}  // namespace

// The escaping writer: control characters from names and lines come out as
// escapes, in one piece or split anywhere between pieces; CR LF stays the
// line end.
TEST(CliConsole, ControlCharactersAreEscaped) {
    const std::string nl = clitest::lineEnd();
    struct Case {
        // The text is a std::string because one case contains a NUL, at which a C string would
        // end. The length 8 given there counts that NUL and the DEL after "del".
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain\r\n", "plain" + nl},
        {"\x1b[31mred\r\n", "\\x1b[31mred" + nl},
        {"bell\a and tab\t\r\n", "bell\\x07 and tab\t" + nl},
        {"name\nwith LF\r\n", "name\\nwith LF" + nl},
        {"lone\rCR\r\n", "lone\\rCR" + nl},
        {"two\r\r\n", "two\\r" + nl},
        {"ends in CR\r", "ends in CR\\r"},
        {std::string("nul\0del\x7f", 8) + "\r\n", "nul\\x00del\\x7f" + nl},
        {"high \xe9\xff bytes stay\r\n", "high \xe9\xff bytes stay" + nl},
    };
    for (const Case& c : cases) {
        // The cut runs from 0 up to and including the size, so an empty first piece and an empty
        // second one are covered along with each split inside a CR LF.
        for (size_t cut = 0; cut <= c.text.size(); ++cut) {
            bool ok = false;
            const std::string out = writtenBy([&](std::FILE* file) {
                // With escaping on, a bare LF comes out as a visible \n and no longer as a line
                // end, unlike with the plain writer tested above.
                ConsoleWriter writer(file, true, true);
                const bool first = writer.write(c.text.data(), cut);
                const bool second = writer.write(c.text.data() + cut, c.text.size() - cut);
                ok = writer.finish() && first && second;
            });
            EXPECT_TRUE(ok);
            EXPECT_EQ(c.expected, out) << "cut at " << cut << " of '" << c.text << "'";
        }
        // escapedControls has no exception for line ends: CR and LF must be gone from its result
        // too. The explicit length 6 keeps the NUL in the set searched for.
        EXPECT_EQ(escapedControls(c.text).find_first_of(std::string("\x1b\a\n\r\x7f\0", 6)), std::string::npos);
    }
}

// A writer told its text's encoding: escaped rows keep their UTF-8
// sequences whole, wherever a write cuts them; a patch writer keeps every
// byte, an ANSI one too.
TEST(CliConsole, DecodedTextIsEscapedAndAPatchKeepsItsBytes) {
    const std::string nl = clitest::lineEnd();
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and \x9Fe would be read as one number.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e\x1b[0m \xE6\x97\xA5\r\n";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        bool ok = false;
        const std::string out = writtenBy([&](std::FILE* file) {
            ConsoleWriter writer(file, true, true);
            writer.setUtf8(true);
            const bool first = writer.write(text.data(), cut);
            const bool second = writer.write(text.data() + cut, text.size() - cut);
            ok = writer.finish() && first && second;
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ("Gr\xC3\xBC\xC3\x9F" "e\\x1b[0m \xE6\x97\xA5" + nl, out) << "cut at " << cut;
    }
    // The sample mixes a lone 0xF6, which is not valid UTF-8, with a proper two-byte sequence,
    // both kinds of line end, an ESC and a final CR. The expected output is the input itself, with
    // either setting of setUtf8.
    const std::string patch = "-K\xF6ln\r\n+K\xC3\xB6ln\n\x1b\r";
    for (const bool utf8 : {false, true}) {
        bool ok = false;
        const std::string out = writtenBy([&](std::FILE* file) {
            ConsoleWriter writer(file, false);
            writer.setUtf8(utf8);
            ok = writer.write(patch.data(), patch.size()) && writer.finish();
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(patch, out) << "utf8 " << utf8;
    }
}

// Counts the opens of each file and fails those of the paths it is told.
class OpenCounter : public testsupport::FaultPlatform {
public:
    int openFile(const char* path, int mode) override {
        const std::string name(path);
        // Only the end of the path is compared, since the temporary directory in front of it
        // varies. The count goes up before the call is passed on, so opens that fail are counted
        // as well.
        for (const std::string& watched : {std::string("L.TXT"), std::string("R.TXT")})
            if (name.size() >= watched.size() && name.compare(name.size() - watched.size(), watched.size(), watched) == 0)
                ++opens[watched];
        return FaultPlatform::openFile(path, mode);
    }
    // Reading a name that was never counted through operator[] gives 0, which is what the check
    // for an unopened right side relies on.
    std::map<std::string, int> opens;
};

// The side that did not open is named from the refresh itself: neither side
// is opened a second time to find it.
TEST(CliSession, FailedSideIsTheOneTheRefreshCouldNotOpen) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "one\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), "two\n"));
    // How often a refresh that works opens each file.
    int leftOnce = 0;
    {
        OpenCounter counter;
        // Declaration order matters: the session is destroyed first, then the scope that uses the
        // counter, and the counter last.
        testsupport::ScopedPlatform use(counter);
        CliSession session;
        EXPECT_EQ(kExitDiffers, session.compare(pairOf(dir.file("L.TXT"), dir.file("R.TXT")), true));
        leftOnce = counter.opens["L.TXT"];
        // A count of 0 would mean the counter never saw the file, and the comparison with leftOnce
        // below would prove nothing.
        ASSERT_GT(leftOnce, 0);
    }
    struct Case {
        const char* failing;
        const char* culprit;
        // If the left side fails, the right must not be opened at all. If the right fails, the
        // left must be opened exactly as often as in a working refresh, as another open to look
        // for the culprit would raise the count.
        int leftOpens;   // -1: any
        int rightOpens;  // -1: any
    } cases[] = {
        {"L.TXT", "L.TXT", -1, 0},
        {"R.TXT", "R.TXT", leftOnce, -1},
    };
    for (const Case& c : cases) {
        OpenCounter counter;
        counter.failMatching(testsupport::Service::OpenFile, c.failing);
        testsupport::ScopedPlatform use(counter);
        CliSession session;
        EXPECT_EQ(kExitTrouble, session.compare(pairOf(dir.file("L.TXT"), dir.file("R.TXT")), true));
        EXPECT_EQ("talve-cli: cannot open '" + dir.file(c.culprit) + "'", session.errorLine()) << c.failing;
        if (c.leftOpens >= 0) EXPECT_EQ(counter.opens["L.TXT"], c.leftOpens) << c.failing;
        if (c.rightOpens >= 0) EXPECT_EQ(counter.opens["R.TXT"], c.rightOpens) << c.failing;
    }
}

// A side whose loader knows why it failed passes the reason on.
TEST(CliSession, FailedSideGivesTheReason) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), "one\n"));
    // Each LF ends a line, so this is the smallest file that goes one line over the limit.
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), std::string(size_t(FileLineList::kMaxLines) + 1, '\n')));
    CliSession session;
    EXPECT_EQ(kExitTrouble, session.compare(pairOf(dir.file("L.TXT"), dir.file("R.TXT")), true));
    EXPECT_EQ("talve-cli: cannot open '" + dir.file("R.TXT") +
                  "': The file has more than 16,777,216 lines and cannot be compared",
              session.errorLine());
}

// Two archives alike in every member listed, but with more members than a
// listing holds: the comparison saw a part, says so in the header and on
// the console, and never answers "same" (2); a difference among the listed
// members is a sure answer (1). The member limit is lowered for the test.
TEST(CliSession, AComparisonOfACutListingNeverAnswersSame) {
    // The limit is static and outlives the test, so it is reset even when an ASSERT returns early.
    // Setting 0 lifts the lowered limit.
    struct LimitGuard {
        ~LimitGuard() { CentralDirectory::setMemberLimitForTests(0); }
    } guard;
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // changed is the zero-based index of the member whose content differs, and -1 leaves all of
    // them alike.
    auto archive = [&](const std::string& name, int members, int changed) {
        ziptest::ArchiveBuilder builder;
        for (int i = 0; i < members; ++i)
            builder.add(ziptest::stored("m" + std::to_string(i), i == changed ? "changed" : "x"));
        const ziptest::Bytes bytes = builder.build();
        EXPECT_TRUE(TempDir::writeFile(dir.file(name), std::string(bytes.begin(), bytes.end())));
        return dir.file(name);
    };
    const std::string left = archive("L.ZIP", 5, -1);
    const std::string lateChange = archive("LATE.ZIP", 5, 4);
    const std::string earlyChange = archive("EARLY.ZIP", 5, 1);

    // With a limit of 3 only m0, m1 and m2 are listed. The change in LATE.ZIP is in m4 and goes
    // unseen; the one in EARLY.ZIP is in m1 and is found.
    CentralDirectory::setMemberLimitForTests(3);
    {
        CliSession session;
        const int status = session.compare(pairOf(left, lateChange), false);
        EXPECT_EQ(kExitSame, status) << "the members listed are alike";
        // compare answers for the listed members only; finalStatus then turns its "same" into
        // trouble because the listing was cut. A caller that used the first status alone would
        // report the archives as equal.
        EXPECT_EQ(kExitTrouble, session.finalStatus(status));
        EXPECT_NE(std::string::npos, session.incompleteNote().find("only the first 3 members listed"))
            << session.incompleteNote();
        DynStringPtr report = session.report(0);
        ASSERT_TRUE(report);
        EXPECT_NE(nullptr, std::strstr(report->str(), "(only the first 3 members listed)")) << report->str();
    }
    {
        CliSession session;
        const int status = session.compare(pairOf(left, earlyChange), false);
        EXPECT_EQ(kExitDiffers, session.finalStatus(status));
    }
    CentralDirectory::setMemberLimitForTests(0);
    CliSession session;
    const int status = session.compare(pairOf(left, lateChange), false);
    EXPECT_EQ(kExitDiffers, session.finalStatus(status)) << "within the limit the change is seen";
    EXPECT_EQ("", session.incompleteNote());
}
