/*
 * Turns the HTML writer's page into the published one and reads back the settings stored in it.
 * PublishPage feeds the temporary page line by line to a TPagePostProcessor, whose only memory
 * between lines is whether a TEXTAREA is open; colour and sound enter at the HTML line as
 * enciphered tag lines. RestoreBGColor and RestoreORVSound later search a page for those lines, so
 * both sides must agree on key, marker text and cipher settings.
 */
#include "app/ORVPublish.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#include "formats/WPHTMLUrl.h"
#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TextFile.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

const char ColourMarker[] = "<ORVCOLOR=";
const char SoundMarker[] = "<ORVSOUND=";

// The value after `marker` in one tag line, by the page's own rule: the text between the
// brackets deciphered, trimmed and bracketed again. The hex form is tried first; a line
// that does not decode to the marker is read in the raw form as older pages wrote it.
std::optional<std::string> tagValue(const std::string& line, std::uint16_t key, const std::string& marker,
                                    const TCipherSettings& cs) {
    if (line.size() < 2) return std::nullopt;
    const std::string inner = line.substr(1, line.size() - 2);
    auto scan = [&](const std::string& cipher) -> std::optional<std::string> {
        // The marker starts with an opening bracket, which the enciphered text lacks, so brackets
        // are put back before the search: ORVCOLOR=255 in brackets leaves 255 once the marker and
        // the last character are cut.
        const std::string text = "<" + Trim(DecryptString(cipher, key, cs)) + ">";
        const auto at = text.find(marker);
        if (at == std::string::npos) return std::nullopt;
        std::string value = Trim(text.substr(at + marker.size()));
        if (!value.empty()) value.pop_back();   // the ">"
        return value;
    };
    std::string bytes;
    if (HexDecode(inner, bytes)) {
        if (auto v = scan(bytes)) return v;
    }
    // Reached also when the hex decoded but held no marker, since a raw line may happen to consist
    // of hex digits.
    return scan(inner);
}

std::optional<std::string> scanFile(const std::string& fileName, std::uint16_t key, const std::string& marker,
                                    const TCipherSettings& cs) {
    TTextFile f;
    f.Reset(fileName);
    while (!f.Eof()) {
        if (auto v = tagValue(f.ReadLn(), key, marker, cs)) return v;
    }
    return std::nullopt;
}

bool containsNoCase(const std::string& s, const char* what) {
    return UpperCase(s).find(what) != std::string::npos;
}

std::filesystem::path canonicalDir(const std::string& p) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and normalises the rest, so a
    // page not saved yet can be checked; on an error links stay unresolved.
    auto c = std::filesystem::weakly_canonical(std::filesystem::path(p), ec);
    if (ec) c = std::filesystem::absolute(std::filesystem::path(p)).lexically_normal();
    return c;
}

}  // namespace

std::string getExtension(const std::string& name) {
    const std::string ext = ExtractFileExt(name);
    return ext.empty() ? std::string() : UpperCase(ext.substr(1));
}

std::string getPathname(const std::string& path) {
    if (path.empty() || isSeparator(path.back())) return {};
    return ExtractFilePath(path);
}

std::string getFilename(const std::string& path) { return ExtractFileName(path); }

bool IsFilenameOnly(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

std::string ColorToHTML(TColor c) {
    // The low byte is red, so the hex text reads blue, green, red and its pairs are taken from the
    // end: 0x0000FF gives 0000FF and then #FF0000. The mask keeps it to six digits.
    const std::string bgr = IntToHex(c & 0xFFFFFF, 6);
    return "#" + bgr.substr(4, 2) + bgr.substr(2, 2) + bgr.substr(0, 2);
}

std::string firstTAG(const std::string& line) {
    const auto lt = line.find('<'), gt = line.find('>');
    if (lt == std::string::npos || gt == std::string::npos) return Trim(line);
    if (gt < lt) return {};
    return Trim(line.substr(lt, gt - lt + 1));
}

std::string convertSpace(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 16);
    bool inTag = false;
    for (char ch : s) {
        if (ch == '<') inTag = true;
        if (ch == '>') {
            inTag = false;
            out += ch;
            continue;
        }
        if (!inTag && ch == ' ')
            out += "&nbsp;";
        else
            out += ch;
    }
    return Trim(out);
}

std::string ColourTagLine(TColor c, const TCipherSettings& cs) {
    return "<" + HexEncode(EncryptString("ORVCOLOR=" + std::to_string(c & 0xFFFFFF), cs.ColourTagKey, cs)) + ">";
}

std::string SoundTagLine(const std::string& bareName, const TCipherSettings& cs) {
    return "<" + HexEncode(EncryptString("ORVSOUND=" + bareName, cs.SoundTagKey, cs)) + ">";
}

