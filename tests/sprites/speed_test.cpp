/*
 * Checks how the stored speed sets the animation timer of the two sprite savers, and that a bad
 * speed does no other harm. Each program is combined with each speed case, 18 tests in all. The
 * test writes the settings text, the row's activate function shows a saver and returns a snapshot
 * taken before and after one tick, and the snapshot is compared with both rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "aircraft/support/aircraft_env.h"
#include "logo/support/logo_env.h"

namespace {

using win::Rect;
using win::TRect;

// What a sprite saver's activation on 640x480 left behind, and the place
// of one sprite after the first tick at whatever interval the timer keeps.
struct Activated {
  unsigned interval = 0;
  std::vector<backend::RecordedBox> boxes;
  bool first_move = false;
  int temp_width = 0;
  std::vector<TRect> starts;
  int left_after_tick = 0;
};

struct SpriteProgram {
  const char* name;
  const char* prefix;
  const char* other_prefix;  // another program's, which this one ignores
  unsigned design_interval;
  const char* caption;       // the default title
  std::vector<TRect> starts;
  int left_after_tick;
  std::function<Activated(const std::string& ini)> activate;
};

// The saver is gone when this returns, so everything is copied into the result. Places is a
// template parameter because the two programs have different form types and watch different
// rectangles.
template <class Saver, class Places>
Activated Activate(const std::string& ini, Places places) {
  Saver s(640, 480, ini);
  s.Show();
  Activated a;
  a.interval = s.form->AnimationTimer->Interval();
  a.boxes = s.env.Backend().Boxes();
  a.first_move = s.form->FirstMove;
  a.temp_width = s.form->temp->Picture().Width();
  // The places are read twice: all start rectangles now, before the clock moves, and one left edge
  // after the tick.
  a.starts = places(*s.form).first;
  // Advancing by the interval just read gives one tick at any speed, so the expected step is the
  // same in each case: -300 to -270, or 640 to 610.
  s.env.Backend().Advance(a.interval);
  a.left_after_tick = places(*s.form).second;
  return a;
}

const SpriteProgram kPrograms[] = {
    {"Quintare", "Vessaro", "Corvalen", 100, "Quintare",
     {Rect(-300, 0, -150, 70), Rect(640, 480, 840, 552)}, -270,
     [](const std::string& ini) {
       return Activate<testenv::AircraftSaver>(ini, [](quintare::TSaveForm& f) {
         return std::pair{std::vector{f.DrawRect1, f.DrawRect2}, int(f.DrawRect1.Left)};
       });
     }},
    {"Mordavel", "Ferrowyn", "Vessaro", 70, "Mordavel",
     {Rect(640, 100, 909, 204), Rect(640, 200, 790, 258)}, 610,
     [](const std::string& ini) {
       return Activate<testenv::LogoSaver>(ini, [](mordavel::TSaveForm& f) {
         return std::pair{std::vector{f.DrawRect2, f.DrawRect3}, int(f.DrawRect2.Left)};
       });
     }},
};

struct SpeedCase {
  const char* name;
  const char* stored;   // the speed key's value; nullptr: no key
  bool other_program;   // stored under another program's prefix instead
  unsigned interval;    // 0: the design interval stays
  const char* box;      // empty: none
};

// The good values fit 500 divided by the speed with the remainder dropped: 500 / 7 gives 71.
// Without a key the interval is 100, as speed 5 would give. Mordavel's design interval is 70, so
// there the case also shows that the default is really applied. 40000 is above 32767, the largest
// signed 16-bit number.
const SpeedCase kCases[] = {
    {"NoKey", nullptr, false, 100, ""},
    {"Fastest", "10", false, 50, ""},
    {"Slowest", "1", false, 500, ""},
    {"Seven", "7", false, 71, ""},
    {"AnotherProgramsKey", "10", true, 100, ""},
    {"Zero", "0", false, 0, "Division by zero."},
    {"MinusOne", "-1", false, 0, "Range check error."},
    {"MinusSeven", "-7", false, 0, "Range check error."},
    {"BeyondAnInteger", "40000", false, 0, "Range check error."},
};

void PrintTo(const SpriteProgram& p, std::ostream* os) { *os << p.name; }
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class SpriteSpeed : public ::testing::TestWithParam<std::tuple<SpriteProgram, SpeedCase>> {};

// With the interval set last, an error in the speed leaves the timer at its design interval and
// the sprites already prepared.
TEST_P(SpriteSpeed, SetsTheIntervalLastOfAll) {
  const auto& [p, c] = GetParam();
  std::string ini;
  // Under another program's prefix the speed 10 must have no effect: reading it would give 50
  // instead of 100.
  if (c.stored)
    ini = std::string("[Screen Saver]\n") + (c.other_program ? p.other_prefix : p.prefix) + "-Speed=" +
          c.stored + "\n";
  const Activated a = p.activate(ini);
  EXPECT_EQ(a.interval, c.interval ? c.interval : p.design_interval);
  if (*c.box) {
    ASSERT_EQ(a.boxes.size(), 1u);
    EXPECT_EQ(a.boxes[0].caption, p.caption);
    EXPECT_EQ(a.boxes[0].text, c.box);
  } else {
    EXPECT_TRUE(a.boxes.empty());
  }
  // Whatever the speed did, the sprites are ready at their start places
  // and move at whatever interval the timer keeps.
  EXPECT_TRUE(a.first_move);
  EXPECT_EQ(a.temp_width, 640);
  EXPECT_EQ(a.starts, p.starts);
  EXPECT_EQ(a.left_after_tick, p.left_after_tick);
}

INSTANTIATE_TEST_SUITE_P(Programs, SpriteSpeed,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           // Joins both names, as in Quintare_Seven, which keeps each
                           // combination's test name unique.
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
