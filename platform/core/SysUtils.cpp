/*
 * Scales integers, converts doubles to integers, and compares, trims, prints and parses byte
 * strings. Numbers that are malformed or out of range are answered with a fallback value, a limit
 * or nullopt; StrToInt alone turns them into an exception. CompareText carries SameText and
 * StrLIComp. TryStrToInt wants the whole string to be a number and serves StrToInt and
 * StrToIntDef, while parseDecimalSaturating reads digits out of longer text.
 */
#include "platform/core/SysUtils.h"

#include <cfenv>
#include <cmath>

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) noexcept {
    if (c == 0) return -1;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    std::int64_t q = p / c;
    std::int64_t r = p % c;
    // Round half away from zero: compare twice the remainder with the divisor.
    std::int64_t r2 = r < 0 ? -r : r;
    std::int64_t c2 = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // MulDiv(7, 1, 2) has quotient 3 and remainder 1; twice 1 reaches 2, so the answer is 4, and
    // with -7 it is -4. The sign is taken from the operands because a quotient of 0 carries none.
    if (2 * r2 >= c2) {
        bool negative = (p < 0) != (c < 0);
        q += negative ? -1 : 1;
    }
    if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min()) return -1;
    return static_cast<std::int32_t>(q);
}

std::int64_t mulDiv64(std::int64_t a, std::int64_t b, std::int64_t c) noexcept {
    if (c == 0) return 0;
    // The product of two 64-bit values can need 128 bits, so the range is checked only after the
    // division.
    __int128 p = static_cast<__int128>(a) * b / c;
    if (p > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (p < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(p);
}

// 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values from 9.2e18 outward give the 64-bit limits,
// because casting a double that does not fit is undefined.
std::int64_t Round(double x) noexcept {
    // nearbyint honours the rounding mode; the default mode is to-nearest-even.
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(x);
    if (saved != FE_TONEAREST) std::fesetround(saved);
    if (!(r == r)) return 0;
    if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::int64_t Trunc(double x) noexcept {
    if (!(x == x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (auto& ch : r) ch = static_cast<char>(UpCaseByte(static_cast<unsigned char>(ch)));
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (auto& ch : r) ch = static_cast<char>(LowCaseByte(static_cast<unsigned char>(ch)));
    return r;
}

int CompareText(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned bytes put codes above 127 after ASCII. When one string is a prefix of the
        // other, the shorter comes first.
        int ca = UpCaseByte(static_cast<unsigned char>(a[i]));
        int cb = UpCaseByte(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int StrLIComp(std::string_view a, std::string_view b, std::size_t n) noexcept {
    return CompareText(a.substr(0, n), b.substr(0, n));
}

// Without the cast, codes above 127 would be negative where char is signed, and would be trimmed
// as blanks.
static bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isTrimmed(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && isTrimmed(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

std::string IntToHex(std::uint64_t v, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    // Running the body before the test gives 0 its one digit. IntToHex(10, 4) makes "A" and then
    // pads it to "000A".
    do {
        r.insert(r.begin(), hex[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), '0');
    return r;
}

std::optional<std::int32_t> parseDecimalSaturating(std::string_view s, std::size_t& pos, bool allowSign) noexcept {
    std::size_t i = pos;
    bool negative = false;
    if (allowSign && i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
    std::int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Accumulation stops once v passes 2147483648, which keeps it well within 64 bits, but the
        // remaining digits are still consumed. "99999999999" stops at 9999999999 and answers
        // 2147483647.
        if (v <= 0x7FFFFFFFLL + 1) v = v * 10 + (s[i] - '0');
        ++i;
    }
    // pos moves only on success, so a sign without digits leaves it where it was.
    pos = i;
    if (negative) v = -v;
    return saturate<std::int32_t>(v);
}

std::optional<std::int32_t> TryStrToInt(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size()) return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // 2147483648 is let through here because "-2147483648" is valid; the range check below
        // refuses it when positive.
        if (v > 0x80000000LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::int32_t StrToInt(std::string_view s) {
    auto v = TryStrToInt(s);
    if (!v) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return *v;
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t def) noexcept {
    auto v = TryStrToInt(s);
    return v ? *v : def;
}
