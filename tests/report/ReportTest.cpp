// The report layer in process: the brief answer against the full
// comparison on line-end corner cases, the unified writer's treatment of
// Talve's own line ends, header quoting, HTML escaping, and the report file
// under injected failures.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "cli/ReportFile.h"
#include "engine/SafeWriter.h"
#include "document/CompareDocument.h"
#include "engine/PairList.h"
#include "engine/Settings.h"
#include "report/HtmlReport.h"
#include "report/QuickCompare.h"
#include "report/SideText.h"
#include "report/UnifiedDiff.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::FaultPlatform;
using testsupport::Service;
using testsupport::TempDir;

// Settings installed for the document while a test runs.
struct ScopedSettings {
    Settings record;
    Settings* previous;
    // record is declared before previous, so it is already constructed when setSettings takes its
    // address and hands back the pointer that was installed before. Options are set afterwards on
    // the same object, so they still reach the installed record.
    explicit ScopedSettings(int32_t options) : previous(setSettings(&record)) { record.Options = options; }
    // Reinstalls the earlier pointer, as the record dies with this object and its address must not
    // stay behind. Nested scopes have to end in reverse order, which local variables do by
    // themselves.
    ~ScopedSettings() { setSettings(previous); }
};

// A comparison that has run, with its document. The document lives on the heap, so a Compared can
// be returned by value while the document keeps its address.
struct Compared {
    std::unique_ptr<CompareDocument> document = std::make_unique<CompareDocument>();
    bool ok = false;
};

// The options are no parameter: the comparison takes them from the installed settings, so a caller
// sets up a ScopedSettings first. A failure shows only in ok, which has to be checked before the
// results mean anything.
Compared compareFiles(const std::string& left, const std::string& right) {
    Compared c;
    c.document->setSidePath(0, left.c_str());
    c.document->setSidePath(1, right.c_str());
    c.ok = c.document->reloadAndCompare(nullptr) == 0;
    return c;
}

struct QuickCase {
    const char* description;
    const char* left;
    size_t leftSize;
    const char* right;
    size_t rightSize;
    int32_t options;
};

// Gives a literal and its length as two initialisers, for a text member of QuickCase and the size
// member after it. sizeof counts the closing NUL, hence the minus one: "a\r\n" yields 3. It works
// for string literals, not for pointers, whose sizeof is the size of the pointer itself.
#define BYTES(s) s, sizeof(s) - 1

