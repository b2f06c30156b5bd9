// Matching when memory runs out: under a small address-space limit the
// matcher's indexes (the whole-line index of a long range without a unique
// CRC-16, the greedy chains, the minimal-difference search) and the rows
// cannot be allocated; compareLists must answer kMatchNoMemory with empty
// rows instead of ending the process, and match normally once memory is
// back. The limit is set inside the test process (each test runs in a
// process of its own); sanitizer builds reserve their shadow memory up
// front and Windows has no such limit, so both skip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/LineHasher.h"
#include "engine/LineMatcher.h"
#include "engine/PairList.h"

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TALVE_ADDRESS_LIMIT 1
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef TALVE_ADDRESS_LIMIT
#endif
#endif

namespace {

#ifdef TALVE_ADDRESS_LIMIT

// The process's mapped size now, from /proc/self/status.
long mappedBytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmSize:", 7) == 0) kib = std::strtol(line + 7, nullptr, 10);
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

// Lowers the soft address-space limit to what is mapped now plus headroom,
// and puts the old limit back at the end of the scope.
class AddressLimit {
public:
    explicit AddressLimit(long headroom) {
        // Freed memory kept by the allocator would serve the matcher without
        // a new mapping; large blocks are mapped each time instead, and what
        // is free goes back now.
        ::mallopt(M_MMAP_THRESHOLD, 64 << 10);
        ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
        ::malloc_trim(0);
        ok_ = ::getrlimit(RLIMIT_AS, &old_) == 0;
        const long now = mappedBytes();
        if (!ok_ || now < 0) {
            ok_ = false;
            return;
        }
        struct rlimit lower = old_;
        lower.rlim_cur = static_cast<rlim_t>(now + headroom);
        ok_ = ::setrlimit(RLIMIT_AS, &lower) == 0;
    }
    ~AddressLimit() {
        if (ok_) ::setrlimit(RLIMIT_AS, &old_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit old_ {};
    bool ok_ = false;
};

// Two long sides of only two texts: no CRC-16 is unique-common, so the
// matcher builds its whole-line index, and then aligns the range without
// anchors. Every thousandth line of the right side is left out. The entries
// are appended directly: a list of texts freed before the test would leave
// free heap that serves the matcher without a new mapping.
class FewTexts : public EntryList {
public:
    FewTexts(int lines, bool edited) {
        for (int k = 0; k < lines; ++k) {
            if (edited && k % 1000 == 999) continue;
            const char* text = k % 3 == 0 ? "x" : "";
            LineHasher hasher(CompareOptions(0, 8));
            hasher.feed(text, std::strlen(text));
            (void)appendEntry(k, hasher.width(), hasher.crc16(), hasher.crc32());
        }
    }
};

TEST(MatcherMemory, ExhaustionIsAStatusAndTheNextComparisonWorks) {
    FewTexts a(300000, false), b(300000, true);
    {
        // The first matching keeps the CRC-16s aside; do it with memory.
        PairList rows;
        ASSERT_EQ(compareLists(a, b, rows, nullptr, 0), kMatchDone);
    }
    // From nothing to room for part of the indexes: every limit fails at a
    // different allocation, and each must come back as the status.
    const long headrooms[] = {0, 64 << 10, 1 << 20, 3 << 20, 6 << 20};
    int refused = 0;
    for (long headroom : headrooms) {
        PairList rows;
        int status;
        {
            AddressLimit limit(headroom);
            ASSERT_TRUE(limit.ok());
            status = compareLists(a, b, rows, nullptr, 0);
        }
        if (status == kMatchNoMemory) {
            ++refused;
            EXPECT_EQ(rows.pairCount, 0) << "headroom " << headroom;
        } else {
            EXPECT_EQ(status, kMatchDone) << "headroom " << headroom;
        }
        // With memory back, the same lists match completely.
        PairList again;
        ASSERT_EQ(compareLists(a, b, again, nullptr, 0), kMatchDone) << "headroom " << headroom;
        int32_t left = 0, right = 0;
        for (int32_t k = 0; k < again.pairCount; ++k) {
            const AlignedPair* p = again.getPair(k);
            left += p->left >= 0;
            right += p->right >= 0;
        }
        EXPECT_EQ(left, a.lineCount());
        EXPECT_EQ(right, b.lineCount());
    }
    EXPECT_GT(refused, 0);
}

#else

TEST(MatcherMemory, ExhaustionIsAStatusAndTheNextComparisonWorks) {
    GTEST_SKIP() << "no address-space limit in this build";
}

#endif

}  // namespace
