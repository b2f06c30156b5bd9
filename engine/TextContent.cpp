// A text file's content with the lines that edits inserted into it.
#include "engine/TextContent.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/PairList.h"

// Keeps the lines that edits insert in a store of their own, apart from the line entries of the
// file. Indices from 0 up are answered from the file and ids from -2 down from the store, with -1
// left to mean no line. New text is first brought to the side's own form; when that fails on an
// ANSI side, the UTF-8 text is stored with a flag. The line queries read that flag, and
// unstorableLine uses it to find changed rows that the encoding cannot hold.
InsertedLineStore::InsertedLineStore() = default;
InsertedLineStore::~InsertedLineStore() = default;

int32_t InsertedLineStore::add(const char* text, bool utf8) {
    if (lastId_ == INT32_MIN) return 0;  // every id handed out
    std::unique_ptr<Node> node(new (std::nothrow) Node{lastId_ - 1, DynString(text ? text : ""), utf8});
    if (!node) return 0;
    // lastId_ moves only once the node is in the vector, so a failed allocation uses up no id and
    // slot and id stay in step: the first line gets id -2 in slot 0, the third -4 in slot 2.
    nodes_.push_back(std::move(node));
    --lastId_;
    ++liveCount_;
    if (utf8) ++utf8Count_;
    return lastId_;
}

const char* InsertedLineStore::find(int32_t id) const {
    if (id > -2 || id < lastId_) return nullptr;
    const Node* node = nodes_[static_cast<size_t>(-2 - static_cast<int64_t>(id))].get();
    return node ? node->text.str() : nullptr;
}

bool InsertedLineStore::isUtf8(int32_t id) const {
    if (id > -2 || id < lastId_) return false;
    const Node* node = nodes_[static_cast<size_t>(-2 - static_cast<int64_t>(id))].get();
    return node && node->utf8;
}

int InsertedLineStore::remove(int32_t id) {
    if (id > -2 || id < lastId_) return -1;
    auto& slot = nodes_[static_cast<size_t>(-2 - static_cast<int64_t>(id))];
    if (!slot) return -1;
    if (slot->utf8) --utf8Count_;
    // The slot is emptied, not erased: erasing would shift the later slots and make their ids find
    // the wrong text.
    slot.reset();
    --liveCount_;
    return liveCount_ == 0 ? 1 : 0;
}

TextContent::TextContent() = default;
TextContent::~TextContent() = default;

DynStringPtr TextContent::lineText(int32_t i) {
    if (i >= 0) return FileLineList::lineText(i);
    if (i == -1 || !insertedLines) return nullptr;
    const char* text = insertedLines->find(i);
    if (!text) return nullptr;
    return std::make_unique<DynString>(text);
}

int TextContent::removeInsertedLine(int32_t id) {
    if (!insertedLines) return -1;
    return insertedLines->remove(id);
}

int32_t TextContent::addInsertedLine(const char* text) {
    if (!insertedLines) {
        insertedLines.reset(new (std::nothrow) InsertedLineStore());
        if (!insertedLines) return 0;
    }
    return insertedLines->add(text);
}

int32_t TextContent::addInsertedLine(const char* text, bool utf8) {
    if (!text) text = "";
    const size_t n = std::strlen(text);
    // Inserted lines on a Unicode side are all UTF-8, so they are stored without the flag;
    // lineIsUtf8 answers from the encoding alone.
    if (encoding.isUnicode()) {
        if (utf8) return addInsertedLine(text);
        return addInsertedLine(ansiToUtf8(text, n).c_str());
    }
    if (!utf8) return addInsertedLine(text);
    bool ok = true;
    const std::string ansi = utf8ToAnsi(text, n, ok);
    if (ok) return addInsertedLine(ansi.c_str());
    if (!insertedLines) {
        insertedLines.reset(new (std::nothrow) InsertedLineStore());
        if (!insertedLines) return 0;
    }
    return insertedLines->add(text, true);
}

bool TextContent::lineIsUtf8(int32_t i) const {
    if (encoding.isUnicode()) return true;
    return i <= -2 && insertedLines && insertedLines->isUtf8(i);
}

bool TextContent::holdsUtf8Lines() const {
    return encoding.isUnicode() || (insertedLines && insertedLines->anyUtf8());
}

int32_t TextContent::unstorableLine(const PairBlock* rows, int side) const {
    if (encoding.isUnicode() || !insertedLines) return -1;
    for (const PairBlock* block = rows; block; block = block->next.get()) {
        for (int slot = 0; slot < block->fill; ++slot) {
            const AlignedPair& pair = block->pairs[slot];
            const int32_t line = side == kPairLeftEdited ? pair.left : pair.right;
            if ((pair.flags & side) && line <= kFirstInsertedLine && insertedLines->isUtf8(line)) return line;
        }
    }
    return -1;
}
