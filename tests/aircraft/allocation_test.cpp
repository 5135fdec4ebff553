#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "aircraft/support/aircraft_env.h"

// Counts every allocation of this test program.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
  const long before = g_allocations.load();
  for (int t = 0; t < 200; ++t) {
    s.env.Backend().SetTimeOfDay({7, std::uint8_t(t % 60), std::uint8_t(t / 60), std::uint8_t(t * 7 % 100)});
    window->ClearPresented();
    s.env.Backend().Tick(1);
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

}  // namespace
