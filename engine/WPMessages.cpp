/*
 * Turns message numbers into the texts shown to the user. WPLoadStr adds the process-wide offset
 * to a number and hands it to LoadStr, which searches a constant table ordered by id.
 * ParAlignMessage goes the step before: it turns an alignment value into a number that a caller
 * can pass to WPLoadStr. A number without an entry yields an empty string, not an error.
 */
#include "engine/WPMessages.h"

#include <algorithm>
#include <iterator>

#include "engine/WPDefs.h"

int WPLanguageOffset = 0;

namespace {
struct TMessage {
    int Id;
    const char* Text;
};

// Sorted by id; texts exactly as shown to the user, trailing blanks included.
constexpr TMessage kMessages[] = {
    {56001, "RTF files|*.RTF|HTML files|*.HTM;*.HTML|TXT files|*.TXT|all files (*.*)|*.*"},
    {56002, "Do you want to abort operation?"},
    {56003, "Ready"},
    {56004, "reading ..."},
    {56005, "writing ..."},
    {56006, "formatting ..."},
    {56007, "formatting ..."},
    {56008, "initialize memory"},
    {56009, "no text selected"},
    {56010, "RICH"},
    {56011, "PLAIN"},
    {56012, "Internal Error"},
    {56013, "Delete all tabstops?"},
    {56018, "Graphic Files (*.BMP,*.WMF)|*.BMP;*.WMF"},
    {56019, "Graphic Files (*.BMP,*.WMF,*.JPG,*.GIF)|*.BMP;*.WMF;*.JPG;*.GIF"},
    {56020, "Textfiles (*.TXT)|*.TXT"},
    {56021, "Cannot use other objects than of type TWPObject"},
    {56022, "No matching Graphic object found because necessary libary was not linked."},
    {56023, "Delete the object"},
    {56024, "Insert new object"},
    {56025, "Save changed text?"},
    {56026, "Discard changes?"},
    {56027, "property NextToolBar was used recursively"},
    {56028, "Wrong ScreenResMode in object "},
    {56029, "Text not found"},
    {56030, "Insertpoint not defined. Provide tag or fieldname"},
    {56031, "This property is not yet supported"},
    {56032, "Please use only bitmaps"},
    {56033, "cannot append text to <self>"},
    {56034, "All colors in palette in use"},
    {56035, "Text-Writer class not found "},
    {56036, "Text-Reader class not found "},
    {56037, "Incorrect IO Class :"},
    {56038, "Mode not supported"},
    {56041, "Changes"},
    {56042, "Input"},
    {56043, "Delete"},
    {56044, "Attribute Modification"},
    {56045, "Indent Modification"},
    {56046, "Spacing Modification"},
    {56047, "Alignment Modification"},
    {56048, "Tabs Modification"},
    {56049, "Border Modification"},
    {56050, "Deletion"},
    {56051, "Drag and Drop"},
    {56052, "Paste"},
    {56060, "Left"},
    {56061, "Right"},
    {56062, "Centered"},
    {56063, "Justified"},
};
}  // namespace

std::string LoadStr(int id) {
    // The binary search relies on ascending ids; an entry placed out of order could be missed. For
    // 56014, which has no entry, it stops at 56018 and the id test below rejects it.
    const auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), id,
                                     [](const TMessage& m, int v) { return m.Id < v; });
    // The end test comes first because an id above 56063 leaves nothing to dereference.
    if (it == std::end(kMessages) || it->Id != id) return {};
    return it->Text;
}

// The offset applies to every number: with 1000, 56003 becomes 57003, which the table lacks, so
// the result is empty.
std::string WPLoadStr(int number) { return LoadStr(number + WPLanguageOffset); }

int ParAlignMessage(std::uint8_t align) {
    switch (align) {
        case paralLeft: return 56060;
        case paralCenter: return 56062;
        case paralRight: return 56061;
        case paralBlock: return 56063;
        default: return 0;
    }
}
