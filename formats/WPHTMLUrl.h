// File names in URL attributes of written pages (SRC of pictures and sounds).
//
// A page declares no character set, so a browser reads raw bytes above 127 with whatever
// code page it guesses, and "#", "?" and "%" would change what a relative URL names. A file
// name is therefore written with those bytes percent-encoded (UTF-8 from the file system
// stays UTF-8 in the URL, which is what browsers and servers expect), and the HTML reader
// decodes "%XX" again when the value names a local file. A value that is already a URL
// (it starts with a scheme such as "http:") keeps its "%", "#" and "?".
#pragma once

#include <string>
#include <string_view>

// True when the value starts with a URL scheme of two or more characters and ":"; a single
// letter before ":" is a drive, so "C:\a.bmp" is a file name.
bool WPHTMLHasUrlScheme(std::string_view value);

// The text of a quoted URL attribute for a file name (or a URL): control bytes, blanks, the
// double quote, the angle brackets and bytes above 127 as %XX, and for a file name also "%",
// "#" and "?"; "&" as "&amp;". (A "&quot;" would be read back as the end of the value.)
// Names of letters, digits and the other printable ASCII characters come out as they were.
std::string WPHTMLFileUrlValue(std::string_view fileName);

// The file name a decoded URL attribute value names: without a scheme, each "%" with two
// hexadecimal digits becomes its byte ("%00" and a "%" without two digits stay as they are);
// a URL with a scheme is returned unchanged.
std::string WPHTMLUrlFileName(std::string_view value);
