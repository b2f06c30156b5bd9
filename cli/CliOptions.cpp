// Parsing of the talve-cli command line. Every option is one entry of a
// table: its spellings, whether it takes a value, and what it records.
#include "cli/CliOptions.h"

#include <cstring>

#include "engine/LineFilterSet.h"
#include "engine/Settings.h"
#include "resources/Version.h"

namespace {

using Field = SettingEdit::Field;
using Action = SettingEdit::Action;

// apply() has one case for each of these, and takesValue() names the ones that need an argument. A
// new kind whose case reads value must be listed there too, or apply() gets nullptr and
// dereferences it.
enum class Kind {
    Setting,     // a comparison setting of engine/SettingOptions.h (talve.exe takes it too)
    Width,       // --width N
    Open,        // --open NAME
    Ini,         // --ini FILE
    Merge,       // --merge: three paths, merged
    Output,      // -o FILE, --output FILE
    Diff3,       // --diff3
    Label,       // --label-left/-base/-right NAME (field: which one, by value)
    Unified,     // --unified[=N], -u
    Brief,       // --brief, -q
    Html,        // --html FILE
    Ignore,      // -I RE, --ignore-matching-lines RE, repeatable
    Substitute,  // --substitute[-left|-right] RE=>TEXT (field: the sides, by value)
    Filters,     // --filters FILE: one filter a line
    Moved,       // --moved
    Help,
    Version,
};

// One row of the option table. The meaning of value depends on kind: for Label it is an index from
// 0 to 2 into the labels of apply(), for Substitute the sides of the filter. field and action are
// copied into an edit by the filter kinds; a Setting goes through its setting pointer instead,
// which is nullptr for every other kind.
struct OptionSpec {
    const char* longName;  // without the leading "--"
    char shortName;        // 0 for none
    Kind kind;
    Field field;
    Action action;
    uint32_t value;     // the bits of a flag
    uint32_t minValue;  // bounds of a number
    uint32_t maxValue;
    const SettingOption* setting;  // the setting option of Kind::Setting
};

// Width and context are parsed as uint32_t but stored as int32_t. With this as the upper bound the
// casts in apply() cannot change the number: 2147483647 is accepted, 2147483648 is refused.
constexpr uint32_t kInt32Max = 0x7FFFFFFFu;

// The initialisers are positional, in the order of OptionSpec. Field::Options and Action::Assign
// are mere fillers in the rows whose case in apply() records no edit.
const OptionSpec kOptions[] = {
    {"open", 0, Kind::Open, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"ini", 0, Kind::Ini, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"width", 0, Kind::Width, Field::Options, Action::Assign, 0, 0, kInt32Max, nullptr},
    {"merge", 0, Kind::Merge, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"output", 'o', Kind::Output, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"diff3", 0, Kind::Diff3, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"label-left", 0, Kind::Label, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"label-base", 0, Kind::Label, Field::Options, Action::Assign, 1, 0, 0, nullptr},
    {"label-right", 0, Kind::Label, Field::Options, Action::Assign, 2, 0, 0, nullptr},
    {"unified", 'u', Kind::Unified, Field::Options, Action::Assign, 0, 0, kInt32Max, nullptr},
    {"brief", 'q', Kind::Brief, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"html", 0, Kind::Html, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"ignore-matching-lines", 'I', Kind::Ignore, Field::Filters, Action::Append, 0, 0, 0, nullptr},
    {"substitute", 0, Kind::Substitute, Field::Filters, Action::Append, kFilterBoth, 0, 0, nullptr},
    {"substitute-left", 0, Kind::Substitute, Field::Filters, Action::Append, kFilterLeft, 0, 0, nullptr},
    {"substitute-right", 0, Kind::Substitute, Field::Filters, Action::Append, kFilterRight, 0, 0, nullptr},
    {"filters", 0, Kind::Filters, Field::Filters, Action::Append, 0, 0, 0, nullptr},
    {"moved", 0, Kind::Moved, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"help", 'h', Kind::Help, Field::Options, Action::Assign, 0, 0, 0, nullptr},
    {"version", 0, Kind::Version, Field::Options, Action::Assign, 0, 0, 0, nullptr},
};

// --help and --version answer at once, whatever follows.
bool endsParsing(CliOptions::Request request) {
    return request == CliOptions::Request::Help || request == CliOptions::Request::Version;
}

// Tells parseCommandLine whether to fetch an argument. True here means that apply() gets a value
// that is not nullptr, perhaps an empty one; the cases that look at value[0] without a test depend
// on that.
bool takesValue(const OptionSpec& spec) {
    // The kind alone cannot answer for a setting: some are plain flags and some take a value, so
    // the setting option itself is asked.
    if (spec.kind == Kind::Setting) return spec.setting->takesValue();
    const Kind kind = spec.kind;
    return kind == Kind::Width || kind == Kind::Open || kind == Kind::Ini || kind == Kind::Output ||
           kind == Kind::Label || kind == Kind::Html || kind == Kind::Ignore || kind == Kind::Substitute ||
           kind == Kind::Filters;
}

// Options whose value may only follow an '=' ("--unified=5").
bool takesOptionalValue(Kind kind) {
    // Such an option does not take the next argument, because that may be a path: in "--unified 5
    // B" the 5 is the left path, while "--unified=5 A B" sets the context.
    return kind == Kind::Unified;
}

// --unified and --brief each choose what standard output gets.
int chooseFormat(CliOptions::Format format, CliOptions& options, std::string& error) {
    using Format = CliOptions::Format;
    // Rows is the default and so also means that no choice was made yet. Repeating one option
    // passes; "-u -q" fails, since the format is then Unified, which is neither Rows nor Brief.
    // None cannot be met here, as assignPaths sets it after the last option.
    if (options.format != Format::Rows && options.format != format) {
        error = "talve-cli: --unified and --brief cannot be combined";
        return kParseError;
    }
    options.format = format;
    return kParseOk;
}

// The program's own options, then the setting options both programs take.
const std::vector<OptionSpec>& allOptions() {
    // Built on the first call and constant from then on, so the pointers into it that findLong and
    // findShort return stay valid.
    static const std::vector<OptionSpec> all = [] {
        std::vector<OptionSpec> list;
        // Each row keeps the address of o, so the table behind settingOptions() has to live as
        // long as this one. These rows come first, and the searches return the first match: if a
        // setting and a row of kOptions shared a spelling, the setting would win.
        for (const SettingOption& o : settingOptions())
            list.push_back({o.longName, o.shortName, Kind::Setting, o.field, o.action, o.value, o.minValue,
                            o.maxValue, &o});
        for (const OptionSpec& spec : kOptions) list.push_back(spec);
        return list;
    }();
    return all;
}

const OptionSpec* findLong(const char* name, size_t length) {
    for (const OptionSpec& spec : allOptions()) {
        // name is not terminated at length: for "--width=80" it points at "width=80" and length is
        // 5. Comparing the lengths first also rules out abbreviations, so "--wid" finds nothing
        // and "label-left" is not taken for a longer name.
        if (std::strlen(spec.longName) == length && std::strncmp(spec.longName, name, length) == 0) {
            return &spec;
        }
    }
    return nullptr;
}

const OptionSpec* findShort(char letter) {
    for (const OptionSpec& spec : allOptions()) {
        // 0 marks an option without a letter and must not match.
        if (spec.shortName != 0 && spec.shortName == letter) {
            return &spec;
        }
    }
    return nullptr;
}

// Messages name an option by its long spelling even if its letter was typed: a final "-o" is
// reported as "--output needs a value".
std::string optionLabel(const OptionSpec& spec) {
    return std::string("--") + spec.longName;
}

// Records one option; value is its argument (nullptr for options without).
int apply(const OptionSpec& spec, const char* value, CliOptions& options, std::string& error) {
    switch (spec.kind) {
    case Kind::Setting: {
        SettingEdit edit;
        if (!settingEditOf(*spec.setting, value, edit, error)) {
            // The message comes back without the program's name, which starts every error line
            // here.
            error = "talve-cli: " + error;
            return kParseError;
        }
        options.edits.push_back(std::move(edit));
        return kParseOk;
    }
    case Kind::Width: {
        uint32_t number = 0;
        // The range is checked before the cast below. 0 is within it and stands for no limit.
        if (!parseNumber(value, spec.maxValue, number) || number < spec.minValue) {
            error = "talve-cli: " + optionLabel(spec) + ": '" + value + "' is not a number from " +
                    std::to_string(spec.minValue) + " to " + std::to_string(spec.maxValue);
            return kParseError;
        }
        options.width = static_cast<int32_t>(number);
        // Tells an explicit "--width 0" from the default, which is 0 as well.
        options.widthGiven = true;
        return kParseOk;
    }
    case Kind::Open:
        // An empty value is possible, from "--open=" or from an empty argument after "--open".
        if (value[0] == 0) {
            error = "talve-cli: --open needs the name of a row";
            return kParseError;
        }
        options.opens.emplace_back(value);
        return kParseOk;
    case Kind::Ini:
        if (value[0] == 0) {
            error = "talve-cli: --ini needs a file name";
            return kParseError;
        }
        // Plain assignment: a second --ini replaces the first, as with --output and --html,
        // whereas opens and edits accumulate.
        options.iniFile = value;
        return kParseOk;
    case Kind::Merge:
        // Only the request is noted here. The paths are assigned after the last argument, so
        // --merge may also follow them, as in "A B C --merge".
        options.request = CliOptions::Request::Merge;
        return kParseOk;
    case Kind::Output:
        if (value[0] == 0) {
            error = "talve-cli: --output needs a file name";
            return kParseError;
        }
        options.merge.output = value;
        return kParseOk;
    case Kind::Diff3:
        options.merge.diff3 = true;
        return kParseOk;
    case Kind::Label: {
        // The order must match the value column of kOptions: 0 left, 1 base, 2 right. An empty
        // name is accepted and amounts to giving no label, as the path is then shown.
        std::string* labels[] = {&options.labelLeft, &options.labelBase, &options.labelRight};
        *labels[spec.value] = value;
        return kParseOk;
    }
    case Kind::Unified:
        // Plain --unified and -u arrive with nullptr and leave the context as it is: 3 by default,
        // or 5 after an earlier "--unified=5". "--unified=" arrives with an empty text, which is
        // not a number and is refused.
        if (value != nullptr) {
            uint32_t number = 0;
            if (!parseNumber(value, spec.maxValue, number)) {
                error = "talve-cli: --unified: '" + std::string(value) +
                        "' is not a number of context lines";
                return kParseError;
            }
            options.unifiedContext = static_cast<int32_t>(number);
        }
        return chooseFormat(CliOptions::Format::Unified, options, error);
    case Kind::Brief:
        return chooseFormat(CliOptions::Format::Brief, options, error);
    case Kind::Html:
        if (value[0] == 0) {
            error = "talve-cli: --html needs a file name";
            return kParseError;
        }
        options.htmlFile = value;
        return kParseOk;
    case Kind::Ignore:
    case Kind::Substitute: {
        Filter f;
        f.kind = spec.kind == Kind::Ignore ? FilterKind::Ignore : FilterKind::Substitute;
        // The row of --ignore-matching-lines has 0 as its value, so its sides are set here; the
        // three substitute rows bring their own.
        f.sides = static_cast<uint8_t>(spec.kind == Kind::Ignore ? kFilterBoth : spec.value);
        if (spec.kind == Kind::Ignore) {
            f.pattern = value;
        } else if (!LineFilterSet::splitSubstitution(value, f.pattern, f.replacement)) {
            error = "talve-cli: " + optionLabel(spec) + ": '" + value + "' is not RE=>TEXT";
            return kParseError;
        }
        // A set of one filter is made just to run check() on it, so that a bad expression is
        // reported now, together with the option that brought it.
        LineFilterSet one;
        one.filters.push_back(f);
        std::string why;
        if (one.check(false, why) != LineFilterSet::kOk) {
            error = "talve-cli: " + optionLabel(spec) + ": " + why;
            return kParseError;
        }
        // The edit carries the filter as text written by LineFilterSet::format, the same form that
        // --filters records below, so both kinds of source can be mixed in one list.
        options.edits.push_back({spec.field, spec.action, 0, LineFilterSet::format(f)});
        return kParseOk;
    }
    case Kind::Filters: {
        LineFilterSet read;
        std::string why;
        // The tests run from left to right. An empty name stops before readFile and leaves why
        // empty, which is how the message below knows to ask for a file name. The whole set is
        // read and checked before an edit is recorded, so a file with one bad filter adds none of
        // its filters.
        if (value[0] == 0 || read.readFile(value, why) != LineFilterSet::kOk ||
            read.check(false, why) != LineFilterSet::kOk) {
            error = "talve-cli: --filters: " + (why.empty() ? std::string("needs a file name") : why);
            return kParseError;
        }
        // One edit for each filter, in the order of the file and at the place of --filters on the
        // command line. Substitutions apply in order, so the sequence must be kept.
        for (const Filter& f : read.filters) options.edits.push_back({spec.field, spec.action, 0, LineFilterSet::format(f)});
        return kParseOk;
    }
    case Kind::Moved:
        options.markMoved = true;
        return kParseOk;
    case Kind::Help:
        options.request = CliOptions::Request::Help;
        return kParseOk;
    case Kind::Version:
        options.request = CliOptions::Request::Version;
        return kParseOk;
    }
    // Every case above returns, so this is reached only by a value outside the enumeration.
    // Leaving out a default label lets compilers warn about a Kind without a case.
    return kParseError;
}

// Paths are collected first: only the end of the line tells whether --merge
// asked for three of them.
bool addPath(const char* text, std::vector<std::string>& paths, std::string& error) {
    // Three is the most that any request takes, so a fourth path is refused at once, even if
    // --help comes later. Whether a third is one too many is decided by assignPaths.
    if (paths.size() >= 3) {
        error = std::string("talve-cli: more than three paths given ('") + text + "')";
        return false;
    }
    paths.emplace_back(text);
    return true;
}

// An empty argument names nothing: it is never taken as the current
// directory, and the message says which path it stood for.
bool emptyPath(const std::vector<std::string>& paths, bool merge, std::string& error) {
    static const char* const kPair[] = {"left", "right"};
    static const char* const kMerge[] = {"base", "left", "right"};
    // Also keeps i inside the table of names. When two paths are expected, a third has no name
    // here, empty or not, and is left to the count in assignPaths.
    const size_t named = merge ? 3 : 2;
    for (size_t i = 0; i < paths.size() && i < named; ++i) {
        if (!paths[i].empty()) continue;
        error = std::string("talve-cli: the ") + (merge ? kMerge[i] : kPair[i]) +
                " path is missing (an empty argument names nothing)";
        return true;
    }
    return false;
}

int assignPaths(const std::vector<std::string>& paths, CliOptions& options, std::string& error) {
    // Comes before the counts, so an empty argument is reported by the name of its path: with "" B
    // C and no --merge the message is about the left path, not about too many paths. It also means
    // that paths copied below are not empty.
    if (emptyPath(paths, options.request == CliOptions::Request::Merge, error)) return kParseError;
    if (options.request == CliOptions::Request::Merge) {
        // A format other than Rows means that --unified or --brief was given. This can be judged
        // only now, since those options may stand before or after --merge.
        if (options.format != CliOptions::Format::Rows || !options.htmlFile.empty()) {
            error = "talve-cli: --merge cannot be combined with --unified, --brief or --html";
            return kParseError;
        }
        if (paths.size() != 3) {
            error = "talve-cli: --merge needs three paths (usage: talve-cli --merge [OPTIONS] BASE LEFT RIGHT)";
            return kParseError;
        }
        options.merge.base = paths[0];
        options.merge.left = paths[1];
        options.merge.right = paths[2];
        return kParseOk;
    }
    if (paths.size() > 2) {
        error = "talve-cli: more than two paths given ('" + paths[2] + "')";
        return kParseError;
    }
    if (!paths.empty()) options.left = paths[0];
    if (paths.size() > 1) options.right = paths[1];
    // With --html alone, standard output gets nothing. If --unified or --brief was given too, the
    // format is no longer Rows and that report is written besides the page. Doing this while
    // options are still read would make "--html F -u" fail in chooseFormat.
    if (!options.htmlFile.empty() && options.format == CliOptions::Format::Rows) {
        options.format = CliOptions::Format::None;
    }
    // Given paths are not empty, so in options that came in fresh an empty right means fewer than
    // two paths. left then tells the two cases apart: empty for no path, filled for one.
    if (options.right.empty()) {
        error = options.left.empty() ? "talve-cli: no paths given (usage: talve-cli [OPTIONS] LEFT RIGHT)"
                                     : "talve-cli: the right path is missing (usage: talve-cli [OPTIONS] LEFT RIGHT)";
        return kParseError;
    }
    return kParseOk;
}

}  // namespace

