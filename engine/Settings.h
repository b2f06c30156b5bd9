// Settings: the one process-wide record of user choices (comparison and
// directory options, sort key, colours, font, window placement, remembered
// paths) and its INI file "talve.ini", section "TALVE". The application
// creates it, loads it and installs it with setSettings(); everyone else
// reads it through settings().
#pragma once

#include <cstdint>
#include <string>
#include <memory>
#include <mutex>

#include "engine/CompareOptions.h"
#include "engine/LineFilterSet.h"
#include "strings/DynString.h"

// Options bits: the view bits here, the comparison bits (0x08, 0x10, 0x20,
// 0x40) with CompareOptions.
constexpr int32_t kOptNoLineNumbers = 0x02;   // line numbers are not shown
constexpr int32_t kOptShowMatching = 0x04;    // matching areas shown (hiding off)
constexpr int32_t kOptInlineDiffs = 0x100;    // inline differences shown
constexpr int32_t kOptInlineWords = 0x200;    // inline differences by words (else by characters)
constexpr int32_t kOptNoMovedBlocks = 0x400;  // moved blocks are not marked
// 0x02 | 0x04 | 0x20 | 0x40, and inline differences shown: a first start
// shows them; an INI file's stored Options keep what they say.
constexpr int32_t kDefaultOptions = 102 | kOptInlineDiffs;

// SortMode values.
constexpr int32_t kSortName = 1;
constexpr int32_t kSortExtension = 2;
constexpr int32_t kSortDate = 3;
constexpr int32_t kSortSize = 4;

// DirOptions bits.
constexpr uint16_t kDirIgnoreSubdirs = 0x01;
constexpr uint16_t kDirIgnoreSingles = 0x02;
constexpr uint16_t kDirIgnoreDates = 0x04;
constexpr uint16_t kDirIgnoreSizes = 0x08;
constexpr uint16_t kDirLongNames = 0x10;
constexpr uint16_t kDirSortRight = 0x20;
constexpr uint16_t kDirCompareContents = 0x40;  // equal-sized files compared byte by byte
constexpr uint16_t kDirWholeTree = 0x80;        // both trees walked into one flat list
constexpr uint16_t kDirGitignore = 0x100;       // what the trees' .gitignore files exclude is left out
// A new installation lists long names and sorts by name; an INI file that
// stores the values keeps them.
constexpr uint16_t kDefaultDirOptions = kDirLongNames;
constexpr int32_t kDefaultSortMode = kSortName;
// Names left out of every directory comparison, ';' between patterns.
constexpr const char* kDefaultExcludePatterns = ".git;.svn;.hg";

constexpr int32_t kDefaultTabsize = 8;
// The tab sizes the options dialog and the command line accept. A hand-edited
// INI file is held to them on load: a tab size of millions would make every
// tab of a line cost that many columns, in time and in memory.
constexpr int32_t kMinTabsize = 1;
constexpr int32_t kMaxTabsize = 99;

// Megabytes that one extracted archive member may have at most (key
// "ExtractLimit"); a larger member is refused, so that a small archive
// claiming or unpacking to gigabytes cannot fill the disk.
constexpr int32_t kDefaultExtractLimit = 1024;

// The font record, laid out exactly as Win32's LOGFONTA so that the window
// layer can copy it to and from the GDI structure with memcpy (it is a
// trivial type for that reason: defaults come from kDefaultFont).
struct LogFont {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};

// Height 0, width 0, weight 400, not italic, DEFAULT_CHARSET (1), "Fixedsys".
constexpr LogFont kDefaultFont = {0, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, "Fixedsys"};

// The screen facts the default window size comes from. The core cannot ask
// the screen: the Win32 application passes GetSystemMetrics(SM_CXSCREEN),
// (SM_CYSCREEN) and (SM_CYICONSPACING); elsewhere these defaults stand in.
struct ScreenMetrics {
    int32_t cxScreen = 640;
    int32_t cyScreen = 480;
    int32_t cyIconSpacing = 0;
};

class Settings {
public:
    // Every default; the INI file name is the current directory's
    // "talve.ini" when such a file exists there, else the bare "talve.ini"
    // (which the profile functions resolve to the system's place for INI
    // files). The four paths default to the current directory + "*.*".
    explicit Settings(const ScreenMetrics& screen = ScreenMetrics());
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads every key from section "TALVE"; a missing key keeps the current
    // value. Strings are cut to 512 characters, "FaceName" to 31. Values are
    // held to the ranges the dialogs accept: a tab size below 1 becomes the
    // default and one above 99 becomes 99; a sort key other than 1 to 4
    // becomes the default.
    void load();
    // Whether the INI file holds this program's settings: false on a first
    // start, before anything was ever saved.
    bool stored();
    // Writes every key; "LeftPath"/"RightPath" from the document's leftBase
    // and rightBase, "LeftFile"/"RightFile" from its side paths (none is
    // written as the empty text). A failed write goes unnoticed.
    void save(const char* leftBase, const char* rightBase, const char* leftFile,
              const char* rightFile);

