// Settings: the defaults, the INI file's location, and reading and writing
// every key of section "TALVE" through the platform's profile services.
#include "engine/Settings.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "strings/FilePath.h"

namespace {

// Reads and writes below all name this section and the file in iniFile; a different name here
// would leave settings already stored unread.
constexpr const char* kSection = "TALVE";
constexpr const char* kIniName = "talve.ini";
// Must equal the size of LogFont's lfFaceName, since load() copies this many bytes into it.
constexpr unsigned long kFaceNameBuffer = 32;  // 31 characters and the NUL

Settings* g_settings = nullptr;

// Packs red into the low byte: (255, 128, 0) becomes 0x0080FF. Each component is cut to its low 8
// bits, so 300 from a hand-edited file becomes 44 and cannot spill into its neighbour.
uint32_t makeColour(int red, int green, int blue) {
    return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
           (static_cast<uint32_t>(blue & 0xFF) << 16);
}

}  // namespace

Settings* settings() { return g_settings; }

// The caller keeps ownership, so a record must outlive its time as the installed one. Passing the
// returned pointer back in restores the earlier record.
Settings* setSettings(Settings* record) {
    Settings* previous = g_settings;
    g_settings = record;
    return previous;
}

// Sets defaults and picks the INI file, but reads no key; that is left to load(). The default
// height leaves one icon row free: a screen height of 1080 with a spacing of 75 gives 1005.
Settings::Settings(const ScreenMetrics& screen)
    : cxWidth(screen.cxScreen), cyHeight(screen.cyScreen - screen.cyIconSpacing) {
    FilePath here;
    here.setToCurrentDir();
    FilePath ini(here);
    ini.setNameExt(kIniName);
    // A talve.ini beside the current directory wins; otherwise the bare
    // name lets the profile functions put it in the system's place.
    if (FilePath::isExistingFile(ini.str()))
        iniFile.assign(ini.str());
    else
        iniFile.assign(kIniName);

    // Starts again from the untouched directory, because ini had its name part set to the INI
    // file's.
    FilePath all(here);
    all.setNameExt("*.*");
    LeftPath.assign(all.str());
    LeftFile.assign(all.str());
    RightPath.assign(all.str());
    RightFile.assign(all.str());
}

// The current value goes in as the default, which is how a missing key leaves a setting alone.
int32_t Settings::readInt(const char* key, int32_t current) {
    return static_cast<int32_t>(platform::os().profileInt(kSection, key, current, iniFile.str()));
}

// The old text serves as the default while the result lands in textBuffer_, so the two do not
// overlap. The buffer's 513 bytes hold 512 characters and the NUL.
void Settings::readString(const char* key, DynString& value) {
    platform::os().profileString(kSection, key, value.str(), textBuffer_, sizeof textBuffer_,
                                 iniFile.str());
    value.assign(textBuffer_);
}

// Unpacks the current colour first so that a partial text changes only the components it gives:
// with 0x00FFFF current, "10 20" yields red 10, green 20 and the old blue 0.
void Settings::readColour(const char* key, uint32_t& colour) {
    int rgb[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF)};
    char current[40];
    std::snprintf(current, sizeof current, "%d %d %d", rgb[0], rgb[1], rgb[2]);
    platform::os().profileString(kSection, key, current, textBuffer_, sizeof textBuffer_,
                                 iniFile.str());
    // Components the text does not give keep the current colour's values.
    (void)std::sscanf(textBuffer_, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    colour = makeColour(rgb[0], rgb[1], rgb[2]);
}

