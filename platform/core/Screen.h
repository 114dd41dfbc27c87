// What the program knows about the screen. The Qt layer fills it in at start-up; tests keep
// the defaults (96 pixels per inch) or set their own, so nothing depends on the machine.
#pragma once

#include <cstdint>

struct TScreen {
    std::int32_t PixelsPerInch = 96;   // logical resolution used for fonts and twips
    std::int32_t Width = 1024;         // desktop size in pixels
    std::int32_t Height = 768;
};

// The process-wide screen record.
TScreen& Screen();
