/*
 * Reads wall time and elapsed time from two separate POSIX clocks and formats dates through the C
 * library. Clock() picks the installed clock or else a system clock built on first use. The
 * installed pointer is borrowed, so its owner must keep it alive until it is replaced.
 */
#include "platform/core/Clock.h"

#include <ctime>

#include "platform/core/CodePage.h"

namespace {

class TSystemClock : public TClock {
public:
    TDateTime Now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        // struct tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1;
        // format() reverses both shifts.
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
    }
    std::uint64_t TickCount() override {
        timespec ts{};
        // Setting the wall clock does not move this one; 12 s and 345678901 ns give 12345.
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
    }
    std::string ShortDate(const TDateTime& t) override { return format(t, "%x"); }
    std::string ShortTime(const TDateTime& t) override { return format(t, "%H:%M"); }

private:
    // strftime follows the process locale (set from the user's by the GUI's start-up); its
    // text is UTF-8, model text is code-page bytes.
    static std::string format(const TDateTime& t, const char* pattern) {
        tm v{};
        v.tm_year = t.Year - 1900;
        v.tm_mon = t.Month - 1;
        v.tm_mday = t.Day;
        v.tm_hour = t.Hour;
        v.tm_min = t.Minute;
        v.tm_sec = t.Second;
        v.tm_isdst = -1;
        char buf[128];
        // A result that does not fit gives n = 0 and so an empty string.
        const std::size_t n = std::strftime(buf, sizeof buf, pattern, &v);
        return Utf8ToCodePage(std::string_view(buf, n));
    }
};

TSystemClock& systemClock() {
    static TSystemClock c;
    return c;
}

TClock* installed = nullptr;

}  // namespace

TClock& Clock() { return installed ? *installed : systemClock(); }

TClock* SetClock(TClock* c) {
    TClock* old = installed;
    installed = c;
    return old;
}