    // The comparison settings a command line can change for one run.
    struct SessionValues {
        int32_t Options = 0;
        int32_t Tabsize = 0;
        int32_t SortMode = 0;
        uint16_t DirOptions = 0;
        std::string ExcludePatterns;
    };
    SessionValues sessionValues() const;
    // Makes the current comparison settings hold for this run only, with
    // `stored` the values before the run's edits: save() then writes a
    // setting that still has its run's value as stored holds it (bit by bit
    // for Options and DirOptions), and one changed since (the options
    // dialogs, F7) as it is now.
    void holdForSession(const SessionValues& stored);

    // 1 when the value changed, else 0.
    int setSortMode(int32_t value);
    int setDirOption(uint16_t bit, bool on);

    // The comparison choices: the comparison bits of Options and Tabsize.
    CompareOptions compareOptions() const;
    // Stores them back into Options (its view bits unchanged) and Tabsize.
    void setCompareOptions(const CompareOptions& options);

    int32_t Tabsize = kDefaultTabsize;
    int32_t contextRows = 0;            // equal rows kept around differences; no INI key
    int32_t Options = kDefaultOptions;
    int32_t SortMode = kDefaultSortMode;
    uint16_t DirOptions = kDefaultDirOptions;
    int32_t ExtractLimit = kDefaultExtractLimit;  // read from the INI file only, never written
    // Name patterns (wildcards, ';' between them) of entries that every
    // directory comparison leaves out; INI key "ExcludePatterns".
    DynString ExcludePatterns{kDefaultExcludePatterns};
    // The line and substitution filters of text comparisons, in order; INI
    // keys "FilterCount" and "Filter1" to "FilterN", each a filter in its
    // text form (LineFilterSet::format). A key that does not parse is left
    // out. At most kMaxStoredFilters are read.
    LineFilterSet filters;
    static constexpr int32_t kMaxStoredFilters = 1000;
    // Win32 colour values: red in the low byte, then green, then blue.
    uint32_t NormForeground = 0x000000;
    uint32_t NormBackground = 0xFFFFFF;
    uint32_t DiffForeground = 0x000000;
    uint32_t DiffBackground = 0x00FFFF;
    uint32_t InlineForeground = 0x0000FF;
    uint32_t InlineBackground = 0x00FFFF;
    // Background of a side's lines changed by an edit (copied, pasted,
    // cleared) until they are saved: INI key "EditedBackground".
    uint32_t EditedBackground = 0xFFE0C0;  // a light blue
    // The colour scheme (INI key "Theme"): 0 follows the system's app theme,
    // 1 light (the colours above), 2 dark.
    int32_t Theme = 0;
    // Rows of differences that line filters took out (grey on light grey),
    // and lines of moved blocks (on light blue).
    uint32_t FilteredForeground = 0x808080;
    uint32_t FilteredBackground = 0xF0F0F0;
    uint32_t MovedForeground = 0x000000;
    uint32_t MovedBackground = 0xFFE0C8;
    LogFont font = kDefaultFont;
    int32_t cxWidth = 640;
    int32_t cyHeight = 480;
    int32_t xLeft = 0;
    int32_t yTop = 0;
    // The window was maximised when it closed (INI key "Maximized"); the
    // four values above are then its place and size before maximising.
    int32_t Maximized = 0;
    DynString iniFile;   // the file every read and write uses
    DynString LeftPath;  // remembered left base path
    DynString LeftFile;  // left side path
    DynString RightPath;
    DynString RightFile;

private:
    int32_t readInt(const char* key, int32_t current);
    void readString(const char* key, DynString& value);
    void readColour(const char* key, uint32_t& colour);
    void writeInt(const char* key, int32_t value);
    void writeColour(const char* key, uint32_t colour);
    void readFilters();
    void writeFilters();

    // A copy of `filters` with some filter enabled, handed out by
    // compareOptions; made again when the list has changed since. The two
    // sides load on two threads and both ask, hence the lock.
    mutable std::shared_ptr<const LineFilterSet> filterSnapshot_;
    mutable std::mutex filterLock_;

    char textBuffer_[513] = {};  // work buffer for strings read from the file
    bool sessionHeld_ = false;
    SessionValues stored_;       // what the INI file had before the run's edits
    SessionValues session_;      // the values the edits gave
};

// The process-wide record, or nullptr before the application installed one.
Settings* settings();
// Installs the process-wide record (not owned); returns the previous one.
Settings* setSettings(Settings* record);
