// Time: the wall clock with the platform's short date and time formats, and a monotonic
// millisecond count that never wraps. Code asks Clock(); tests install a manual clock.
#pragma once

#include <cstdint>
#include <string>

// Local wall time.
struct TDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0;
    friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() = 0;
    // Milliseconds since an arbitrary start; never goes back and, at 64 bits, never wraps.
    // Compare elapsed times (later - earlier), never a count with a deadline in 32 bits.
    virtual std::uint64_t TickCount() = 0;
    // The platform's short formats, as code-page text.
    virtual std::string ShortDate(const TDateTime& t) = 0;
    virtual std::string ShortTime(const TDateTime& t) = 0;
};

// The system clock (the user's locale formats) unless another is installed.
TClock& Clock();
// Installs c (nullptr: the system clock again) and answers the one it replaces (nullptr for
// the system clock).
TClock* SetClock(TClock* c);

inline TDateTime Now() { return Clock().Now(); }
inline std::uint64_t GetTickCount64() { return Clock().TickCount(); }
inline std::string DateToStr(const TDateTime& t) { return Clock().ShortDate(t); }
inline std::string TimeToStr(const TDateTime& t) { return Clock().ShortTime(t); }
