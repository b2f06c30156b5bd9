// Command-line tokens with double-quoted stretches.
#include "shell/CommandLine.h"

#include <string>

#include "document/CompareDocument.h"

namespace {
// Splits a command line into tokens and reads them either as a comparison (two paths, labels,
// setting edits) or as a merge of three paths into an output. Both readers start from
// splitCommandLine and share takeSettingOption. An option that uses up a following token leaves
// the index on that token, so the caller's loop increment steps past it. The comparison reader
// keeps a dash token it does not know as a path, while the merge reader reports it as an error.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// When token is the option (alone, or followed by '=' and the value), the
// value: the text after '=' or the next token, which is then used up.
// False for any other token.
bool takeOption(const char* option, std::vector<DynString>& tokens, size_t& i, DynStringPtr& value) {
    const std::string token = tokens[i].str();
    const std::string name = option;
    if (token == name) {
        // A repeated option replaces the earlier value, even with nullptr when no token follows.
        // The next token is taken whatever it looks like, so "--label-left -i" makes "-i" the
        // label.
        value.reset();
        if (i + 1 < tokens.size()) value = std::make_unique<DynString>(std::move(tokens[++i]));
        return true;
    }
    // Including the '=' in the compared text keeps a longer name such as "--label-lefty" from
    // matching. "--label-left=" gives an empty text, not nullptr.
    if (token.compare(0, name.size() + 1, name + "=") == 0) {
        value = std::make_unique<DynString>(token.substr(name.size() + 1).c_str());
        return true;
    }
    return false;
}
// Takes the setting option that tokens[i] starts ("--name", "--name=value",
// or one-letter flags "-iw" whose last letter may take a value): 1 taken
// (the edits appended, i on its last token), 0 not an option of the table,
// -1 a table option without its value or with a bad one (error set).
int takeSettingOption(const std::vector<DynString>& tokens, size_t& i, std::vector<SettingEdit>& edits,
                      std::string& error) {
    const std::string token = tokens[i].str();
    // A null inline_ means no '=' was given, and only then is the next token used up. "--name="
    // therefore passes an empty value on. The resulting pointer refers to the caller's text or to
    // tokens, so both must outlive the call to record.
    auto valueAfter = [&](const SettingOption& option, const char* inline_, const char*& value) {
        value = nullptr;
        if (!option.takesValue()) return inline_ == nullptr;
        if (inline_ != nullptr) {
            value = inline_;
        } else if (i + 1 < tokens.size()) {
            value = tokens[++i].str();
        }
        return value != nullptr;
    };
    auto record = [&](const SettingOption& option, const char* value) {
        SettingEdit edit;
        if (!settingEditOf(option, value, edit, error)) return false;
        edits.push_back(std::move(edit));
        return true;
    };
    if (token.size() > 2 && token[0] == '-' && token[1] == '-') {
        const size_t equals = token.find('=');
        // For "--tabsize=4" the '=' is at index 9, so 7 characters from index 2 give "tabsize".
        const std::string name = token.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const SettingOption* option = findSettingOption(name.c_str(), name.size());
        if (option == nullptr) return 0;
        const std::string inlineValue = equals == std::string::npos ? std::string() : token.substr(equals + 1);
        const char* value = nullptr;
        if (!valueAfter(*option, equals == std::string::npos ? nullptr : inlineValue.c_str(), value)) {
            error = "--" + name + (option->takesValue() ? " needs a value" : " takes no value");
            return -1;
        }
        return record(*option, value) ? 1 : -1;
    }
    if (token.size() < 2 || token[0] != '-' || token[1] == '-') return 0;
    // All letters are looked up before any is recorded, so one unknown letter leaves edits
    // untouched and the whole token to the caller.
    for (size_t k = 1; k < token.size(); ++k)
        if (findSettingOption(token[k]) == nullptr) return 0;
    for (size_t k = 1; k < token.size(); ++k) {
        const SettingOption& option = *findSettingOption(token[k]);
        const std::string rest = token.substr(k + 1);
        const char* value = nullptr;
        if (option.takesValue()) {
            if (!valueAfter(option, rest.empty() ? nullptr : rest.c_str(), value)) {
                error = std::string("-") + token[k] + " needs a value";
                return -1;
            }
            return record(option, value) ? 1 : -1;
        }
        if (!record(option, nullptr)) return -1;
    }
    return 1;
}

}  // namespace

