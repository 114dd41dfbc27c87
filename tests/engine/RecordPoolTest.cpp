// Paragraph and line records from the model's slot pools: live records never share memory,
// however records are freed and made again, and a freed record is no longer readable in
// builds with AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/WPRtfRecords.h"
#include "engine/WPSanitizer.h"

namespace {

// Several chunks' worth of records, every second one freed and made again: each live record
// keeps what was written into it, and no two share an address.
template <class R, class Mark, class Check>
void churn(Mark mark, Check check) {
    // More than the sanitizer build keeps freed slots waiting, so slots are reused there too.
    constexpr int count = 40000;
    std::vector<R*> live;
    for (int i = 0; i < count; ++i) {
        live.push_back(new R{});
        mark(*live.back(), i);
    }
    for (int i = 0; i < count; i += 2) {
        delete live[static_cast<std::size_t>(i)];
        live[static_cast<std::size_t>(i)] = nullptr;
    }
    for (int i = 0; i < count; i += 2) {
        live[static_cast<std::size_t>(i)] = new R{};
        mark(*live[static_cast<std::size_t>(i)], count + i);
    }
    std::set<const void*> seen;
    for (int i = 0; i < count; ++i) {
        const R* r = live[static_cast<std::size_t>(i)];
        EXPECT_TRUE(seen.insert(r).second) << i;
        EXPECT_TRUE(check(*r, i % 2 == 0 ? count + i : i)) << i;
    }
    for (R* r : live) delete r;
}

TEST(RecordPool, LiveLinesKeepTheirContents) {
    churn<TLine>(
        [](TLine& l, int v) {
            l.Y = v;
            l.Length = static_cast<std::uint16_t>(v);
            l.JustifyRemainder = static_cast<std::uint16_t>(v * 7);
            l.Text = NewLineText(4);
            l.Text[0] = static_cast<unsigned char>(v);
        },
        [](const TLine& l, int v) {
            return l.Y == v && l.Length == static_cast<std::uint16_t>(v) &&
                   l.JustifyRemainder == static_cast<std::uint16_t>(v * 7) && l.Text &&
                   l.Text[0] == static_cast<unsigned char>(v);
        });
}

TEST(RecordPool, LiveParagraphsKeepTheirContents) {
    churn<TParagraph>(
        [](TParagraph& p, int v) {
            p.Number = static_cast<std::uint32_t>(v);
            p.IndentLeft = -v;
            p.ParAttr.Tag = static_cast<std::uint16_t>(v);
        },
        [](const TParagraph& p, int v) {
            return p.Number == static_cast<std::uint32_t>(v) && p.IndentLeft == -v &&
                   p.ParAttr.Tag == static_cast<std::uint16_t>(v);
        });
}

// A copy made with new (as undo makes them) is a record of its own.
TEST(RecordPool, CopiedParagraphIsItsOwnRecord) {
    auto* a = new TParagraph{};
    a->SpaceAfter = 77;
    auto* b = new TParagraph(*a);
    a->SpaceAfter = 1;
    EXPECT_NE(a, b);
    EXPECT_EQ(b->SpaceAfter, 77);
    delete a;
    delete b;
}

#ifdef WP_ASAN
TEST(RecordPoolDeathTest, ReadingAFreedLineIsReported) {
    EXPECT_DEATH(
        {
            TLine* l = new TLine{};
            l->Length = 3;
            TLine* volatile gone = l;
            delete l;
            volatile int n = gone->Length;
            (void)n;
        },
        "AddressSanitizer");
}
#endif

}  // namespace
