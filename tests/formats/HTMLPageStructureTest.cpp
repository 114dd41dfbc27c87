// What reads the writer's pages relies on: the line structure that the page publisher
// post-processes line by line, and sound HTML that a browser's parser takes as meant.
#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CodePage.h"
#include "tests/formats/HTMLTestPages.h"

namespace {

using namespace htmlpages;

// Works from one CR LF pair to the next, so n pairs give n + 1 entries: "a\r\nb" gives "a" and
// "b". A page that ends in CR LF yields a last empty entry, which the check on the last line
// depends on. A lone CR or LF doesn't split and stays inside its entry.
std::vector<std::string> splitLines(const std::string& page) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = page.find("\r\n", from);
        lines.push_back(page.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return lines;
        from = at + 2;
    }
}

struct Tag {
    std::string text;   // "<...>"
    std::string name;   // lower case, "/p" for a closing tag
    // Index of the "<" in the line. Added to the length of text it gives the index just after the
    // tag, which is how callers find text between two tags.
    std::size_t pos;
};

// Expects a lower case name with the slash of a closing tag already taken off. Names not listed,
// "br" among them, count as inline.
bool isBlockName(const std::string& n) {
    static const char* names[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "ol", "ul", "li",
                                  "table", "tr", "td", "hr"};
    for (const char* b : names)
        if (n == b) return true;
    return false;
}

// Splits a line into tags and text; every "<" must open a tag that closes on the line
// before any other "<", and no ">" may stand outside a tag.
std::vector<Tag> tagsOf(const std::string& line, std::string& text, std::string& error) {
    std::vector<Tag> tags;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        // A tag's own ">" is never met here, because i jumps past the whole tag below. One that is
        // met therefore stands in text.
        if (c == '>') {
            error = "bare > at " + std::to_string(i);
            return tags;
        }
        if (c != '<') {
            text += c;
            ++i;
            continue;
        }
        const std::size_t end = line.find('>', i);
        const std::size_t next = line.find('<', i + 1);
        // The 0 stands for a "<" at the very end of the line. It is no letter, slash or
        // exclamation mark, so the line is reported as an error.
        const char first = i + 1 < line.size() ? line[i + 1] : 0;
        if (end == std::string::npos || (next != std::string::npos && next < end) ||
            !(std::isalpha(static_cast<unsigned char>(first)) || first == '/' || first == '!')) {
            error = "bare < at " + std::to_string(i);
            return tags;
        }
        Tag t{line.substr(i, end - i + 1), "", i};
        // The name runs to the first blank or the closing bracket: "<p ALIGN=right>" gives "p" and
        // "</P>" gives "/p".
        for (std::size_t k = i + 1; k < end && line[k] != ' '; ++k)
            t.name += static_cast<char>(std::tolower(static_cast<unsigned char>(line[k])));
        tags.push_back(t);
        i = end + 1;
    }
    return tags;
}

