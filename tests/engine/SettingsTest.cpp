// Settings: defaults, where the INI file is, reading every key with its
// limits, writing and reading back, and the change-reporting setters.
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "engine/SettingOptions.h"
#include "platform/Platform.h"
#include "strings/FilePath.h"
#include "tests/support/FaultPlatform.h"
#include "tests/support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#endif

using testsupport::FaultPlatform;
using testsupport::ScopedPlatform;
using testsupport::Service;
using testsupport::TempDir;

namespace {

// Gives an empty string both when the call fails with 0 and when the reported length does not fit
// the 4096 bytes, so a cut-off path is never returned.
std::string currentDir() {
    char buffer[4096];
    const unsigned long n = platform::native().currentDirectory(buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string();
}

// Switches the working directory for one scope. In the tests it is declared after the TempDir, so
// it is destroyed first and the process has already left the directory when the TempDir goes.
// Anything that looks up the INI file must be constructed after the guard.
class CurrentDirGuard {
public:
    // The old directory is read in the initializer list, before the body switches; reading it in
    // the body after the switch would make the destructor return to the wrong place.
    explicit CurrentDirGuard(const std::string& to) : saved_(currentDir()) {
        // A constructor has no result to return, so the outcome is kept in ok. Tests assert it at
        // once, because otherwise they would go on in whatever directory the test program was
        // started in.
        ok = platform::native().setCurrentDirectory(to.c_str());
    }
    ~CurrentDirGuard() { platform::native().setCurrentDirectory(saved_.c_str()); }
    bool ok = false;

private:
    std::string saved_;
};

// The numbers follow from the record's layout: five 32-bit fields take 20 bytes with lfWeight as
// the fifth at 16, eight single bytes follow from 20 to 27, and the 32-byte face name starts at
// 28, which gives 60. Inserting, reordering or widening a field breaks the byte-for-byte match
// with the Windows structure.
TEST(Settings, FontRecordIsLaidOutLikeLogFontA) {
    static_assert(std::is_trivial<LogFont>::value, "copied with memcpy by the window layer");
    EXPECT_EQ(sizeof(LogFont), 60u);
    EXPECT_EQ(offsetof(LogFont, lfWeight), 16u);
    EXPECT_EQ(offsetof(LogFont, lfItalic), 20u);
    EXPECT_EQ(offsetof(LogFont, lfCharSet), 23u);
    EXPECT_EQ(offsetof(LogFont, lfFaceName), 28u);
#ifdef _WIN32
    // Where the real structure is available the record is compared with it directly; on other
    // platforms the fixed numbers above are the only check.
    EXPECT_EQ(sizeof(LogFont), sizeof(LOGFONTA));
    EXPECT_EQ(offsetof(LogFont, lfFaceName), offsetof(LOGFONTA, lfFaceName));
    EXPECT_EQ(offsetof(LogFont, lfPitchAndFamily), offsetof(LOGFONTA, lfPitchAndFamily));
#endif
}

// The guard moves into a new, empty directory before the record is constructed, so an INI file in
// the starting directory cannot influence the defaults.
TEST(Settings, DefaultsWithoutAnIniFile) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    CurrentDirGuard guard(dir.path());
    ASSERT_TRUE(guard.ok);

    // The metrics are width, height and an amount taken off the height: the default window starts
    // at 0,0 and is 1024 wide and 768 - 75 = 693 high.
    Settings s(ScreenMetrics{1024, 768, 75});
    EXPECT_EQ(s.Options, 102 | kOptInlineDiffs) << "a first start shows inline differences";
    EXPECT_EQ(s.Tabsize, 8);
    EXPECT_EQ(s.contextRows, 0);
    EXPECT_EQ(s.SortMode, kSortName) << "a new installation sorts by name";
    EXPECT_EQ(s.DirOptions, kDirLongNames) << "and lists long names";
    EXPECT_STREQ(s.ExcludePatterns.str(), ".git;.svn;.hg");
    EXPECT_EQ(s.NormForeground, 0x000000u);
    EXPECT_EQ(s.NormBackground, 0xFFFFFFu);
    EXPECT_EQ(s.DiffForeground, 0x000000u);
    // Colours hold red in the lowest byte, then green, then blue. 0x00FFFF is therefore red 255
    // and green 255, which is yellow, and 0x0000FF is pure red.
    EXPECT_EQ(s.DiffBackground, 0x00FFFFu);
    EXPECT_EQ(s.InlineForeground, 0x0000FFu);
    EXPECT_EQ(s.InlineBackground, 0x00FFFFu);
    EXPECT_EQ(s.font.lfHeight, 0);
    EXPECT_EQ(s.font.lfWeight, 400);
    EXPECT_EQ(s.font.lfItalic, 0);
    EXPECT_EQ(s.font.lfCharSet, 1);
    EXPECT_STREQ(s.font.lfFaceName, "Fixedsys");
    EXPECT_EQ(s.cxWidth, 1024);
    EXPECT_EQ(s.cyHeight, 768 - 75);
    EXPECT_EQ(s.xLeft, 0);
    EXPECT_EQ(s.yTop, 0);
    EXPECT_STREQ(s.iniFile.str(), "talve.ini") << "a bare name when none is here";

    // The expected text is built from FilePath's own form of the current directory, not from
    // dir.path(), so the two may spell the same directory differently. str() must end in a
    // separator, as the pattern is appended directly.
    FilePath here;
    here.setToCurrentDir();
    const std::string all = std::string(here.str()) + "*.*";
    for (const DynString* path : {&s.LeftPath, &s.LeftFile, &s.RightPath, &s.RightFile})
        EXPECT_EQ(std::string(path->str()), all);
}

TEST(Settings, AnIniFileInTheCurrentDirectoryIsUsedByItsFullPath) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::writeFile(dir.file("talve.ini"), "[TALVE]\r\nOptions=6\r\n"));
    CurrentDirGuard guard(dir.path());
    ASSERT_TRUE(guard.ok);
    // Construction settles only which file is used; the stored values arrive with load(). That is
    // why iniFile can be checked before anything has been read.
    Settings s;
    FilePath here;
    here.setToCurrentDir();
    EXPECT_EQ(std::string(s.iniFile.str()), std::string(here.str()) + "talve.ini");
    s.load();
    EXPECT_EQ(s.Options, 6);

    // Numbers are written in decimal: 0x14 appears in the file as 20.
    s.Options = 0x14;
    s.save("L", "R", "LF", "RF");
    EXPECT_NE(TempDir::readAll(dir.file("talve.ini")).find("Options=20"), std::string::npos);
}

