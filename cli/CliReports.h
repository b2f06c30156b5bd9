// The reports talve-cli writes besides the side-by-side rows: a unified
// diff, the brief answer and the HTML page, each made from the document on
// top of the session.
#pragma once

#include <cstdint>
#include <string>

#include "cli/CliOptions.h"
#include "engine/CompareOptions.h"

class CliSession;
class ConsoleWriter;

// True when --brief can be answered without a full comparison: no --open,
// both paths name text files (not directories, patterns, archives,
// listings or program files), and the comparison options not relaxed (no
// ignore option: lines are the same exactly when their bytes are).
bool briefByReading(const CliOptions& options, const CompareOptions& compare);
// The brief answer read from both files, stopping at the first byte that
// differs: without an ignore option the patch is exact, so the files differ
// for it exactly when their bytes do. kExitSame or kExitDiffers with the
// line written; kExitTrouble with error.
[[nodiscard]] int writeQuickBrief(const CliOptions& options, CliSession& session,
                                  ConsoleWriter& writer, std::string& error);
// The brief answer of a finished comparison: what the unified diff of the
// same options finds. For two files one line when the patch has a hunk (or
// binary files differ); for two directory lists one line per file whose
// patch has one and per entry on one side only. A file against a directory
// is answered by the comparison (status as compare returned it).
// kExitSame or kExitDiffers; kExitTrouble with error.
[[nodiscard]] int writeBrief(CliSession& session, const CliOptions& options, int status, ConsoleWriter& writer,
                             std::string& error);
// The unified diff of the document on top: two texts, or two directory
// lists (every file row, new and deleted files against an empty file; a
// subdirectory on one side only as an "Only in" line). Binary files, and
// UTF-16 texts, whose bytes differ give "Binary files L and R differ", as
// GNU diff and git tell them. kExitDiffers when anything was written,
// kExitSame when nothing differs; kExitTrouble with error.
[[nodiscard]] int writeUnified(CliSession& session, const CliOptions& options, ConsoleWriter& writer,
                               std::string& error);
// The HTML page of the document on top, written to options.htmlFile through
// a partial file. kExitSame, or kExitTrouble with error (the target is then
// unchanged).
[[nodiscard]] int writeHtml(CliSession& session, const CliOptions& options, std::string& error);
