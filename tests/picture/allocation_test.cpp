#include <gtest/gtest.h>

#include <string>

#include "picture/support/saver_env.h"
#include "support/alloc_count.h"

namespace {

// An animation tick allocates nothing, in every mode; the picture changes
// load files and are not ticks of the animation.
TEST(PictureTick, AllocatesNothing) {
  for (const char* settings : {"Corvalen-Chg Delay=0\n", "Corvalen-Chg Delay=0\nCorvalen-Trails=1\n",
                               "Corvalen-Chg Delay=0\nCorvalen-Move=0\n"}) {
    pictest::SaverEnv s(1024, 768);
    s.Bitmaps();
    s.Settings(settings);
    s.Start();
    auto* window = s.Backend().LastWindow();
    for (int t = 0; t < 20; ++t) {
      window->ClearPresented();
      s.Backend().Tick(1);
    }
    const std::size_t before = alloc::Allocations();
    for (int t = 0; t < 400; ++t) {  // rebounds included
      window->ClearPresented();
      s.Backend().Tick(1);
    }
    EXPECT_EQ(alloc::Allocations() - before, 0u) << settings;
    EXPECT_TRUE(s.BoxTexts().empty()) << settings;
  }
}

}  // namespace
