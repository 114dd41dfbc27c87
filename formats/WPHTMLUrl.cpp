/*
 * Turns file names into percent-encoded attribute values and back, both directions first asking
 * the same scheme test, because a value that already is a URL keeps its own escapes.
 */
#include "formats/WPHTMLUrl.h"

namespace {

constexpr char upperHex[] = "0123456789ABCDEF";

bool isAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

}  // namespace

bool WPHTMLHasUrlScheme(std::string_view value) {
    if (value.empty() || !isAlpha(static_cast<unsigned char>(value[0]))) return false;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // A single letter before the colon is taken for a drive, so "C:\a" counts as a file name
        // while "ab:" has a scheme.
        if (c == ':') return i >= 2;
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

std::string WPHTMLFileUrlValue(std::string_view fileName) {
    const bool url = WPHTMLHasUrlScheme(fileName);
    std::string out;
    out.reserve(fileName.size());
    for (const char ch : fileName) {
        const auto c = static_cast<unsigned char>(ch);
        // In a plain name %, # and ? are literal, so "a#1" becomes "a%231"; in a URL they are
        // syntax and stay.
        const bool encode = c <= ' ' || c >= 127 || c == '"' || c == '<' || c == '>' ||
                            (!url && (c == '%' || c == '#' || c == '?'));
        if (encode) {
            out += '%';
            out += upperHex[c >> 4];
            out += upperHex[c & 0xF];
            continue;
        }
        if (c == '&') out += "&amp;";
        else out += ch;
    }
    return out;
}

std::string WPHTMLUrlFileName(std::string_view value) {
    if (WPHTMLHasUrlScheme(value)) return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int hi = hexDigit(value[i + 1]), lo = hexDigit(value[i + 2]);
            // "%2F" gives 2 and 15, hence byte 47; "%00" stays as text rather than becoming a NUL,
            // and so does a malformed "%G1".
            if (hi >= 0 && lo >= 0 && (hi | lo) != 0) {
                out += static_cast<char>(hi << 4 | lo);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}
