// Pairing directory lists: the order of entries under each sort key, the
// arrangement of the secondary list against the primary (checked against a
// literal walk of the placement rules on many generated lists), and the
// rows that the comparison emits under each directory option.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "sides/DirectoryContent.h"
#include "sides/DirectoryMatch.h"
#include "sides/SidesTestSupport.h"

using namespace sidestest;

namespace {

// Omitted trailing fields keep their defaults, so {"A"} is an empty file of day 1 at minute 0, and
// two entries given by name alone tie on date and size. {"SUB", true, 0, 2} is a directory of day
// 2.
struct Spec {
    const char* name;
    bool directory = false;
    uint32_t size = 0;
    int day = 1;      // of January 1996
    int minute = 0;
};

// Entries are appended in the order of the specs, which becomes the scan order of the entries
// chain. Month and year are fixed, so day and minute alone decide which of two entries is newer.
void build(DirectoryContent& list, const std::vector<Spec>& specs) {
    for (const Spec& s : specs) {
        list.appendEntry(std::make_unique<DirEntry>(s.directory ? kAttrDirectory : uint16_t(0),
                                                    DirEntry::packTime(12, s.minute, 0),
                                                    DirEntry::packDate(1996, 1, s.day), s.size, s.name));
    }
}

// Reads the order array rather than the entries chain, so the list must have been sorted or
// arranged before. An empty list may have a null order, since the loop body is not reached then.
std::vector<std::string> orderOf(const DirectoryContent& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.entryCount; ++i) names.push_back(list.order[i]->name.str());
    return names;
}

// A row as the names it shows: "left|right", "-" for no entry, and "*" in
// front when it differs.
std::vector<std::string> rowsOf(PairList& rows, DirectoryContent& left, DirectoryContent& right) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < rows.pairCount; ++r) {
        const AlignedPair* p = rows.getPair(r);
        // A side without an entry holds -1, and this relies on entryAt giving null for that index;
        // the null then turns into "-" below.
        const DirEntry* a = left.entryAt(p->left);
        const DirEntry* b = right.entryAt(p->right);
        out.push_back(std::string((p->flags & kPairDiffers) ? "*" : "") + (a ? a->name.str() : "-") + "|" +
                      (b ? b->name.str() : "-"));
    }
    return out;
}

std::vector<std::string> compare(const std::vector<Spec>& leftSpecs, const std::vector<Spec>& rightSpecs,
                                 int sortMode, uint16_t dirOptions) {
    DirectoryContent left, right;
    build(left, leftSpecs);
    build(right, rightSpecs);
    Settings settings;
    settings.SortMode = sortMode;
    settings.DirOptions = dirOptions;
    PairList rows;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and need a
    // void function. The lists go in unsorted; sorting and arranging happen inside the call.
    EXPECT_EQ(compareDirectories(left, right, rows, settings, nullptr), 0);
    EXPECT_GE(rows.maxWidth, 40);
    return rowsOf(rows, left, right);
}