bool parseNumber(const char* text, uint32_t maxValue, uint32_t& value) {
    // --width and --unified get their number syntax and their upper bound from this shared parser;
    // value is meaningful only after true.
    return parseOptionNumber(text, maxValue, value);
}

// One pass from left to right: options are applied as they are met, paths are collected, and
// assignPaths sorts them out at the end. error is cleared but options is not, and edits and opens
// are appended to, so the caller should pass a fresh CliOptions.
int parseCommandLine(int argc, const char* const* argv, CliOptions& options, std::string& error) {
    error.clear();
    bool optionsEnded = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // An empty argument counts as a path, which emptyPath later refuses by name. Its first
        // character is the terminator, so the test ends there and arg[1] is not read.
        if (optionsEnded || arg[0] != '-' || arg[1] == 0) {
            // A lone "-" is a path like any other.
            if (!addPath(arg, paths, error)) {
                return kParseError;
            }
            continue;
        }
        // Exactly "--". It is dropped itself, but a second one is a path, because optionsEnded is
        // tested first.
        if (arg[1] == '-' && arg[2] == 0) {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            const char* name = arg + 2;
            const char* equals = std::strchr(name, '=');
            // The split is at the first '=', so a value may hold more of them:
            // "--substitute=a=b=>c" has the name "substitute" and the value "a=b=>c".
            size_t length = equals ? static_cast<size_t>(equals - name) : std::strlen(name);
            const OptionSpec* spec = findLong(name, length);
            if (spec == nullptr) {
                // Shows the two dashes and the name without the value: "--foo=1" is reported as
                // '--foo'.
                error = std::string("talve-cli: unknown option '") + std::string(arg, length + 2) + "'";
                return kParseError;
            }
            const char* value = nullptr;
            if (takesValue(*spec)) {
                if (equals != nullptr) {
                    // For "--output=" this is an empty string, not nullptr; apply() decides
                    // whether an empty value will do.
                    value = equals + 1;
                } else if (i + 1 < argc) {
                    // The next argument is taken whatever it looks like: "--width --moved" fails
                    // because "--moved" is not a number. Advancing i keeps it from being read
                    // again as an option or a path.
                    value = argv[++i];
                } else {
                    error = "talve-cli: " + optionLabel(*spec) + " needs a value";
                    return kParseError;
                }
            } else if (equals != nullptr && takesOptionalValue(spec->kind)) {
                value = equals + 1;
            } else if (equals != nullptr) {
                // Refused rather than ignored, as in "--merge=A".
                error = "talve-cli: " + optionLabel(*spec) + " takes no value";
                return kParseError;
            }
            if (apply(*spec, value, options, error) != kParseOk) {
                return kParseError;
            }
        } else {
            // One-letter options, possibly grouped; one that takes a value
            // ends the group.
            for (const char* letter = arg + 1; *letter != 0; ++letter) {
                const OptionSpec* spec = findShort(*letter);
                if (spec == nullptr) {
                    error = std::string("talve-cli: unknown option '-") + *letter + "'";
                    return kParseError;
                }
                const char* value = nullptr;
                if (takesValue(*spec)) {
                    // The rest of the group is the value, unchanged: "-oFILE" gives "FILE" and
                    // "-qoFILE" sets brief first. An '=' is not special here, so "-o=F" gives
                    // "=F".
                    if (letter[1] != 0) {
                        value = letter + 1;
                    } else if (i + 1 < argc) {
                        value = argv[++i];
                    } else {
                        error = "talve-cli: " + optionLabel(*spec) + " needs a value";
                        return kParseError;
                    }
                }
                if (apply(*spec, value, options, error) != kParseOk) {
                    return kParseError;
                }
                // The value has used up the rest of this argument. Going on would read the letters
                // of FILE in "-oFILE" as options.
                if (value != nullptr) {
                    break;
                }
                // Tested inside the group as well, so that the letters after an h are not looked
                // up and cannot cause an error.
                if (endsParsing(options.request)) {
                    return kParseOk;
                }
            }
        }
        // Returns without assignPaths, so "--help" succeeds with no paths at all. An error in an
        // earlier argument has already ended the parsing and takes precedence.
        if (endsParsing(options.request)) {
            return kParseOk;
        }
    }
    return assignPaths(paths, options, error);
}