// Files with a NUL in their head are binary data, compared as bytes by the
// full comparison; the quick answer is for text only (briefByReading).
TEST(QuickCompare, AnswersAsTheFullComparisonDoes) {
    // No row states the answer, as the full comparison supplies it in the loop. In the two tab
    // rows, 'a' and seven blanks fill eight columns, which is where a tab after 'a' leads with
    // stops every eight columns, so the texts agree once tabs are expanded.
    const QuickCase cases[] = {
        {"equal", BYTES("a\nb\n"), BYTES("a\nb\n"), 0},
        {"CR LF and LF end lines alike", BYTES("a\r\nb\r\n"), BYTES("a\nb\n"), 0},
        {"an unterminated last line", BYTES("a\nb"), BYTES("a\nb\n"), 0},
        {"CR CR LF is one line end", BYTES("a\r\r\nb"), BYTES("a\nb"), 0},
        {"LF CR ends two lines", BYTES("a\n\rb"), BYTES("a\nb"), 0},
        {"lone CR ends a line", BYTES("a\rb"), BYTES("a\nb"), 0},
        {"Ctrl-Z after CR LF is an empty line", BYTES("a\r\n\x1a"), BYTES("a\r\n"), 0},
        {"an empty file against a line end", BYTES(""), BYTES("\n"), 0},
        {"both empty", BYTES(""), BYTES(""), 0},
        {"one line differs", BYTES("a\nb\nc\n"), BYTES("a\nB\nc\n"), 0},
        {"case ignored", BYTES("ABC\n"), BYTES("abc\n"), kOptIgnoreCase},
        {"case counted", BYTES("ABC\n"), BYTES("abc\n"), 0},
        {"blanks ignored", BYTES("a b\tc\n"), BYTES("abc\n"), kOptIgnoreBlanks},
        {"trailing blanks ignored", BYTES("a  \n"), BYTES("a\n"), kOptIgnoreTrailing},
        {"trailing blanks counted", BYTES("a  \n"), BYTES("a\n"), 0},
        {"tab against blanks, expanded", BYTES("a\tb\n"), BYTES("a       b\n"), kOptExpandTabs},
        {"tab against blanks, not expanded", BYTES("a\tb\n"), BYTES("a       b\n"), 0},
        {"right has one more line", BYTES("a\n"), BYTES("a\nb\n"), 0},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const QuickCase& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string l = dir.file("L.TXT"), r = dir.file("R.TXT");
        ASSERT_TRUE(TempDir::writeFile(l, std::string(c.left, c.leftSize)));
        ASSERT_TRUE(TempDir::writeFile(r, std::string(c.right, c.rightSize)));
        // kOptShowMatching goes to the document only; the quick comparison below gets the bare
        // options of the row.
        ScopedSettings settings(c.options | kOptShowMatching);
        Compared full = compareFiles(l, r);
        ASSERT_TRUE(full.ok);
        // One flagged pair is enough for kQuickDiffer. For "a\nb\nc\n" against "a\nB\nc\n" the
        // pair of b and B differs, so both quick calls have to report a difference.
        const int want = full.document->pairs.anyFlag(kPairDiffers) ? kQuickDiffer : kQuickSame;
        EXPECT_EQ(quickTextsDiffer(l.c_str(), r.c_str(), CompareOptions(static_cast<uint32_t>(c.options), 8)), want);
        // The sides are swapped while want stays, because whether two files differ must not depend
        // on which one is left.
        EXPECT_EQ(quickTextsDiffer(r.c_str(), l.c_str(), CompareOptions(static_cast<uint32_t>(c.options), 8)), want);
    }
}

TEST(QuickCompare, LinesLongerThanAChunk) {
    TempDir dir;
    // The CR stands on the left only, so the second line starts at offset 200002 there and at
    // 200001 on the right. Comparing the files block by block at equal offsets would therefore
    // find a false difference.
    const std::string big(200000, 'x');
    ASSERT_TRUE(TempDir::writeFile(dir.file("L"), big + "\r\n" + big));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R"), big + "\n" + big));
    EXPECT_EQ(quickTextsDiffer(dir.file("L").c_str(), dir.file("R").c_str(), CompareOptions(0, 8)), kQuickSame);
    // Now the last byte of the right file is the only real difference, so an answer given before
    // the long second line is read to its end would be wrong.
    ASSERT_TRUE(TempDir::writeFile(dir.file("R"), big + "\n" + big + "y"));
    EXPECT_EQ(quickTextsDiffer(dir.file("L").c_str(), dir.file("R").c_str(), CompareOptions(0, 8)), kQuickDiffer);
}

TEST(QuickCompare, UnreadableFileAndReadError) {
    TempDir dir;
    ASSERT_TRUE(TempDir::writeFile(dir.file("L"), "a\n"));
    EXPECT_EQ(quickTextsDiffer(dir.file("L").c_str(), dir.file("MISSING").c_str(), CompareOptions(0, 8)), kQuickUnreadable);
    FaultPlatform faults;
    testsupport::ScopedPlatform use(faults);
    // Both arguments name the same file, which would compare equal without the fault, so
    // kQuickUnreadable can come only from the failed read.
    faults.failAt(Service::ReadFile, 2);
    EXPECT_EQ(quickTextsDiffer(dir.file("L").c_str(), dir.file("L").c_str(), CompareOptions(0, 8)), kQuickUnreadable);
}

