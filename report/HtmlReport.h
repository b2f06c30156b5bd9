// A comparison as one self-contained HTML5 page: inline CSS, no script. A
// file comparison is a table of rows side by side with line numbers, the
// differing rows and the differing characters in the settings' colours;
// a directory comparison is the table of its entries with a link from
// every differing file to a section of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/CompareDocument.h"

class Settings;
class SideText;

class HtmlReport {
public:
    // Colours, tab size and the hide-matching choice come from settings
    // (Options 0x04 clear: matching areas hidden behind a few context rows).
    // Inline differences are always shown.
    HtmlReport(const Settings& settings, const TextSink& sink);

    // The page head; title names both sides.
    void begin(const std::string& leftName, const std::string& rightName);
    // One file comparison: the names and times of both sides, then the rows.
    // id, when not empty, is the section's anchor.
    void fileSection(CompareDocument& document, const std::string& leftName, const SideText& left,
                     const std::string& rightName, const SideText& right, const std::string& id);
    // The entries of a directory comparison; anchorOf(row) gives the anchor
    // of the row's section, or the empty text for none.
    void directoryTable(CompareDocument& document, const std::string& leftName,
                        const std::string& rightName,
                        const std::function<std::string(int32_t)>& anchorOf);
    // A heading for the sections that follow.
    void heading(const std::string& text);
    // Markup made elsewhere (sections of another HtmlReport), as it is.
    void raw(const std::string& markup) { add(markup); }
    // Hands what is buffered to the sink. False when the sink refused a
    // piece at any time.
    [[nodiscard]] bool flush();
    // Ends the page and flushes. False when the sink refused a piece at any time.
    [[nodiscard]] bool end();

    // Rows shown around each differing stretch when matching areas are hidden.
    static constexpr int32_t kContextRows = 3;

private:
    // Asks the sink, with no bytes, whether to go on (a sink that stops on
    // the user's interrupt answers false); false once it refused.
    bool goOn();
    void add(const std::string& text);
    void addEscaped(const char* bytes, size_t length);
    void sidesTable(const std::string& leftName, const SideText& left, const std::string& rightName,
                    const SideText& right);
    // Which rows are shown: all, or the differing ones and their context.
    std::vector<bool> shownRows(CompareDocument& document) const;
    void gapRow(int32_t hidden, const char* what);
    // A line's text, UTF-8 or ANSI (through the code page).
    void addLineText(const char* bytes, size_t length, bool utf8);
    // moved: the line is in a moved block (its own colour).
    void lineCell(int32_t index, const char* text, bool utf8, const std::vector<bool>* marks, bool moved = false);

    const Settings& settings_;
    const TextSink& sink_;
    std::string buffer_;
    bool ok_ = true;
};

// Appends bytes to out as HTML text: the markup characters as entities,
// valid UTF-8 as it is, any other byte above 0x7F as the character of code
// page 1252, and control characters as their visible symbols (U+2400 on).
void appendHtmlEscaped(std::string& out, const char* bytes, size_t length);
