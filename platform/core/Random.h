// Random numbers: Random(n) is uniform over 0..n-1. The generator is seeded from the system
// at first use unless RandSeed fixed it; Randomize seeds it from the system again.
#pragma once

#include <cstdint>

int Random(int n);   // 0 when n < 1
void Randomize();
void RandSeed(std::uint32_t seed);
