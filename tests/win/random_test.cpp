// The run-time generator's seeding from the time of day, and the headless
// clock's time of day, from literal values.
#include "platform/win/random.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"

namespace {

// Low word hours * 256 + minutes, high word seconds * 256 + hundredths.
TEST(Random, TheSeedComesFromTheTimeOfDay) {
  struct Case {
    win::TimeOfDay time;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {{13, 45, 27, 89}, 0x1B590D2Du},
      {{23, 59, 59, 99}, 0x3B63173Bu},
      {{0, 0, 0, 0}, 0x00000000u},
      {{0, 1, 0, 0}, 0x00000001u},
      {{1, 0, 0, 0}, 0x00000100u},
      {{0, 0, 0, 1}, 0x00010000u},
      {{0, 0, 1, 0}, 0x01000000u},
  };
  for (const Case& c : cases) {
    win::RandomGenerator g;
    g.Randomize(c.time);
    EXPECT_EQ(g.Seed(), c.seed) << int(c.time.hour) << ":" << int(c.time.minute) << ":" << int(c.time.second)
                                << "." << int(c.time.hundredths);
  }
}

TEST(Random, DrawsFollowTheSeed) {
  win::RandomGenerator g;
  g.SetSeed(0x1B590D2Du);
  EXPECT_EQ(g.Random(1000), 269);
  EXPECT_EQ(g.Seed(), 0x44F075E2u);
  EXPECT_EQ(g.Random(1000), 80);
  EXPECT_EQ(g.Seed(), 0x148AD56Bu);
  EXPECT_EQ(g.Random(0), 0);
}

bool Same(const win::TimeOfDay& a, const win::TimeOfDay& b) {
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.hundredths == b.hundredths;
}

// The headless clock moves the time of day with its milliseconds, over
// midnight too; a pinned time stays.
TEST(HeadlessClock, TheTimeOfDayRunsWithTheClock) {
  backend::HeadlessBackend b;
  EXPECT_TRUE(Same(b.TimeOfDay(), {0, 0, 0, 0}));
  b.Advance(1234);
  EXPECT_TRUE(Same(b.TimeOfDay(), {0, 0, 1, 23}));
  b.RunTimeOfDay({23, 59, 59, 90});
  b.Advance(9);
  EXPECT_TRUE(Same(b.TimeOfDay(), {23, 59, 59, 90}));
  b.Advance(1);
  EXPECT_TRUE(Same(b.TimeOfDay(), {23, 59, 59, 91}));
  b.Advance(61 * 60 * 1000 + 90);
  EXPECT_TRUE(Same(b.TimeOfDay(), {1, 1, 0, 0}));
  b.SetTimeOfDay({7, 8, 9, 10});
  b.Advance(5000);
  EXPECT_TRUE(Same(b.TimeOfDay(), {7, 8, 9, 10}));
}

}  // namespace
