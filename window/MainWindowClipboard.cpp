// Marks and the clipboard in the main window: marking a row, copying the
// marked rows (as Unicode and ANSI text), pasting over them, clearing them,
// and taking over the row count after an edit.
#include <algorithm>
#include <cstring>
#include <string>

#include "document/CompareDocument.h"
#include "engine/LineList.h"
#include "engine/TextEncoding.h"
#include "window/MainWindow.h"

void MainWindow::markRow(int row, int sides) {
    // Nothing shown: there is no row to mark.
    if (rowCount < 0) return;
    CompareDocument& d = *document;
    int newSides = sides != -1 ? sides : d.markSides;
    if (sides == -1 && newSides == kNoSide && row >= 0) newSides = isDirectoryComparison() ? kBothSides : kLeftSide;
    const bool sidesChanged = newSides != d.markSides;
    d.markSides = static_cast<int16_t>(newSides);
    if (row > visibleRows) row = visibleRows;
    const int old = newSides != kNoSide ? rowMap.rowOfPair(d.cursorRow) : -1;
    row = rowMap.nearestFilledRow(row);
    // A mark of several pairs on the current row still collapses to it.
    if (row == old && !sidesChanged && d.markAnchor == d.markEnd) return;
    // The old mark's rows, from its lower to its upper end (an unnormalised
    // mark has them the other way round).
    int a = d.markAnchor >= 0 ? rowMap.rowOfPair(d.markLow()) : -1;
    int b = d.markAnchor >= 0 ? rowMap.rowOfPair(d.markHigh()) : -1;
    const int32_t p = rowMap.pairAt(row);
    d.markAnchor = d.markEnd = d.cursorRow = p;
    if (a < 0) a = 0;
    if (b < 0) b = visibleRows - 1;
    invalidateRows(std::min(a, row), std::max(b, row));
}

namespace {

// A movable global block holding bytes; none when it cannot be had.
HGLOBAL globalCopy(const void* bytes, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) return nullptr;
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// The UTF-16 form of the copied text, NUL-terminated: from UTF-8, or from
// the ANSI code page.
std::wstring wideOf(const char* text, size_t n, bool utf8) {
    if (utf8) {
        const std::u16string units = utf8ToUtf16(text, n);
        return std::wstring(units.begin(), units.end());
    }
    std::wstring wide;
    if (n == 0 || n > 0x3FFFFFFF) return wide;
    const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), nullptr, 0);
    if (count <= 0) return wide;
    wide.resize(static_cast<size_t>(count));
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), &wide[0], count);
    return wide;
}

// The characters a part of a two-column copy keeps at most.
constexpr int32_t kCopyColumnLimit = 1024;

}  // namespace

void MainWindow::copyMarked() {
    CompareDocument& d = *document;
    if (d.markAnchor < 0 || d.markSides == kNoSide) return;
    // Both sides' rows are padded to the left column: a few very long lines
    // (a minified file, binary-like data) would make a block many times the
    // files' size. The two-column text is cut past kCopyColumnLimit
    // characters a part, with the cut marker; one side's lines are copied
    // whole.
    DynStringPtr text = d.textOfRows(0, kCopyColumnLimit);
    if (!text) return;
    const size_t length = static_cast<size_t>(text->length());
    // The text goes on the clipboard twice: as CF_UNICODETEXT, and as
    // CF_TEXT in the ANSI code page for programs that read only that.
    const bool utf8 = d.textIsUtf8();
    std::string ansi;
    if (utf8) {
        bool ok;
        ansi = utf8ToAnsi(text->str(), length, ok);
    } else {
        ansi.assign(text->str(), length);
    }
    const std::wstring wide = wideOf(text->str(), length, utf8);
    HGLOBAL ansiMemory = globalCopy(ansi.c_str(), ansi.size() + 1);
    if (ansiMemory == nullptr) return;
    HGLOBAL wideMemory = globalCopy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    if (OpenClipboard(hwnd)) {
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, ansiMemory) == nullptr) GlobalFree(ansiMemory);
        if (wideMemory != nullptr && SetClipboardData(CF_UNICODETEXT, wideMemory) == nullptr) GlobalFree(wideMemory);
        CloseClipboard();
    } else {
        GlobalFree(ansiMemory);
        if (wideMemory != nullptr) GlobalFree(wideMemory);
    }
}

// The clipboard belongs to every program: its text is read only within the
// block's size, whether or not the block ends in a NUL.
static DynStringPtr clipboardText() {
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(data);
    const char* bytes = static_cast<const char*>(GlobalLock(data));
    if (bytes == nullptr) return nullptr;
    size_t length = 0;
    while (length < size && bytes[length] != '\0') ++length;
    if (length > 0x7FFFFFF0u) length = 0x7FFFFFF0u;
    auto text = std::make_unique<DynString>(nullptr, static_cast<int>(length));
    if (text->text() != nullptr) {
        std::memcpy(text->text(), bytes, length);
        text->text()[length] = '\0';
    }
    GlobalUnlock(data);
    return text;
}

// CF_UNICODETEXT as UTF-8, or none when the clipboard has no such text.
static DynStringPtr clipboardUnicodeText() {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(data) / sizeof(char16_t);
    const char16_t* units = static_cast<const char16_t*>(GlobalLock(data));
    if (units == nullptr) return nullptr;
    size_t length = 0;
    while (length < size && units[length] != 0) ++length;
    if (length > 0x1FFFFFF0u) length = 0x1FFFFFF0u;
    const std::string text = utf16ToUtf8(units, length);
    GlobalUnlock(data);
    return std::make_unique<DynString>(text.c_str());
}

void MainWindow::pasteMarked() {
    CompareDocument& d = *document;
    if (d.markAnchor < 0 || d.markSides == kNoSide) {
        message("Nothing marked", MB_OK | MB_SYSTEMMODAL);
        return;
    }
    if (d.markSides == kBothSides) {
        message("Only one side can be marked for paste!", MB_OK | MB_SYSTEMMODAL);
        return;
    }
    int32_t n = 0;
    for (int32_t p = d.markLow(); p < d.pairs.pairCount && d.isMarked(p); ++p) ++n;
    const int32_t before = d.pairs.pairCount;
    if (OpenClipboard(hwnd)) {
        // Unicode text first: it holds every character.
        DynStringPtr text = clipboardUnicodeText();
        const bool utf8 = text != nullptr;
        if (!text) text = clipboardText();
        if (text) (void)d.paste(d.markSides, d.markLow(), n, std::move(text), utf8);
        CloseClipboard();
    }
    if (d.pairs.pairCount != before) takeOverPairCount();
    invalidateAll();
    paintNow();
}

void MainWindow::clearMarked() {
    if (rowCount < 0) return;
    CompareDocument& d = *document;
    if (d.markSides < kLeftSide || d.markSides > kBothSides) return;
    // The entries of a directory list are not lines of a file: clearing them
    // would only leave a modification that can never be saved.
    int sides = d.markSides;
    for (int side : {kLeftSide, kRightSide}) {
        const LineList* content = side == kLeftSide ? d.left.content.get() : d.right.content.get();
        if (content != nullptr && content->isDirectory()) sides &= ~side;
    }
    if (sides != kNoSide) {
        d.markSides = static_cast<int16_t>(sides);
        d.clearMarked();
    }
    d.removeMark();
    invalidateAll();
    paintNow();
}
void MainWindow::takeOverPairCount() {
    rowCount = document->pairs.pairCount;
    columnRange = document->pairs.maxWidth;
    updateLabelDigits();
    updateRanges();
}
