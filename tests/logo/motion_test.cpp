/*
 * Follows the three logo instances tick by tick and checks where they are drawn, when instance 2
 * rebounds and where instances 1 and 3 come back. A tick draws at the draw places, keeps those as
 * the last places and then moves the draw places on, so tests read a place before the tick and
 * compare the last place after it. Instances 1 and 3 cross the screen and re-enter at a random
 * height, while instance 2 turns at the edges once it counts as having come in. Some tests run
 * from the activation on; others set instance 2's fields and run a single tick.
 */
#include <gtest/gtest.h>

#include <map>

#include "logo/support/logo_env.h"
#include "platform/win/random.h"

namespace {

using testenv::LogoSaver;
using win::Rect;
using win::TRect;

// What each tick drew and how it left the fields, from the activation on.
struct TickRecord {
  TRect drawn[3];
  TRect last[3];  // after the tick
  // A place moves by minus the step, so a positive step goes left or up: from left 640 a step of
  // 30 leads to 610.
  int step_x, step_y;
  bool entered;
};

// The places are taken before the tick because the tick overwrites them, and the fields after it.
// The pixel check needs the surface filled with the test pattern beforehand; it then finds both a
// badly drawn instance and an old one that was not erased.
std::vector<TickRecord> RunTicks(LogoSaver& s, int ticks, bool check_pixels = false) {
  std::vector<TickRecord> out;
  for (int t = 0; t < ticks; ++t) {
    TickRecord r{};
    const auto places = s.NextPlaces();
    for (int i = 0; i < 3; ++i) r.drawn[i] = places[std::size_t(i)].place;
    s.env.Backend().Tick(1);
    r.last[0] = s.form->LastRect1;
    r.last[1] = s.form->LastRect2;
    r.last[2] = s.form->LastRect3;
    r.step_x = s.form->StepX2;
    r.step_y = s.form->StepY2;
    r.entered = s.form->Entered2;
    out.push_back(r);
    if (check_pixels) {
      std::string first;
      EXPECT_EQ(testenv::CountWrongPixels(*s.form->Surface(), places, testenv::Pattern, &first), 0)
          << "tick " << t + 1 << " at " << first;
    }
  }
  return out;
}

// The facts of a 640 x 480 run, tick by tick (ticks counted from 1).
TEST(LogoMotion, TickFactsOn640x480) {
  LogoSaver s;
  s.Show();
  testenv::FillPattern(*s.form->Surface());
  const auto rec = RunTicks(s, 60, true);
  auto at = [&](int tick) -> const TickRecord& { return rec[std::size_t(tick - 1)]; };

  // Tick 1 draws all three outside the area.
  EXPECT_EQ(at(1).drawn[0], Rect(-200, 0, -50, 58));
  EXPECT_EQ(at(1).drawn[1], Rect(640, 100, 909, 204));
  EXPECT_EQ(at(1).drawn[2], Rect(640, 200, 790, 258));

  struct Place {
    int tick, instance, left, top;
  };
  // From the start places, instance 1 moves by (30, 10), instance 2 by (-30, -10) and instance 3
  // by (-60, -15) a tick. Instance 3 re-enters at (690, 0), so one tick later it is drawn at (630,
  // -15).
  const Place places[] = {
      {2, 2, 610, 90}, {2, 3, 580, 185}, {2, 1, -170, 10}, {3, 1, -140, 20},
      {16, 3, 630, -15},  // one step in from its re-entry at the right
      {32, 1, -170, 423},
  };
  for (const Place& p : places) {
    EXPECT_EQ(at(p.tick).drawn[p.instance - 1].Left, p.left) << "tick " << p.tick << " instance " << p.instance;
    EXPECT_EQ(at(p.tick).drawn[p.instance - 1].Top, p.top) << "tick " << p.tick << " instance " << p.instance;
  }

  // Instance 2's turns: the tick that drew it at or over an edge.
  struct Turn {
    int tick;
    bool x;  // sideways, else up or down
    int drawn_edge;
  };
  // Instance 2's top falls from 100 to 0 by tick 11, and its left edge from 640 to 640 - 22 x 30 =
  // -20 by tick 23. Going back, its right edge is at 669 on tick 37, and its bottom at 484 on tick
  // 49.
  const Turn turns[] = {{11, false, 0}, {23, true, -20}, {37, true, 669}, {49, false, 484}};
  std::map<int, bool> turned_x, turned_y;
  for (int t = 2; t <= 60; ++t) {
    turned_x[t] = at(t).step_x != at(t - 1).step_x;
    turned_y[t] = at(t).step_y != at(t - 1).step_y;
  }
  // Tick 1 has no record before it, so it is compared with the steps the activation set.
  turned_x[1] = at(1).step_x != 30;
  turned_y[1] = at(1).step_y != 10;
  int x_turns = 0, y_turns = 0;
  for (const Turn& tn : turns) {
    const TRect d = at(tn.tick).drawn[1];
    if (tn.x) {
      EXPECT_TRUE(turned_x[tn.tick]) << "tick " << tn.tick;
      // The value itself names the edge: negative means left, otherwise right. For the vertical
      // turns below, 0 means top, otherwise bottom.
      EXPECT_EQ(tn.drawn_edge < 0 ? d.Left : d.Right, tn.drawn_edge) << "tick " << tn.tick;
    } else {
      EXPECT_TRUE(turned_y[tn.tick]) << "tick " << tn.tick;
      EXPECT_EQ(tn.drawn_edge == 0 ? d.Top : d.Bottom, tn.drawn_edge) << "tick " << tn.tick;
    }
  }
  // The count stops at 49 because instance 2 reaches the left edge again on tick 51, which would
  // add a sideways turn.
  for (int t = 1; t <= 49; ++t) {
    x_turns += turned_x[t];
    y_turns += turned_y[t];
  }
  EXPECT_EQ(x_turns, 2);  // ticks 23 and 37 only
  EXPECT_EQ(y_turns, 2);  // ticks 11 and 49 only
  EXPECT_EQ(at(11).drawn[1].Top, 0);
  EXPECT_EQ(at(49).drawn[1].Bottom, 484);

  // Entered2 from tick 19 on, drawn there at 100..369.
  EXPECT_FALSE(at(18).entered);
  EXPECT_TRUE(at(19).entered);
  // To count as in, the right edge must be below 640 - 269 = 371. Tick 18 drew it at 399, tick 19
  // at 369.
  EXPECT_EQ(at(19).drawn[1], Rect(100, at(19).drawn[1].Top, 369, at(19).drawn[1].Bottom));
  for (int t = 19; t <= 60; ++t) EXPECT_TRUE(at(t).entered) << "tick " << t;

  // The first three re-entries: the old place left behind is the re-entry
  // place, with the drawn height.
  struct Reentry {
    int tick, instance, drawn_left, top;
  };
  // INT16_MIN marks a row whose drawn left edge is not compared.
  const Reentry reentries[] = {{15, 3, -200, 0}, {30, 3, INT16_MIN, 15}, {31, 1, 700, 413}};
  std::vector<std::pair<int, int>> seen;  // tick, instance
  for (int t = 1; t <= 31; ++t) {
    // Instance 1 starts at the same left edge at which it re-enters, so tick 1 would look like a
    // re-entry without the test on the drawn place. Instance 3 starts at 640 and re-enters at 690,
    // so it needs no such test.
    if (at(t).last[0].Right == -50 && at(t).last[0].Left == -200 && at(t).drawn[0].Left != -200) seen.push_back({t, 1});
    if (at(t).last[2].Left == 690) seen.push_back({t, 3});
  }
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const Reentry& r = reentries[k];
    EXPECT_EQ(seen[k].first, r.tick);
    EXPECT_EQ(seen[k].second, r.instance);
    const TRect last = at(r.tick).last[r.instance - 1];
    EXPECT_EQ(last.Top, r.top) << "tick " << r.tick;
    EXPECT_EQ(last.Bottom, r.top + 58);
    if (r.drawn_left != INT16_MIN) {
      EXPECT_EQ(at(r.tick).drawn[r.instance - 1].Left, r.drawn_left);
    }
  }
  EXPECT_EQ(at(15).drawn[2].Right, -50);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

// Re-entry heights come from the never-seeded generator, instance 1 first
// when both re-enter in one tick; a second run repeats them.
struct Screen {
  int width, height;
};

class LogoReentry : public ::testing::TestWithParam<Screen> {};

// Lists the re-entries as pairs of tick and instance and adds their heights to tops. Instance 1
// leaves at the right or the bottom, instance 3 at the left or the top. Instance 1 is looked at
// first, so tops keeps the order in which the heights were drawn from the generator.
std::vector<std::pair<int, int>> Reentries(const Screen& sc, int ticks, std::vector<int>* tops) {
  LogoSaver s(sc.width, sc.height);
  s.Show();
  std::vector<std::pair<int, int>> out;
  const int right_limit = sc.width + 50, bottom_limit = sc.height + 50;
  for (int t = 1; t <= ticks; ++t) {
    // Copies, since the tick moves the fields on; the exit rule applies to the place that was
    // drawn.
    const TRect d1 = s.form->DrawRect1, d3 = s.form->DrawRect3;
    s.env.Backend().Tick(1);
    if (d1.Left >= right_limit || d1.Top >= bottom_limit) {
      out.push_back({t, 1});
      EXPECT_EQ(s.form->LastRect1.Right, -50);
      EXPECT_EQ(s.form->LastRect1.Left, -200);
      tops->push_back(s.form->LastRect1.Top);
    } else {
      EXPECT_EQ(s.form->LastRect1, d1);
    }
    if (d3.Right <= -50 || d3.Bottom <= -200) {
      out.push_back({t, 3});
      EXPECT_EQ(s.form->LastRect3.Left, right_limit);
      tops->push_back(s.form->LastRect3.Top);
    } else {
      EXPECT_EQ(s.form->LastRect3, d3);
    }
  }
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
  return out;
}

TEST_P(LogoReentry, HeightsFollowTheGeneratorFromSeedZero) {
  const Screen sc = GetParam();
  std::vector<int> tops, again;
  const auto first = Reentries(sc, 400, &tops);
  ASSERT_GE(first.size(), 8u);
  win::RandomGenerator rng;  // seed 0, as at program start
  // The heights must match one by one, so an extra or missing draw from the generator anywhere in
  // the run would shift the rest and fail here.
  for (std::size_t k = 0; k < tops.size(); ++k)
    EXPECT_EQ(tops[k], rng.Random(std::uint16_t(sc.height))) << "re-entry " << k + 1;
  EXPECT_EQ(tops[0], 0);
  EXPECT_EQ(Reentries(sc, 400, &again), first);
  EXPECT_EQ(again, tops);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LogoReentry, ::testing::Values(Screen{800, 600}, Screen{1280, 1024}));

struct Rebound {
  const char* name;
  TRect place;
  int step_x, step_y;
  bool entered;
  int want_step_x, want_step_y;
  bool want_entered;
};

class LogoRebound : public ::testing::TestWithParam<Rebound> {};

TEST_P(LogoRebound, AtEachEdge) {
  const Rebound& c = GetParam();
  LogoSaver s;
  s.Show();
  // Both places are set so that the tick draws at the row's place as if instance 2 had been there
  // already.
  s.form->DrawRect2 = s.form->LastRect2 = c.place;
  s.form->StepX2 = c.step_x;
  s.form->StepY2 = c.step_y;
  s.form->Entered2 = c.entered;
  s.env.Backend().Tick(1);
  EXPECT_EQ(s.form->StepX2, c.want_step_x);
  EXPECT_EQ(s.form->StepY2, c.want_step_y);
  EXPECT_EQ(s.form->Entered2, c.want_entered);
  EXPECT_EQ(s.form->LastRect2, c.place);
  // The turn comes before the move: at left 0 the step changes from 30 to -30, and the next left
  // edge is 0 + 30.
  const int left = c.place.Left - c.want_step_x, top = c.place.Top - c.want_step_y;
  EXPECT_EQ(s.form->DrawRect2, Rect(left, top, left + 269, top + 104));
}

// Touching an edge is enough: a bottom at 480 turns, one at 479 does not. The right edge counts
// only after entering, otherwise instance 2 would turn back while still coming in from the right.
// In the last two rows a right edge of 370 is in and 371 is not.
INSTANTIATE_TEST_SUITE_P(
    Edges, LogoRebound,
    ::testing::Values(
        Rebound{"left at 0", Rect(0, 200, 269, 304), 30, 10, true, -30, 10, true},
        Rebound{"left beyond", Rect(-20, 200, 249, 304), 30, -10, true, -30, -10, true},
        Rebound{"right with entered", Rect(371, 200, 640, 304), -30, 10, true, 30, 10, true},
        Rebound{"right over with entered", Rect(400, 200, 669, 304), -30, 10, true, 30, 10, true},
        Rebound{"right before entering", Rect(371, 200, 640, 304), -30, 10, false, -30, 10, false},
        Rebound{"top", Rect(200, 0, 469, 104), 30, 10, true, 30, -10, true},
        Rebound{"top beyond", Rect(200, -9, 469, 95), 30, 10, true, 30, -10, true},
        Rebound{"bottom", Rect(200, 376, 469, 480), 30, -10, true, 30, 10, true},
        Rebound{"just inside the bottom", Rect(200, 375, 469, 479), 30, -10, true, 30, -10, true},
        Rebound{"corner", Rect(0, 0, 269, 104), 30, 10, false, -30, -10, false},
        Rebound{"comes in far enough", Rect(101, 200, 370, 304), 30, 10, false, 30, 10, true},
        Rebound{"not quite in", Rect(102, 200, 371, 304), 30, 10, false, 30, 10, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test names may hold letters, digits and underscores, so "left at 0" becomes "left_at_0".
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Below 541 pixels instance 2 could never count as in; it does once it
// rebounds from the left edge, and then keeps rebounding on both sides.
TEST(LogoMotion, NarrowScreenKeepsInstanceTwoRebounding) {
  // With 500 pixels the right edge would have to be below 500 - 269 = 231 while the left is above
  // 0, which a width of 269 rules out.
  LogoSaver s(500, 400);
  s.Show();
  bool left_turn = false;
  for (int t = 1; t <= 600; ++t) {
    const TRect d = s.form->DrawRect2;
    const int step = s.form->StepX2;
    s.env.Backend().Tick(1);
    if (d.Left <= 0 && step != s.form->StepX2) {
      left_turn = true;
      EXPECT_TRUE(s.form->Entered2);
    }
    // By then instance 2 has come in from beyond the right edge. It moves 30 at a time and turns
    // on the tick that draws it at or over an edge, so it can overshoot by 29 at most.
    if (t > 40) {
      ASSERT_GE(d.Left, -29) << "tick " << t;
      ASSERT_LE(d.Right, 500 + 29) << "tick " << t;
    }
  }
  EXPECT_TRUE(left_turn);
  EXPECT_TRUE(s.env.Backend().Boxes().empty());
}

TEST(LogoMotion, WideEnoughScreenCountsAsInOnlyByComingIn) {
  // The narrowest case: after 18 steps the left edge is at 541 - 540 = 1 and the right at 270,
  // just below 541 - 269 = 272.
  LogoSaver s(541, 400);
  s.Show();
  int entered_at = 0;
  for (int t = 1; t <= 40 && !entered_at; ++t) {
    const TRect d = s.form->DrawRect2;
    s.env.Backend().Tick(1);
    if (s.form->Entered2) {
      entered_at = t;
      EXPECT_LT(d.Right, 541 - 269);
      EXPECT_GT(d.Left, 0);
    }
  }
  EXPECT_GT(entered_at, 0);
}

}  // namespace

namespace {

TEST(LogoMotion, OverflowAbandonsTheRestOfTheTick) {
  LogoSaver s;
  s.Show();
  s.form->DrawRect2 = s.form->LastRect2 = Rect(0, 200, 269, 304);
  // At left 0 the step has to be negated, and 32768 does not fit in 16 bits. The instances are
  // handled in order, so the first has moved by then, the second keeps its place and step, and the
  // third is left for a later tick.
  s.form->StepX2 = INT16_MIN;  // its sign cannot change
  const TRect three = s.form->DrawRect3;
  s.env.Backend().Tick(1);
  const auto& boxes = s.env.Backend().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Mordavel");
  EXPECT_EQ(boxes[0].text, "Integer overflow.");
  EXPECT_EQ(s.form->DrawRect1.Left, -170);  // instance 1 moved
  EXPECT_EQ(s.form->StepX2, INT16_MIN);
  EXPECT_EQ(s.form->DrawRect2, Rect(0, 200, 269, 304));
  EXPECT_EQ(s.form->DrawRect3, three);  // instance 3 not reached
  EXPECT_EQ(s.form->LastRect3, three);
}

}  // namespace
