/*
 * Checks the clock, random numbers, the event loop and timers, using fakes that take over by being
 * constructed. The order of declarations matters: the timer service comes before the timers it
 * drives and so outlives them. Manual time moves through Advance, and passing the clock along
 * keeps a handler's reading in step with the tick being delivered.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/testing/FakeServices.h"

TEST(Clock, AnInstalledClockAnswersUntilItGoes) {
    const std::uint64_t before = GetTickCount64();
    {
        // Starts 256 ticks short of 2^32, so advancing by 499 ends 243 past it. A tick count cut
        // to 32 bits would make the difference below go wrong.
        wptest::TManualClock clock({2024, 3, 7, 9, 5, 0, 0}, 0xFFFFFF00ull);
        EXPECT_EQ(DateToStr(Now()), "07/03/2024");
        EXPECT_EQ(TimeToStr(Now()), "09:05");
        const std::uint64_t first = GetTickCount64();
        clock.Advance(499);   // past 2^32: elapsed times stay right
        EXPECT_EQ(GetTickCount64() - first, 499u);
    }
    // The system clock again: it never goes back.
    EXPECT_GE(GetTickCount64(), before);
    EXPECT_LT(GetTickCount64(), 0xFFFFFF00ull);
    const TDateTime now = Now();
    EXPECT_GE(now.Year, 2024);
    EXPECT_FALSE(DateToStr(now).empty());
    EXPECT_EQ(TimeToStr({2024, 1, 1, 7, 4, 0, 0}), "07:04");
}

TEST(Random, CoversItsWholeRangeAndRepeatsForASeed) {
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_EQ(Random(1), 0);
    RandSeed(42);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int r = Random(15);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 15);
        first.push_back(r);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 15u);
    RandSeed(42);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random(15), first[static_cast<std::size_t>(i)]);
    Randomize();
}

TEST(EventLoop, KeysMessagesAndBeepsGoToTheInstalledHandlers) {
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));
    ProcessMessages();   // nothing installed: nothing happens
    MessageBeep(0);
    {
        wptest::TFakeEventLoop loop;
        EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
        // Esc goes down while pending events run, as a key press would arrive.
        loop.OnProcessMessages = [&] { loop.SetKeyDown(VK_ESCAPE, true); };
        ProcessMessages();
        EXPECT_EQ(loop.MessagesProcessed, 1);
        // The high bit means the key is down at this moment; the mask leaves out the other bits of
        // the state.
        EXPECT_TRUE(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
        EXPECT_FALSE(IsKeyDown(VK_SHIFT));
        MessageBeep(0);
        MessageBeep(0);
        EXPECT_EQ(loop.Beeps, 2);
    }
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));
}

TEST(Timer, TicksAsManualTimeGoesBy) {
    wptest::TManualTimerService service;
    wptest::TManualClock clock;
    TComponentPtr<TComponent> form(TComponent::Create<TComponent>(nullptr));
    auto* timer = TComponent::Create<TTimer>(form.get());
    std::vector<std::uint64_t> ticks;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ticks.push_back(clock.TickCount());
    };
    timer->SetInterval(10);
    const std::uint64_t start = clock.TickCount();
    // 35 covers three intervals of 10 and leaves 5 over. The clock is moved to each due time
    // before the handler runs, so the recorded counts are exact.
    service.Advance(35, &clock);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{start + 10, start + 20, start + 30}));

    // Switched off from its own handler: no further tick.
    ticks.clear();
    timer->OnTimer = [&](TObject*) {
        ticks.push_back(0);
        timer->SetEnabled(false);
    };
    service.Advance(100);
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_EQ(service.Running(), 0);
    timer->SetEnabled(true);
    EXPECT_EQ(service.Running(), 1);
    timer->SetInterval(0);   // no interval: stopped
    EXPECT_EQ(service.Running(), 0);
    // The timer stayed enabled while its interval was 0, so a new interval starts it again without
    // SetEnabled.
    timer->SetInterval(5);
    EXPECT_EQ(service.Running(), 1);

    // A timer goes with its owner and stops.
    form.reset();
    EXPECT_EQ(service.Running(), 0);
    // Runs time on after the timer is destroyed, which would reach a dangling pointer if the
    // service still listed it.
    service.Advance(100);
}

TEST(Timer, ANewIntervalOrSwitchingOnAgainCountsFromTheChange) {
    wptest::TManualTimerService service;
    wptest::TManualClock clock;
    TComponentPtr<TTimer> timer(TComponent::Create<TTimer>(nullptr));
    std::vector<std::uint64_t> ticks;
    timer->OnTimer = [&](TObject*) { ticks.push_back(clock.TickCount()); };
    timer->SetInterval(10);
    const std::uint64_t start = clock.TickCount();
    service.Advance(25, &clock);   // ticks at 10 and 20
    timer->SetInterval(50);        // at 25: next tick at 75, not at 30 or 50
    service.Advance(60, &clock);   // to 85
    timer->SetEnabled(false);      // at 85
    service.Advance(100, &clock);  // to 185: nothing
    timer->SetEnabled(true);       // at 185: next tick at 235
    // After 235 the next tick is due at 285, one past the end of this step.
    service.Advance(99, &clock);   // to 284: 235 only
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{start + 10, start + 20, start + 75, start + 235}));
}

TEST(Timer, ATimerFreedByItsOwnHandlerStopsCleanly) {
    wptest::TManualTimerService service;
    TTimer* timer = TComponent::Create<TTimer>(nullptr);
    timer->SetInterval(10);
    int calls = 0;
    timer->OnTimer = [&](TObject*) {
        ++calls;
        TComponent::Free(timer);
    };
    // Five intervals go by, but the first tick frees the timer; the service may not touch it again
    // or schedule another.
    service.Advance(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(service.Running(), 0);
}