// Each value is read over the one the record holds, then corrected where a range applies, so later
// code can rely on Tabsize, SortMode and Theme being valid.
void Settings::load() {
    Options = readInt("Options", Options);
    Tabsize = readInt("Tabsize", Tabsize);
    // A hand-edited tab size below 1 would make every tab stop meaningless;
    // one above what the dialog accepts would make every tab cost that many
    // columns.
    if (Tabsize < kMinTabsize) Tabsize = kDefaultTabsize;
    if (Tabsize > kMaxTabsize) Tabsize = kMaxTabsize;
    SortMode = readInt("SortMode", SortMode);
    if (SortMode < kSortName || SortMode > kSortSize) SortMode = kDefaultSortMode;
    // Keeps the low 16 bits, the width of the field.
    DirOptions = static_cast<uint16_t>(readInt("DirOptions", DirOptions) & 0xFFFF);
    // A limit below 1 goes back to the default of 1024. save() does not write this key, so a value
    // set by hand stays in the file.
    ExtractLimit = readInt("ExtractLimit", ExtractLimit);
    if (ExtractLimit < 1) ExtractLimit = kDefaultExtractLimit;
    xLeft = readInt("xLeft", xLeft);
    yTop = readInt("yTop", yTop);
    cxWidth = readInt("cxWidth", cxWidth);
    cyHeight = readInt("cyHeight", cyHeight);
    // Any nonzero number counts as maximised and is normalised to 1.
    Maximized = readInt("Maximized", Maximized) != 0 ? 1 : 0;
    Theme = readInt("Theme", Theme);
    if (Theme < 0 || Theme > 2) Theme = 0;
    readString("LeftPath", LeftPath);
    readString("LeftFile", LeftFile);
    readString("RightPath", RightPath);
    readString("RightFile", RightFile);
    readString("ExcludePatterns", ExcludePatterns);
    readColour("NormForeground", NormForeground);
    readColour("NormBackground", NormBackground);
    readColour("DiffForeground", DiffForeground);
    readColour("DiffBackground", DiffBackground);
    readColour("InlineForeground", InlineForeground);
    readColour("InlineBackground", InlineBackground);
    readColour("EditedBackground", EditedBackground);
    readColour("FilteredForeground", FilteredForeground);
    readColour("FilteredBackground", FilteredBackground);
    readColour("MovedForeground", MovedForeground);
    readColour("MovedBackground", MovedBackground);

    // Kept apart from the plain keys because the number of filter keys varies and their texts can
    // outgrow textBuffer_.
    readFilters();

    // Passing 32 rather than the full buffer size makes the profile call cut the name to what the
    // font record can hold.
    platform::os().profileString(kSection, "FaceName", font.lfFaceName, textBuffer_,
                                 kFaceNameBuffer, iniFile.str());
    std::memcpy(font.lfFaceName, textBuffer_, kFaceNameBuffer);
    // Guarantees a terminator whatever the copy brought, since the name is later used as a C
    // string.
    font.lfFaceName[kFaceNameBuffer - 1] = 0;
    font.lfWeight = readInt("FaceWeight", font.lfWeight);
    font.lfHeight = readInt("FaceHeight", font.lfHeight);
    font.lfItalic = static_cast<uint8_t>(readInt("FaceItalic", font.lfItalic) & 0xFF);
}

bool Settings::stored() {
    // Every save writes "Tabsize"; a default no stored value can have tells
    // whether it is there.
    char value[8] = {};
    // Eight bytes are enough, as only the comparison with "-" matters; a longer value that gets
    // cut still differs from it.
    platform::os().profileString(kSection, "Tabsize", "-", value, sizeof value, iniFile.str());
    return std::strcmp(value, "-") != 0;
}

// The longest text, "-2147483648", takes 12 bytes with its NUL.
void Settings::writeInt(const char* key, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    (void)platform::os().writeProfileString(kSection, key, text, iniFile.str());
}