// The patch of a pair of files through the writer.
std::string patchOf(const std::string& left, const std::string& right, int32_t options, int context = 3) {
    TempDir dir;
    const std::string l = dir.file("L"), r = dir.file("R");
    // This helper uses EXPECT because ASSERT returns without a value, which a function returning a
    // string does not allow. A failed step is recorded and the helper goes on.
    EXPECT_TRUE(TempDir::writeFile(l, left));
    EXPECT_TRUE(TempDir::writeFile(r, right));
    ScopedSettings settings(options | kOptShowMatching);
    Compared c = compareFiles(l, r);
    EXPECT_TRUE(c.ok);
    SideText lt, rt;
    EXPECT_EQ(lt.load(c.document->left), SideText::kLoaded);
    EXPECT_EQ(rt.load(c.document->right), SideText::kLoaded);
    std::string out;
    UnifiedOptions unified;
    unified.context = context;
    // The writer gets the comparison options too, since it has to judge lines itself: its lines
    // end at LF alone and need not coincide with the document's rows.
    unified.compare = CompareOptions(static_cast<uint32_t>(options), 8);
    EXPECT_TRUE(writeUnifiedDiff(rowsOf(*c.document), lt, rt, unified, "a", "b",
                                 [&out](const char* bytes, size_t n) {
                                     // The output may arrive in pieces, which are joined here;
                                     // returning true lets the writer go on.
                                     out.append(bytes, n);
                                     return true;
                                 }));
    return out;
}

struct PatchCase {
    const char* description;
    std::string left;
    std::string right;
    int32_t options;
    std::string patch;  // without the two header lines
};

TEST(UnifiedDiff, PatchLinesFollowLineFeedsNotTalvesLineEnds) {
    // A CR counts as content in a patch line. In the first row "a\r" and "a" are therefore
    // different lines, although the document pairs them as equal. In the second, "a\rb\rc" is one
    // patch line, so with d the hunk counts 2 lines per side. A count of 1 is left out of the hunk
    // header, as in "@@ -1 +1 @@", and an empty side is written as 0,0.
    const PatchCase cases[] = {
        {"rows equal but line ends differ: a change", "a\r\nb\n", "a\nb\n", 0,
         "@@ -1,2 +1,2 @@\n-a\r\n+a\n b\n"},
        {"lone CRs make one patch line of three of Talve's", "a\rb\rc\nd\n", "a\rB\rc\nd\n", 0,
         "@@ -1,2 +1,2 @@\n-a\rb\rc\n+a\rB\rc\n d\n"},
        {"no newline on the left only", "a\nb", "a\nb\n", 0,
         "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        {"ignoring spaces: equal lines are context, as on the left", "x  y\nold\n", "x y\nnew\n",
         kOptIgnoreBlanks, "@@ -1,2 +1,2 @@\n x  y\n-old\n+new\n"},
        {"ignoring, but one side lacks the final newline: a change", "x \n", "x", kOptIgnoreTrailing,
         "@@ -1 +1 @@\n-x \n+x\n\\ No newline at end of file\n"},
        {"insertion at the start of an empty file", "", "a\n", 0, "@@ -0,0 +1 @@\n+a\n"},
        {"equal files: no patch at all", "a\r\n", "a\r\n", 0, ""},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.description);
        std::string patch = patchOf(c.left, c.right, c.options);
        // Equal files give no header either. This case has to come first, since substr(12) throws
        // on an empty string.
        if (c.patch.empty()) {
            EXPECT_EQ(patch, "");
            continue;
        }
        // "--- a\n" and "+++ b\n" take six bytes each, so the hunks start at offset 12 and the 14
        // bytes compared here reach through the first "@@". ASSERT keeps substr(12) from running
        // on a text that is too short.
        ASSERT_EQ(patch.compare(0, 14, "--- a\n+++ b\n@@"), 0) << patch;
        EXPECT_EQ(patch.substr(12), c.patch);
    }
}

TEST(UnifiedDiff, ContextZeroAndJoinedHunks) {
    std::string left, right;
    for (int i = 0; i < 12; ++i) {
        left += std::to_string(i) + "\n";
        right += (i == 2 || i == 8 ? std::string("x") : std::to_string(i)) + "\n";
    }
    // Six equal lines between the changes: apart with 2 lines of context,
    // one hunk with 3.
    EXPECT_EQ(patchOf(left, right, 0, 0).substr(12), "@@ -3 +3 @@\n-2\n+x\n@@ -9 +9 @@\n-8\n+x\n");
    EXPECT_EQ(patchOf(left, right, 0, 2).find("@@ -1,5 +1,5 @@"), 12u);
    const std::string joined = patchOf(left, right, 0, 3);
    EXPECT_EQ(joined.substr(12, 17), "@@ -1,12 +1,12 @@");
    // The search starts past the LF at offset 11 that ends the header, so it skips the first hunk
    // and a hit would be a second one.
    EXPECT_EQ(joined.find("\n@@", 12), std::string::npos);
}

