#include <gtest/gtest.h>

#include "support/alloc_count.h"
#include "aircraft/support/aircraft_env.h"

namespace {

// Once every save-under has its bitmap, a tick allocates nothing: five
// sprites crossing, starting and coming back included.
TEST(AircraftTick, AllocatesNothing) {
  testenv::AircraftSaver s(1024, 768);
  s.Show();
  s.form->Active3 = s.form->Active4 = s.form->Active5 = true;
  // The headless window records what is presented; keep its record's
  // room so that only the tick's own allocations count. The raster core's
  // row buffers grow until the widest sprite has been fully on screen.
  auto* window = s.env.Backend().LastWindow();
  for (int t = 0; t < 100; ++t) {
    window->ClearPresented();
    s.env.Backend().Tick(1);
  }
  const std::size_t before = alloc::Allocations();
  for (int t = 0; t < 200; ++t) {
    s.env.Backend().SetTimeOfDay({7, std::uint8_t(t % 60), std::uint8_t(t / 60), std::uint8_t(t * 7 % 100)});
    window->ClearPresented();
    s.env.Backend().Tick(1);
  }
  EXPECT_EQ(alloc::Allocations() - before, 0u);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

}  // namespace
