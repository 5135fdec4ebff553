#include <gtest/gtest.h>

#include "aircraft/support/aircraft_env.h"
#include "platform/win/random.h"

namespace {

using testenv::AircraftSaver;
using win::Rect;
using win::TRect;

// The five sprites' motion, as a table.
enum class Reset { AtOrPastRight, PastRight, PastLeft };
struct Flight {
  int step_x;
  int step_y;        // fixed climb or descent; with wobble, the extra change
  bool wobble;       // + draw(10), then - draw(10)
  Reset reset;
  int restart_extra; // added to the restart height's draw
  std::uint16_t start_bound, start_hit;
};
constexpr Flight kFlights[5] = {
    {30, 0, true, Reset::AtOrPastRight, 0, 75, 3},
    {-60, -10, false, Reset::PastLeft, 200, 35, 7},
    {60, 10, false, Reset::PastRight, 0, 30, 9},
    {-60, 5, false, Reset::PastLeft, 0, 60, 11},
    {30, -5, true, Reset::AtOrPastRight, 0, 40, 3},
};

struct State {
  bool active[5];
  TRect draw[5], last[5];
};

State Read(AircraftSaver& s) {
  State st{};
  auto sp = s.Sprites();
  for (int i = 0; i < 5; ++i) {
    st.active[i] = *sp[i].active;
    st.draw[i] = *sp[i].draw;
    st.last[i] = *sp[i].last;
  }
  return st;
}

// The movement of one tick from the table, drawing from rng in the order
// the sprites come.
void Expect(State& st, win::RandomGenerator& rng, int sw, int sh, const int (&w)[5], const int (&h)[5]) {
  const int right_limit = sw + 400, left_limit = -400;
  for (int i = 0; i < 5; ++i) {
    const Flight& f = kFlights[i];
    TRect& r = st.draw[i];
    const bool reset = f.reset == Reset::AtOrPastRight ? r.Left >= right_limit
                       : f.reset == Reset::PastRight   ? r.Left > right_limit
                                                       : r.Left < left_limit;
    if (reset) {
      const int left = f.step_x > 0 ? left_limit : right_limit;
      const int top = rng.Random(std::uint16_t(sh)) + f.restart_extra;
      r = Rect(left, top, left + w[i], top + h[i]);
      st.active[i] = false;
    }
    if (st.active[i]) {
      st.last[i] = r;
      int top = r.Top;
      if (f.wobble) {
        top += rng.Random(10);
        top -= rng.Random(10);
      }
      top += f.step_y;
      r = Rect(r.Left + f.step_x, top, r.Left + f.step_x + w[i], top + h[i]);
    } else if (rng.Random(f.start_bound) == f.start_hit) {
      st.active[i] = true;
    }
  }
}

struct Screen {
  int width, height;
};

class AircraftMotion : public ::testing::TestWithParam<Screen> {};

// Many ticks at changing times of day: every field follows the table.
TEST_P(AircraftMotion, FollowsTheTableTickByTick) {
  const Screen sc = GetParam();
  AircraftSaver s(sc.width, sc.height);
  s.Show();
  const int w[5] = {150, 200, 179, 157, 150}, h[5] = {70, 72, 108, 106, 79};
  State model = Read(s);
  int resets[5] = {}, starts[5] = {};
  for (int t = 0; t < 1500; ++t) {
    const win::TimeOfDay time{std::uint8_t(t / 3600 % 24), std::uint8_t(t / 60 % 60), std::uint8_t(t % 60),
                              std::uint8_t(t * 37 % 100)};
    s.env.Backend().SetTimeOfDay(time);
    win::RandomGenerator rng;
    rng.Randomize(time);
    const State before = model;
    Expect(model, rng, sc.width, sc.height, w, h);
    s.env.Backend().Tick(1);
    const State got = Read(s);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(got.active[i], model.active[i]) << "tick " << t + 1 << " sprite " << i + 1;
      ASSERT_EQ(got.draw[i], model.draw[i]) << "tick " << t + 1 << " sprite " << i + 1;
      ASSERT_EQ(got.last[i], model.last[i]) << "tick " << t + 1 << " sprite " << i + 1;
      if (before.active[i] && !model.active[i]) ++resets[i];
      if (!before.active[i] && model.active[i]) ++starts[i];
    }
    ASSERT_EQ(s.env.App().Rng().Seed(), rng.Seed()) << "tick " << t + 1;
  }
  ASSERT_TRUE(s.env.Backend().Boxes().empty());
  for (int i = 0; i < 5; ++i) {
    EXPECT_GT(resets[i], 0) << "sprite " << i + 1 << " never came back";
    EXPECT_GT(starts[i], 0) << "sprite " << i + 1 << " never started";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AircraftMotion, ::testing::Values(Screen{640, 480}, Screen{1920, 1080}));

// The draws of a tick in which all five wait: bounds 75, 35, 30, 60, 40.
TEST(AircraftMotion, WaitingSpritesDrawWithTheirBoundsInOrder) {
  const std::uint16_t bounds[5] = {75, 35, 30, 60, 40}, hits[5] = {3, 7, 9, 11, 3};
  for (int target = 0; target < 5; ++target) {
    // A time of day at which exactly this sprite's draw hits.
    win::TimeOfDay found{};
    bool ok = false;
    for (int n = 0; n < 360000 && !ok; ++n) {
      const win::TimeOfDay t{9, std::uint8_t(n / 6000 % 60), std::uint8_t(n / 100 % 60), std::uint8_t(n % 100)};
      win::RandomGenerator rng;
      rng.Randomize(t);
      bool pattern = true;
      for (int i = 0; i < 5; ++i) pattern = pattern && ((rng.Random(bounds[i]) == hits[i]) == (i == target));
      if (pattern) {
        found = t;
        ok = true;
      }
    }
    ASSERT_TRUE(ok);
    AircraftSaver s(640, 480, "", false, found);
    s.Show();
    s.form->Active1 = s.form->Active2 = false;
    const State before = Read(s);
    s.env.Backend().Tick(1);
    const State after = Read(s);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(after.active[i], i == target) << "target " << target + 1 << " sprite " << i + 1;
      EXPECT_EQ(after.draw[i], before.draw[i]);  // a start moves nothing
      EXPECT_EQ(after.last[i], before.last[i]);
    }
    win::RandomGenerator rng;
    rng.Randomize(found);
    for (int i = 0; i < 5; ++i) rng.Random(1);
    EXPECT_EQ(s.env.App().Rng().Seed(), rng.Seed());  // exactly five draws
  }
}

