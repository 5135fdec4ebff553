/*
 * Drives a probe saver form through native input, timer ticks and error boxes on a headless
 * backend, and checks when it closes and how it keeps running. The form must be shown before input
 * is sent, because its activation sets the first-move flag and replaces the design interval with
 * the one from the stored speed. Closing is seen as the application being terminated, and time
 * moves when a test advances the backend, so tick counts are exact.
 */
#include <gtest/gtest.h>

#include "frame/probe_saver.h"
#include "support/environment.h"

namespace {

using backend::MouseButton;
using testenv::Environment;
using testenv::ProbeSaver;

enum class Ev { Move, KeyDown, KeyUp, LeftDown, LeftUp, RightDown, RightUp };

struct CloseCase {
  const char* name;
  std::vector<Ev> events;
  bool closes;
};

// Both moves of a pair land on the same point, so the closing rule is tested on the number of
// moves and not on the distance.
void Send(vcl::TForm& f, Ev e) {
  switch (e) {
    case Ev::Move: f.NativeMouseMove(0, 10, 10); break;
    case Ev::KeyDown: f.NativeKeyDown(65, 0); break;
    case Ev::KeyUp: f.NativeKeyUp(65, 0); break;
    case Ev::LeftDown: f.NativeMouseDown(MouseButton::Left, 0, 5, 5); break;
    case Ev::LeftUp: f.NativeMouseUp(MouseButton::Left, 0, 5, 5); break;
    case Ev::RightDown: f.NativeMouseDown(MouseButton::Right, 0, 5, 5); break;
    case Ev::RightUp: f.NativeMouseUp(MouseButton::Right, 0, 5, 5); break;
  }
}

TEST(SaverWindow, ClosingRules) {
  // Releases close the form and presses do not. In the last row the move is still the first one
  // and is ignored, so it is the release that ends the saver.
  const CloseCase cases[] = {
      {"first move ignored", {Ev::Move}, false},
      {"second move closes", {Ev::Move, Ev::Move}, true},
      {"key press alone", {Ev::KeyDown}, false},
      {"key release", {Ev::KeyUp}, true},
      {"button press alone", {Ev::LeftDown, Ev::RightDown}, false},
      {"right release", {Ev::RightUp}, true},
      {"left click", {Ev::LeftDown, Ev::LeftUp}, true},
      {"release without press", {Ev::LeftUp}, true},
      {"press, first move, release", {Ev::LeftDown, Ev::Move, Ev::LeftUp}, true},
  };
  for (const auto& c : cases) {
    // A new environment for each row, since termination and the first-move flag would otherwise
    // carry over from the row before.
    Environment env;
    ProbeSaver* form = nullptr;
    env.App().CreateForm(form);
    form->Show();
    for (Ev e : c.events) Send(*form, e);
    EXPECT_EQ(env.App().Terminated(), c.closes) << c.name;
    EXPECT_EQ(form->activations, 1) << c.name;
  }
}

TEST(SaverWindow, LeftClickAsksTwiceEndsOnce) {
  Environment env;
  ProbeSaver* form = nullptr;
  env.App().CreateForm(form);
  int closes = 0;
  // The wrappers replace the form's handlers, so each must call the form's own method itself, or
  // the click and the release would be counted without asking for the close.
  form->OnClick = [&](vcl::TObject* s) { ++closes; form->FormClick(s); };
  form->OnMouseUp = [&](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
    ++closes;
    form->FormMouseUp(s, b, sh, x, y);
  };
  form->Show();
  Send(*form, Ev::LeftDown);
  Send(*form, Ev::LeftUp);
  EXPECT_EQ(closes, 2);  // click, then the release
  EXPECT_TRUE(env.App().Terminated());
  EXPECT_EQ(env.Backend().ActiveTimers(), 0);  // the close path stopped the timer
}

TEST(SaverWindow, ActivationRunsOnceBeforeAnyTick) {
  Environment env;
  ProbeSaver* form = nullptr;
  env.App().CreateForm(form);
  // The design interval of 1 ms runs from creation, but no tick is handled
  // before the window is shown and activated.
  EXPECT_EQ(form->AnimationTimer->Interval(), 1u);
  EXPECT_EQ(form->ticks, 0);
  form->Show();
  form->Show();
  EXPECT_EQ(form->activations, 1);
  // No speed is stored, so the default of 5 applies: 500 / 5 = 100 ms. The 1000 ms below then make
  // 10 ticks.
  EXPECT_EQ(form->AnimationTimer->Interval(), 100u);
  env.Backend().Advance(1000);
  EXPECT_EQ(form->ticks, 10);
}

TEST(SaverWindow, WindowDesign) {
  Environment env(320, 200);
  ProbeSaver* form = nullptr;
  env.App().CreateForm(form);
  EXPECT_EQ(form->BorderStyle, vcl::TBorderStyle::bsNone);
  EXPECT_EQ(form->FormStyle, vcl::TFormStyle::fsStayOnTop);
  EXPECT_EQ(form->WindowState, vcl::TWindowState::wsMaximized);
  EXPECT_EQ(form->Cursor(), -1);
  EXPECT_FALSE(form->FirstMove);
  EXPECT_FALSE(form->AniMode);
  form->Show();
  ASSERT_EQ(form->ClientWidth(), 320);
  ASSERT_EQ(form->ClientHeight(), 200);
  const win::Bitmap* s = form->Surface();
  ASSERT_NE(s, nullptr);
  // Rows 0 to 185 and columns 0 to 287 give 6 x 8 = 48 samples, enough to show a surface that
  // starts out black.
  for (int y = 0; y < 200; y += 37)
    for (int x = 0; x < 320; x += 41)
      EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(s->Scanline(y))[x], 0u);
}

