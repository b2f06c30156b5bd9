// The table of setting options and the edits they record.
#include "engine/SettingOptions.h"

#include <cstring>

#include "engine/LineFilterSet.h"
#include "engine/Settings.h"

namespace {

using Field = SettingEdit::Field;
using Action = SettingEdit::Action;
using Kind = SettingOption::Kind;

// A row is what settingEditOf turns into an edit: its field and action are copied as they stand,
// and its kind decides how a value is read. Pairs such as trailing-blanks and no-trailing-blanks
// name the same bit with opposite actions, so the later one on the command line wins. A Number row
// assigns the whole field and so drops bits that earlier flags set.
const std::vector<SettingOption> kSettingOptions = {
    {"options", 0, Kind::Number, Field::Options, Action::Assign, 0, 0, 0xFFFFFFFFu},
    {"tabsize", 0, Kind::Number, Field::Tabsize, Action::Assign, 0, 1, 99},
    {"ignore-case", 'i', Kind::Flag, Field::Options, Action::SetBits, kOptIgnoreCase, 0, 0},
    {"ignore-spaces", 'w', Kind::Flag, Field::Options, Action::SetBits, kOptIgnoreBlanks, 0, 0},
    {"trailing-blanks", 0, Kind::Flag, Field::Options, Action::SetBits, kOptIgnoreTrailing, 0, 0},
    {"no-trailing-blanks", 0, Kind::Flag, Field::Options, Action::ClearBits, kOptIgnoreTrailing, 0, 0},
    {"expand-tabs", 0, Kind::Flag, Field::Options, Action::SetBits, kOptExpandTabs, 0, 0},
    {"no-expand-tabs", 0, Kind::Flag, Field::Options, Action::ClearBits, kOptExpandTabs, 0, 0},
    {"hide-matching", 0, Kind::Flag, Field::Options, Action::ClearBits, kOptShowMatching, 0, 0},
    {"sort", 0, Kind::Sort, Field::SortMode, Action::Assign, 0, 0, 0},
    {"sort-right", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirSortRight, 0, 0},
    {"dir-options", 0, Kind::Number, Field::DirOptions, Action::Assign, 0, 0, 0xFFFF},
    {"ignore-dates", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirIgnoreDates, 0, 0},
    {"ignore-sizes", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirIgnoreSizes, 0, 0},
    {"ignore-single", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirIgnoreSingles, 0, 0},
    {"ignore-subdirs", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirIgnoreSubdirs, 0, 0},
    {"long-names", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirLongNames, 0, 0},
    {"short-names", 0, Kind::Flag, Field::DirOptions, Action::ClearBits, kDirLongNames, 0, 0},
    {"content", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirCompareContents, 0, 0},
    {"recursive", 'r', Kind::Flag, Field::DirOptions, Action::SetBits, kDirWholeTree, 0, 0},
    {"gitignore", 0, Kind::Flag, Field::DirOptions, Action::SetBits, kDirGitignore, 0, 0},
    {"exclude", 0, Kind::Exclude, Field::ExcludePatterns, Action::Append, 0, 0, 0},
};

// Ties a word accepted after --sort to the SortMode value it stands for.
struct SortKey {
    const char* name;
    int32_t mode;
};

// The error text in settingEditOf spells these names out again, so a new key has to be added there
// too.
const SortKey kSortKeys[] = {
    {"name", kSortName},
    {"ext", kSortExtension},
    {"date", kSortDate},
    {"size", kSortSize},
};

}  // namespace

const std::vector<SettingOption>& settingOptions() { return kSettingOptions; }

// The length is compared as well as the characters, so name need not end there: "tabsize=4" with
// length 7 finds "tabsize", while "sort" with length 4 cannot match "sort-right".
const SettingOption* findSettingOption(const char* name, size_t length) {
    for (const SettingOption& option : kSettingOptions)
        if (std::strlen(option.longName) == length && std::strncmp(option.longName, name, length) == 0)
            return &option;
    return nullptr;
}

// Rows without a letter hold 0 and are skipped; otherwise a NUL argument would match the first of
// them.
const SettingOption* findSettingOption(char shortName) {
    for (const SettingOption& option : kSettingOptions)
        if (option.shortName != 0 && option.shortName == shortName) return &option;
    return nullptr;
}