struct ResetCase {
  int sprite;      // 1..5
  int start_left;  // restarted there, moving on from it
  int reset_tick;  // the tick whose drawing is the last before the reset
  int drawn_left;  // where that tick drew it
};

class AircraftReset : public ::testing::TestWithParam<ResetCase> {};

// On 640 pixels (limits 1040 and -400) the comparisons differ: sprite 1 is
// put back when drawn at 1040, sprite 3 only when drawn at 1100.
TEST_P(AircraftReset, PutBackAtItsLimit) {
  const ResetCase c = GetParam();
  AircraftSaver s;
  s.Show();
  auto sp = s.Sprites();
  const int i = c.sprite - 1;
  for (auto& x : sp) *x.active = false;
  const int w = sp[i].picture->Width(), h = sp[i].picture->Height();
  *sp[i].active = true;
  *sp[i].draw = *sp[i].last = Rect(c.start_left, 200, c.start_left + w, 200 + h);
  for (int t = 1; t < c.reset_tick; ++t) {
    s.env.Backend().Tick(1);
    ASSERT_TRUE(*sp[i].active) << "tick " << t;
  }
  s.env.Backend().Tick(1);
  EXPECT_EQ(sp[i].last->Left, c.drawn_left);  // LastRect keeps the place before
  EXPECT_FALSE(*sp[i].active);
  const TRect r = *sp[i].draw;
  EXPECT_EQ(r.Left, kFlights[i].step_x > 0 ? -400 : 1040);
  EXPECT_EQ(r.Right, r.Left + w);
  EXPECT_EQ(r.Bottom, r.Top + h);
  EXPECT_GE(r.Top, kFlights[i].restart_extra);
  EXPECT_LT(r.Top, 480 + kFlights[i].restart_extra);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AircraftReset,
    ::testing::Values(
        // -400 + 30 * 48 = 1040: drawn there on tick 49 and put back.
        ResetCase{1, -400, 49, 1040 - 30}, ResetCase{5, -400, 49, 1040 - 30},
        // -400 + 60 * 24 = 1040 is not past the limit; 1100 on tick 26 is.
        ResetCase{3, -400, 26, 1100 - 60},
        // 1040 - 60 * 24 = -400 is not below the limit; -460 on tick 26 is.
        ResetCase{2, 1040, 26, -460 + 60}, ResetCase{4, 1040, 26, -460 + 60}));