// The placement rules walked literally: partners in the primary's order,
// then each entry without partner, in scan order, inserted after the first
// placed entry named like the nearest preceding primary entry with a
// partner, and forward while the placed entry is not named like the
// successor and does not rank after it.
std::vector<const DirEntry*> literalArrangement(const DirectoryContent& S, const DirectoryContent& P) {
    // P must already be sorted, while S is read through its entries chain alone. That lets the
    // walk run before arrangeAgainst gives S an order.
    const int mode = P.sortMode;
    const int32_t nP = P.entryCount;
    // A tie under mode 1 needs the same kind as well as the same name, since directories rank
    // before files. A directory SUB and a file SUB are therefore not partners here.
    auto sameKindAndName = [](const DirEntry* a, const DirEntry* b) { return compareEntries(*a, *b, 1) == 0; };
    std::vector<bool> primaryPartnered(size_t(nP), false);
    std::vector<const DirEntry*> placed;
    std::vector<const DirEntry*> partnered;
    // Each primary entry claims the first namesake in scan order that is still free, so duplicates
    // pair one to one. With A twice in the primary and three times in S, the third A stays over
    // for the second pass.
    for (int32_t k = 0; k < nP; ++k) {
        for (const DirEntry* s = S.entries; s; s = s->nextEntry) {
            if (sameKindAndName(P.order[k], s) &&
                std::find(partnered.begin(), partnered.end(), s) == partnered.end()) {
                primaryPartnered[size_t(k)] = true;
                partnered.push_back(s);
                placed.push_back(s);
                break;
            }
        }
    }
    for (const DirEntry* e = S.entries; e; e = e->nextEntry) {
        if (std::find(partnered.begin(), partnered.end(), e) != partnered.end()) continue;
        // k stops at the first primary entry that ranks after e, and ties are passed. For e = C
        // against A, B, D it ends at 2, with D as successor; if nothing ranks after e, k equals nP
        // and there is no successor.
        int32_t k = 0;
        while (k < nP && compareEntries(*e, *P.order[k], mode) >= 0) ++k;
        const DirEntry* successor = k < nP ? P.order[k] : nullptr;
        size_t from = 0;
        // Primary entries without partner have no counterpart in placed to anchor on, so the walk
        // back skips them. If none before k has a partner, from stays 0 and the forward walk
        // starts at the front.
        for (int32_t q = k - 1; q >= 0; --q) {
            if (!primaryPartnered[size_t(q)]) continue;
            size_t at = 0;
            while (at < placed.size() && !sameName(*placed[at], P.order[q])) ++at;
            if (at == placed.size()) continue;
            // An anchor at index 0 starts the walk on the anchor itself, a later one just behind
            // it. It matters under the date key: with primary A of day 3 and B of day 1, and S
            // holding A of day 1 and X of day 2, X is newer than the placed A and lands in front
            // of it.
            from = at == 0 ? 0 : at + 1;
            break;
        }
        // With primary A, C and S holding B, C, placed is just C when B's turn comes. A has no
        // partner, so from is 0; C is named like the successor, so the walk stops at once and the
        // result is B, C.
        size_t at = from;
        while (at < placed.size() && !(successor && sameName(*placed[at], successor)) &&
               compareEntries(*e, *placed[at], mode) >= 0)
            ++at;
        // When the walk ran off the end, this appends. Entries inserted earlier take part in later
        // walks, and since ties are passed above, the scan order of S influences the outcome and
        // must be kept.
        placed.insert(placed.begin() + long(at), e);
    }
    return placed;
}

// A random list: names from a small set so that lists share many of them,
// a few kinds of date and size so that sort keys tie. No list holds two
// entries of the same kind and name.
std::deque<std::string> gNames;  // keeps the generated names alive (a deque never moves them)
std::vector<Spec> randomList(std::mt19937& random, int count) {
    static const char* const kBases[] = {"A", "B", "C", "README", "a", "b", "MAKEFILE", "SRC", "X", "Y"};
    static const char* const kExts[] = {"", ".TXT", ".C", ".txt", ".H"};
    std::vector<Spec> specs;
    std::vector<std::string> used;
    // The cap on tries ends the loop when too many draws repeat a used key, so the list can come
    // out shorter than count. Callers read the real length from the list, and a count of 0 gives
    // an empty one.
    for (int tries = 0; int(specs.size()) < count && tries < count * 20; ++tries) {
        std::string name = std::string(kBases[random() % 10]) + kExts[random() % 5];
        // Ten bases and five extensions give just 50 names, too few for long lists. The number
        // widens the choice: with count 1500 it runs from 0 to 2999.
        if (count > 50) name += std::to_string(random() % (unsigned(count) * 2));
        const bool directory = random() % 5 == 0;
        // The slash keeps a directory SRC and a file SRC apart as keys, so one list may hold both.
        const std::string key = name + (directory ? "/" : "");
        if (std::find(used.begin(), used.end(), key) != used.end()) continue;
        used.push_back(key);
        gNames.push_back(name);
        Spec s;
        s.name = nullptr;
        s.directory = directory;
        s.size = directory ? 0 : uint32_t(random() % 4) * 100;
        // Three days and two minutes give six moments, so entries often tie under the date key and
        // the handling of ties gets exercised.
        s.day = 1 + int(random() % 3);
        s.minute = int(random() % 2);
        specs.push_back(s);
        // Spec holds a bare pointer, so it has to point at the string kept in gNames; the local
        // name is gone after this pass of the loop.
        specs.back().name = gNames.back().c_str();
    }
    return specs;
}

}  // namespace