const char* versionText() {
    // The two literals are joined at compile time, so TALVE_VERSION_TEXT must expand to a string
    // literal.
    return "talve-cli " TALVE_VERSION_TEXT;
}

const char* usageText() {
    // Written by hand, not made from the option tables: a new option, or a changed default such as
    // the 3 lines of context in CliOptions, has to be entered here too. The text is one literal
    // with static storage, so the caller has nothing to free.
    return "usage: talve-cli [OPTIONS] LEFT RIGHT\n"
           "       talve-cli --merge [OPTIONS] BASE LEFT RIGHT [-o OUTPUT]\n"
           "\n"
           "Compares LEFT with RIGHT (text files, directories, wildcard patterns, ZIP\n"
           "and tar archives, .gz/.bz2/.xz files, .DIR listings or program files) and\n"
           "prints the comparison as numbered rows side by side, \"+\" marking the rows\n"
           "that differ.\n"
           "Exit status: 0 no row differs, 1 some row differs, 2 trouble.\n"
           "\n"
           "File comparison:\n"
           "  --options N            the Options bits (decimal, or hex with 0x; default 102)\n"
           "  --tabsize N            tab stops every N columns (1 to 99, default 8)\n"
           "  -i, --ignore-case      compare regardless of letter case (0x08)\n"
           "  -w, --ignore-spaces    ignore spaces and tabs (0x10)\n"
           "  --trailing-blanks      ignore trailing blanks (0x20, default)\n"
           "  --no-trailing-blanks   compare trailing blanks\n"
           "  --expand-tabs          expand tabs before comparing (0x40, default)\n"
           "  --no-expand-tabs       compare tabs as they are\n"
           "  --hide-matching        print only the rows that differ (clears 0x04)\n"
           "\n"
           "Directory comparison:\n"
           "  --sort KEY             sort by name (default), ext, date or size\n"
           "  --sort-right           sort by the right side (0x20)\n"
           "  --dir-options N        the DirOptions bits (default 0x10)\n"
           "  --ignore-dates         do not compare dates and times (0x04)\n"
           "  --ignore-sizes         do not compare sizes (0x08)\n"
           "  --ignore-single        leave out entries present on one side only (0x02)\n"
           "  --ignore-subdirs       leave out subdirectories (0x01)\n"
           "  --long-names           list long file names (0x10, the default)\n"
           "  --short-names          list DOS 8.3 names in upper case\n"
           "  --content              compare files of equal size byte by byte (0x40)\n"
           "  -r, --recursive        compare whole trees as one list of relative paths (0x80)\n"
           "  --exclude PATTERN      also leave out names matching PATTERN (repeatable;\n"
           "                         the setting starts as .git;.svn;.hg)\n"
           "  --gitignore            leave out what the trees' .gitignore files exclude (0x100)\n"
           "  --open NAME            open the row named NAME and print that comparison;\n"
           "                         repeat to go deeper (--open SUB --open A.TXT)\n"
           "\n"
           "Reports:\n"
           "  -u, --unified[=N]      print a unified diff with N lines of context (default 3);\n"
           "                         exact unless -i, -w, --trailing-blanks, --expand-tabs,\n"
           "                         --options or --ini ask otherwise\n"
           "  -q, --brief            print only whether the sides differ\n"
           "  --html FILE            write the comparison as an HTML page to FILE\n"
           "  -I, --ignore-matching-lines RE\n"
           "                         a difference whose every line matches RE does not\n"
           "                         count (repeatable; Perl-style regular expressions)\n"
           "  --substitute RE=>TEXT  replace what RE matches by TEXT ($1 for a group) in\n"
           "                         every line before it is compared (repeatable, in\n"
           "                         order); --substitute-left, --substitute-right: one side\n"
           "  --filters FILE         the filters of FILE, one a line (ignore: RE,\n"
           "                         substitute: RE=>TEXT, or a bare RE)\n"
           "  --moved                mark the rows of moved blocks with M\n"
           "  --label-left NAME, --label-right NAME\n"
           "                         show NAME instead of the path of that side\n"
           "\n"
           "Three-way merge:\n"
           "  --merge                merge the changes from BASE to LEFT and from BASE to\n"
           "                         RIGHT; exit status 0 clean, 1 conflicts, 2 trouble\n"
           "  -o, --output FILE      write the result to FILE (default: standard output)\n"
           "  --diff3                show the base's lines in each conflict too\n"
           "  --label-left NAME, --label-base NAME, --label-right NAME\n"
           "                         the names in the conflict markers (default: the paths)\n"
           "  A merge compares lines exactly unless -i, -w, --trailing-blanks,\n"
           "  --expand-tabs, --options or --ini ask otherwise.\n"
           "\n"
           "General:\n"
           "  --ini FILE             start from the settings in FILE\n"
           "  --width N              fit every line to N characters (0: no limit)\n"
           "  -h, --help             print this text\n"
           "  --version              print the version\n"
           "\n"
           "Settings are applied in the order given, after --ini.\n";
}
