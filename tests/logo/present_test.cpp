// What the logo saver's ticks present: only the pixels that changed.
#include <gtest/gtest.h>

#include "logo/support/logo_env.h"
#include "support/present_check.h"

namespace {

TEST(LogoPresent, OnlyChangedPixels) {
  testenv::LogoSaver s(640, 480);
  s.Show();
  testenv::PresentWatch watch(s.env.Backend(), *s.form);
  std::uint64_t changed = 0;
  // Rebounds and re-entries included.
  for (int t = 1; t <= 300; ++t) {
    ASSERT_TRUE(watch.Tick()) << "tick " << t;
    if (t == 1) {
      EXPECT_EQ(watch.Changed(), 0u);  // all three start off screen
    }
    changed += watch.Changed();
  }
  EXPECT_GT(changed, 0u);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

}  // namespace