// The expected values are exact, -1, 0 or 1, not just a sign. The cases hold raw pointers into the
// entries above them, which stay owned by these locals until the test ends.
TEST(DirectoryMatch, CompareEntriesUnderEachMode) {
    const auto a_txt = fileEntry("A.TXT", 10, 1996, 1, 1);
    const auto b = fileEntry("B", 10, 1996, 1, 2);
    const auto a_lower = fileEntry("a.txt", 20, 1996, 1, 1);
    const auto b_c = fileEntry("B.C", 20, 1996, 1, 2);
    const auto dir = dirEntry("Z", 1990, 1, 1);
    // The difference to SMALL, 3999999999, does not fit a signed 32-bit integer and would turn
    // negative there, so an order computed by such a subtraction would fail the two cases that use
    // this entry.
    const auto big = fileEntry("BIG", 4000000000u, 1996, 1, 1);
    const auto small = fileEntry("SMALL", 1, 1996, 1, 1);
    struct Case {
        const DirEntry* a;
        const DirEntry* b;
        int mode;
        int expected;
    } cases[] = {
        {a_txt.get(), b.get(), kSortName, -1},
        {b.get(), a_lower.get(), kSortName, -1},     // 'B' < 'a': letter case counts
        {a_txt.get(), a_txt.get(), kSortName, 0},
        {b.get(), b_c.get(), kSortName, -1},         // a prefix first
        {dir.get(), a_txt.get(), kSortName, -1},     // directories first, in every mode
        {a_txt.get(), dir.get(), kSortDate, 1},
        {a_txt.get(), dir.get(), kSortSize, 1},
        {a_txt.get(), dir.get(), kSortExtension, 1},
        {b.get(), a_txt.get(), kSortExtension, -1},  // "." before ".TXT"
        {b_c.get(), a_txt.get(), kSortExtension, -1},
        {a_txt.get(), a_lower.get(), kSortExtension, -1},  // same bytes? no: ".TXT" < ".txt"
        {b.get(), a_txt.get(), kSortDate, -1},       // the newer first
        {a_txt.get(), a_lower.get(), kSortDate, 0},  // same moment: tied
        {a_lower.get(), a_txt.get(), kSortSize, -1}, // the larger first
        {b_c.get(), a_lower.get(), kSortSize, -1},   // same size: the newer first
        {big.get(), small.get(), kSortSize, -1},     // sizes far apart still order by size
        {small.get(), big.get(), kSortSize, 1},
        {a_txt.get(), b.get(), -1, -1},              // an arranged list's mode: the name rule
        {a_txt.get(), b.get(), 9, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareEntries(*c.a, *c.b, c.mode), c.expected)
            << c.a->name.str() << " / " << c.b->name.str() << " mode " << c.mode;
        // Swapping the arguments must negate the result, and a tie must stay a tie; a sort needs
        // this to be consistent.
        EXPECT_EQ(compareEntries(*c.b, *c.a, c.mode), -c.expected);
    }
    EXPECT_TRUE(sameName(*a_txt, a_txt.get()));
    EXPECT_FALSE(sameName(*a_txt, a_lower.get()));
    // A null second argument compares as not the same name, so a neighbour that does not exist can
    // be passed directly.
    EXPECT_FALSE(sameName(*a_txt, nullptr));
}

// Ties are part of the data. A.C and D.TXT are both of size 100, and under the size key A.C comes
// first because day 5 is newer than day 2. C has no extension and so leads the files under the
// extension key.
TEST(DirectoryMatch, SortKeysPutDirectoriesFirst) {
    const std::vector<Spec> specs = {
        {"B.TXT", false, 300, 3}, {"SUB", true, 0, 1}, {"A.C", false, 100, 5},
        {"C", false, 200, 4},     {"LIB", true, 0, 9}, {"D.TXT", false, 100, 2},
    };
    struct Case {
        int mode;
        std::vector<std::string> order;
    } cases[] = {
        {kSortName, {"LIB", "SUB", "A.C", "B.TXT", "C", "D.TXT"}},
        {kSortExtension, {"LIB", "SUB", "C", "A.C", "B.TXT", "D.TXT"}},
        {kSortDate, {"LIB", "SUB", "A.C", "C", "B.TXT", "D.TXT"}},
        {kSortSize, {"LIB", "SUB", "B.TXT", "C", "A.C", "D.TXT"}},
    };
    // One list is sorted four times without being rebuilt, so each call has to replace the order
    // that the previous one left.
    DirectoryContent list;
    build(list, specs);
    for (const Case& c : cases) {
        sortList(list, c.mode);
        EXPECT_EQ(list.sortMode, c.mode);
        EXPECT_EQ(orderOf(list), c.order) << "mode " << c.mode;
        // Sorting marks the entries as having no partner. Pairing starts from that state, and an
        // entry that finds a partner loses the mark.
        for (int32_t i = 0; i < list.entryCount; ++i) EXPECT_TRUE(list.order[i]->attributes & kAttrNoPartner);
    }
    // An empty list gets neither an order array nor the requested mode: the mode reads -1, the
    // same value an arranged list carries.
    DirectoryContent empty;
    sortList(empty, kSortName);
    EXPECT_EQ(empty.order, nullptr);
    EXPECT_EQ(empty.sortMode, -1);
}