std::string EmbedLine(const std::string& bareName) {
    return "<EMBED SRC=\"" + WPHTMLFileUrlValue(bareName) + "\" HIDDEN=TRUE AUTOSTART=\"TRUE\" LOOP=\"TRUE\">";
}

std::string TPagePostProcessor::toHTMLformat(const std::string& line) {
    if (FInTextArea) {
        if (containsNoCase(line, "</TEXTAREA")) FInTextArea = false;
        return line;
    }
    // What follows a memo's opening tag is the memo's own text.
    const auto memo = UpperCase(line).find("<TEXTAREA");
    if (memo != std::string::npos) {
        const std::string rest = line.substr(memo);
        // A memo may open and close on one line, and then the next line is processed as usual.
        // Only the text ahead of the memo goes through processLine here.
        FInTextArea = !containsNoCase(rest, "</TEXTAREA");
        return processLine(line.substr(0, memo)) + rest;
    }
    return processLine(line);
}

std::string TPagePostProcessor::processLine(const std::string& line) const {
    const std::string tag = Trim(UpperCase(firstTAG(line)));
    std::string result;
    // For an empty line both searches give npos, which is not less than itself, so the result is
    // empty; PublishPage still writes it as a blank line.
    if (tag.empty()) {
        // A line whose first ">" comes before its first "<" still holds text: keep it.
        result = line.find('>') < line.find('<') ? Trim(line) : std::string();
    } else if (tag == "<HTML>") {
        const std::string bare = bareFileName(SoundName);
        // One input line becomes several: the tag lines stand ahead of BODY and the embed line
        // after it. The inner line ends are added here, the last one by WriteLn.
        result = "<HTML>\r\n" + ColourTagLine(Color, Cipher) + "\r\n";
        if (SoundOn) result += SoundTagLine(bare, Cipher) + "\r\n";
        result += "<BODY BGCOLOR=" + ColorToHTML(Color) + ">";
        if (SoundOn) result += "\r\n" + EmbedLine(bare);
    } else if (tag == "<P>" || tag.compare(0, 8, "<P ALIGN") == 0) {
        // Blanks are preserved for paragraph lines only; a PRE line, for example, matches neither
        // test and is just trimmed.
        result = convertSpace(Trim(line));
    } else if (tag == "</HTML>") {
        result = "</BODY>\r\n</HTML>";
    } else {
        result = Trim(line);
    }
    return Trim(result);
}

void PublishPage(const std::string& tempFile, const std::string& target, TPagePostProcessor& processor) {
    TTextFile in;
    in.Reset(tempFile);
    atomicReplace(target, [&](TStream& stream) {
        TTextFile out;
        out.Rewrite(stream);
        while (!in.Eof()) out.WriteLn(processor.toHTMLformat(in.ReadLn()));
        // Closed inside the callback, while the stream it writes to still exists and before the
        // result is reported as complete.
        out.Close();
        return true;
    });
    in.Close();
}

TColor RestoreBGColor(const std::string& fileName, const TCipherSettings& cs) {
    const auto value = scanFile(fileName, cs.ColourTagKey, ColourMarker, cs);
    if (!value) return 0xFFFFFF;
    const auto n = TryStrToInt(*value);
    if (!n || *n < 0 || *n > 0xFFFFFF) return 0xFFFFFF;
    return *n;
}

std::optional<std::string> RestoreORVSound(const std::string& fileName, const TCipherSettings& cs) {
    const auto value = scanFile(fileName, cs.SoundTagKey, SoundMarker, cs);
    if (!value) return std::nullopt;
    // The directory part of a stored name is dropped first, so only the last part has to pass the
    // check; a refused name counts as no sound.
    std::string bare = bareFileName(*value);
    if (!isSafeFileName(bare)) return std::nullopt;
    return bare;
}

bool IsInRefusedDirectory(const std::string& target, const std::vector<std::string>& dirs) {
    const std::filesystem::path dir = canonicalDir(target).parent_path();
    for (const std::string& d : dirs) {
        const std::filesystem::path refused = canonicalDir(d);
        auto r = refused.begin(), t = dir.begin();
        // Paths are compared element by element, not as text: with /opt/app refused, /opt/app/x is
        // inside but /opt/app2 is not. Using up the refused path first means the target's
        // directory is the same or deeper.
        for (; r != refused.end() && t != dir.end() && *r == *t; ++r, ++t) {
        }
        // An empty last element comes from a trailing separator.
        if (r == refused.end() || (std::next(r) == refused.end() && r->empty())) return true;
    }
    return false;
}
