// Undo works on whole paragraphs: before a change the editing code calls
// TWPRTFText::SaveUndo(par, op, kind); Undo takes back the newest group of records.
// Records name paragraphs by their index in the body chain and are taken back newest
// first, so a group may insert, delete and change paragraphs in any order.
#pragma once

#include <cstdint>
#include <string>

// Operations: what is about to change, and so what Undo puts back.
constexpr std::uint8_t undoParAndText = 1;   // text and every property (split, join, first cell change)
constexpr std::uint8_t undoText = 2;         // the text with its attributes only
constexpr std::uint8_t undoIndents = 3;
constexpr std::uint8_t undoSpacing = 4;      // with the line-spacing-is-multiple flag
constexpr std::uint8_t undoAlign = 5;
constexpr std::uint8_t undoBorders = 6;      // the six border bytes and the shading
constexpr std::uint8_t undoTabs = 7;
constexpr std::uint8_t undoInserted = 8;     // the paragraph was just inserted: Undo deletes it
constexpr std::uint8_t undoDeleted = 9;      // the paragraph is about to go: Undo recreates it
constexpr std::uint8_t undoParProps = 10;    // every paragraph property of ops 3 to 7

// TWPUndoKind: names the step for the user (message 56040 + kind); 0 = no undo step.
using TWPUndoKind = std::uint8_t;
constexpr TWPUndoKind wpuNone = 0;
constexpr TWPUndoKind wpuChanges = 1;
constexpr TWPUndoKind wpuInput = 2;
constexpr TWPUndoKind wpuDelete = 3;
constexpr TWPUndoKind wpuAttributes = 4;
constexpr TWPUndoKind wpuIndents = 5;
constexpr TWPUndoKind wpuSpacing = 6;
constexpr TWPUndoKind wpuAlignment = 7;
constexpr TWPUndoKind wpuTabs = 8;
constexpr TWPUndoKind wpuBorders = 9;
constexpr TWPUndoKind wpuDeletion = 10;
constexpr TWPUndoKind wpuDragDrop = 11;
constexpr TWPUndoKind wpuPaste = 12;

// The name of an undo kind ("Input", "Paste" ...); "" for 0 and unknown kinds.
std::string UndoKindName(TWPUndoKind kind);
