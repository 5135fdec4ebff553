/*
 * Runs the same tests over the two sprite programs, Quintare and Mordavel, with one row of
 * kPrograms for each. A row pairs the expected names and label measures with ways to reach the
 * program's global form pointers and to show its saver. The tests create the dialog and the saver
 * form through the program's own functions, then compare what desktop mode and window mode
 * measure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "aircraft/program.h"
#include "aircraft/support/aircraft_env.h"
#include "logo/program.h"
#include "logo/support/logo_env.h"

namespace {

// A sprite program: its row of per-program values as the tests expect it,
// its form variables, and a shown saver of it on a given screen.
struct SpriteProgram {
  const char* name;
  const frame::Program& (*row)();
  const char* exe;
  const char* title;
  const char* prefix;
  const char* label;  // the speed dialog's title label
  int label_left, label_width;
  // The address of the global pointer, not its value, because the dialog is created only during
  // the test.
  frame::Tconfig* const* config;
  // A function rather than an address: each program's pointer has its own form type and must be
  // cast to the shared base.
  std::function<frame::TSaverForm*()> save_form;
  // Shows a saver on a width x height screen, its window set to a normal
  // 300 x 200 one, and hands it over.
  std::function<void(int width, int height, bool desktop,
                     const std::function<void(sprites::TSpriteSaverForm&)>& check)>
      with_small_window;
};

template <class Saver>
void WithSmallWindow(int width, int height, bool desktop,
                     const std::function<void(sprites::TSpriteSaverForm&)>& check) {
  Saver s(width, height, "", desktop);
  // The size is set before Show, so the activation already meets a 300 x 200 window on the larger
  // screen. If the width did not hold, the assertion returns before check runs.
  s.form->WindowState = vcl::TWindowState::wsNormal;
  s.form->SetClientWidth(300);
  s.form->SetClientHeight(200);
  s.Show();
  ASSERT_EQ(s.form->ClientWidth(), 300);
  check(*s.form);
}

const SpriteProgram kPrograms[] = {
    {"Quintare", quintare::TheProgram, "QUINTARE", "Ambrevin", "Vessaro", "Ambrevin", 86, 112,
     &quintare::config, [] { return static_cast<frame::TSaverForm*>(quintare::SaveForm); },
     WithSmallWindow<testenv::AircraftSaver>},
    {"Mordavel", mordavel::TheProgram, "MORDAVEL", "Ferrowyn", "Ferrowyn", "Ferrowyn's", 80, 124,
     &mordavel::config, [] { return static_cast<frame::TSaverForm*>(mordavel::SaveForm); },
     WithSmallWindow<testenv::LogoSaver>},
};

// GoogleTest finds this by the argument's type and prints the name in messages instead of the
// struct's raw bytes.
void PrintTo(const SpriteProgram& p, std::ostream* os) { *os << p.name; }

class SpriteProgramTest : public ::testing::TestWithParam<SpriteProgram> {};

TEST_P(SpriteProgramTest, ValuesAndTheSpeedDialog) {
  const SpriteProgram& t = GetParam();
  const frame::Program& p = t.row();
  EXPECT_STREQ(p.title, t.title);
  EXPECT_STREQ(p.key_prefix, t.prefix);
  EXPECT_STREQ(p.lock_name, t.exe);
  testenv::Environment env(640, 480, t.exe);
  vcl::TForm* dialog = p.create_config(env.App(), p);
  // Asserted before the global pointer is followed below, so a dialog that was not stored there
  // ends the test.
  ASSERT_EQ(dialog, *t.config);
  const frame::Tconfig& config = **t.config;
  EXPECT_EQ(config.Name(), "config");
  EXPECT_EQ(config.Title->Caption(), t.label);
  EXPECT_EQ(config.Title->Left(), t.label_left);
  EXPECT_EQ(config.Title->Width(), t.label_width);
}

TEST_P(SpriteProgramTest, CreatesTheSaverForm) {
  const SpriteProgram& t = GetParam();
  testenv::Environment env(640, 480, t.exe);
  frame::TSaverForm* form = t.row().create_saver(env.App(), t.row());
  ASSERT_EQ(form, t.save_form());
  EXPECT_EQ(form->Name(), "SaveForm");
  EXPECT_EQ(env.App().MainForm(), form);
}

// Desktop mode measures the screen, not the window.
TEST_P(SpriteProgramTest, DesktopModeIgnoresTheWindowSize) {
  GetParam().with_small_window(800, 600, true, [](sprites::TSpriteSaverForm& f) {
    EXPECT_EQ(f.ScreenWidth, 800);
    EXPECT_EQ(f.ScreenHeight, 600);
    EXPECT_EQ(f.DrawCanvas, f.DesktopCanvas());
    EXPECT_EQ(f.temp->Picture().Width(), 800);
    EXPECT_EQ(f.temp->Picture().Height(), 600);
    // This is past the right edge of the 800 pixel screen, so the window does not cover the
    // desktop being drawn on.
    EXPECT_EQ(f.Left(), 1800);
  });
}

TEST_P(SpriteProgramTest, WindowModeTakesTheClientArea) {
  GetParam().with_small_window(800, 600, false, [](sprites::TSpriteSaverForm& f) {
    EXPECT_EQ(f.ScreenWidth, 300);
    EXPECT_EQ(f.ScreenHeight, 200);
    EXPECT_EQ(f.DrawCanvas, &f.Canvas());
    EXPECT_EQ(f.temp->Picture().Width(), 300);
    EXPECT_EQ(f.temp->Picture().Height(), 200);
  });
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, SpriteProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
