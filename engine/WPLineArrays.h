// The text and attribute arrays of a line. A document holds one of each per line, up to
// hundreds of thousands, made and freed as text is read and edited; they come from pools
// by size class (engine/WPLineArrays.cpp) and are freed only through their own deleter,
// so every array of a line is made by one of the functions below.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/WPDefs.h"

// Gives an array of a line back to the pool it came from.
struct TLineArrayFree {
    void operator()(void* p) const noexcept;
};

using TLineText = std::unique_ptr<unsigned char[], TLineArrayFree>;
using TLineAttrs = std::unique_ptr<TAttr[], TLineArrayFree>;

// count bytes, all zero.
TLineText NewLineText(int count);
// count bytes left as they are: for a caller that writes every byte before any is read.
TLineText NewLineTextForOverwrite(int count);
// count entries, each TAttr{}.
TLineAttrs NewLineAttrs(int count);
// count entries left as they are: for a caller that writes every entry before any is read.
TLineAttrs NewLineAttrsForOverwrite(int count);

// The memory an array takes in its pool (its size class and bookkeeping); 0 for null.
std::size_t LineArrayFootprint(const void* array);

// Gives the calling thread's pooled line memory back to the system when none of its
// arrays is in use and none was passed between threads, so the next document starts from
// fresh memory as in a new process. Answers whether it did.
bool ReleaseLineArrayMemory();
