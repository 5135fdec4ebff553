// What the aircraft saver's ticks present: only the pixels that changed.
#include <gtest/gtest.h>

#include "aircraft/support/aircraft_env.h"
#include "support/present_check.h"

namespace {

TEST(AircraftPresent, OnlyChangedPixels) {
  testenv::AircraftSaver s(800, 600);
  s.Show();
  s.form->Active2 = s.form->Active3 = s.form->Active4 = s.form->Active5 = true;
  testenv::PresentWatch watch(s.env.Backend(), *s.form);
  std::uint64_t changed = 0, presented = 0;
  for (int t = 1; t <= 400; ++t) {
    // Each tick seeds from the time of day: vary it, so the sprites start,
    // climb and sink as in a real run.
    s.env.Backend().SetTimeOfDay({9, std::uint8_t(t % 60), std::uint8_t(t / 60 % 60), std::uint8_t(t * 37 % 100)});
    ASSERT_TRUE(watch.Tick()) << "tick " << t;
    changed += watch.Changed();
    presented += watch.Presented();
  }
  EXPECT_GT(changed, 0u);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
  // The sprites' rectangles, not the screen.
  EXPECT_LT(presented, 400u * 800 * 600 / 4);
}

}  // namespace
