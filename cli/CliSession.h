// One run of talve-cli: the settings it compares with, the stack of
// comparison documents (the comparison of the two paths, then one document
// per --open name, each opened from the row of its parent as the window's
// double-click opens it), and the report of the document on top.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "strings/DynString.h"

class ConsoleWriter;
class ProgressMonitor;

// Exit status values of the program.
constexpr int kExitSame = 0;      // no row differs
constexpr int kExitDiffers = 1;   // some row differs
constexpr int kExitTrouble = 2;   // the comparison could not be made

// applyEdits (engine/SettingOptions.h) applies the command line's edits.

class CliSession {
public:
    // Settings with the built-in defaults, installed as the process-wide
    // record for as long as the session lives (the one before is put back).
    CliSession();
    // Destroys the documents top first, which removes the temporary files of
    // extracted members, and restores the previous process-wide settings.
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Reads the settings from the INI file text names. A name without a
    // directory is taken in the current directory. kExitSame, or
    // kExitTrouble with the reason in errorLine() when no such file exists.
    [[nodiscard]] int loadSettings(const std::string& iniFile);

    // Compares options.left with options.right as a refresh of the window
    // does, then opens each of options.opens in turn. With a monitor the
    // operations report to it and stop when it cancels. kExitSame or
    // kExitDiffers for the document on top; kExitTrouble with errorLine()
    // when a side names nothing or cannot be opened, a name matches no row,
    // a pair cannot be opened, or the monitor cancelled.
    [[nodiscard]] int compare(const CliOptions& options, bool useMonitor);

    // The Copy text of the document on top (every shown row, both sides,
    // CR LF line ends) fitted to width (0: no limit); none when there is no
    // document or memory ran out.
    DynStringPtr report(int32_t width);
    // The same text streamed through writer, never held whole, each side's
    // part of a line cut to columnLimit characters when that is above 0
    // (see CompareDocument::textOfRows). kExitSame when all of it was
    // written (finish included); kExitTrouble with errorLine() when the
    // writer failed (a write error or an interrupt) or the text could not
    // be built.
    [[nodiscard]] int writeReport(int32_t width, ConsoleWriter& writer, int32_t columnLimit = 0);

    // The column limit of a report when no --width is given: a line as wide
    // as a minified script or a binary file read as text would otherwise pad
    // every row of its side to its width.
    static constexpr int32_t kDefaultColumnLimit = 1024;

    // The row of document whose left or right item is name, or -1. An exact
    // match of the item wins; then a match that ignores a trailing slash or
    // backslash on either; then one that also ignores letter case. The first
    // row of the best kind of match is taken; hidden rows count too.
    static int32_t findRow(CompareDocument& document, const std::string& name);

    // The problem of the last failed step, one line without line end,
    // starting with "talve-cli: ".
    const std::string& errorLine() const { return errorLine_; }
    // When a limit cut a listing of the shown comparison, the line that says
    // so (one per such side, joined); empty otherwise. A comparison that saw
    // only a part never answers "same": see finalStatus.
    std::string incompleteNote();
    // The exit status of a comparison whose report is written: status, but
    // kExitTrouble in place of kExitSame when a listing was cut (what was
    // not seen may differ); a difference seen stays kExitDiffers.
    int finalStatus(int status);
    Settings& settings() { return settings_; }
    // The document on top, or none before compare.
    CompareDocument* top() { return documents_.empty() ? nullptr : documents_.back().get(); }
    size_t depth() const { return documents_.size(); }
    // The item names (left, right; empty where the row has none) of the row
    // each --open took, outermost first.
    const std::vector<std::array<std::string, 2>>& openedItems() const { return openedItems_; }

private:
    // Loads and compares document's sides; kExitSame/kExitDiffers, or
    // kExitTrouble with the failing side named in errorLine_.
    int refresh(CompareDocument& document, bool useMonitor);
    // Why a refresh of document failed: a side that names nothing, else the
    // side that the refresh could not open with its reason, else the
    // document's own message (memory ran out).
    std::string failedSide(CompareDocument& document);
    int trouble(const std::string& text);
    // The monitor for one operation, or none.
    std::unique_ptr<ProgressMonitor> makeMonitor(bool useMonitor) const;

    Settings settings_;
    Settings* previousSettings_ = nullptr;
    std::vector<std::unique_ptr<CompareDocument>> documents_;  // bottom first
    std::string errorLine_;
    std::vector<std::array<std::string, 2>> openedItems_;
};
