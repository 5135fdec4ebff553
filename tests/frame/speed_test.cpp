/*
 * Checks how a stored speed becomes a timer interval when a saver is activated, and how the
 * speed-only dialog loads, clamps and stores the same key. Each case gets its own headless
 * environment and settings file, and showing the form is what triggers the reading. Errors are
 * expected as message boxes, after which the form goes on with the values it had. The dialog
 * stores a position from the scroll bar's change event, so a position that stays the same writes
 * nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "frame/probe_saver.h"
#include "frame/program.h"
#include "frame/speed_dialog.h"
#include "support/environment.h"

namespace {

using testenv::Environment;
using testenv::ProbeSaver;

// The speed-only dialog is built from a program's row.
const frame::Program kQuintare{
    .title = "Ambrevin", .key_prefix = "Vessaro", .lock_name = "QUINTARE", .speed_title = {"Ambrevin", 112}};
// Title and key prefix are equal here but differ in kQuintare, whose tests therefore show that the
// key is built from key_prefix and not from the title.
const frame::Program kMordavel{
    .title = "Ferrowyn", .key_prefix = "Ferrowyn", .lock_name = "MORDAVEL", .speed_title = {"Ferrowyn's", 124}};

// A stored speed turned into the animation interval at activation.
struct StepCase {
  const char* stored;  // nullptr: no key
  // 0 goes with a timer that does not run.
  unsigned interval;   // the timer's interval afterwards
  bool running;
  const char* box;     // nullptr: none
};

TEST(SpeedStep, StoredValuesGiveIntervalsOrBoxes) {
  // The interval is 500 divided by the speed, with the fraction dropped: 3 gives 166, while 501
  // and -600 give 0 and stop the timer. A missing key or plain text counts as speed 5, hence 100.
  // -1 would give -500, which an unsigned interval cannot hold, and 32768 is already outside the
  // 16-bit range of the speed.
  const StepCase cases[] = {
      {nullptr, 100, true, nullptr},   {"5", 100, true, nullptr},
      {"1", 500, true, nullptr},       {"10", 50, true, nullptr},
      {"3", 166, true, nullptr},       {"20", 25, true, nullptr},
      {"500", 1, true, nullptr},       {"501", 0, false, nullptr},
      {"32767", 0, false, nullptr},    {"-600", 0, false, nullptr},
      {"-32768", 0, false, nullptr},   {"abc", 100, true, nullptr},
      {"0x0A", 50, true, nullptr},     {"0", 70, true, "Division by zero."},
      {"-1", 70, true, "Range check error."}, {"-500", 70, true, "Range check error."},
      {"32768", 70, true, "Range check error."},
  };
  for (const auto& c : cases) {
    Environment env(640, 480, "MORDAVEL");
    if (c.stored) env.SetIni(std::string("[Screen Saver]\nFerrowyn-Speed=") + c.stored + "\n");
    ProbeSaver* form = nullptr;
    // No whole speed gives 70, since 500 / 7 is 71 and 500 / 8 is 62. An interval of 70 afterwards
    // therefore means that the step failed before it set the timer.
    env.App().CreateForm(form, 70u, "Ferrowyn");
    form->Show();
    EXPECT_EQ(form->AnimationTimer->Interval(), c.interval) << c.stored;
    EXPECT_EQ(form->AnimationTimer->Running(), c.running) << c.stored;
    if (c.box) {
      ASSERT_EQ(env.Backend().Boxes().size(), 1u) << c.stored;
      EXPECT_EQ(env.Backend().Boxes()[0].text, c.box);
      // No title is set in this test, so the caption is the default one made from the program file
      // name MORDAVEL.
      EXPECT_EQ(env.Backend().Boxes()[0].caption, "Mordavel");
      // The design interval drives the animation for the rest of the run.
      env.Backend().Advance(700);
      // 700 / 70 makes 10 ticks, so the failed step left the timer running.
      EXPECT_EQ(form->ticks, 10) << c.stored;
    } else {
      EXPECT_TRUE(env.Backend().Boxes().empty()) << c.stored;
    }
  }
}

// The speed-only dialog's load and write-back.
struct LoadCase {
  const char* stored;  // nullptr: no key
  int shown;
  // With nullptr the load must not even have created the file.
  const char* file_after;  // the whole file after the load
  const char* box;
};

TEST(SpeedDialog, LoadWritesBackWhatTheScrollBarChanged) {
  // The scroll bar starts at 5 and runs from 1 to 10. A stored 5 moves nothing and is not written,
  // 600 is clamped to 10 and stored as 10, and "0x0A" is replaced by its decimal form because the
  // bar moved. 32768 fails before the bar is touched, so position and file both stay.
  const LoadCase cases[] = {
      {nullptr, 5, nullptr, nullptr},
      {"5", 5, "[Screen Saver]\nVessaro-Speed=5\n", nullptr},
      {"7", 7, "[Screen Saver]\nVessaro-Speed=7\n", nullptr},
      {"0", 1, "[Screen Saver]\nVessaro-Speed=1\n", nullptr},
      {"-3", 1, "[Screen Saver]\nVessaro-Speed=1\n", nullptr},
      {"15", 10, "[Screen Saver]\nVessaro-Speed=10\n", nullptr},
      {"600", 10, "[Screen Saver]\nVessaro-Speed=10\n", nullptr},
      {"0x0A", 10, "[Screen Saver]\nVessaro-Speed=10\n", nullptr},
      {"32768", 5, "[Screen Saver]\nVessaro-Speed=32768\n", "Range check error."},
  };
  for (const auto& c : cases) {
    Environment env(640, 480, "QUINTARE");
    if (c.stored) env.SetIni(std::string("[Screen Saver]\nVessaro-Speed=") + c.stored + "\n");
    env.App().SetTitle("Ambrevin");
    frame::Tconfig* config = nullptr;
    env.App().CreateForm(config, kQuintare);
    int writes = 0;
    // The wrapper counts and then calls the dialog's own handler, so the write still happens. It
    // has to be in place before Show, which does the loading.
    auto change = config->speedscroll->OnChange;
    config->speedscroll->OnChange = [&](vcl::TObject* s) { ++writes; change(s); };
    config->Show();
    EXPECT_EQ(config->speedscroll->Position(), c.shown) << c.stored;
    if (c.file_after) EXPECT_EQ(env.IniText(), c.file_after) << c.stored;
    else EXPECT_FALSE(std::filesystem::exists(env.Ini()));
    // A load sets the position once, so a clamped value such as 600 must not cause one write for
    // the raw value and another for the clamped one.
    EXPECT_LE(writes, 1);
    if (c.box) {
      ASSERT_EQ(env.Backend().Boxes().size(), 1u);
      EXPECT_EQ(env.Backend().Boxes()[0].text, c.box);
      EXPECT_EQ(env.Backend().Boxes()[0].caption, "Ambrevin");
    } else {
      EXPECT_TRUE(env.Backend().Boxes().empty()) << c.stored;
    }
  }
}

TEST(SpeedDialog, UserScrollingWritesEachNewPosition) {
  Environment env(640, 480, "QUINTARE");
  frame::Tconfig* config = nullptr;
  env.App().CreateForm(config, kQuintare);
  config->Show();
  std::vector<std::string> seen;
  auto change = config->speedscroll->OnChange;
  config->speedscroll->OnChange = [&](vcl::TObject* s) {
    change(s);
    seen.push_back(env.IniText());
  };
  using vcl::TScrollCode;
  // The bar stands at 5 with no file, so going to the top is a real change and gives the first
  // write.
  config->speedscroll->Scroll(TScrollCode::scTop);
  for (int p = 1; p <= 10; ++p) config->speedscroll->Scroll(TScrollCode::scTrack, p);
  EXPECT_EQ(seen.size(), 10u);  // 1 (top), then 2..10; dragging onto 1 again writes nothing
  EXPECT_EQ(env.IniText(), "[Screen Saver]\nVessaro-Speed=10\n");
  config->speedscroll->Scroll(TScrollCode::scTrack, 9);
  config->speedscroll->Scroll(TScrollCode::scPageDown);  // 9 + 2, clamped
  EXPECT_EQ(config->speedscroll->Position(), 10);
  EXPECT_EQ(env.IniText(), "[Screen Saver]\nVessaro-Speed=10\n");
  std::size_t writes = seen.size();
  // The bar is already at its end, so neither scroll changes the position and the handler is not
  // called.
  config->speedscroll->Scroll(TScrollCode::scPageDown);
  config->speedscroll->Scroll(TScrollCode::scLineDown);
  EXPECT_EQ(seen.size(), writes);
  config->speedscroll->Scroll(TScrollCode::scLineUp);
  EXPECT_EQ(env.IniText(), "[Screen Saver]\nVessaro-Speed=9\n");
}

TEST(SpeedDialog, RefusedWriteShowsABoxAndKeepsThePosition) {
  Environment env(640, 480, "MORDAVEL");
  env.SetIni("[Screen Saver]\nFerrowyn-Speed=3\n");
  // The file stays readable, so the load still gets the 3 and the failure comes from the
  // write-back.
  chmod(env.Ini().c_str(), 0444);
  env.App().SetTitle("Ferrowyn");
  frame::Tconfig* config = nullptr;
  env.App().CreateForm(config, kMordavel);
  config->Show();
  // The load moved the scroll bar from 5 to 3, and its write-back failed.
  EXPECT_EQ(config->speedscroll->Position(), 3);
  ASSERT_EQ(env.Backend().Boxes().size(), 1u);
  EXPECT_EQ(env.Backend().Boxes()[0].text, "Unable to write to PELMORA.Ini.");
  EXPECT_EQ(env.Backend().Boxes()[0].caption, "Ferrowyn");
  // Each later change fails again, keeping its new position.
  config->speedscroll->Scroll(vcl::TScrollCode::scLineDown);
  config->speedscroll->Scroll(vcl::TScrollCode::scLineDown);
  EXPECT_EQ(config->speedscroll->Position(), 5);
  // One box from the load and one for each of the two steps from 3 to 5.
  EXPECT_EQ(env.Backend().Boxes().size(), 3u);
  EXPECT_EQ(env.IniText(), "[Screen Saver]\nFerrowyn-Speed=3\n");
}

TEST(SpeedDialog, Layout) {
  Environment env(640, 480, "MORDAVEL");
  frame::Tconfig* config = nullptr;
  env.App().CreateForm(config, kMordavel);
  EXPECT_EQ(config->Caption(), "Configuration");
  EXPECT_EQ(config->BorderStyle, vcl::TBorderStyle::bsDialog);
  EXPECT_EQ(config->StoredClientWidth(), 298);
  EXPECT_EQ(config->StoredClientHeight(), 182);
  EXPECT_EQ(config->ActiveControl, config->OKButton);
  EXPECT_EQ(config->Title->Caption(), "Ferrowyn's");
  EXPECT_EQ(config->Title->Parent(), config->Panel1);
  // Centred on the 284-pixel panel at the row's width.
  EXPECT_EQ(config->Title->Left(), 80);
  // The left edge of 80 follows from this width: (284 - 124) / 2.
  EXPECT_EQ(config->Title->Width(), 124);
  EXPECT_EQ(config->speedscroll->Left(), 48);
  EXPECT_EQ(config->speedscroll->Width(), 193);
  EXPECT_EQ(config->speedscroll->Position(), 5);
  EXPECT_EQ(config->speedscroll->LargeChange(), 2);
  EXPECT_EQ(config->OKButton->Caption(), "OK");
  EXPECT_EQ(config->OKButton->Parent(), config);
  // OK ends the modal dialog.
  bool ran = false;
  env.Backend().modal_script = [&](backend::HeadlessBackend&, vcl::TForm& f) {
    ran = true;
    static_cast<frame::Tconfig&>(f).OKButton->Click();
  };
  // The script runs inside this call, and its click on OK supplies the result that is returned.
  EXPECT_EQ(config->ShowModal(), vcl::TModalResult::mrOk);
  EXPECT_TRUE(ran);
}

}  // namespace