// Fills edit from the row first, then lets the kind check the value and put it in. After a false
// return edit holds only the row's defaults and must not be applied.
bool settingEditOf(const SettingOption& option, const char* value, SettingEdit& edit, std::string& error) {
    const std::string label = std::string("--") + option.longName;
    edit = SettingEdit{option.field, option.action, static_cast<int32_t>(option.value), std::string()};
    switch (option.kind) {
    case Kind::Flag:
        return true;
    case Kind::Number: {
        uint32_t number = 0;
        // A null value fails in the parser, which also enforces the upper bound; the lower bound
        // is checked here. For --tabsize, "100" fails the first test and "0" the second.
        if (!parseOptionNumber(value, option.maxValue, number) || number < option.minValue) {
            error = label + ": '" + (value ? value : "") + "' is not a number from " +
                    std::to_string(option.minValue) + " to " + std::to_string(option.maxValue);
            return false;
        }
        // The bit pattern is what counts for option masks: 0xFFFFFFFF is stored as -1, with every
        // bit set.
        edit.value = static_cast<int32_t>(number);
        return true;
    }
    case Kind::Sort:
        // The match is exact, letter case included: "date" is taken, "Date" is refused.
        for (const SortKey& key : kSortKeys) {
            if (value != nullptr && std::strcmp(key.name, value) == 0) {
                edit.value = key.mode;
                return true;
            }
        }
        error = label + ": '" + (value ? value : "") + "' is not one of name, ext, date, size";
        return false;
    case Kind::Exclude:
        // applyEdits joins patterns with ';', so a value containing one would become two patterns,
        // and an empty one would leave an empty entry in the list.
        if (value == nullptr || value[0] == 0 || std::strchr(value, ';')) {
            error = label + " needs one name pattern (no ';')";
            return false;
        }
        edit.value = 0;
        edit.text = value;
        return true;
    }
    return false;
}

// Each edit works on what the ones before it left. With Options at 0x166, clearing 0x04 gives
// 0x162, and a later Assign of 0 discards both.
void applyEdits(const std::vector<SettingEdit>& edits, Settings& record) {
    for (const SettingEdit& edit : edits) {
        switch (edit.field) {
        case Field::Options:
            if (edit.action == Action::Assign) {
                record.Options = edit.value;
            } else if (edit.action == Action::SetBits) {
                record.Options |= edit.value;
            } else {
                record.Options &= ~edit.value;
            }
            break;
        case Field::DirOptions: {
            // The field has 16 bits; the table limits dir-options to 0xFFFF, so narrowing loses
            // nothing from a parsed number.
            const uint16_t bits = static_cast<uint16_t>(edit.value);
            if (edit.action == Action::Assign) {
                record.DirOptions = bits;
            } else if (edit.action == Action::SetBits) {
                record.DirOptions = static_cast<uint16_t>(record.DirOptions | bits);
            } else {
                record.DirOptions = static_cast<uint16_t>(record.DirOptions & ~bits);
            }
            break;
        }
        case Field::Tabsize:
            // The range is not checked again here or for SortMode: settingEditOf has done it, and
            // edits built by other means must keep to it themselves.
            record.Tabsize = edit.value;
            break;
        case Field::SortMode:
            record.SortMode = edit.value;
            break;
        case Field::Filters: {
            // Checked when the command line was read.
            Filter f;
            std::string message;
            if (LineFilterSet::parse(edit.text, f, message) == LineFilterSet::kOk) record.filters.filters.push_back(f);
            break;
        }
        case Field::ExcludePatterns: {
            // Added to the list already there: ".git;.svn;.hg" and "*.o" give ".git;.svn;.hg;*.o".
            // An empty list gets no leading separator.
            std::string list = record.ExcludePatterns.str() ? record.ExcludePatterns.str() : "";
            if (!list.empty()) list += ';';
            list += edit.text;
            record.ExcludePatterns.assign(list.c_str());
            break;
        }
        }
    }
}

// Leaves value untouched unless the whole text is accepted.
bool parseOptionNumber(const char* text, uint32_t maxValue, uint32_t& value) {
    if (text == nullptr) return false;
    unsigned base = 10;
    const char* p = text;
    // Only this prefix changes the base; a plain leading zero does not mean octal, so "010" is
    // ten.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Catches the empty text and a bare "0x", which has no digits after its prefix.
    if (*p == 0) return false;
    uint64_t result = 0;
    for (; *p != 0; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9') {
            digit = static_cast<unsigned>(*p - '0');
        } else if (base == 16 && *p >= 'a' && *p <= 'f') {
            digit = static_cast<unsigned>(*p - 'a' + 10);
        } else if (base == 16 && *p >= 'A' && *p <= 'F') {
            digit = static_cast<unsigned>(*p - 'A' + 10);
        } else {
            return false;
        }
        result = result * base + digit;
        // Testing after each digit keeps result within 32 bits before the next multiplication, so
        // a text of any length cannot wrap the 64-bit sum. With a maximum of 99, "100" goes 1, 10,
        // 100 and stops.
        if (result > maxValue) return false;
    }
    value = static_cast<uint32_t>(result);
    return true;
}