// Existence alone is not enough to be picked: a directory of that name is passed over, and the
// bare name is kept just as when nothing is there.
TEST(Settings, ADirectoryNamedLikeTheIniFileIsNotIt) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.makeDir("talve.ini"));
    CurrentDirGuard guard(dir.path());
    ASSERT_TRUE(guard.ok);
    Settings s;
    EXPECT_STREQ(s.iniFile.str(), "talve.ini");
}

// Gives each test its own record and INI path. The settings member hides the free function
// settings() inside these tests, which is why the test of the process-wide pointer does not use
// this fixture.
class SettingsFile : public ::testing::Test {
protected:
    // The record is constructed before SetUp runs and has by then chosen an INI name from the
    // current directory. Replacing iniFile here keeps load() and save() inside the temporary
    // directory.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        path = dir.file("talve.ini");
        settings.iniFile.assign(path.c_str());
    }
    // A failed ASSERT leaves only this helper, not the calling test, though the failure is still
    // recorded. The loops over cases count on each call replacing the previous contents, not
    // adding to them.
    void write(const std::string& body) { ASSERT_TRUE(TempDir::writeFile(path, "[TALVE]\r\n" + body)); }
    TempDir dir;
    std::string path;
    Settings settings;
};

// Each colour is stored as three decimal numbers in the order red, green, blue, so "1 2 3" becomes
// 0x030201. ExcludePatterns and the filters are not in this file; tests further down read those.
TEST_F(SettingsFile, LoadReadsEveryKey) {
    write("Options=358\r\nTabsize=4\r\nSortMode=2\r\nDirOptions=49\r\n"
          "xLeft=10\r\nyTop=20\r\ncxWidth=800\r\ncyHeight=600\r\n"
          "LeftPath=C:\\L\\*.*\r\nLeftFile=C:\\L\\A.TXT\r\n"
          "RightPath=D:\\R\\*.*\r\nRightFile=D:\\R\\A.TXT\r\n"
          "NormForeground=1 2 3\r\nNormBackground=255 255 255\r\n"
          "DiffForeground=0 0 255\r\nDiffBackground=4 5 6\r\n"
          "InlineForeground=7 8 9\r\nInlineBackground=10 11 12\r\n"
          "FaceName=Courier New\r\nFaceWeight=700\r\nFaceHeight=-13\r\nFaceItalic=1\r\n");
    settings.load();
    EXPECT_EQ(settings.Options, 358);
    EXPECT_EQ(settings.Tabsize, 4);
    EXPECT_EQ(settings.SortMode, 2);
    EXPECT_EQ(settings.DirOptions, 49);
    EXPECT_EQ(settings.xLeft, 10);
    EXPECT_EQ(settings.yTop, 20);
    EXPECT_EQ(settings.cxWidth, 800);
    EXPECT_EQ(settings.cyHeight, 600);
    EXPECT_STREQ(settings.LeftPath.str(), "C:\\L\\*.*");
    EXPECT_STREQ(settings.LeftFile.str(), "C:\\L\\A.TXT");
    EXPECT_STREQ(settings.RightPath.str(), "D:\\R\\*.*");
    EXPECT_STREQ(settings.RightFile.str(), "D:\\R\\A.TXT");
    EXPECT_EQ(settings.NormForeground, 0x030201u);
    EXPECT_EQ(settings.NormBackground, 0xFFFFFFu);
    EXPECT_EQ(settings.DiffForeground, 0xFF0000u) << "0 0 255 is blue";
    EXPECT_EQ(settings.DiffBackground, 0x060504u);
    EXPECT_EQ(settings.InlineForeground, 0x090807u);
    EXPECT_EQ(settings.InlineBackground, 0x0C0B0Au);
    EXPECT_STREQ(settings.font.lfFaceName, "Courier New");
    EXPECT_EQ(settings.font.lfWeight, 700);
    EXPECT_EQ(settings.font.lfHeight, -13);
    EXPECT_EQ(settings.font.lfItalic, 1);
}