std::vector<DynString> splitCommandLine(const char* line) {
    std::vector<DynString> tokens;
    if (!line) return tokens;
    const char* p = line;
    while (*p) {
        while (isSeparator(*p)) ++p;
        // Without this stop, blanks at the end of the line would add an empty token.
        if (!*p) break;
        std::string token;
        bool quoted = false;
        for (; *p && (quoted || !isSeparator(*p)); ++p) {
            // Quotes may open and close inside a token: a"b c"d becomes ab cd. A backslash does
            // not escape a quote, so paths keep theirs unchanged.
            if (*p == '"')
                quoted = !quoted;
            else
                token += *p;
        }
        // Appended even when empty, which is how a bare pair of quotes becomes a token.
        tokens.emplace_back(token.c_str());
    }
    return tokens;
}

CommandLinePaths commandLinePaths(const char* line) {
    CommandLinePaths paths;
    std::vector<DynString> tokens = splitCommandLine(line);
    std::vector<DynString> pathTokens;
    bool optionsEnded = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!optionsEnded) {
            // Only the first "--" is dropped; a later one is a path like any other token.
            if (std::string(tokens[i].str()) == "--") {
                optionsEnded = true;
                continue;
            }
            if (takeOption("--label-left", tokens, i, paths.leftLabel)) continue;
            if (takeOption("--label-right", tokens, i, paths.rightLabel)) continue;
            const int taken = takeSettingOption(tokens, i, paths.edits, paths.error);
            // The paths are assigned after the loop, so on an error left and right are nullptr
            // even if path tokens were already read.
            if (taken < 0) return paths;
            if (taken > 0) continue;
        }
        pathTokens.push_back(std::move(tokens[i]));
    }
    if (!pathTokens.empty()) paths.left = std::make_unique<DynString>(std::move(pathTokens[0]));
    if (pathTokens.size() > 1) paths.right = std::make_unique<DynString>(std::move(pathTokens[1]));
    return paths;
}

void applyLabels(CompareDocument& document, const CommandLinePaths& paths) {
    if (paths.leftLabel && !paths.leftLabel->equals("")) document.left.displayName.assign(paths.leftLabel->str());
    if (paths.rightLabel && !paths.rightLabel->equals("")) document.right.displayName.assign(paths.rightLabel->str());
}

MergeCommandLine mergeCommandLine(const char* line) {
    MergeCommandLine merge;
    const std::vector<DynString> tokens = splitCommandLine(line);
    if (tokens.empty() || std::string(tokens[0].str()) != "--merge") return merge;
    // Set before anything can fail, so that a faulty merge line is still recognised as one and its
    // error can be shown.
    merge.isMerge = true;
    std::vector<std::string> paths;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string token = tokens[i].str();
        std::string* value = nullptr;
        if (token == "-o" || token == "--output") value = &merge.output;
        else if (token == "--label-base") value = &merge.labelBase;
        else if (token == "--label-left") value = &merge.labelLeft;
        else if (token == "--label-right") value = &merge.labelRight;
        if (value != nullptr) {
            if (i + 1 >= tokens.size()) {
                merge.error = token + " needs a value";
                return merge;
            }
            *value = tokens[++i].str();
        } else if (token.size() > 1 && token[0] == '-' && token != "-") {
            // The copy begins at the current token, so at starts from 0 and ends as the number of
            // extra tokens used: 1 for "--tabsize 4", 0 for "--tabsize=4". Adding it to i lands on
            // the option's last token.
            std::vector<DynString> rest;
            for (size_t k = i; k < tokens.size(); ++k) rest.emplace_back(tokens[k].str());
            size_t at = 0;
            const int taken = takeSettingOption(rest, at, merge.edits, merge.error);
            if (taken <= 0) {
                // Only 0 needs a message here; on -1 the error is already set and must not be
                // overwritten.
                if (taken == 0) merge.error = "unknown option " + token;
                return merge;
            }
            i += at;
        } else {
            paths.push_back(token);
        }
    }
    // Checked once the whole line is read, since paths and options may come in any order. The
    // three paths are stored only when their count and the output are both right.
    if (paths.size() != 3) {
        merge.error = "--merge needs three paths, BASE LEFT RIGHT";
    } else if (merge.output.empty()) {
        merge.error = "--merge needs the output file: -o OUTPUT";
    } else {
        merge.base = paths[0];
        merge.left = paths[1];
        merge.right = paths[2];
    }
    return merge;
}
