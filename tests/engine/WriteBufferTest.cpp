/*
 * Checks that a write buffer placed over a stream is invisible to its user except for fewer,
 * larger writes to the target. The tests push known bytes through the buffer and then compare the
 * target's contents, its number of writes or the point where it stopped. Each buffer refers to a
 * target declared before it, so the buffer is destroyed first and can still hand over what it
 * holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/WPRWBase.h"

namespace {

constexpr std::int64_t C = TWPWriteBuffer::Capacity;

std::string pattern(std::int64_t n) {
    std::string s(static_cast<std::size_t>(n), '\0');
    // 31 and 251 share no factor, so 251 different values pass before the sequence repeats; a
    // lost, doubled or swapped stretch shows up unless it is shifted by a multiple of 251.
    for (std::int64_t i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(i * 31 % 251);
    return s;
}

// Counts the writes that reach it.
class CountingStream : public TMemoryStream {
public:
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        // Counted before the call is passed on, so empty or short writes count too.
        ++writes;
        return TMemoryStream::Write(buffer, count);
    }
    int writes = 0;
};

TEST(WriteBuffer, TheTargetGetsTheSameBytesInFewBlocks) {
    const std::vector<std::vector<std::int64_t>> cases = {
        std::vector<std::int64_t>(3 * C / 7 + 5, 7),   // many small writes across three blocks
        {C - 1, 1, 1},
        {C, 3},
        {3, C},
        {C + 7},
        {100, 2 * C, 5},
        {1, C - 1, C - 1, 2},
        {0, 5, 0},
    };
    for (const auto& sizes : cases) {
        std::int64_t total = 0;
        for (const std::int64_t n : sizes) total += n;
        const std::string data = pattern(total);
        CountingStream target;
        {
            TWPWriteBuffer buffer(target);
            std::int64_t at = 0;
            for (const std::int64_t n : sizes) {
                EXPECT_EQ(buffer.Write(data.data() + at, n), n);
                at += n;
            }
            EXPECT_TRUE(buffer.Flush());
        }
        EXPECT_EQ(target.AsString(), data) << testing::PrintToString(sizes);
        // Read after the buffer is gone, so a write made by its destructor counts. For {C - 1, 1,
        // 1} the total is C + 1 and at most 3 writes may arrive.
        EXPECT_LE(target.writes, total / C + 2) << testing::PrintToString(sizes);
    }
    // What is still held when the buffer goes reaches the target as well.
    TMemoryStream target;
    {
        TWPWriteBuffer buffer(target);
        buffer.Write("abc", 3);
    }
    EXPECT_EQ(target.AsString(), "abc");
}

TEST(WriteBuffer, PositionReadsAndSeeksSeeTheHeldBytes) {
    TMemoryStream target;
    target.WriteString("ab");
    TWPWriteBuffer buffer(target);
    EXPECT_EQ(buffer.Write("cdef", 4), 4);
    // 2 bytes already in the target plus 4 written through the buffer.
    EXPECT_EQ(buffer.Position(), 6);
    EXPECT_EQ(buffer.Size(), 6);
    buffer.SetPosition(2);
    char two[2] = {};
    EXPECT_EQ(buffer.Read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "cd");
    EXPECT_EQ(buffer.Write("XY", 2), 2);   // lands after what was read
    EXPECT_EQ(buffer.Position(), 6);
    buffer.SetSize(5);
    // "XY" replaced "ef", giving "abcdXY", and the cut to 5 drops the Y. No Flush comes before
    // this check, so SetSize itself must have passed on the held bytes.
    EXPECT_EQ(target.AsString(), "abcdX");
    EXPECT_TRUE(buffer.Flush());
}

TEST(WriteBuffer, AShortBlockFailsThatWriteAndEveryLaterOne) {
    constexpr std::int64_t piece = 1000;
    const std::string data = pattern(3 * C);
    // Every limit is below 3 * C, so the target always runs out. With 3 * C - 1 a single byte is
    // missing, and the failure may surface only in the Flush after the loop.
    for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{10}, C - 1, C, C + 1, 2 * C + 3, 3 * C - 1}) {
        TLimitedStream target(limit);
        TWPWriteBuffer buffer(target);
        std::int64_t accepted = 0;
        bool failed = false;
        for (std::int64_t at = 0; at < 3 * C; at += piece) {
            const std::int64_t n = std::min(piece, 3 * C - at);
            const std::int64_t w = buffer.Write(data.data() + at, n);
            if (failed) {
                EXPECT_EQ(w, 0) << limit << ": nothing is taken after a failure";
            } else if (w == n) {
                accepted += n;
            } else {
                failed = true;
            }
        }
        EXPECT_FALSE(buffer.Flush()) << limit;
        EXPECT_TRUE(buffer.Failed());
        EXPECT_EQ(target.AsString(), data.substr(0, static_cast<std::size_t>(limit))) << limit;
        // The writer hears of the failure within one buffer of where the target stopped.
        EXPECT_GE(accepted, limit) << limit;
        // With limit 0, fewer than C bytes may be accepted: the write that makes the first block
        // leave must already report the failure.
        EXPECT_LT(accepted, limit + C) << limit;
    }
}

}  // namespace
