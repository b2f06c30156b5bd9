// The reports talve-cli writes besides the side-by-side rows: a unified
// diff, the brief answer and the HTML page, each made from the document on
// top of the session.
#pragma once

#include <string>

#include "cli/CliOptions.h"

class CliSession;
class ConsoleWriter;

// True when --brief can be answered without a full comparison: no --open,
// and both paths name text files (not directories, patterns, archives,
// listings or program files).
bool briefByReading(const CliOptions& options);
// The brief answer read from both files, stopping at the first difference.
// kExitSame or kExitDiffers with the line written; kExitTrouble with error.
[[nodiscard]] int writeQuickBrief(const CliOptions& options, CliSession& session,
                                  ConsoleWriter& writer, std::string& error);
// The brief answer of a finished comparison (status as compare returned it):
// for two directory lists one line per differing entry, else one line.
[[nodiscard]] int writeBrief(CliSession& session, int status, ConsoleWriter& writer,
                             std::string& error);
// The unified diff of the document on top: two texts, or two directory
// lists (every file row, new and deleted files against an empty file).
// kExitSame when written; kExitTrouble with error.
[[nodiscard]] int writeUnified(CliSession& session, const CliOptions& options, ConsoleWriter& writer,
                               std::string& error);
// The HTML page of the document on top, written to options.htmlFile through
// a partial file. kExitSame, or kExitTrouble with error (the target is then
// unchanged).
[[nodiscard]] int writeHtml(CliSession& session, const CliOptions& options, std::string& error);