// A sprite put back makes its start draw in the same tick; when it hits,
// the next tick draws it at its restart place and moves it from there.
TEST(AircraftMotion, RestartDrawInTheResetTick) {
  // A time whose first draw (the restart height) is followed by a hit.
  win::TimeOfDay found{};
  bool ok = false;
  for (int n = 0; n < 360000 && !ok; ++n) {
    const win::TimeOfDay t{14, std::uint8_t(n / 6000 % 60), std::uint8_t(n / 100 % 60), std::uint8_t(n % 100)};
    win::RandomGenerator rng;
    rng.Randomize(t);
    rng.Random(480);
    if (rng.Random(75) == 3) {
      found = t;
      ok = true;
    }
  }
  ASSERT_TRUE(ok);
  AircraftSaver s(640, 480, "", false, found);
  s.Show();
  s.form->Active2 = false;
  s.form->DrawRect1 = s.form->LastRect1 = Rect(1040, 100, 1190, 170);
  s.env.Backend().Tick(1);
  win::RandomGenerator rng;
  rng.Randomize(found);
  const int top = rng.Random(480);
  EXPECT_TRUE(s.form->Active1);
  EXPECT_EQ(s.form->DrawRect1, Rect(-400, top, -250, top + 70));
  EXPECT_EQ(s.form->LastRect1, Rect(1040, 100, 1190, 170));
  s.env.Backend().SetTimeOfDay({1, 2, 3, 4});
  s.env.Backend().Tick(1);
  EXPECT_EQ(s.form->LastRect1, Rect(-400, top, -250, top + 70));
  EXPECT_EQ(s.form->DrawRect1.Left, -370);
}

// With the same time of day and the same states, two ticks draw alike.
TEST(AircraftMotion, SameTimeSameDraws) {
  AircraftSaver a;
  a.Show();
  a.env.Backend().Tick(1);
  const TRect first = a.form->DrawRect1;
  // Put sprite 1 back where it was and tick again at the same time.
  a.form->DrawRect1 = a.form->LastRect1;
  a.env.Backend().Tick(1);
  EXPECT_EQ(a.form->DrawRect1, first);
}

}  // namespace

namespace {

// A failed test abandons the tick where it fails: the sprites before keep
// their moves, the failing one what it had assigned, the rest is not done.
TEST(AircraftMotion, OverflowAbandonsTheRestOfTheTick) {
  AircraftSaver s;
  s.Show();
  s.form->Active3 = true;
  s.form->DrawRect3 = s.form->LastRect3 = Rect(100, 32700, 279, 32767 - 20);
  const TRect one = s.form->DrawRect1, four = s.form->DrawRect4, five = s.form->DrawRect5;
  s.env.Backend().Tick(1);
  const auto& boxes = s.env.Backend().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Quintare");
  EXPECT_EQ(boxes[0].text, "Integer overflow.");
  EXPECT_EQ(s.form->LastRect1, one);  // sprite 1 moved
  EXPECT_EQ(s.form->DrawRect1.Left, -270);
  EXPECT_EQ(s.form->DrawRect2.Left, 580);
  EXPECT_EQ(s.form->LastRect3, Rect(100, 32700, 279, 32747));
  EXPECT_EQ(s.form->DrawRect3, Rect(160, 32710, 339, 32747));  // the bottom, 32710 + 108, overflowed
  EXPECT_EQ(s.form->DrawRect4, four);
  EXPECT_EQ(s.form->DrawRect5, five);
  EXPECT_FALSE(s.form->Active4);
  EXPECT_FALSE(s.form->Active5);
  // Sprite 1's two draws only: sprites 4 and 5 made none.
  win::RandomGenerator rng;
  rng.Randomize({10, 20, 30, 40});
  rng.Random(10);
  rng.Random(10);
  EXPECT_EQ(s.env.App().Rng().Seed(), rng.Seed());
  // The timer keeps running; the next tick fails again at the same place.
  s.env.Backend().Tick(1);
  EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
