// The engine messages: every text the engine, its objects and its controls show or raise,
// by number (56001 and up). A language offset selects the set; it stays 0 (English).
#pragma once

#include <cstdint>
#include <string>

// Process-wide language offset of the engine messages.
extern int WPLanguageOffset;

// The string resource with that id; "" when there is none.
std::string LoadStr(int id);

// Engine message `number` in the current language.
std::string WPLoadStr(int number);

// Message numbers that other units name.
constexpr int WPMsgUndoKindBase = 56040;   // undo kind n is named by 56040 + n
constexpr int WPMsgAlignFirst = 56060;

// The message that names a paragraph alignment (TParAlign value), 0 for none. The messages
// read "Left", "Right", "Centered", "Justified", while the alignments run left, centre,
// right, block; this keeps each alignment with its own name.
int ParAlignMessage(std::uint8_t align);