void expectLineStructure(const std::string& page, const std::string& name) {
    SCOPED_TRACE(name);
    for (const char c : page) {
        // Where char is signed, a byte from 128 up is negative and fails the first comparison;
        // where it is unsigned it fails the second. Either way it is refused.
        ASSERT_TRUE((c >= 32 && c < 127) || c == '\r' || c == '\n') << "plain ASCII only: " << int(c);
    }
    const std::vector<std::string> lines = splitLines(page);
    // The pairs are gone after the split, so a CR or LF still found here stood alone.
    for (const std::string& l : lines) ASSERT_EQ(l.find_first_of("\r\n"), std::string::npos) << "CR LF only";
    // Makes the indexing below valid: i is 1, or 2 after a title, and both exist in three lines.
    // This has to be an ASSERT, which leaves the function.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "<html>");
    EXPECT_EQ(lines.back(), "</html>") << "and no line end after it";
    std::size_t i = 1;
    if (lines[i].rfind("<title>", 0) == 0) {
        // The closing tag is 8 characters long, so it must be the last thing on the line.
        // "<title>T</title>" has 16 characters and the closing tag starts at 8, which leaves 8.
        EXPECT_EQ(lines[i].size() - lines[i].rfind("</title>"), 8u) << "the title has a line of its own";
        ++i;
    }
    EXPECT_EQ(lines[i].rfind("<BASEFONT FACE=\"", 0), 0u);
    EXPECT_EQ(lines[i].back(), '>');

    // Covers the body only: it starts after the BASEFONT line and stops before the final
    // "</html>". That is why an html tag met inside the loop is an error.
    for (std::size_t n = i + 1; n + 1 < lines.size(); ++n) {
        const std::string& line = lines[n];
        SCOPED_TRACE(line);
        std::string text, error;
        const std::vector<Tag> tags = tagsOf(line, text, error);
        ASSERT_EQ(error, "");
        // These flags are declared inside the loop because the rules hold for one line at a time;
        // a block closed on one line says nothing about the next.
        bool textSeen = false, closedBlock = false, inlineSeen = false;
        std::size_t at = 0;
        for (const Tag& t : tags) {
            // The variable at still holds the end of the previous tag here, so it may be moved on
            // only after this test. In "a<b>" the tag is at 1 while at is 0, so text was seen.
            if (t.pos > at) textSeen = true;   // text between the previous tag and this one
            at = t.pos + t.text.size();
            EXPECT_NE(t.name, "html");
            EXPECT_NE(t.name, "/html");
            const bool closing = t.name[0] == '/';
            const bool block = isBlockName(closing ? t.name.substr(1) : t.name);
            // Once a block has closed, only further closing block tags may follow: "</li></ul>"
            // passes, "</p><p>" does not.
            if (closedBlock) {
                EXPECT_TRUE(closing && block) << "a block's closing text ends its line: " << t.text;
            }
            if (block && closing) closedBlock = true;
            if (block && !closing) {
                EXPECT_FALSE(textSeen) << "block markup begins its line: " << t.text;
                // After a rule the next paragraph follows on the same line.
                if (inlineSeen) {
                    EXPECT_EQ(line.rfind("<hr>", 0), 0u) << t.text;
                }
            }
            // Set after the checks, so a tag is judged by what stood before it. A rule is itself
            // block markup and doesn't set the flag.
            if (!block) inlineSeen = true;
            if (t.name == "br") {
                EXPECT_EQ(at, line.size()) << "<br> ends its line";
            }
        }
        if (line.rfind("<p>", 0) == 0 || line.rfind("<p ALIGN=", 0) == 0) {
            const bool ends = line.ends_with("</p>") || line.ends_with("<br>");
            EXPECT_TRUE(ends) << "a paragraph's text stays on its line";
        }
        // Only the text that tagsOf collected is searched, so an ampersand within an attribute
        // value is not examined.
        for (std::size_t k = 0; (k = text.find('&', k)) != std::string::npos; ++k) {
            const std::size_t semi = text.find(';', k);
            ASSERT_NE(semi, std::string::npos) << "& starts an entity";
            const std::string ref = text.substr(k + 1, semi - k - 1);
            // Three names and decimal references are accepted. "&#160;" gives "#160", whose digits
            // are checked from index 1; "&nbsp;" and the hexadecimal "&#xA0;" are refused, and the
            // size test refuses "&#;".
            const bool known = ref == "lt" || ref == "gt" || ref == "amp" ||
                               (ref.size() > 1 && ref[0] == '#' && ref.find_first_not_of("0123456789", 1) == std::string::npos);
            EXPECT_TRUE(known) << ref;
        }
    }
}

TEST(HTMLPageStructure, EveryPageKeepsTheLineContract) {
    for (const PageCase& c : allCases()) {
        auto doc = makeDocument(c);
        expectLineStructure(pageOf(*doc), c.name);
    }
}

// ---------------------------------------------------------------- parsing

void appendUtf8(std::string& out, int u) {
    // Takes values from 0 to 0xFFFF, since three bytes are the longest form written. For example
    // 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | u >> 6);
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | u >> 12);
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// What a reader of the page sees of a paragraph: its characters without the hidden ones,
// the automatic numbers, objects and kept tags, and without the dropped control bytes (a tab
// is a blank). A
// bordered paragraph of the one character 160 is how a rule is kept: it has no text.
std::string visibleText(PTParagraph p) {
    std::string s;
    // The empty result makes the parsing test pass over the rule instead of looking for a block
    // with its text.
    if ((p->BorderSides & brdOn) && p->FirstLine->Str() == "\xA0") return s;
    for (PTLine l = p->FirstLine; l; l = l->Next) {
        for (int i = 0; i < l->Length; ++i) {
            const unsigned char c = l->Text[i];
            const std::uint32_t style = l->Attrs[i].Style;
            if (style & (afsHidden | afsNumbers | afsIsFootnote | afsIsObject)) continue;
            // Has to come before the control character test, which would drop the tab (9) as being
            // below 32.
            if (c == '\t') {   // a tab shows as a blank
                s += ' ';
                continue;
            }
            if (c < 32 || c == 127) continue;   // control characters do not show
            const int u = CodePageToUnicode(c);
            // A negative result means there is no Unicode value to write, and the byte's own value
            // is used in its place.
            appendUtf8(s, u >= 0 ? u : c);
        }
    }
    return s;
}

