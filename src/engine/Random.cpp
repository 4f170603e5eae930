#include "engine/Random.h"

#include <chrono>
#include <random>
#include <string>

#include "engine/EngineContext.h"

namespace engine {

namespace {

// Before any Seed call the source starts from a fixed seed, so even an
// unseeded run repeats itself.
constexpr std::uint64_t DEFAULT_SEED = 5489;

struct RandomState {
    std::uint64_t seed = DEFAULT_SEED;
    std::mt19937_64 source{DEFAULT_SEED};
};

RandomState& State() {
    return EngineContext::Get<RandomState>(EngineContext::Part::RANDOM);
}

// Spreads the bits of a clock reading so that nearby readings give unrelated
// seeds (splitmix64's finaliser).
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

constexpr double UNIT_STEPS = 9007199254740991.0;  // 2^53 - 1

}  // namespace

namespace detail {
EngineContext::PartState RandomPart() {
    return EngineContext::Make<RandomState>();
}
}  // namespace detail

void Random::Seed(std::uint64_t seed) {
    RandomState& state = State();
    state.seed = seed;
    state.source.seed(seed);
}

void Random::SeedFromClock() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    Seed(Mix(static_cast<std::uint64_t>(ticks)));
}

std::uint64_t Random::GetSeed() {
    return State().seed;
}

std::uint64_t Random::Next() {
    return State().source();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min));
    // Outputs below 2^64 mod span would make the low values a little likelier;
    // draw again instead.
    const std::uint64_t threshold = (0 - span) % span;
    std::uint64_t r = Next();
    while (r < threshold) r = Next();
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    const double unit = static_cast<double>(Next() >> 11) / UNIT_STEPS;
    const double wide = static_cast<double>(min) + (static_cast<double>(max) - min) * unit;
    float value = static_cast<float>(wide);
    // Rounding to float may step just past an end (and an infinite range
    // gives no number at all).
    if (!(value >= min)) value = min;
    if (value > max) value = max;
    return value;
}

double Random::Value() {
    return static_cast<double>(Next() >> 11) / UNIT_STEPS;
}

std::string Random::NewId() {
    std::uint64_t high = Next();
    std::uint64_t low = Next();
    // A random (version 4, RFC 4122 variant) identifier.
    high = (high & ~0xF000ull) | 0x4000ull;
    low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[static_cast<size_t>(15 - i)] = DIGITS[(high >> (4 * i)) & 0xF];
        text[static_cast<size_t>(31 - i)] = DIGITS[(low >> (4 * i)) & 0xF];
    }
    return text;
}

}  // namespace engine
