// The window-free half of publishing a page: the line-by-line post-processor that turns the
// HTML writer's output into the published page with its colour and sound tag lines, the
// scans that read those tags back, and the name helpers the main window's save, open and
// preview commands use. Names may carry "/" or "\" as separators.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/EncryptIt.h"
#include "platform/core/Types.h"

// The text after the last "." of the file-name part, in capitals; "" when there is none.
std::string getExtension(const std::string& name);
// Up to and including the last separator; "" when there is none or the path ends in one.
std::string getPathname(const std::string& path);
// The text after the last separator; the whole path when it holds none.
std::string getFilename(const std::string& path);
bool IsFilenameOnly(const std::string& name);

// "#RRGGBB" of a colour value whose low byte is red.
std::string ColorToHTML(TColor c);
// The first "<...>" of a line, trimmed; the trimmed line when it has no "<" or no ">"; ""
// when the first ">" stands before the first "<".
std::string firstTAG(const std::string& line);
// Blanks outside tags become "&nbsp;"; the result is trimmed.
std::string convertSpace(const std::string& s);

// The tag lines as they stand in the page: "<" + hex of the enciphered text + ">".
std::string ColourTagLine(TColor c, const TCipherSettings& cs = CipherSettings());
std::string SoundTagLine(const std::string& bareName, const TCipherSettings& cs = CipherSettings());
// The embed line; the name is written as a file URL (formats/WPHTMLUrl), since the page
// declares no character set.
std::string EmbedLine(const std::string& bareName);

// Rewrites the writer's lines one at a time. A memo's lines (inside a TEXTAREA) are kept
// as they are, so publishing never changes what the user typed into it.
class TPagePostProcessor {
public:
    TColor Color = 0xFFFFFF;
    bool SoundOn = false;
    std::string SoundName;   // full path or bare name; the page gets its bare name
    TCipherSettings Cipher = CipherSettings();

    std::string toHTMLformat(const std::string& line);

private:
    std::string processLine(const std::string& line) const;
    bool FInTextArea = false;
};

// Reads `tempFile` (the writer's page) line by line through the post-processor and writes
// the result as `target` through a temporary file and a rename: a failure at any point
// raises and leaves the old target as it was.
void PublishPage(const std::string& tempFile, const std::string& target, TPagePostProcessor& processor);

// The colour of a page's colour tag; white when the page has none or its value is not a
// colour (0..16777215).
TColor RestoreBGColor(const std::string& fileName, const TCipherSettings& cs = CipherSettings());
// The bare name of a page's sound; none when the page has no sound tag or its name is not
// fit to be a file beside the page.
std::optional<std::string> RestoreORVSound(const std::string& fileName, const TCipherSettings& cs = CipherSettings());

// True when `target`'s directory is one of `dirs` or lies below one, after resolving ".",
// ".." and symbolic links of both.
bool IsInRefusedDirectory(const std::string& target, const std::vector<std::string>& dirs);
