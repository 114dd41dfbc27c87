// Exceptions, exact arithmetic and the small string helpers the engine leans on.
// Text is cp874 bytes in std::string; case folding touches ASCII only.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- exceptions

// Base of every failure the program raises. The message is code-page bytes, unchanged.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    void SetMessage(std::string m) { FMessage = std::move(m); }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

#define WP_EXCEPTION(Name, Base)                                    \
    class Name : public Base {                                      \
    public:                                                         \
        using Base::Base;                                           \
    }

WP_EXCEPTION(EConvertError, Exception);     // failed conversion, cannot assign
WP_EXCEPTION(EClassNotFound, Exception);    // class name not registered
WP_EXCEPTION(EComponentError, Exception);   // duplicate component name and the like
WP_EXCEPTION(EInOutError, Exception);       // text-file input and output
WP_EXCEPTION(EStringListError, Exception);  // list index out of bounds, duplicates, sorted-list misuse
WP_EXCEPTION(EStreamError, Exception);
WP_EXCEPTION(EReadError, EStreamError);
WP_EXCEPTION(EWriteError, EStreamError);
WP_EXCEPTION(EFOpenError, EStreamError);
WP_EXCEPTION(EFCreateError, EStreamError);
WP_EXCEPTION(EInvalidGraphic, Exception);
WP_EXCEPTION(EPrinter, Exception);

#undef WP_EXCEPTION

// ---------------------------------------------------------------- arithmetic

// (a * b) / c with a 64-bit product, rounded to nearest with halves away from zero.
// Answers -1 for a zero divisor or a result outside 32 bits, as the system's MulDiv does.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) noexcept;

// The same in 64 bits, truncating toward zero and saturating; for scroll positions and
// other products that can leave 32 bits. Zero divisor answers 0.
std::int64_t mulDiv64(std::int64_t a, std::int64_t b, std::int64_t c) noexcept;

// Nearest integer, halves to even (banker's rounding), as the Pascal Round does.
std::int64_t Round(double x) noexcept;
// Toward zero.
std::int64_t Trunc(double x) noexcept;

// Pascal div/mod are C++ '/' and '%'; a remainder that is never negative:
constexpr std::int64_t posMod(std::int64_t a, std::int64_t b) noexcept {
    return b == 0 ? 0 : ((a % b) + b) % b;
}

// Saturating narrowing into a record field of type T.
template <typename T>
constexpr T saturate(std::int64_t v) noexcept {
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Sum that saturates at the 32-bit limits instead of overflowing.
constexpr std::int32_t addSat32(std::int64_t a, std::int64_t b) noexcept {
    return saturate<std::int32_t>(a + b);
}

// ---------------------------------------------------------------- strings

std::string UpperCase(std::string_view s);   // ASCII a-z only
std::string LowerCase(std::string_view s);   // ASCII A-Z only
constexpr unsigned char UpCaseByte(unsigned char c) noexcept { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
constexpr unsigned char LowCaseByte(unsigned char c) noexcept { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// ASCII case-insensitive comparison: <0, 0, >0; after folding, byte order.
int CompareText(std::string_view a, std::string_view b) noexcept;
bool SameText(std::string_view a, std::string_view b) noexcept;
// First n bytes compared without regard to ASCII case.
int StrLIComp(std::string_view a, std::string_view b, std::size_t n) noexcept;

std::string Trim(std::string_view s);        // removes codes 0..32 at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string IntToStr(std::int64_t v);
std::string IntToHex(std::uint64_t v, int digits);  // upper case, at least `digits` digits

// Optional leading blanks and sign, decimal digits, nothing after. No "$" hex.
std::optional<std::int32_t> TryStrToInt(std::string_view s) noexcept;
std::int32_t StrToInt(std::string_view s);                 // raises EConvertError
std::int32_t StrToIntDef(std::string_view s, std::int32_t def) noexcept;

// Reads a run of decimal digits at s[pos] (after an optional sign when allowSign), advancing
// pos; the value saturates at the 32-bit limits. Answers nullopt when no digit is there.
std::optional<std::int32_t> parseDecimalSaturating(std::string_view s, std::size_t& pos, bool allowSign = true) noexcept;
