// Line arrays from their pools: sizes, zeroing, reuse, and giving memory back.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/WPLineArrays.h"
#include "engine/WPSanitizer.h"

namespace {

// Sizes on both sides of the class boundaries, the pooled limit and past it.
const int kCounts[] = {0, 1, 2, 7, 8, 15, 16, 17, 63, 64, 200, 204, 239, 240, 241, 255, 256, 257,
                       1000, 4080, 4081, 9999, 10000, 65520, 65521, 70000};

TEST(LineArrays, EverySizeIsAlignedWritableAndZeroedWhenAsked) {
    for (int round = 0; round < 2; ++round) {
        // The second round takes slots the first one dirtied and gave back.
        std::vector<TLineText> texts;
        std::vector<TLineAttrs> attrs;
        for (int n : kCounts) {
            SCOPED_TRACE(n);
            TLineText t = NewLineText(n);
            TLineAttrs a = NewLineAttrs(n / 8 + 1);
            ASSERT_TRUE(t && a);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.get()) % 16, 0u);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.get()) % 16, 0u);
            bool zero = true;
            for (int i = 0; i < n; ++i) zero = zero && t[i] == 0;
            for (int i = 0; i <= n / 8; ++i) zero = zero && a[i] == TAttr{};
            EXPECT_TRUE(zero);
            for (int i = 0; i < n; ++i) t[i] = static_cast<unsigned char>(i | 1);
            for (int i = 0; i <= n / 8; ++i) a[i].Style = 0xFFFFFFFFu;
            // The pool's share: the array and its header, at most a sixteenth more.
            const std::size_t bytes = static_cast<std::size_t>(n);
            EXPECT_GE(LineArrayFootprint(t.get()), bytes + 16);
            EXPECT_LE(LineArrayFootprint(t.get()), (bytes + 16) + (bytes + 16) / 16 + 16);
            TLineText over = NewLineTextForOverwrite(n);
            for (int i = 0; i < n; ++i) over[i] = static_cast<unsigned char>(i);
            texts.push_back(std::move(t));
            texts.push_back(std::move(over));
            attrs.push_back(std::move(a));
        }
        // Nothing written to one array showed in another.
        for (std::size_t k = 0; k < texts.size(); k += 2) {
            const int n = kCounts[k / 2];
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(texts[k][i], static_cast<unsigned char>(i | 1)) << n << " " << i;
                ASSERT_EQ(texts[k + 1][i], static_cast<unsigned char>(i)) << n << " " << i;
            }
        }
    }
    EXPECT_EQ(LineArrayFootprint(nullptr), 0u);
}

TEST(LineArrays, ArraysMadeOneAfterAnotherLieSideBySide) {
    // The texts of lines made one after another lie side by side: their attribute arrays
    // are cut from chunks of their own.
    std::thread([] {
        TLineText a = NewLineText(100);
        TLineAttrs between = NewLineAttrs(100);
        TLineText b = NewLineText(100);
        const auto attrs = reinterpret_cast<std::uintptr_t>(between.get());
        TLineAttrs next = NewLineAttrs(100);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next.get()) - attrs, LineArrayFootprint(between.get()));
        between.reset();
        next.reset();
        const auto da = reinterpret_cast<std::uintptr_t>(a.get());
        const auto db = reinterpret_cast<std::uintptr_t>(b.get());
        EXPECT_EQ(db - da, LineArrayFootprint(a.get()));
        // Once none is alive the next ones are cut from the start again (sanitizer builds
        // keep freed arrays in quarantine instead).
        b.reset();
        TLineText kept = NewLineText(3000);
        a.reset();
        const auto dk = reinterpret_cast<std::uintptr_t>(kept.get());
        EXPECT_NE(dk, da);
        kept.reset();
        TLineText c = NewLineText(100);
        const auto dc = reinterpret_cast<std::uintptr_t>(c.get());
#ifndef WP_ASAN
        EXPECT_EQ(dc, da);
#else
        EXPECT_NE(dc, da);
#endif
    }).join();
}

TEST(LineArrays, MemoryGoesBackOnlyWhenNoArrayIsAlive) {
    std::thread([] {
        EXPECT_FALSE(ReleaseLineArrayMemory());   // nothing held yet
        std::vector<TLineAttrs> kept;
        for (int i = 0; i < 5000; ++i) kept.push_back(NewLineAttrs(1 + i % 300));
        EXPECT_FALSE(ReleaseLineArrayMemory());
        kept.resize(1);
        EXPECT_FALSE(ReleaseLineArrayMemory());
        kept.clear();
        EXPECT_TRUE(ReleaseLineArrayMemory());
        // The pool starts again from fresh memory.
        TLineAttrs again = NewLineAttrs(64);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(again[i], TAttr{});
        again.reset();
        EXPECT_TRUE(ReleaseLineArrayMemory());
    }).join();
}

TEST(LineArrays, AnArrayFreedOnAnotherThreadKeepsBothPoolsMapped) {
    TLineText moved;
    bool ownerReleased = true;
    std::thread([&] {
        TLineText t = NewLineText(50);
        for (int i = 0; i < 50; ++i) t[i] = 'x';
        moved = std::move(t);
    }).join();
    std::thread([&] {
        ASSERT_EQ(moved[49], 'x');
        moved.reset();   // given back into this thread's lists
        TLineText mine = NewLineText(10);
        mine.reset();
        ownerReleased = ReleaseLineArrayMemory();
    }).join();
    EXPECT_FALSE(ownerReleased);
}

}  // namespace