// C.TXT has equal sizes on both sides, so its row loses the star as soon as dates are ignored.
// Rows of A.TXT and B.TXT exist on one side alone and are the ones dropped by kDirIgnoreSingles.
// Sorting by the right side gives the same rows, as the name key ranks both lists alike.
TEST(DirectoryMatch, TheThreeFileExample) {
    // C.TXT is older on the right.
    const std::vector<Spec> left = {{"A.TXT", false, 10, 5}, {"C.TXT", false, 10, 5}};
    const std::vector<Spec> right = {{"B.TXT", false, 10, 5}, {"C.TXT", false, 10, 4}};
    struct Case {
        uint16_t options;
        std::vector<std::string> rows;
    } cases[] = {
        {0, {"*A.TXT|-", "*-|B.TXT", "*C.TXT|C.TXT"}},
        {kDirIgnoreDates, {"*A.TXT|-", "*-|B.TXT", "C.TXT|C.TXT"}},
        {kDirIgnoreSingles, {"*C.TXT|C.TXT"}},
        {kDirIgnoreSingles | kDirIgnoreDates, {"C.TXT|C.TXT"}},
        {kDirSortRight, {"*A.TXT|-", "*-|B.TXT", "*C.TXT|C.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(compare(left, right, kSortName, c.options), c.rows) << c.options;
}

// Rows join entries by name even where the arrangement sees no partners: the directory SUB and the
// file SUB share a starred row. The two date cases use the same lists; the left ranks B of day 2
// first, the right ranks A of day 3 first, and the side that is not sorted by follows the other.
TEST(DirectoryMatch, RowsUnderTheOptions) {
    struct Case {
        const char* what;
        std::vector<Spec> left, right;
        int mode;
        uint16_t options;
        std::vector<std::string> rows;
    } cases[] = {
        {"two empty lists", {}, {}, kSortName, 0, {}},
        {"identical lists", {{"A", false, 1, 1}, {"B", false, 2, 2}, {"S", true, 0, 3}},
         {{"A", false, 1, 1}, {"B", false, 2, 2}, {"S", true, 0, 3}}, kSortDate, 0,
         {"S|S", "B|B", "A|A"}},
        {"sort by the right side follows its dates", {{"A", false, 1, 1}, {"B", false, 1, 2}},
         {{"A", false, 1, 3}, {"B", false, 1, 1}}, kSortDate, kDirSortRight, {"*A|A", "*B|B"}},
        {"sort by the left side follows its dates", {{"A", false, 1, 1}, {"B", false, 1, 2}},
         {{"A", false, 1, 3}, {"B", false, 1, 1}}, kSortDate, 0, {"*B|B", "*A|A"}},
        {"a directory and a file of one name share a row", {{"SUB", true}}, {{"SUB", false, 5}}, kSortName, 0,
         {"*SUB|SUB"}},
        {"directories of one name differ by date", {{"SUB", true, 0, 1}}, {{"SUB", true, 0, 2}}, kSortName, 0,
         {"*SUB|SUB"}},
        {"ignoring subdirectories drops a shared row with one", {{"SUB", true}}, {{"SUB", false, 5}}, kSortName,
         kDirIgnoreSubdirs, {}},
        {"ignoring subdirectories drops their rows", {{"SUB", true}, {"A", false}}, {{"A", false}, {"LIB", true}},
         kSortName, kDirIgnoreSubdirs, {"A|A"}},
        {"names differing in case are two rows", {{"readme.txt"}}, {{"README.TXT"}}, kSortName, 0,
         {"*-|README.TXT", "*readme.txt|-"}},
        {"ignoring date and size makes same names equal", {{"A", false, 1, 1, 0}}, {{"A", false, 99, 3, 1}},
         kSortName, kDirIgnoreDates | kDirIgnoreSizes, {"A|A"}},
        {"size alone differs", {{"A", false, 1}}, {{"A", false, 2}}, kSortName, kDirIgnoreDates, {"*A|A"}},
        {"an entry without partner waits for the partner ahead", {{"B"}, {"C"}}, {{"A"}, {"B"}, {"C"}},
         kSortName, 0, {"*-|A", "B|B", "C|C"}},
        {"entries without partner on both sides take turns by the sort key", {{"A"}, {"C"}}, {{"B"}, {"D"}},
         kSortName, 0, {"*A|-", "*-|B", "*C|-", "*-|D"}},
    };
    // In the case of B, C against A, B, C, the left walk stands on B while the right stands on A.
    // B's partner is still ahead, so A gets its own row first and B is then shown paired.
    for (const Case& c : cases) EXPECT_EQ(compare(c.left, c.right, c.mode, c.options), c.rows) << c.what;
}

// The fixed seed repeats the same lists on a rerun, so the round and mode in a failure message are
// enough to find the case again. Sizes run from 0 to 24 and thus include empty lists on either
// side.
TEST(DirectoryMatch, ArrangementMatchesTheLiteralPlacementWalk) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        const int sizeP = int(random() % 25), sizeS = int(random() % 25);
        const std::vector<Spec> p = randomList(random, sizeP);
        const std::vector<Spec> s = randomList(random, sizeS);
        for (int mode : {kSortName, kSortExtension, kSortDate, kSortSize, -1}) {
            // Both lists are rebuilt for each mode because arranging changes S. The expected and
            // actual results hold pointers to entries, so both must come from this same S.
            DirectoryContent P, S;
            build(P, p);
            build(S, s);
            // A date order read under mode -1 is compared by the name rule, so entries that rank
            // after e may stand before others that rank ahead of it. A binary search for k, which
            // presumes a sorted primary, could then end elsewhere than the first stop of the
            // literal walk.
            sortList(P, mode == -1 ? kSortDate : mode);
            // mode -1: a primary whose order is not sorted by its mode.
            if (mode == -1) P.sortMode = -1;
            const std::vector<const DirEntry*> expected = literalArrangement(S, P);
            ASSERT_EQ(arrangeAgainst(S, P, nullptr), 0);
            const std::vector<const DirEntry*> actual(S.order.get(), S.order.get() + S.entryCount);
            // Comparing pointers rather than names also catches two entries of one name, a
            // directory and a file, that have changed places.
            ASSERT_EQ(actual, expected) << "round " << round << " mode " << mode;
            EXPECT_EQ(S.sortMode, -1);
        }
    }
}

TEST(DirectoryMatch, LargeArrangementMatchesTheLiteralPlacementWalk) {
    // Enough entries without partner to fill and split the blocks in which
    // the arrangement keeps them.
    std::mt19937 random(77);
    for (int mode : {kSortName, kSortDate, kSortSize}) {
        DirectoryContent P, S;
        // The primary's names come from 50 times 3000 combinations, so few of them recur in S and
        // nearly all of its 2500 entries are left without partner.
        build(P, randomList(random, 1500));
        build(S, randomList(random, 2500));
        sortList(P, mode);
        const std::vector<const DirEntry*> expected = literalArrangement(S, P);
        ASSERT_EQ(arrangeAgainst(S, P, nullptr), 0);
        const std::vector<const DirEntry*> actual(S.order.get(), S.order.get() + S.entryCount);
        EXPECT_EQ(actual, expected) << "mode " << mode;
    }
}

// No option that drops rows is set here, which is what allows the test to demand that every entry
// appears. With the option to drop singles, the index checks below would find gaps.
TEST(DirectoryMatch, RowsListEveryEntryOnceInOrder) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        DirectoryContent left, right;
        build(left, randomList(random, int(random() % 30)));
        build(right, randomList(random, int(random() % 30)));
        Settings settings;
        settings.SortMode = 1 + int(random() % 4);
        settings.DirOptions = (random() % 2) ? kDirSortRight : 0;
        PairList rows;
        ASSERT_EQ(compareDirectories(left, right, rows, settings, nullptr), 0);
        // Row indexes are positions in each side's order. Rows such as (0,-1), (-1,0), (1,1) are
        // in sequence: each side counts up by one whenever it is present, so a skipped, repeated
        // or swapped entry fails at once.
        int32_t nextLeft = 0, nextRight = 0;
        for (int32_t r = 0; r < rows.pairCount; ++r) {
            const AlignedPair* p = rows.getPair(r);
            ASSERT_TRUE(p->left != -1 || p->right != -1);
            if (p->left != -1) {
                ASSERT_EQ(p->left, nextLeft++);
            }
            if (p->right != -1) {
                ASSERT_EQ(p->right, nextRight++);
            }
            if (p->left != -1 && p->right != -1) {
                const DirEntry* a = left.entryAt(p->left);
                const DirEntry* b = right.entryAt(p->right);
                const bool equal = sameEntry(*a, *b, false, false);
                EXPECT_EQ((p->flags & kPairDiffers) == 0, equal);
            } else {
                EXPECT_TRUE(p->flags & kPairDiffers);
            }
        }
        // The checks inside the loop cannot notice rows missing at the end; the final counts do.
        EXPECT_EQ(nextLeft, left.entryCount);
        EXPECT_EQ(nextRight, right.entryCount);
    }
}