// Writes the form readColour parses, red first: 0x0000FF becomes "255 0 0".
void Settings::writeColour(const char* key, uint32_t colour) {
    char text[40];
    std::snprintf(text, sizeof text, "%d %d %d", static_cast<int>(colour & 0xFF),
                  static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
    (void)platform::os().writeProfileString(kSection, key, text, iniFile.str());
}

// Works on a copy of the comparison settings, so putting stored values back for the file does not
// alter the settings of the running program. The window, colour, font and filter values are
// written straight from the record.
void Settings::save(const char* leftBase, const char* rightBase, const char* leftFile,
                    const char* rightFile) {
    platform::Platform& sys = platform::os();
    const char* file = iniFile.str();
    SessionValues w = sessionValues();
    if (sessionHeld_) {
        // A bit the run's edits changed and that still has the run's value
        // goes back to the stored one.
        const int32_t options = (stored_.Options ^ session_.Options) & ~(w.Options ^ session_.Options);
        // Example: stored 0x166, and the run cleared 0x04, giving 0x162. The user then turns on
        // 0x200, so w is 0x362. The first factor is 0x04, the second leaves it in, and 0x366 is
        // written: the user's bit is kept and the run's change is undone.
        w.Options = (w.Options & ~options) | (stored_.Options & options);
        const uint16_t dirs = static_cast<uint16_t>((stored_.DirOptions ^ session_.DirOptions) &
                                                    ~(w.DirOptions ^ session_.DirOptions));
        w.DirOptions = static_cast<uint16_t>((w.DirOptions & ~dirs) | (stored_.DirOptions & dirs));
        // These three are compared as whole values. With 8 stored and 4 for the run, a tab size
        // still at 4 is written as 8, while one changed to 2 is written as 2. A value changed and
        // then set back to the run's counts as unchanged.
        if (w.Tabsize == session_.Tabsize) w.Tabsize = stored_.Tabsize;
        if (w.SortMode == session_.SortMode) w.SortMode = stored_.SortMode;
        if (w.ExcludePatterns == session_.ExcludePatterns) w.ExcludePatterns = stored_.ExcludePatterns;
    }
    writeInt("Options", w.Options);
    writeInt("Tabsize", w.Tabsize);
    writeInt("SortMode", w.SortMode);
    writeInt("DirOptions", w.DirOptions);
    (void)sys.writeProfileString(kSection, "ExcludePatterns", w.ExcludePatterns.c_str(), file);
    // An empty text is written rather than none, which would delete the key.
    (void)sys.writeProfileString(kSection, "LeftPath", leftBase ? leftBase : "", file);
    (void)sys.writeProfileString(kSection, "RightPath", rightBase ? rightBase : "", file);
    (void)sys.writeProfileString(kSection, "LeftFile", leftFile ? leftFile : "", file);
    (void)sys.writeProfileString(kSection, "RightFile", rightFile ? rightFile : "", file);
    writeInt("xLeft", xLeft);
    writeInt("yTop", yTop);
    writeInt("cxWidth", cxWidth);
    writeInt("cyHeight", cyHeight);
    writeInt("Maximized", Maximized);
    writeInt("Theme", Theme);
    writeColour("NormForeground", NormForeground);
    writeColour("NormBackground", NormBackground);
    writeColour("DiffForeground", DiffForeground);
    writeColour("DiffBackground", DiffBackground);
    writeColour("InlineForeground", InlineForeground);
    writeColour("InlineBackground", InlineBackground);
    writeColour("EditedBackground", EditedBackground);
    writeColour("FilteredForeground", FilteredForeground);
    writeColour("FilteredBackground", FilteredBackground);
    writeColour("MovedForeground", MovedForeground);
    writeColour("MovedBackground", MovedBackground);
    (void)sys.writeProfileString(kSection, "FaceName", font.lfFaceName, file);
    writeInt("FaceWeight", font.lfWeight);
    writeInt("FaceHeight", font.lfHeight);
    writeInt("FaceItalic", font.lfItalic);
    // Comes after the fixed keys and does its own reading, as it needs the old filter count to
    // remove leftovers.
    writeFilters();
}

// Replaces the whole list when a count is stored, so a count of 0 empties it; only a missing or
// negative count keeps the current filters.
void Settings::readFilters() {
    const int32_t count = readInt("FilterCount", -1);
    if (count < 0) return;  // never stored: the filters stay as they are
    filters.filters.clear();
    // A pattern may be longer than the 512 characters of other strings.
    std::vector<char> buffer(8192);
    for (int32_t k = 1; k <= count && k <= kMaxStoredFilters; ++k) {
        char key[24];
        std::snprintf(key, sizeof key, "Filter%d", static_cast<int>(k));
        buffer[0] = 0;
        platform::os().profileString(kSection, key, "", buffer.data(), static_cast<unsigned long>(buffer.size()),
                                     iniFile.str());
        // A missing or empty key is skipped, as is one that does not parse. The filters after it
        // move up, and the next save numbers them without the gap.
        if (buffer[0] == 0) continue;
        Filter f;
        std::string message;
        if (LineFilterSet::parse(buffer.data(), f, message) == LineFilterSet::kOk) filters.filters.push_back(f);
    }
}

void Settings::writeFilters() {
    platform::Platform& sys = platform::os();
    // Must be read before the new count is written over it, or the loop that deletes surplus keys
    // would have nothing to go by. Going from 5 filters to 3 rewrites Filter1 to Filter3 and
    // removes Filter4 and Filter5.
    const int32_t previous = readInt("FilterCount", 0);
    const int32_t count = static_cast<int32_t>(
        std::min<size_t>(filters.filters.size(), static_cast<size_t>(kMaxStoredFilters)));
    writeInt("FilterCount", count);
    for (int32_t k = 1; k <= count; ++k) {
        char key[24];
        std::snprintf(key, sizeof key, "Filter%d", static_cast<int>(k));
        // In quotes: reading strips one pair of quotes and the blanks
        // around a value, which a pattern may begin or end with.
        const std::string value = "\"" + LineFilterSet::format(filters.filters[k - 1]) + "\"";
        (void)sys.writeProfileString(kSection, key, value.c_str(), iniFile.str());
    }
    // Keys of a longer list stored before are removed.
    for (int32_t k = count + 1; k <= previous && k <= kMaxStoredFilters; ++k) {
        char key[24];
        std::snprintf(key, sizeof key, "Filter%d", static_cast<int>(k));
        (void)sys.writeProfileString(kSection, key, nullptr, iniFile.str());
    }
}

// ExcludePatterns is copied into a std::string, with null taken as empty, so the snapshot stays as
// it is when the record changes and can be compared with ==.
Settings::SessionValues Settings::sessionValues() const {
    SessionValues v;
    v.Options = Options;
    v.Tabsize = Tabsize;
    v.SortMode = SortMode;
    v.DirOptions = DirOptions;
    v.ExcludePatterns = ExcludePatterns.str() ? ExcludePatterns.str() : "";
    return v;
}

// Call it after the run's edits have been applied, with a sessionValues() snapshot taken before
// them: the current values are recorded here as the run's own, and save() compares against both.
void Settings::holdForSession(const SessionValues& stored) {
    sessionHeld_ = true;
    stored_ = stored;
    session_ = sessionValues();
}

int Settings::setSortMode(int32_t value) {
    if (SortMode == value) return 0;
    SortMode = value;
    return 1;
}

// bit may combine several bits; the result is 1 when at least one of them changed.
int Settings::setDirOption(uint16_t bit, bool on) {
    const uint16_t next = on ? static_cast<uint16_t>(DirOptions | bit)
                             : static_cast<uint16_t>(DirOptions & ~bit);
    if (next == DirOptions) return 0;
    DirOptions = next;
    return 1;
}

// Copies the filters only when needed and hands out a shared, constant snapshot. Options given out
// earlier keep their own set alive, so a later change to the list does not reach a comparison
// already using it.
CompareOptions Settings::compareOptions() const {
    CompareOptions options(static_cast<uint32_t>(Options), Tabsize);
    const std::lock_guard<std::mutex> hold(filterLock_);
    // With no filter enabled the options carry no set at all, so a list of disabled filters
    // compares equal to an empty one.
    if (!filters.hasEnabled()) {
        filterSnapshot_.reset();
        return options;
    }
    // The same list gives the same pointer, so that options compare equal
    // while the filters stay as they are.
    if (!filterSnapshot_ || *filterSnapshot_ != filters)
        filterSnapshot_ = std::make_shared<const LineFilterSet>(filters);
    options.filters = filterSnapshot_;
    return options;
}

// The old comparison bits are cleared before the new ones go in, otherwise an option could be
// turned on but never off. The filters in options are not copied back.
void Settings::setCompareOptions(const CompareOptions& options) {
    Options = (Options & ~kCompareOptionBits) | static_cast<int32_t>(options.bits());
    Tabsize = options.tabSize;
}
