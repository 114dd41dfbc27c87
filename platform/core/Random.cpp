/*
 * Draws integers from one shared Mersenne Twister, created on first use; reseeding with the same
 * number repeats the same sequence.
 */
#include "platform/core/Random.h"

#include <random>

namespace {

std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

}  // namespace

int Random(int n) {
    if (n < 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

void Randomize() { generator().seed(std::random_device{}()); }

void RandSeed(std::uint32_t seed) { generator().seed(seed); }