TEST(DirectoryMatch, HandMadeDuplicatesArePlacedOnce) {
    // A listing file may hold the same name twice; each entry still gets
    // exactly one place, and the duplicates pair one to one.
    const std::vector<Spec> primary = {{"A.TXT", false, 1}, {"A.TXT", false, 2}, {"B.TXT", false, 3}};
    const std::vector<Spec> secondary = {{"A.TXT", false, 1}, {"B.TXT", false, 3}, {"B.TXT", false, 4},
                                         {"A.TXT", false, 2}, {"A.TXT", false, 5}};
    for (bool swap : {false, true}) {
        DirectoryContent P, S;
        build(P, swap ? secondary : primary);
        build(S, swap ? primary : secondary);
        sortList(P, kSortName);
        ASSERT_EQ(arrangeAgainst(S, P, nullptr), 0);
        std::vector<const DirEntry*> placed(S.order.get(), S.order.get() + S.entryCount);
        std::vector<const DirEntry*> chain;
        for (const DirEntry* e = S.entries; e; e = e->nextEntry) chain.push_back(e);
        // Sorting both vectors by address removes the order from the comparison, so what remains
        // is that each entry is placed exactly once.
        std::sort(placed.begin(), placed.end());
        std::sort(chain.begin(), chain.end());
        EXPECT_EQ(placed, chain) << (swap ? "swapped" : "");
        int partnered = 0;
        for (const DirEntry* e : chain) partnered += (e->attributes & kAttrNoPartner) ? 0 : 1;
        // A.TXT occurs 2 and 3 times, B.TXT once and twice, so 2 + 1 pairs are possible. The
        // number is the same whichever list is the primary.
        EXPECT_EQ(partnered, 3) << (swap ? "swapped" : "");
    }
}

