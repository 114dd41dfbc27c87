// The system code page: model text is single bytes of Windows-874 (Thai). The table maps all
// 256 bytes exactly as the Qt layer's "windows-874" converter does (bytes the code page leaves
// open go to C1 controls and U+F8C1..U+F8C8), so text that passes Unicode comes back
// unchanged. Character classes and case follow the code page: Thai letters, vowels, tone
// marks and digits count as letters or digits, and only A-Z and a-z change case.
//
// File names from the file system are UTF-8 bytes: they never go through this table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The Unicode code point of byte b; every byte has one.
int CodePageToUnicode(unsigned char b) noexcept;
// The byte that stands for code point c, or -1 when the code page has no such character.
int UnicodeToCodePage(char32_t c) noexcept;

// Code-page text as UTF-8, and back; characters (and damaged sequences) without a byte are
// dropped.
std::string CodePageToUtf8(std::string_view text);
std::string Utf8ToCodePage(std::string_view utf8);

// Letter or digit of the code page, as the system's IsCharAlphaNumericA answers it.
bool IsCharAlphaNumericA(unsigned char c) noexcept;
// A Thai mark drawn on the character before it (no advance of its own).
bool IsCombiningMark(unsigned char c) noexcept;

// The system's single-byte case mapping for this code page: A-Z and a-z only.
unsigned char CharLowerA(unsigned char c) noexcept;
unsigned char CharUpperA(unsigned char c) noexcept;
void CharLowerBuffA(char* buffer, std::size_t length) noexcept;
void CharUpperBuffA(char* buffer, std::size_t length) noexcept;
