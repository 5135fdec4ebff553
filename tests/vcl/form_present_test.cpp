// A form's window is given what its handlers changed on its surface, in
// one batch after each handler, and nothing when nothing changed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "support/environment.h"

namespace {

using vcl::Ident;
using I = std::int64_t;

// A form whose timer draws the rectangles a test gives it.
class DrawingForm : public vcl::TForm {
 public:
  explicit DrawingForm(vcl::TComponent* owner) : vcl::TForm(owner), m_ink(4, 4) {
    Field("Timer1", Timer1);
    Publish("Tick", &DrawingForm::Tick);
    vcl::FormDesc d{"TDrawingForm", "DrawingForm", {}, {}};
    d.properties = {{"ClientWidth", I{40}}, {"ClientHeight", I{30}}, {"Color", Ident{"clBlack"}}};
    d.components = {{"TTimer", "Timer1", "", {{"Interval", I{100}}, {"OnTimer", Ident{"Tick"}}}}};
    Load(d);
    vcl::TCanvas& ink = m_ink.Canvas();
    ink.CopyMode = win::BLACKNESS;
    ink.CopyRect(win::Rect(0, 0, 4, 4), ink, win::Rect(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) reinterpret_cast<std::uint32_t*>(m_ink.Handle()->Scanline(y))[x] = 0xFF8000;
    m_ink.Handle()->Changed();
  }
  // Copies the ink (4 x 4, one colour) onto each rectangle, then fails if asked.
  void Tick(vcl::TObject*) {
    for (const win::TRect& r : draws) Canvas().CopyRect(r, m_ink.Canvas(), win::Rect(0, 0, 4, 4));
    if (fail) throw std::runtime_error("drawn, then failed");
  }
  vcl::TTimer* Timer1 = nullptr;
  std::vector<win::TRect> draws;
  bool fail = false;

 private:
  vcl::TBitmap m_ink;
};

struct PresentCase {
  const char* name;
  std::vector<win::TRect> draws;
  std::vector<win::IntRect> presented;
};

class FormPresent : public ::testing::TestWithParam<PresentCase> {};

TEST_P(FormPresent, AfterEachTickWhatChangedInOneBatch) {
  const PresentCase& c = GetParam();
  testenv::Environment env;
  DrawingForm* f = nullptr;
  env.App().CreateForm(f);
  const std::uint64_t flushes = env.Backend().Flushes();
  f->Show();
  auto* w = env.Backend().LastWindow();
  // The new surface, whole, once.
  EXPECT_EQ(w->Presented(), (std::vector<win::IntRect>{{0, 0, 40, 30}}));
  EXPECT_EQ(env.Backend().Flushes(), flushes + 1);
  for (int round = 0; round < 2; ++round) {
    w->ClearPresented();
    f->draws = c.draws;
    const std::uint64_t before = env.Backend().Flushes();
    env.Backend().Tick(1);
    // The second round draws the same again: nothing changes.
    const std::vector<win::IntRect> want = round == 0 ? c.presented : std::vector<win::IntRect>{};
    EXPECT_EQ(w->Presented(), want) << c.name << " round " << round;
    EXPECT_EQ(env.Backend().Flushes(), before + (want.empty() ? 0 : 1)) << c.name << " round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Vcl, FormPresent,
    ::testing::Values(PresentCase{"nothing", {}, {}},
                      PresentCase{"one", {win::Rect(2, 3, 6, 7)}, {{2, 3, 6, 7}}},
                      // Cut by the window: only what lies inside.
                      PresentCase{"clipped", {win::Rect(38, 28, 42, 32)}, {{38, 28, 40, 30}}},
                      // Apart, they stay apart; overlapping, they merge.
                      PresentCase{"apart", {win::Rect(0, 0, 4, 4), win::Rect(30, 20, 34, 24)},
                                  {{0, 0, 4, 4}, {30, 20, 34, 24}}},
                      PresentCase{"overlapping", {win::Rect(0, 0, 4, 4), win::Rect(1, 1, 5, 5)}, {{0, 0, 5, 5}}},
                      PresentCase{"same_place_twice", {win::Rect(5, 5, 9, 9), win::Rect(5, 5, 9, 9)},
                                  {{5, 5, 9, 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing tick's drawing reaches the window before its error box shows.
TEST(FormPresentFailure, DrawnBeforeTheBox) {
  testenv::Environment env;
  DrawingForm* f = nullptr;
  env.App().CreateForm(f);
  f->Show();
  auto* w = env.Backend().LastWindow();
  w->ClearPresented();
  f->draws = {win::Rect(10, 10, 14, 14)};
  f->fail = true;
  std::vector<win::IntRect> at_box;
  std::uint64_t flushes_at_box = 0;
  const std::uint64_t before = env.Backend().Flushes();
  env.Backend().on_box = [&](backend::HeadlessBackend& b, const backend::RecordedBox&) {
    at_box = w->Presented();
    flushes_at_box = b.Flushes();
  };
  env.Backend().Tick(1);
  ASSERT_EQ(env.Backend().Boxes().size(), 1u);
  EXPECT_EQ(at_box, (std::vector<win::IntRect>{{10, 10, 14, 14}}));
  EXPECT_EQ(flushes_at_box, before + 1);
  EXPECT_EQ(env.Backend().Flushes(), before + 1);
}

}  // namespace

namespace {

// The headless window's record of presents keeps the latest ones in fixed
// room and counts them all, so that a long run keeps its memory.
TEST(HeadlessPresentRecord, KeepsTheLatestAndCountsAll) {
  backend::PresentRecord record;
  const std::size_t kept = backend::PresentRecord::kKept;
  for (std::size_t i = 0; i < 3 * kept + 5; ++i) record.Add(win::IntRect{int(i), 0, int(i) + 1, 1});
  EXPECT_EQ(record.Total(), 3 * kept + 5);
  const std::vector<win::IntRect> rects = record.Rects();
  ASSERT_EQ(rects.size(), kept);
  EXPECT_EQ(rects.front().left, int(2 * kept + 5));
  EXPECT_EQ(rects.back().left, int(3 * kept + 4));
  for (std::size_t i = 1; i < rects.size(); ++i) ASSERT_EQ(rects[i].left, rects[i - 1].left + 1);
  record.Clear();
  EXPECT_EQ(record.Total(), 0u);
  EXPECT_TRUE(record.Rects().empty());
}

}  // namespace