TEST(DirectoryMatch, CancelWhileArrangingAppendsNoRows) {
    DirectoryContent left, right;
    build(left, {{"A"}, {"B"}, {"C"}});
    build(right, {{"A"}, {"B"}, {"D"}});
    Settings settings;
    settings.SortMode = kSortName;
    PairList rows;
    RecordingMonitor monitor(1, 1);
    // A cancelled comparison returns -1 and must leave the rows empty, so a caller does not see a
    // partial result.
    EXPECT_EQ(compareDirectories(left, right, rows, settings, &monitor), -1);
    EXPECT_EQ(rows.pairCount, 0);
    ASSERT_EQ(monitor.captions.size(), 2u);  // sorting and pairing began, comparing did not
    // The number of stages is announced in full, although the run ended in the second one.
    EXPECT_EQ(monitor.stageCount, 3);
}

TEST(DirectoryMatch, ProgressOfAComparison) {
    DirectoryContent left, right;
    build(left, {{"A"}, {"B"}});
    build(right, {{"B"}, {"C"}});
    Settings settings;
    settings.SortMode = kSortName;
    PairList rows;
    RecordingMonitor monitor;
    ASSERT_EQ(compareDirectories(left, right, rows, settings, &monitor), 0);
    EXPECT_EQ(monitor.captions.size(), 3u);
    // The stage index counts from 0, so 2 is the third and last stage.
    EXPECT_EQ(monitor.stageIndex, 2);
    // Pairing: one step for the partner B, one for C placed without one;
    // then one step per row (A alone, B, C alone) with the walk positions,
    // then the closing step.
    ASSERT_EQ(monitor.steps.size(), 2u + 3u + 1u);
    EXPECT_EQ(monitor.steps[0].total, 2);
    EXPECT_EQ(monitor.steps[1].total, 2);
    EXPECT_EQ(monitor.steps[1].done, 2);
    // 4 is the number of entries on both sides together. The first row is reported before either
    // walk has moved, hence 0 done.
    EXPECT_EQ(monitor.steps[2].total, 4);
    EXPECT_EQ(monitor.steps[2].done, 0);
    EXPECT_EQ(monitor.steps.back().total, 1);
    EXPECT_EQ(monitor.steps.back().done, 1);
}
