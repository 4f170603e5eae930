/*
 * Exercises the engine's random source through its static calls: replay from a seed, one pinned
 * sequence, the bounds of integer and real draws, and a rough check of evenness. The generator's
 * state is shared between tests, so each test seeds it before drawing and the fixture seeds it
 * again afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <type_traits>
#include <vector>

#include "engine/Random.h"

namespace {

using engine::Random;

static_assert(std::is_same_v<decltype(Random::Range(0, 5)), int>);
static_assert(std::is_same_v<decltype(Random::Range(0.f, 0.2f)), float>);

class RandomTest : public ::testing::Test {
  protected:
    void TearDown() override { Random::Seed(0); }
};

// Mixes three kinds of draw, 150 values in all, so a replay has to match across calls of different
// types. int and float widen to double without loss, which keeps the vector comparison exact.
std::vector<double> Draws() {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::Range(0, 100));
        out.push_back(Random::Range(-1.f, 1.f));
        out.push_back(Random::Value());
    }
    return out;
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
    Random::Seed(42);
    EXPECT_EQ(Random::GetSeed(), 42u);
    std::vector<double> first = Draws();
    Random::Seed(42);
    EXPECT_EQ(Draws(), first);
    Random::Seed(43);
    EXPECT_NE(Draws(), first);

    Random::SeedFromClock();
    // Read before drawing: this number alone has to replay the draws that follow.
    const auto seed = Random::GetSeed();
    first = Draws();
    Random::Seed(seed);
    EXPECT_EQ(Draws(), first);
}

// Recorded runs are replayed from their seed: the mapping from the source to
// the draws must not change.
TEST_F(RandomTest, SequenceForAKnownSeedIsPinned) {
    Random::Seed(2024);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(Random::Range(0, 10));
    EXPECT_EQ(ints, (std::vector<int>{4, 9, 1, 4, 2, 7, 6, 5}));
}

TEST_F(RandomTest, IntegerDrawsStayInHalfOpenRange) {
    struct Case {
        int min, max;
    };
    // INT_MIN to INT_MAX spans 4294967295 values, more than an int can count, so max - min would
    // overflow. {0, 1} can yield just 0.
    const Case cases[] = {{0, 1},
                          {0, 2},
                          {-5, 5},
                          {-10, -7},
                          {INT_MIN, INT_MAX},
                          {INT_MAX - 3, INT_MAX},
                          {INT_MIN, INT_MIN + 2}};
    Random::Seed(7);
    for (const Case& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
        }
    }
    // Empty and reversed ranges answer min.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 3), 7);
    EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST_F(RandomTest, RealDrawsStayInClosedRange) {
    struct Case {
        float min, max;
    };
    // The width of the last case, 6e38, is beyond the largest float. Between 100 and 100.0001 lie
    // only about a dozen floats, so rounding could easily step past max.
    const Case cases[] = {{0.f, 0.2f}, {-1.f, 1.f}, {100.f, 100.0001f}, {-3e38f, 3e38f}};
    Random::Seed(9);
    for (const Case& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        double v = Random::Value();
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 1.0);
    }
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(Random::Range(3.f, 1.f), 3.f);
}

TEST_F(RandomTest, IntegerDrawsAreRoughlyUniform) {
    Random::Seed(123);
    constexpr int BUCKETS = 10;
    constexpr int DRAWS = 100000;
    int counts[BUCKETS] = {};
    for (int i = 0; i < DRAWS; ++i) ++counts[Random::Range(0, BUCKETS)];
    for (int count : counts) {
        // With 10000 draws expected in a bucket, 9001 to 10999 pass. The fixed seed makes the
        // outcome repeatable.
        EXPECT_GT(count, DRAWS / BUCKETS * 9 / 10);
        EXPECT_LT(count, DRAWS / BUCKETS * 11 / 10);
    }
}

}  // namespace
