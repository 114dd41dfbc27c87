/*
 * Answers font questions from a constant table compiled into the program. GetFontInfo walks the
 * table from the top, compares whole face names and copies the values of the first match into a
 * TFontInfo marked as known. A name that is not found gives the default values, so callers get a
 * usable answer either way and can tell the two cases apart by Known.
 */
#include "platform/core/FontInfo.h"

#include "platform/core/Graphics.h"
#include "platform/core/SysUtils.h"

namespace {
// One face of the table. The table is constexpr, so its entries must be built from constants
// alone.
struct Entry {
    // Points to a string literal, which lives as long as the program, so nothing has to be freed.
    const char* Name;
    // Family and pitch occupy different nibbles and can be joined with a bitwise or. Arial has
    // 0x20 | 0x02 = 0x22, Courier New 0x30 | 0x01 = 0x31.
    std::uint8_t PitchAndFamily;
    std::uint8_t Charset;
};

// The faces documents of this program use: the Western core fonts, the Thai faces of the
// desktop and the symbol font of the bullets.
constexpr Entry table[] = {
    {"Arial", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Arial Black", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Arial Narrow", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Helvetica", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"MS Sans Serif", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Tahoma", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Verdana", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Trebuchet MS", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Century Gothic", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Liberation Sans", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"DejaVu Sans", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"Times New Roman", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"Times", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"Georgia", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"Book Antiqua", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"Garamond", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"MS Serif", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"Liberation Serif", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"DejaVu Serif", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET},
    {"Courier New", FF_MODERN | FIXED_PITCH, ANSI_CHARSET},
    {"Courier", FF_MODERN | FIXED_PITCH, ANSI_CHARSET},
    {"Lucida Console", FF_MODERN | FIXED_PITCH, ANSI_CHARSET},
    {"Liberation Mono", FF_MODERN | FIXED_PITCH, ANSI_CHARSET},
    {"DejaVu Sans Mono", FF_MODERN | FIXED_PITCH, ANSI_CHARSET},
    {"Comic Sans MS", FF_SCRIPT | VARIABLE_PITCH, ANSI_CHARSET},
    {"Script", FF_SCRIPT | VARIABLE_PITCH, ANSI_CHARSET},
    {"Monotype Corsiva", FF_SCRIPT | VARIABLE_PITCH, ANSI_CHARSET},
    {"Impact", FF_SWISS | VARIABLE_PITCH, ANSI_CHARSET},
    {"WingDings", FF_DONTCARE | VARIABLE_PITCH, SYMBOL_CHARSET},
    {"Symbol", FF_DECORATIVE | VARIABLE_PITCH, SYMBOL_CHARSET},
    {"Webdings", FF_DECORATIVE | VARIABLE_PITCH, SYMBOL_CHARSET},
    {"Angsana New", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"AngsanaUPC", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"Browallia New", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"BrowalliaUPC", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Cordia New", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"CordiaUPC", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"DilleniaUPC", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"EucrosiaUPC", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"FreesiaUPC", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"IrisUPC", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"JasmineUPC", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"KodchiangUPC", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"LilyUPC", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Kinnari", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"Garuda", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Loma", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Norasi", FF_ROMAN | VARIABLE_PITCH, THAI_CHARSET},
    {"Umpush", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Waree", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Sawasdee", FF_SWISS | VARIABLE_PITCH, THAI_CHARSET},
    {"Tlwg Typist", FF_MODERN | FIXED_PITCH, THAI_CHARSET},
    {"Tlwg Mono", FF_MODERN | FIXED_PITCH, THAI_CHARSET},
};
}  // namespace

// A style suffix is not cut off, so "Arial Bold" does not find "Arial", while "ARIAL" does. The
// order of the table matters only if a name is entered twice: the upper entry then wins.
TFontInfo GetFontInfo(std::string_view name) noexcept {
    for (const Entry& e : table)
        if (SameText(name, e.Name)) return {e.PitchAndFamily, e.Charset, true};
    // The defaults of TFontInfo are family and pitch 0, character set 0 and Known false. Test
    // Known rather than the character set, because many known faces carry the ANSI set as well.
    return {};
}
