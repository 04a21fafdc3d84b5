// Scalar rules: easing steps and the rounding that scores, labels and probe counts depend on.
#include <gtest/gtest.h>

#include "engine/math/Scalar.h"

using namespace engine;

namespace {

TEST(StepToward, TargetWhenWithinStepElseOneStep) {
    const struct {
        float cur, target, step, expected;
    } cases[] = {
        {0, 1, 0.25f, 0.25f},  {0, -1, 0.25f, -0.25f}, {0.9f, 1, 0.25f, 1}, {1, 1, 0, 1},
        {0, 0.5f, 0.5f, 0.5f}, {-3, 3, 10, 3},         {2, 0, 0.5f, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(stepToward(c.cur, c.target, c.step), c.expected);
}

TEST(RoundHalfEven, TiesGoToTheEvenInteger) {
    const struct {
        float v;
        int32_t expected;
    } cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2},   {3.5f, 4}, {-0.5f, 0},          {-1.5f, -2},          {-2.5f, -2},
        {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {0, 0},    {90.0f / 180.0f, 0}, {450.0f / 180.0f, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEvenToInt(c.v), c.expected) << c.v;
        EXPECT_EQ(roundHalfEvenToInt(static_cast<double>(c.v)), c.expected) << c.v;
    }
    EXPECT_EQ(roundHalfEven(-0.5f), 0.0f);
    // Three-decimal rounding in single precision: 0.0025 * 1000 is exactly 2.5 and rounds to 2;
    // 0.0015 * 1000 is 1.5 and rounds to 2.
    EXPECT_FLOAT_EQ(roundHalfEven(0.0025f * 1000.0f) / 1000.0f, 0.002f);
    EXPECT_FLOAT_EQ(roundHalfEven(0.0015f * 1000.0f) / 1000.0f, 0.002f);
}

TEST(Ceiling, SinglePrecisionQuotient) {
    // The float quotient 0.3f / 0.01f is 30.0000019, so its ceiling is 31; in double it would be 30.
    const float width = 0.3f;
    const float spacing = 0.01f;
    EXPECT_GT(width / spacing, 30.0f);
    EXPECT_EQ(ceilToInt(width / spacing), 31);
    EXPECT_EQ(static_cast<int>(std::ceil(0.3 / 0.01)), 30); // the double result we must not use
    EXPECT_EQ(ceilToInt(2.0f), 2);
    EXPECT_EQ(ceilToInt(-1.5f), -1);
    EXPECT_EQ(floorToInt(-1.5f), -2);
    EXPECT_EQ(floorToInt(89.98f / 60.0f), 1);
    EXPECT_EQ(truncToInt(-1.9f), -1);
    EXPECT_EQ(truncToInt(1.0f / 0.1f), 10);
}

TEST(Wrapping, DegreesAndRemainders) {
    const struct {
        float v, wrapped;
    } cases[] = {{0, 0}, {360, 0}, {-10, 350}, {725, 5}, {-360, 0}, {-1e-8f, 0}, {359.5f, 359.5f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(wrapDegrees360(c.v), c.wrapped) << c.v;
        EXPECT_LT(wrapDegrees360(c.v), 360.0f);
    }
    EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(floatRemainder(-7, 3), -1); // sign of the dividend
    EXPECT_FLOAT_EQ(std::floor(floatRemainder(89.98f, 60)), 29);
    EXPECT_FLOAT_EQ(std::floor(floatRemainder(59.99f, 60)), 59);
    EXPECT_FLOAT_EQ(fractionalPart(-2.25f), -0.25f);
}

} // namespace