TEST(UnifiedDiff, HeaderNamesAreQuotedOnlyWhenTheyMustBe) {
    // Blanks, backslashes and valid UTF-8 letters do not call for quotes by themselves, but once
    // another character does, backslashes are doubled as well. The stray byte 0xE9 becomes \351,
    // as 3*64 + 5*8 + 1 is 233. The literal "raw\x9b" "csi" is split because c is a hex digit and
    // would be read into the escape.
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"with space.txt", "with space.txt"},
        {"C:\\dir\\file.c", "C:\\dir\\file.c"},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        {"tab\there", "\"tab\\there\""},
        {"new\nline", "\"new\\nline\""},
        {"q\"uote\\d", "\"q\\\"uote\\\\d\""},
        {"bell\x01", "\"bell\\001\""},
        {"back\\slash.txt", "back\\slash.txt"},
        // C1 controls, bidirectional overrides and stray bytes: quoted, with
        // every byte above 0x7F in octal, as GNU diff writes them.
        {"csi\xc2\x9bx", "\"csi\\302\\233x\""},
        {"osc\xc2\x9d", "\"osc\\302\\235\""},
        {"rlo\xe2\x80\xaetxt.exe", "\"rlo\\342\\200\\256txt.exe\""},
        {"isolate\xe2\x81\xa6", "\"isolate\\342\\201\\246\""},
        {"raw\x9b" "csi", "\"raw\\233csi\""},
        {"caf\xe9 tab\t", "\"caf\\351 tab\\t\""},
        {"\xe2\x80\x8b zero width space", "\xe2\x80\x8b zero width space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quoteDiffName(c.name), c.written);
    }
}

TEST(UnifiedDiff, TimesAsGnuDiffWritesThem) {
    platform::LocalTime time;
    time.year = 2024; time.month = 2; time.day = 29; time.hour = 23; time.minute = 5; time.second = 9;
    const std::string text = formatDiffTime(time);
    // The 30 fixed characters, a sign and four digits of zone offset make 35. The offset depends
    // on the machine's time zone, so below only its sign is checked. ASSERT protects the access to
    // text[30].
    ASSERT_EQ(text.size(), 35u) << text;
    EXPECT_EQ(text.substr(0, 30), "2024-02-29 23:05:09.000000000 ");
    EXPECT_TRUE(text[30] == '+' || text[30] == '-');
    EXPECT_EQ(epochDiffTime(), "1970-01-01 00:00:00.000000000 +0000");
}