TEST(SaverWindow, FailingStepShowsOneBoxPerTickAndGoesOn) {
  Environment env;
  ProbeSaver* form = nullptr;
  env.App().CreateForm(form);
  form->step = [] { throw win::EIntOverflow(); };
  int nested_ticks = 0;
  // FormAnimate counts a tick before it calls the step, so a tick that fails is counted too, and
  // one handled while the box is open would show up in nested_ticks.
  env.Backend().on_box = [&](backend::HeadlessBackend& b, const backend::RecordedBox&) {
    // Time passes while the box is open: no tick is handled under it.
    int before = form->ticks;
    b.Advance(1000);
    nested_ticks += form->ticks - before;
  };
  form->Show();
  // Three ticks with three boxes show that an exception in the step neither stops the timer nor
  // ends the application.
  env.Backend().Tick(3);
  EXPECT_EQ(nested_ticks, 0);
  ASSERT_EQ(env.Backend().Boxes().size(), 3u);
  EXPECT_EQ(env.Backend().Boxes()[0].caption, "Torveka");
  EXPECT_EQ(env.Backend().Boxes()[0].text, "Integer overflow.");
  EXPECT_EQ(env.Backend().Boxes()[0].icon, backend::BoxIcon::Stop);
  EXPECT_FALSE(env.App().Terminated());
}

TEST(SaverWindow, NoTimerFreeFailsFormCreation) {
  Environment env;
  env.Backend().SetTimerLimit(0);
  ProbeSaver* form = nullptr;
  try {
    env.App().CreateForm(form);
    FAIL() << "creation succeeded";
  } catch (const win::Exception& e) {
    // The exception reaches the caller of CreateForm, so its message is compared as thrown,
    // without the full stop that ShowException adds to a box's text.
    EXPECT_EQ(e.Message(), "Not enough timers available");
  }
}

TEST(SaverWindow, ErrorCaptionIsTitleCutTo63) {
  Environment env;
  env.App().SetTitle(std::string(70, 'x'));
  env.App().ShowException(win::ERangeError());
  ASSERT_EQ(env.Backend().Boxes().size(), 1u);
  EXPECT_EQ(env.Backend().Boxes()[0].caption, std::string(63, 'x'));
  EXPECT_EQ(env.Backend().Boxes()[0].text, "Range check error.");
  // The full stop is appended whatever the message ends with.
  env.App().ShowException(win::Exception("c:\\pics\\odd."));
  EXPECT_EQ(env.Backend().Boxes()[1].text, "c:\\pics\\odd..");
}

}  // namespace
