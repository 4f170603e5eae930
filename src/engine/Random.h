#pragma once

// The game's one source of randomness: a 64-bit Mersenne Twister behind static
// calls. The draws are computed here from the raw output, so a seed gives the
// same sequence whatever the standard library.

#include <cstdint>
#include <string>

namespace engine {

class Random {
  public:
    static void Seed(std::uint64_t seed);
    // Seeds from the wall clock; GetSeed then tells which seed was used.
    static void SeedFromClock();
    static std::uint64_t GetSeed();

    // Uniform in [min, max); min when the range is empty (max <= min).
    static int Range(int min, int max);
    // Uniform in the closed range [min, max]; min when max <= min.
    static float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    static double Value();

    // The next raw 64-bit output.
    static std::uint64_t Next();
    // A random (version 4, RFC 4122 variant) identifier as 32 lower-case
    // hexadecimal digits, without dashes; takes two raw draws.
    static std::string NewId();
};

}  // namespace engine