TEST_F(SettingsFile, MissingKeysKeepTheirValues) {
    write("Options=6\r\n");
    // Both values differ from the built-in defaults on purpose: a missing key must leave what the
    // record holds at that moment, not reset it to the default.
    settings.LeftPath.assign("C:\\KEEP\\*.*");
    settings.NormBackground = 0x123456;
    settings.load();
    EXPECT_EQ(settings.Options, 6);
    EXPECT_EQ(settings.Tabsize, 8);
    EXPECT_STREQ(settings.LeftPath.str(), "C:\\KEEP\\*.*");
    EXPECT_EQ(settings.NormBackground, 0x123456u);
    EXPECT_STREQ(settings.font.lfFaceName, "Fixedsys");
}

// The defaults of a new installation come only from the built-in values:
// an INI file that stores the old values keeps them, one that stores nothing
// gets the new ones.
TEST_F(SettingsFile, StoredDirectoryValuesWinOverTheNewDefaults) {
    // A key that is present but empty counts as stored: "ExcludePatterns=" gives an empty list,
    // while leaving the key out gives the default one. Sort keys outside the known ones, such as 9
    // and 0, end up as sorting by name. DirOptions=448 is 256 + 128 + 64, or 0x1C0, and is taken
    // as it stands.
    struct Case {
        const char* description;
        const char* body;
        int32_t sortMode;
        uint16_t dirOptions;
        const char* exclude;
    } cases[] = {
        {"empty file", "", kSortName, kDirLongNames, ".git;.svn;.hg"},
        {"stored old values", "SortMode=3\r\nDirOptions=0\r\nExcludePatterns=\r\n", kSortDate, 0, ""},
        {"stored tree bits", "DirOptions=448\r\nExcludePatterns=build;*.o\r\n", kSortName, 0x1C0, "build;*.o"},
        {"a sort key no dialog offers", "SortMode=9\r\n", kSortName, kDirLongNames, ".git;.svn;.hg"},
        {"a sort key below 1", "SortMode=0\r\n", kSortName, kDirLongNames, ".git;.svn;.hg"},
        {"the size key", "SortMode=4\r\n", kSortSize, kDirLongNames, ".git;.svn;.hg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        write(c.body);
        // A new record for each case, because missing keys keep current values and would otherwise
        // show what the previous case had loaded.
        Settings fresh;
        fresh.iniFile.assign(path.c_str());
        fresh.load();
        EXPECT_EQ(fresh.SortMode, c.sortMode);
        EXPECT_EQ(fresh.DirOptions, c.dirOptions);
        EXPECT_STREQ(fresh.ExcludePatterns.str(), c.exclude);
    }
}

TEST_F(SettingsFile, ValuesAreCutAndMasked) {
    const std::string face40(40, 'F');
    const std::string path600(600, 'p');
    // Text is cut, not rejected: the face name to 31 characters, leaving room for the terminator
    // in its 32 bytes, and the path to 512. Numbers lose their high bits: 74565 is 0x12345 and
    // leaves 0x2345, and 257 is 0x101 and leaves 1.
    write("FaceName=" + face40 + "\r\nLeftPath=" + path600 +
          "\r\nDirOptions=74565\r\nFaceItalic=257\r\n");
    settings.load();
    EXPECT_EQ(std::string(settings.font.lfFaceName), face40.substr(0, 31));
    EXPECT_EQ(std::string(settings.LeftPath.str()), path600.substr(0, 512));
    EXPECT_EQ(settings.DirOptions, 74565 & 0xFFFF) << "the low 16 bits";
    EXPECT_EQ(settings.font.lfItalic, 1) << "the low 8 bits";
}

TEST_F(SettingsFile, TabSizesAreHeldToTheDialogsRange) {
    // Values below 1 become 8, not 1, while values above 99 become 99. Trailing text after the
    // digits is ignored, so "12abc" is 12. 4294967295 gives 8 and not 99, since it is -1 when held
    // in 32 bits.
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {{"0", 8},         {"-3", 8},          {"1", 1},           {"99", 99},
                 {"12abc", 12},    {"100", 99},        {"2000000000", 99}, {"4294967295", 8},
                 {"-2147483648", 8}};
    for (const Case& c : cases) {
        write(std::string("Tabsize=") + c.value + "\r\n");
        // Starting from 5 tells a value that was replaced by 8 from one that was merely left
        // alone.
        settings.Tabsize = 5;
        settings.load();
        EXPECT_EQ(settings.Tabsize, c.expected) << c.value;
    }
}

TEST_F(SettingsFile, ColoursWithMissingComponentsKeepTheCurrentOnes) {
    // The starting colour 0x332211 has red 0x11, green 0x22 and blue 0x33. "10 20" replaces red
    // with 0x0A and green with 0x14 and gives 0x33140A. In "256 257 -1" the low bytes are 0x00,
    // 0x01 and 0xFF, hence 0xFF0100.
    struct Case {
        const char* value;
        uint32_t expected;
    } cases[] = {
        {"255 255 255", 0xFFFFFFu},
        {"0 0 255", 0xFF0000u},
        {"10 20", 0x33140Au},   // blue stays 0x33
        {"10", 0x33220Au},
        {"", 0x332211u},
        {"x y z", 0x332211u},
        {"256 257 -1", 0xFF0100u},  // the low byte of each number
    };
    for (const Case& c : cases) {
        write(std::string("NormForeground=") + c.value + "\r\n");
        // Set again in every round, since load() has overwritten it with the result of the case
        // before.
        settings.NormForeground = 0x332211;
        settings.load();
        EXPECT_EQ(settings.NormForeground, c.expected) << "'" << c.value << "'";
    }
}

// The answer depends on what the file contains, not on whether it exists: the section with only a
// foreign key still counts as a first start, until save() has run once.
TEST_F(SettingsFile, StoredTellsAFirstStartFromALaterOne) {
    EXPECT_FALSE(settings.stored()) << "no INI file yet";
    write("Other=1\r\n");
    EXPECT_FALSE(settings.stored()) << "an INI without our values";
    settings.save("", "", "", "");
    EXPECT_TRUE(settings.stored());
}

TEST_F(SettingsFile, SaveThenLoadGivesTheSameRecord) {
    settings.Options = 0x16E;
    settings.Tabsize = 3;
    settings.SortMode = 4;
    settings.DirOptions = 0x1FF;
    settings.ExcludePatterns.assign("node_modules;*.tmp");
    settings.xLeft = -4;
    settings.yTop = 7;
    settings.cxWidth = 1000;
    settings.cyHeight = 700;
    settings.NormForeground = 0x010203;
    settings.NormBackground = 0xFEFDFC;
    settings.DiffForeground = 0x0A0B0C;
    settings.DiffBackground = 0x00FF00;
    settings.InlineForeground = 0x800000;
    settings.InlineBackground = 0x000080;
    // Bounded by the size of the array, so the name always ends with a terminator inside the
    // record.
    std::snprintf(settings.font.lfFaceName, sizeof settings.font.lfFaceName, "%s", "Terminal");
    settings.font.lfWeight = 700;
    settings.font.lfHeight = -16;
    settings.font.lfItalic = 1;
    // Both directories come first, then both files, each left before right. All four have the same
    // type, so the compiler does not notice a swap. The saved paths come from these arguments and
    // not from LeftPath and its siblings in the record.
    settings.save("C:\\LEFT\\*.*", "D:\\RIGHT\\*.C", "C:\\LEFT\\A.C", nullptr);

    Settings loaded;
    loaded.iniFile.assign(path.c_str());
    loaded.load();
    EXPECT_EQ(loaded.Options, settings.Options);
    EXPECT_EQ(loaded.Tabsize, 3);
    EXPECT_EQ(loaded.SortMode, 4);
    EXPECT_EQ(loaded.DirOptions, 0x1FF);
    EXPECT_STREQ(loaded.ExcludePatterns.str(), "node_modules;*.tmp");
    EXPECT_EQ(loaded.xLeft, -4);
    EXPECT_EQ(loaded.yTop, 7);
    EXPECT_EQ(loaded.cxWidth, 1000);
    EXPECT_EQ(loaded.cyHeight, 700);
    EXPECT_EQ(loaded.NormForeground, settings.NormForeground);
    EXPECT_EQ(loaded.NormBackground, settings.NormBackground);
    EXPECT_EQ(loaded.DiffForeground, settings.DiffForeground);
    EXPECT_EQ(loaded.DiffBackground, settings.DiffBackground);
    EXPECT_EQ(loaded.InlineForeground, settings.InlineForeground);
    EXPECT_EQ(loaded.InlineBackground, settings.InlineBackground);
    EXPECT_STREQ(loaded.font.lfFaceName, "Terminal");
    EXPECT_EQ(loaded.font.lfWeight, 700);
    EXPECT_EQ(loaded.font.lfHeight, -16);
    EXPECT_EQ(loaded.font.lfItalic, 1);
    EXPECT_STREQ(loaded.LeftPath.str(), "C:\\LEFT\\*.*");
    EXPECT_STREQ(loaded.RightPath.str(), "D:\\RIGHT\\*.C");
    EXPECT_STREQ(loaded.LeftFile.str(), "C:\\LEFT\\A.C");
    // A new record starts with a path ending in *.*, so an empty result shows that the key was
    // written with no value; a key left out would have kept the default.
    EXPECT_STREQ(loaded.RightFile.str(), "") << "a missing path is written as empty";

    const std::string text = TempDir::readAll(path);
    // 0x010203 has red in its low byte, so it is written as 3 2 1. The Options value 0x16E is 366
    // in decimal.
    EXPECT_NE(text.find("NormForeground=3 2 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Options=366"), std::string::npos) << text;
}

// Options given on a command line hold for one run: the INI file keeps
// what it had, except for what the user changed during the run.
TEST_F(SettingsFile, SessionValuesAreNotWrittenUnlessChangedSince) {
    write("Options=102\r\nTabsize=8\r\nSortMode=1\r\nDirOptions=16\r\nExcludePatterns=.git\r\n");
    settings.load();
    // The order matters: take the values after load(), apply the command line, then call
    // holdForSession(). Taken after the edits, the snapshot would already contain them, and save()
    // would have nothing older to put back.
    const Settings::SessionValues stored = settings.sessionValues();
    applyEdits({{SettingEdit::Field::Options, SettingEdit::Action::SetBits, kOptIgnoreCase | kOptIgnoreBlanks, ""},
                {SettingEdit::Field::DirOptions, SettingEdit::Action::SetBits, kDirWholeTree, ""},
                {SettingEdit::Field::Tabsize, SettingEdit::Action::Assign, 4, ""},
                {SettingEdit::Field::ExcludePatterns, SettingEdit::Action::Append, 0, "*.o"}},
               settings);
    // From here on, save() compares the record with its state at this call. What is unchanged
    // since then is written with its stored value, and what has changed is written as it now is.
    settings.holdForSession(stored);
    EXPECT_EQ(settings.Options, 102 | kOptIgnoreCase | kOptIgnoreBlanks) << "the run compares with them";
    EXPECT_EQ(settings.Tabsize, 4);
    // During the run: the user turns ignoring spaces off again, hides the
    // matching areas (F7) and sorts by size.
    settings.Options &= ~(kOptIgnoreBlanks | kOptShowMatching);
    settings.SortMode = kSortSize;
    settings.save("", "", "", "");

    Settings loaded;
    loaded.iniFile.assign(path.c_str());
    loaded.load();
    EXPECT_EQ(loaded.Options, 102 & ~kOptShowMatching) << "case from the command line is not kept; F7 is";
    // DirOptions, Tabsize and ExcludePatterns were altered only by the command line, so the file
    // still has 16, 8 and .git.
    EXPECT_EQ(loaded.DirOptions, 16);
    EXPECT_EQ(loaded.Tabsize, 8);
    EXPECT_EQ(loaded.SortMode, kSortSize) << "changed during the run";
    EXPECT_STREQ(loaded.ExcludePatterns.str(), ".git");
}

// save() reports nothing to its caller, so what can be checked is that it returns normally, that
// each profile write made was a failed one, and that no file came into being.
TEST_F(SettingsFile, FailedWritesGoUnnoticed) {
    FaultPlatform faults;
    // Declared after faults and so destroyed before it; the replacement platform is never in use
    // once its object is gone.
    ScopedPlatform use(faults);
    faults.failAt(Service::WriteProfile, 1, testsupport::Fault::Error, 0);
    settings.save("a", "b", "c", "d");
    EXPECT_EQ(faults.failures(Service::WriteProfile), faults.calls(Service::WriteProfile));
    EXPECT_FALSE(TempDir::exists(path));
}

#ifndef _WIN32
TEST(Settings, BareIniNameIsWrittenToTheConfigurationDirectory) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    CurrentDirGuard guard(dir.path());
    ASSERT_TRUE(guard.ok);
    // TempDir builds names with backslashes, but the environment variable is read as a native path
    // here and needs forward slashes.
    std::string config = dir.file("config");
    for (char& c : config)
        if (c == '\\') c = '/';
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer is used only as a null test, to tell a variable that was unset from one that was
    // empty.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    Settings s;
    EXPECT_STREQ(s.iniFile.str(), "talve.ini");
    s.Tabsize = 6;
    // The test does not create the config directory itself; saving has to bring it into being. The
    // second record then finds the value again through the same bare name.
    s.save("l", "r", "lf", "rf");
    EXPECT_TRUE(TempDir::exists(dir.file("config\\talve.ini")));
    Settings again;
    again.load();
    EXPECT_EQ(again.Tabsize, 6);

    // The checks since the variable was changed are EXPECTs, which do not leave the test on
    // failure, so this restoring step is still reached.
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif

// The setters return 1 when the stored value really changes and 0 when it was already so, which
// lets a caller skip needless work.
TEST(Settings, SettersReportChanges) {
    Settings s;
    s.SortMode = kSortDate;
    s.DirOptions = 0;
    EXPECT_EQ(s.setSortMode(3), 0);
    EXPECT_EQ(s.setSortMode(1), 1);
    EXPECT_EQ(s.SortMode, 1);
    // The cases build on each other in one record: DirOptions goes 0, 0x04, 0x04, 0x24, 0x20,
    // 0x20. Reordering them invalidates the expected values. Clearing a bit that is not set counts
    // as no change.
    struct Case {
        uint16_t bit;
        bool on;
        int changed;
        uint16_t after;
    } cases[] = {
        {kDirIgnoreDates, true, 1, 0x04},  {kDirIgnoreDates, true, 0, 0x04},
        {kDirSortRight, true, 1, 0x24},    {kDirIgnoreDates, false, 1, 0x20},
        {kDirIgnoreSizes, false, 0, 0x20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.setDirOption(c.bit, c.on), c.changed);
        EXPECT_EQ(s.DirOptions, c.after);
    }
}

TEST(Settings, ProcessWidePointer) {
    Settings record;
    // setSettings() hands back the previous pointer. The record lives on the stack, so the old
    // pointer must be put back before this test ends, or settings() would point to a destroyed
    // object.
    Settings* before = setSettings(&record);
    EXPECT_EQ(settings(), &record);
    EXPECT_EQ(setSettings(before), &record);
    EXPECT_EQ(settings(), before);
}

TEST(Settings, FiltersRoundTripThroughTheIniFile) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    CurrentDirGuard guard(dir.path());
    ASSERT_TRUE(guard.ok);
    ASSERT_TRUE(TempDir::writeFile(dir.file("talve.ini"), "[TALVE]\r\nOptions=102\r\n"));
    {
        Settings s;
        s.load();
        EXPECT_EQ(102, s.Options) << "a stored Options value keeps inline differences off";
        EXPECT_TRUE(s.filters.empty());
        // Each entry is kind, enabled, sides, pattern and replacement. The texts are chosen to be
        // hard to store: blanks at the ends and surrounding quotes, which Windows profile reading
        // strips from plain values, and 3000 characters, far beyond the 512 at which paths are
        // cut.
        s.filters.filters = {
            {FilterKind::Ignore, true, kFilterBoth, " ^\\d+:\\d+ ", ""},
            {FilterKind::Substitute, false, kFilterLeft, "\"(x)\"", "$1 "},
            {FilterKind::Substitute, true, kFilterRight, std::string(3000, 'a'), "b"},
        };
        s.save("l", "r", "lf", "rf");
    }
    {
        Settings s;
        s.load();
        ASSERT_EQ(3u, s.filters.filters.size());
        EXPECT_EQ(" ^\\d+:\\d+ ", s.filters.filters[0].pattern) << "blanks around a pattern survive";
        EXPECT_EQ("\"(x)\"", s.filters.filters[1].pattern) << "quotes too";
        EXPECT_EQ("$1 ", s.filters.filters[1].replacement);
        EXPECT_FALSE(s.filters.filters[1].enabled);
        EXPECT_EQ(kFilterLeft, s.filters.filters[1].sides);
        EXPECT_EQ(std::string(3000, 'a'), s.filters.filters[2].pattern) << "longer than other strings";
        // Shrinking the list and saving over the longer one checks that keys are removed as well
        // as written; otherwise entries of the old list would stay behind in the file.
        s.filters.filters.resize(1);
        s.save("l", "r", "lf", "rf");
    }
    Settings s;
    s.load();
    EXPECT_EQ(1u, s.filters.filters.size());
    std::string ini;
    ASSERT_TRUE(TempDir::readFile(dir.file("talve.ini"), ini));
    EXPECT_EQ(std::string::npos, ini.find("Filter2=")) << "keys of the longer list are gone";
    EXPECT_NE(std::string::npos, ini.find("Options=102")) << "existing keys stay";
}

}  // namespace