TEST(HtmlReport, TextIsEscapedAndDecoded) {
    // Bytes that form no valid UTF-8 are decoded one at a time as code page 1252: 0x82 becomes
    // U+201A and 0x80 becomes U+20AC, so the three bytes of a surrogate give three characters.
    // Control characters move to the symbols from U+2400 on, 0x1B to U+241B, while 0x7F has its
    // own at U+2421. The string with a NUL is built with its length of 5, as it would otherwise
    // end at the NUL.
    const struct {
        const char* description;
        std::string bytes;
        std::string html;
    } cases[] = {
        {"markup", "<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;"},
        {"valid UTF-8 stays", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"code page 1252 bytes", "caf\xe9 \x80", "caf&#xE9; &#x20AC;"},
        {"a cut-off sequence", "\xe2\x82", "&#xE2;&#x201A;"},
        {"an overlong form", "\xc0\xaf", "&#xC0;&#xAF;"},
        {"a surrogate", "\xed\xa0\x80", "&#xED;&#xA0;&#x20AC;"},
        {"control characters as symbols", std::string("a\0b\x1b\x7f", 5), "a&#x2400;b&#x241B;&#x2421;"},
        {"C1 and bidirectional controls as escapes", "\xc2\x9b" "2J \xe2\x80\xae" "cba \xe2\x81\xa6", "\\u009b2J \\u202ecba \\u2066"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        std::string out;
        appendHtmlEscaped(out, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(out, c.html);
    }
}

// A UTF-8 file against an ANSI one: both lines show as their characters,
// and the differing stretch is whole characters, never a piece of one.
TEST(HtmlReport, UnicodeRowsAreMarkedByCharacters) {
    TempDir dir;
    // The literal is cut before "e", a hex digit that would otherwise extend \x9F.
    ASSERT_TRUE(TempDir::writeFile(dir.file("U.TXT"), "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n"));
    // 0xFC and 0xF6 are ü and ö in code page 1252. The bytes of the two files differ at these
    // letters, but their characters differ only in ß against ss.
    ASSERT_TRUE(TempDir::writeFile(dir.file("A.TXT"), "Gr\xFCsse aus K\xF6ln\r\n"));
    ScopedSettings settings(0x04);
    Compared c = compareFiles(dir.file("U.TXT"), dir.file("A.TXT"));
    ASSERT_TRUE(c.ok);
    std::string page;
    const TextSink sink = [&page](const char* bytes, size_t n) {
        page.append(bytes, n);
        return true;
    };
    HtmlReport report(settings.record, sink);
    SideText none;
    report.fileSection(*c.document, "U.TXT", none, "A.TXT", none, "");
    ASSERT_TRUE(report.end());
    EXPECT_NE(page.find("Gr\xC3\xBC<span class=\"i\">\xC3\x9F</span>e aus K\xC3\xB6ln"), std::string::npos) << page;
    EXPECT_NE(page.find("Gr\xC3\xBC<span class=\"i\">ss</span>e aus K\xC3\xB6ln"), std::string::npos) << page;
    EXPECT_EQ(page.find("&#xC3;"), std::string::npos) << "no piece of a UTF-8 sequence";
}

// A sink that refuses (the user's interrupt) stops the page where it is:
// nothing more is made or handed on, also inside a line of megabytes, which
// goes out in pieces of at most 1 MB that never split a UTF-8 sequence.
TEST(HtmlReport, ASinkThatRefusesStopsThePage) {
    TempDir dir;
    std::string left, right;
    // No piece holds a line end, so 2097152 pieces join into a single line of at least 8 MB, with
    // characters of several bytes all through it for a cut to fall into.
    for (int i = 0; i < 8 * 1024 * 1024 / 4; ++i) left += i % 3 ? "abÃ©" : "xâ¬";
    right = left;
    // 'Z' occurs in none of the pieces, so the long lines surely differ, while both sides keep the
    // same length.
    right[right.size() / 2] = 'Z';
    ASSERT_TRUE(TempDir::writeFile(dir.file("L.TXT"), left + "\nsame\n"));
    ASSERT_TRUE(TempDir::writeFile(dir.file("R.TXT"), right + "\nsame\n"));
    ScopedSettings settings(0x04);
    Compared c = compareFiles(dir.file("L.TXT"), dir.file("R.TXT"));
    ASSERT_TRUE(c.ok);
    SideText none;

    // The whole page, for what a piece may hold.
    std::string page;
    size_t largest = 0;
    const TextSink all = [&](const char* bytes, size_t n) {
        page.append(bytes, n);
        largest = std::max(largest, n);
        return true;
    };
    HtmlReport whole(settings.record, all);
    whole.fileSection(*c.document, "L.TXT", none, "R.TXT", none, "");
    ASSERT_TRUE(whole.end());
    EXPECT_GT(page.size(), left.size()) << "both lines are on the page";
    // The long line would break this bound if it were handed on whole. The bound is wider than one
    // piece, which leaves room for markup and escapes.
    EXPECT_LT(largest, size_t(4) << 20) << "a long line goes out in pieces";
    EXPECT_EQ(page.find("&#xC3;"), std::string::npos) << "no piece ends inside a UTF-8 sequence";
    EXPECT_EQ(page.find("&#xE2;"), std::string::npos) << "no piece ends inside a UTF-8 sequence";

    // Refused at the first piece of markup: never asked again.
    size_t handed = 0;
    int askedAfter = 0;
    bool refused = false;
    const TextSink refusing = [&](const char*, size_t n) {
        // The check comes before the update, so the refused piece itself is not counted, only
        // calls after it. An empty piece is accepted: with n at 0, refused stays false and the
        // sink returns true.
        if (refused) ++askedAfter;
        handed += n;
        refused = refused || n > 0;
        return !refused;
    };
    HtmlReport stopped(settings.record, refusing);
    stopped.fileSection(*c.document, "L.TXT", none, "R.TXT", none, "");
    EXPECT_FALSE(stopped.end());
    // Shows that the sink was really offered something; a page that handed on nothing would pass
    // the two checks below.
    EXPECT_TRUE(refused);
    EXPECT_LT(handed, size_t(2) << 20);
    EXPECT_EQ(askedAfter, 0);
}

TEST(ReportFile, ReplacesTheTargetOnlyWhenWhole) {
    TempDir dir;
    const std::string target = dir.file("R.HTM");
    ASSERT_TRUE(TempDir::writeFile(target, "old"));
    // Read past any installed fault: the system's own platform.
    auto contents = [](const std::string& path) {
        platform::Platform& os = platform::native();
        const int handle = os.openFile(path.c_str(), platform::kOpenRead);
        // The bracketed text cannot be confused with real contents, which are "old", "older" or
        // "new" in this test.
        if (handle <= 0) return std::string("(missing)");
        std::string bytes;
        char buffer[256];
        int n;
        while ((n = os.readFile(handle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
        (void)os.closeFile(handle);
        return bytes;
    };
    const auto leftovers = [&target] {
        int n = 0;
        for (int k = 0; k < 4; ++k) n += TempDir::exists(SafeWriter::temporaryName(target, k)) ? 1 : 0;
        return n;
    };
    FaultPlatform faults;
    testsupport::ScopedPlatform use(faults);
    // Any one step failing: the target holds the old or the new report
    // (never nothing, never a part), the old one is kept as the backup once
    // the new one is in place, an older backup stays until then, and no
    // temporary stays.
    const Service steps[] = {Service::WriteFile,   Service::CloseFile,       Service::FlushFile,
                             Service::RemoveFile,  Service::RenameFile,      Service::ReplaceFile,
                             Service::NameKind,    Service::RenameReplacing, Service::CopyOwnerMode};
    for (Service step : steps) {
        for (bool olderBackup : {false, true}) {
            SCOPED_TRACE(static_cast<int>(step));
            SCOPED_TRACE(olderBackup ? "with an older backup" : "no backup yet");
            // The last round may have left an armed fault, a new target and a backup. The fault is
            // cleared first, so that it cannot hit the setup that restores the files.
            faults.reset();
            ASSERT_TRUE(TempDir::writeFile(target, "old"));
            (void)platform::native().removeFile(dir.file("R.BAK").c_str());
            if (olderBackup) ASSERT_TRUE(TempDir::writeFile(dir.file("R.BAK"), "older"));
            bool committed = false;
            {
                ReportFile file(target);
                ASSERT_TRUE(file.open());
                // Armed after open, so the fault cannot hit the opening. The inner block ends the
                // life of the ReportFile before the checks, which therefore see the state after
                // its destructor.
                faults.failAt(step, 1);
                committed = file.write("new", 3) && file.commit();
            }
            faults.reset();
            const std::string now = contents(target);
            // A failing step need not fail the commit, so no result is presumed. What matters is
            // that the answer is true to the disk: true with the new text in place, false with the
            // old one.
            if (committed) {
                EXPECT_EQ(now, "new");
            } else {
                EXPECT_EQ(now, "old");
            }
            const std::string backup = contents(dir.file("R.BAK"));
            if (now == "new") {
                EXPECT_EQ(backup, "old");
            } else {
                EXPECT_EQ(backup, olderBackup ? "older" : "(missing)");
            }
            EXPECT_EQ(leftovers(), 0);
        }
    }
    {
        // A last round without a fault, in which the commit must succeed. The target is written
        // again because the loop may have left "new" in it.
        ASSERT_TRUE(TempDir::writeFile(target, "old"));
        ReportFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(contents(dir.file("R.BAK")), "old");
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
