// Small in-memory line lists for the matcher tests: each text becomes one
// counted entry with the checksums of the raw text.
#pragma once

#include <string>
#include <vector>

#include "engine/EntryList.h"
#include "engine/LineHasher.h"
#include "engine/PairList.h"

namespace matchertest {

// Entries are numbered from 0 in the order of the texts, so a row's index can be used directly in
// the vector a test passed in. The entries get only numbers, width and checksums; the copy in
// texts keeps the strings.
class Lines : public EntryList {
public:
    explicit Lines(const std::vector<std::string>& lines) : texts(lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            LineHasher hasher(CompareOptions(0, 8));
            hasher.feed(lines[i].data(), lines[i].size());
            appendEntry(static_cast<int32_t>(i), hasher.width(), hasher.crc16(), hasher.crc32());
        }
    }
    std::vector<std::string> texts;
};

struct Row {
    int32_t left, right;
    bool differs;
    bool operator==(const Row& o) const { return left == o.left && right == o.right && differs == o.differs; }
};

// Reduces the flags to the one bit the tests compare; other flags are dropped.
inline std::vector<Row> rowsOf(PairList& pairs) {
    std::vector<Row> rows;
    for (int32_t i = 0; i < pairs.pairCount; ++i) {
        const AlignedPair* p = pairs.getPair(i);
        rows.push_back(Row{p->left, p->right, (p->flags & kPairDiffers) != 0});
    }
    return rows;
}

inline std::string show(const std::vector<Row>& rows) {
    std::string s;
    for (const Row& r : rows)
        s += "(" + std::to_string(r.left) + "," + std::to_string(r.right) + (r.differs ? ",d) " : ",e) ");
    return s;
}

}  // namespace matchertest
