// Helpers for the comparison-document tests: documents whose rows are built
// by hand from kind strings, and sides loaded from small text files made by
// the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/PairCursor.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"
#include "tests/support/TempDir.h"

namespace doctest {

// Installs a settings record for the test's lifetime; matching areas shown
// or hidden as asked.
class ScopedSettings {
public:
    explicit ScopedSettings(bool hideMatching = false) : previous_(setSettings(&record)) {
        if (hideMatching) record.Options &= ~kOptShowMatching;
    }
    ~ScopedSettings() { setSettings(previous_); }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    Settings record;

private:
    Settings* previous_;
};

// Appends one row per character: 'D' differing, 'E' equal; lines (i, i).
inline void appendKinds(PairList& rows, const std::string& kinds) {
    for (char kind : kinds) {
        rows.rowKind = kind == 'D' ? 1 : 0;
        const int32_t i = rows.pairCount;
        ASSERT_EQ(rows.appendPair(i, i), 0);
    }
}

// A text file in dir loaded into a text content (no option bits, tab size 8).
inline std::unique_ptr<TextContent> loadText(const testsupport::TempDir& dir, const std::string& name,
                                             const std::string& bytes) {
    const std::string path = dir.file(name);
    if (!testsupport::TempDir::writeFile(path, bytes)) return nullptr;
    auto content = std::make_unique<TextContent>();
    if (content->loadFile(path.c_str(), CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return nullptr;
    return content;
}

// Lines joined by CR LF, each ending in it.
inline std::string crlfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The texts a side shows in the rows, one per row; "-" where the row has no
// line on that side, "<none>" where the line has no text.
inline std::vector<std::string> shownTexts(CompareDocument& document, int side) {
    std::vector<std::string> texts;
    PairCursor cursor;
    if (cursor.init(&document.pairs, 0) != 0) return texts;
    CompareSide& which = side == 1 ? document.left : document.right;
    while (const AlignedPair* pair = cursor.next()) {
        const int32_t line = side == 1 ? pair->left : pair->right;
        if (line == kNoLine) {
            texts.push_back("-");
            continue;
        }
        const DynStringPtr text = which.lineText(line);
        texts.push_back(text ? text->str() : "<none>");
    }
    return texts;
}

// The lines a side holds in row order, leaving out rows without a line:
// what saving that side must write.
inline std::vector<std::string> sideLines(CompareDocument& document, int side) {
    std::vector<std::string> lines;
    for (const std::string& text : shownTexts(document, side))
        if (text != "-") lines.push_back(text == "<none>" ? "" : text);
    return lines;
}

}  // namespace doctest
