// The command-line options that change comparison settings, shared by
// talve-cli and talve.exe so that both take the same spelling for what both
// do: one table of options, the edit each records, and applying the edits to
// a Settings record in command-line order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Settings;

// One change of a setting asked for on the command line.
struct SettingEdit {
    enum class Field { Options, Tabsize, SortMode, DirOptions, ExcludePatterns, Filters };
    enum class Action {
        Assign,     // the field becomes value
        SetBits,    // the bits of value are set
        ClearBits,  // the bits of value are cleared
        Append,     // text is added to the list (ExcludePatterns; Filters: a filter in its text form)
    };
    Field field = Field::Options;
    Action action = Action::Assign;
    int32_t value = 0;
    std::string text;  // the pattern of an Append
};

// An option of the table.
struct SettingOption {
    enum class Kind {
        Flag,     // records an edit with a fixed value, takes no value
        Number,   // the field is assigned a number in [minValue, maxValue]
        Sort,     // --sort KEY
        Exclude,  // --exclude PATTERN, repeatable
    };
    const char* longName;  // without the leading "--"
    char shortName;        // 0 for none
    Kind kind;
    SettingEdit::Field field;
    SettingEdit::Action action;
    uint32_t value;     // the bits of a flag
    uint32_t minValue;  // bounds of a number
    uint32_t maxValue;

    bool takesValue() const { return kind != Kind::Flag; }
};

// The whole table, in the order the usage texts list it.
const std::vector<SettingOption>& settingOptions();
// The option spelled "--" + the length characters of name, or nullptr.
const SettingOption* findSettingOption(const char* name, size_t length);
// The option of the one-letter spelling, or nullptr.
const SettingOption* findSettingOption(char shortName);

// The edit that option records with value (nullptr for a flag): true, or
// false with one line naming the problem in error, starting with the
// option's spelling ("--tabsize: 'x' is not a number from 1 to 99").
bool settingEditOf(const SettingOption& option, const char* value, SettingEdit& edit, std::string& error);

// Applies the edits to record, in order.
void applyEdits(const std::vector<SettingEdit>& edits, Settings& record);

// Reads a number as the command line writes it: decimal digits, or "0x" /
// "0X" and hexadecimal digits. True with the value when the whole text is
// such a number not above maxValue; false for anything else (a sign, blanks,
// an empty text, an overflow).
bool parseOptionNumber(const char* text, uint32_t maxValue, uint32_t& value);