struct Parsed {
    std::vector<std::string> blockTexts;   // text of p, li, td, h1-h6 in document order
    std::vector<std::string> imageSources;
    std::vector<std::string> errors;
};

// Adds a node before its children and goes on through its siblings, so the lists follow document
// order. A paragraph in a table cell appears twice: within the text of the td and then by itself.
// A null node adds nothing.
void collect(xmlNode* n, Parsed& out) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(n->name);
        if (name == "p" || name == "li" || name == "td" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
            // libxml2 hands out an allocated copy, which is why it is released once the string has
            // been built; the same goes for the attribute value below.
            xmlChar* content = xmlNodeGetContent(n);
            std::string t = content ? reinterpret_cast<const char*>(content) : "";
            xmlFree(content);
            // Brings the text to the form visibleText produces, so the two can be compared for
            // equality. The test c >= 0 keeps the bytes of UTF-8 sequences where char is signed.
            std::erase_if(t, [](char c) { return (c >= 0 && c < 32) || c == 127; });
            out.blockTexts.push_back(t);
        }
        if (name == "img") {
            xmlChar* src = xmlGetProp(n, BAD_CAST "src");
            // A picture without a src still takes a place in the list, so a missing attribute
            // shows up as a difference.
            out.imageSources.push_back(src ? reinterpret_cast<const char*>(src) : "");
            xmlFree(src);
        }
        collect(n->children, out);
    }
}

void onError(void* ctx, xmlErrorPtr e) {
    static_cast<Parsed*>(ctx)->errors.push_back(e->message ? e->message : "?");
}

Parsed parse(const std::string& page) {
    Parsed out;
    // The handler is given the address of a local variable, so it must be taken out again before
    // this function returns. Otherwise a later libxml2 error would write to a dead object.
    xmlSetStructuredErrorFunc(&out, onError);
    htmlDocPtr d = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (d) {
        // A document without a root gives null here, which collect accepts.
        collect(xmlDocGetRootElement(d), out);
    } else {
        out.errors.push_back("no document");
    }
    xmlFreeDoc(d);
    return out;
}

TEST(HTMLPageStructure, ParsedPagesHoldEveryParagraphAndPicture) {
    for (const PageCase& c : allCases()) {
        SCOPED_TRACE(c.name);
        auto doc = makeDocument(c);
        const Parsed parsed = parse(pageOf(*doc));
        EXPECT_EQ(parsed.errors, c.parserComplaints);
        // The search only moves forward, so the order is tested too, and equal paragraphs each
        // need a block of their own. With blocks "a", "b", "a" and two paragraphs "a", the matches
        // are 0 and 2. After a miss next stays put, so one lost paragraph doesn't make the later
        // ones fail.
        std::size_t next = 0;
        for (PTParagraph p = doc->FirstPar; p; p = p->Next) {
            const std::string want = visibleText(p);
            if (want.empty()) continue;
            std::size_t at = next;
            while (at < parsed.blockTexts.size() && parsed.blockTexts[at] != want) ++at;
            EXPECT_LT(at, parsed.blockTexts.size()) << "paragraph text not found: " << want;
            if (at < parsed.blockTexts.size()) next = at + 1;
        }
        std::vector<std::string> pictures;
        for (PTParagraph p = doc->FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i) {
                    if (!(l->Attrs[i].Style & afsIsObject)) continue;
                    const PTTextObj rec = doc->FindTextObj(l->Attrs[i].Tag);
                    // Objects that are not test pictures, and tags without a record, both end as a
                    // null pointer and are left out.
                    if (auto* pic = dynamic_cast<TTestPicture*>(rec ? rec->Obj : nullptr)) pictures.push_back(pic->FileName);
                }
        EXPECT_EQ(parsed.imageSources, pictures);
    }
}

}  // namespace
