#include "base/SlabPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Enough blocks to fill several slabs.
constexpr int kBlocks = 40000;

struct Pool : testing::Test {
    SlabPool pool{24};
    std::vector<void*> blocks;

    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            void* b = pool.Allocate();
            std::memset(b, i & 0xff, pool.BlockSize());
            blocks.push_back(b);
        }
    }
    void FreeEvery(int step, int from) {
        std::vector<void*> kept;
        for (size_t i = 0; i < blocks.size(); ++i)
            if ((int)(i % step) == from) pool.Free(blocks[i]);
            else kept.push_back(blocks[i]);
        blocks = kept;
    }
};

TEST_F(Pool, BlocksAreDistinctAlignedAndKeepTheirContents) {
    Fill(kBlocks);
    std::set<std::uintptr_t> starts;
    for (void* b : blocks) {
        auto a = reinterpret_cast<std::uintptr_t>(b);
        EXPECT_EQ(a % alignof(void*), 0u);
        starts.insert(a);
    }
    ASSERT_EQ(starts.size(), blocks.size());
    // No two blocks overlap.
    std::uintptr_t last = 0;
    for (std::uintptr_t a : starts) {
        if (last) {
            EXPECT_GE(a - last, pool.BlockSize());
        }
        last = a;
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[pool.BlockSize() - 1], i & 0xff) << i;
    FreeEvery(1, 0);
}

TEST_F(Pool, SlabsGoBackWhenTheirBlocksAreFreedInAnyOrder) {
    Fill(kBlocks);
    int full = pool.SlabCount();
    // Freeing every other block empties no slab; the freed blocks serve
    // the next allocations before any new slab is taken.
    FreeEvery(2, 0);
    EXPECT_EQ(pool.SlabCount(), full);
    Fill(kBlocks / 2);
    EXPECT_EQ(pool.SlabCount(), full);
    FreeEvery(3, 1);
    FreeEvery(1, 0);
    // One empty slab is kept for reuse.
#ifdef TARPA_SLAB_POOL_PLAIN
    EXPECT_EQ(pool.SlabCount(), 0);
#else
    EXPECT_GT(full, 1);
    EXPECT_EQ(pool.SlabCount(), 1);
#endif
    Fill(10);
    FreeEvery(1, 0);
}

TEST(SlabPoolSizes, OtherSizesFallBackToTheGeneralAllocator) {
    SlabPool pool(20);
    EXPECT_EQ(pool.BlockSize(), 24u);  // rounded up to pointer alignment
    void* big = pool.New(100);
    std::memset(big, 1, 100);
    pool.Delete(big, 100);
    EXPECT_EQ(pool.SlabCount(), 0);
    void* own = pool.New(24);
    pool.Delete(own, 24);
}

}  // namespace
