// The picture saver's activation: its settings, the timers, the folder and
// the state that each failure leaves.
#include <gtest/gtest.h>

#include "picture/support/saver_env.h"
#include "platform/win/dospath.h"

namespace {

using pictest::SaverEnv;
using pictest::Str;

// With no setting stored, each value falls back to its default and the activation runs through to
// its last steps, the rectangles and the off-screen size.
TEST(PictureSetup, NoKeysGiveTheDefaults) {
  SaverEnv s;
  s.Bitmaps();
  auto& f = s.Start();
  EXPECT_TRUE(s.BoxTexts().empty());
  EXPECT_TRUE(f.FirstMove);
  // The interval is 500 divided by the speed in whole numbers: 500 / 5 = 100 ms.
  EXPECT_EQ(f.AnimationTimer->Interval(), 100u);  // speed 5
  // The change delay is stored in seconds and the timer counts milliseconds, so a default of 30
  // gives 30 * 1000.
  EXPECT_EQ(f.newpic->Interval(), 30000u);
  EXPECT_TRUE(f.newpic->Running());
  EXPECT_FALSE(f.Trails());
  EXPECT_TRUE(f.MoveMode());
  EXPECT_EQ(f.picdir->Directory(), "c:\\bitmaps");
  EXPECT_EQ(f.pics->Directory(), "c:\\bitmaps");
  EXPECT_EQ(f.StepX(), 1);
  EXPECT_EQ(f.StepY(), 1);
  EXPECT_EQ(f.ScreenRect(), win::Rect(0, 0, 640, 480));
  EXPECT_EQ(f.WholeScreen->Width(), 640);
  EXPECT_EQ(f.WholeScreen->Height(), 480);
  // The empty folder leaves the built-in picture, at the corner.
  EXPECT_EQ(f.pic->Width(), 230);
  EXPECT_EQ(f.pic->Height(), 100);
  EXPECT_EQ(f.PicRect(), win::Rect(0, 0, 230, 100));
  // Moving is on by default, so the picture starts in the corner; with Corvalen-Move=0 it would
  // start centred, at (205, 190) on this screen.
  EXPECT_EQ(f.DrawRect(), win::Rect(0, 0, 230, 100));
  EXPECT_EQ(f.LastRect(), f.DrawRect());
  // Reading wrote nothing.
  EXPECT_EQ(s.Env().IniText(), "");
}

// The form is created but not shown, so no activation has run. FailuresLeaveTheStateSoFar relies
// on these same values (1 ms, 1000 ms, 89x81, empty rectangles) to tell which steps were not
// reached.
TEST(PictureSetup, StoredDescription) {
  SaverEnv s;
  s.Env().App().CreateForm(torveka::SaveForm);
  auto& f = *torveka::SaveForm;
  // Before the showing the components are as stored.
  EXPECT_EQ(f.Name(), "SaveForm");
  EXPECT_EQ(f.AnimationTimer->Interval(), 1u);
  EXPECT_EQ(f.newpic->Interval(), 1000u);
  EXPECT_TRUE(f.pic->AutoSize);
  EXPECT_FALSE(f.pic->Visible());
  EXPECT_EQ(f.pic->Width(), 230);
  EXPECT_EQ(f.pic->Height(), 100);
  EXPECT_EQ(f.pic->Picture().Width(), 230);
  EXPECT_EQ(f.WholeScreen->Width(), 89);
  EXPECT_EQ(f.WholeScreen->Height(), 81);
  EXPECT_FALSE(f.WholeScreen->Visible());
  // The folder list drives the file list through this link, which is why the folder tests expect
  // both to report the same directory.
  EXPECT_EQ(f.picdir->FileList, f.pics);
  EXPECT_FALSE(f.picdir->Visible());
  EXPECT_EQ(f.pics->Mask, "*.bmp");
  EXPECT_FALSE(f.pics->Enabled());
  EXPECT_FALSE(f.pics->Visible());
  EXPECT_EQ(f.BorderStyle, vcl::TBorderStyle::bsNone);
  EXPECT_EQ(f.WindowState, vcl::TWindowState::wsMaximized);
  // -1 is the VCL's crNone, which hides the pointer over the form.
  EXPECT_EQ(f.Cursor(), -1);
  // Only the activation sets FirstMove; from then on the first mouse move is ignored instead of
  // ending the saver.
  EXPECT_FALSE(f.FirstMove);
  EXPECT_EQ(f.PicRect(), win::TRect{});
  EXPECT_EQ(f.ScreenRect(), win::TRect{});
  EXPECT_FALSE(f.MoveMode());
}

// An expected interval of 0 also means that the timer must not be running.
struct ValueCase {
  const char* settings;
  unsigned animation_ms;
  unsigned change_ms;
  bool trails;
  bool move;
};

TEST(PictureSetup, StoredValues) {
  // Text that is no number, such as abc or x, gives the default, while 0x1 is read as 1. A delay
  // of 65 is the largest that works: 65 * 1000 = 65000 still fits in 16 bits (at most 65535), and
  // 66 fails in FailuresLeaveTheStateSoFar.
  const ValueCase cases[] = {
      {"Corvalen-Speed=10\n", 50, 30000, false, true},
      {"Corvalen-Speed=1\nCorvalen-Trails=1\n", 500, 30000, true, true},
      {"Corvalen-Speed=501\n", 0, 30000, false, true},  // a quotient of 0 stops it
      {"Corvalen-Move=0\nCorvalen-Trails=0x1\n", 100, 30000, true, false},
      {"Corvalen-Chg Delay=60\n", 100, 60000, false, true},
      {"Corvalen-Chg Delay=65\n", 100, 65000, false, true},
      {"Corvalen-Chg Delay=1\n", 100, 1000, false, true},
      {"Corvalen-Chg Delay=0\n", 100, 0, false, true},
      {"Corvalen-Chg Delay=abc\nCorvalen-Move=x\n", 100, 30000, false, true},
  };
  for (const auto& c : cases) {
    SaverEnv s;
    s.Bitmaps();
    s.Settings(c.settings);
    auto& f = s.Start();
    EXPECT_TRUE(s.BoxTexts().empty()) << c.settings;
    EXPECT_EQ(f.AnimationTimer->Interval(), c.animation_ms) << c.settings;
    EXPECT_EQ(f.AnimationTimer->Running(), c.animation_ms != 0) << c.settings;
    EXPECT_EQ(f.newpic->Interval(), c.change_ms) << c.settings;
    EXPECT_EQ(f.newpic->Running(), c.change_ms != 0) << c.settings;
    EXPECT_EQ(f.Trails(), c.trails) << c.settings;
    EXPECT_EQ(f.MoveMode(), c.move) << c.settings;
  }
}

struct FolderCase {
  const char* name;
  const char* settings;
  const char* suite;  // "Directory" of the suite, "" for none
  const char* folder;  // relative to drive c:, made before the start
  const char* shown;   // picdir's folder after the activation
};

TEST(PictureSetup, PictureFolder) {
  // The stored folder wins over the suite's. The suite's text is joined to "bitmaps" as it stands,
  // with no separator added, so c:\suite gives c:\suitebitmaps. The folder is found in any case
  // and reported with the letters it has on disk.
  const FolderCase cases[] = {
      {"default", "", "", "bitmaps", "c:\\bitmaps"},
      {"suite folder", "", "c:\\suite\\", "suite/bitmaps", "c:\\suite\\bitmaps"},
      {"suite folder without separator", "", "c:\\suite", "suitebitmaps", "c:\\suitebitmaps"},
      {"stored folder", "Corvalen-Directory=c:\\pics\n", "", "pics", "c:\\pics"},
      {"any case", "Corvalen-Directory=C:\\PICS\\Holiday\n", "", "pics/holiday", "c:\\pics\\holiday"},
      {"stored beats suite", "Corvalen-Directory=c:\\pics\n", "c:\\suite\\", "pics", "c:\\pics"},
  };
  for (const auto& c : cases) {
    SaverEnv s;
    // The folder has to exist before the start, as a missing one stops the activation with
    // "Invalid filename."
    std::filesystem::create_directories(s.Env().DriveC() / c.folder);
    s.Settings(c.settings, c.suite);
    auto& f = s.Start();
    EXPECT_TRUE(s.BoxTexts().empty()) << c.name;
    EXPECT_EQ(f.picdir->Directory(), c.shown) << c.name;
    EXPECT_EQ(f.pics->Directory(), c.shown) << c.name;
  }
}

// A key that is present but empty is not treated as missing: the default folder is not tried, and
// the list stays where it was.
TEST(PictureSetup, EmptyFolderValueKeepsTheCurrentFolder) {
  SaverEnv s;
  s.Settings("Corvalen-Directory=\n");
  auto& f = s.Start();
  EXPECT_TRUE(s.BoxTexts().empty());
  EXPECT_EQ(f.picdir->Directory(), win::CurrentDosFolder());
  // The rectangles are set after the folder, so a filled one shows that the activation went on
  // past it.
  EXPECT_EQ(f.ScreenRect(), win::Rect(0, 0, 640, 480));
}

// What a failed activation leaves: the fields it had assigned and nothing
// further.
struct FailCase {
  const char* name;
  const char* settings;
  const char* suite;
  const char* box;
  unsigned animation_ms;  // AnimationTimer's interval after it
  // The trails are read after the speed and before the folder, so a speed error leaves this false
  // even where the settings ask for trails.
  bool trails;
  bool folder_set;  // picdir moved to c:\bitmaps
};

TEST(PictureSetup, FailuresLeaveTheStateSoFar) {
  // 3 + 250 + 1 = 254 characters, and "bitmaps" makes 261, over the limit of 255. The table keeps
  // only a pointer to this text, so the string must outlive the loop.
  std::string long_suite = "c:\\" + std::string(250, 'a') + "\\";  // 254 + "bitmaps"
  // A stored folder over 255 characters is no folder, not the default one.
  std::string long_folder = "Corvalen-Trails=1\nCorvalen-Directory=c:\\" + std::string(260, 'x') + "\n";
  // The rows follow the order of the activation: speed, trails, folder, change delay. Speed -1
  // gives an interval of -500, out of range. Speed 32768 is refused for its own size, as its
  // quotient would be 0, which speed 501 shows to be accepted. Delay 66 gives 66000, over 65535.
  const FailCase cases[] = {
      {"speed 0", "Corvalen-Speed=0\nCorvalen-Trails=1\n", "", "Division by zero.", 1, false, false},
      {"speed -1", "Corvalen-Speed=-1\nCorvalen-Trails=1\n", "", "Range check error.", 1, false, false},
      {"speed 32768", "Corvalen-Speed=32768\n", "", "Range check error.", 1, false, false},
      {"missing drive", "Corvalen-Speed=10\nCorvalen-Trails=1\nCorvalen-Directory=q:\\pics\n", "",
       "Invalid drive.", 50, true, false},
      {"missing folder", "Corvalen-Trails=1\nCorvalen-Directory=c:\\nothere\n", "",
       "Invalid filename.", 100, true, false},
      {"missing default folder", "", "c:\\gone\\", "Invalid filename.", 100, false, false},
      {"folder text over 255", "", long_suite.c_str(), "Invalid filename.", 100, false, false},
      {"stored folder text over 255", long_folder.c_str(), "", "Invalid filename.", 100, true, false},
      {"delay 66", "Corvalen-Chg Delay=66\nCorvalen-Trails=1\n", "", "Range check error.", 100, true,
       true},
      {"delay -1", "Corvalen-Chg Delay=-1\n", "", "Range check error.", 100, false, true},
      {"delay 40000", "Corvalen-Chg Delay=40000\n", "", "Range check error.", 100, false, true},
  };
  for (const auto& c : cases) {
    SaverEnv s;
    s.Bitmaps();
    // The overlong folder really exists, so its row can fail only because of the length of the
    // text, not because the folder is missing.
    std::filesystem::create_directories(s.Env().DriveC() / std::string(250, 'a') / "bitmaps");
    s.Settings(c.settings, c.suite);
    auto& f = s.Start();
    ASSERT_EQ(s.Backend().Boxes().size(), 1u) << c.name;
    EXPECT_EQ(s.Backend().Boxes()[0].caption, "Torveka") << c.name;
    EXPECT_EQ(s.Backend().Boxes()[0].text, c.box) << c.name;
    EXPECT_EQ(s.Backend().Boxes()[0].icon, backend::BoxIcon::Stop) << c.name;
    // FirstMove and the steps are set before the speed is read, so even the earliest failure
    // leaves them ready.
    EXPECT_TRUE(f.FirstMove) << c.name;
    EXPECT_EQ(f.StepX(), 1) << c.name;
    EXPECT_EQ(f.StepY(), 1) << c.name;
    EXPECT_EQ(f.AnimationTimer->Interval(), c.animation_ms) << c.name;
    EXPECT_EQ(f.Trails(), c.trails) << c.name;
    EXPECT_EQ(f.picdir->Directory() == "c:\\bitmaps", c.folder_set) << c.name;
    // Not reached: the change delay, the motion, the rectangles, the size.
    EXPECT_EQ(f.newpic->Interval(), 1000u) << c.name;
    EXPECT_FALSE(f.MoveMode()) << c.name;
    EXPECT_EQ(f.ScreenRect(), win::TRect{}) << c.name;
    EXPECT_EQ(f.PicRect(), win::TRect{}) << c.name;
    EXPECT_EQ(f.DrawRect(), win::TRect{}) << c.name;
    EXPECT_EQ(f.WholeScreen->Width(), 89) << c.name;
    EXPECT_EQ(f.WholeScreen->Height(), 81) << c.name;
    // The saver goes on, showing black, ticking at the interval it has.
    s.Backend().Tick(5);
    EXPECT_TRUE(s.ShowsBlack()) << c.name;
    // Ticks with empty rectangles must not raise further errors, so the count stays at the one box
    // from the activation.
    EXPECT_EQ(s.Backend().Boxes().size(), 1u) << c.name;
    EXPECT_FALSE(s.Env().App().Terminated()) << c.name;
    f.NativeMouseMove(0, 3, 3);  // the first move is still ignored
    EXPECT_FALSE(s.Env().App().Terminated()) << c.name;
    // Only the first mouse move is swallowed; a key ends the saver at once, even after a failed
    // activation.
    f.NativeKeyUp(65, 0);
    EXPECT_TRUE(s.Env().App().Terminated()) << c.name;
  }
}

TEST(PictureSetup, NoTimerLeft) {
  // The speed's restart of the animation timer finds no timer free.
  {
    SaverEnv s;
    s.Bitmaps();
    s.Env().App().CreateForm(torveka::SaveForm);
    // The limit has to come between creating and showing the form, when both timers already run at
    // their stored intervals. Restarting one gives up its timer and asks for a new one, while the
    // other still holds the single timer allowed.
    s.Backend().SetTimerLimit(1);
    auto& f = *torveka::SaveForm;
    f.Show();
    ASSERT_EQ(s.BoxTexts(), std::vector<std::string>{"Not enough timers available."});
    EXPECT_FALSE(f.AnimationTimer->Running());
    // The change timer was not touched, as the activation stopped at the speed, so it keeps
    // running at its stored second.
    EXPECT_TRUE(f.newpic->Running());
    EXPECT_EQ(f.newpic->Interval(), 1000u);
    EXPECT_FALSE(f.Trails());
    EXPECT_EQ(f.ScreenRect(), win::TRect{});
  }
  // Speed 500 keeps the design interval of 1 ms, so only the change
  // timer's restart needs a timer.
  {
    SaverEnv s;
    s.Bitmaps();
    // 500 / 500 = 1 ms, the interval the timer already has, so it is not restarted and keeps its
    // timer. The activation then gets through the trails and the folder and fails at the change
    // from 1000 to 30000 ms.
    s.Settings("Corvalen-Speed=500\nCorvalen-Trails=1\n");
    s.Env().App().CreateForm(torveka::SaveForm);
    s.Backend().SetTimerLimit(1);
    auto& f = *torveka::SaveForm;
    f.Show();
    ASSERT_EQ(s.BoxTexts(), std::vector<std::string>{"Not enough timers available."});
    EXPECT_TRUE(f.AnimationTimer->Running());
    EXPECT_EQ(f.AnimationTimer->Interval(), 1u);
    EXPECT_TRUE(f.Trails());
    EXPECT_EQ(f.picdir->Directory(), "c:\\bitmaps");
    EXPECT_FALSE(f.newpic->Running());
    EXPECT_FALSE(f.MoveMode());
    EXPECT_EQ(f.ScreenRect(), win::TRect{});
  }
}

TEST(PictureSetup, OtherScreenSizes) {
  // Three of these are smaller than the 230x100 built-in picture in at least one direction, down
  // to a single pixel, so drawing must cope with a picture that is cut off.
  const std::pair<int, int> sizes[] = {{320, 200}, {100, 60}, {1, 1}, {1920, 1080}};
  for (auto [w, h] : sizes) {
    SaverEnv s(w, h);
    s.Bitmaps();
    auto& f = s.Start();
    EXPECT_TRUE(s.BoxTexts().empty()) << w << "x" << h;
    EXPECT_EQ(f.ScreenRect(), win::Rect(0, 0, w, h)) << w << "x" << h;
    EXPECT_EQ(f.WholeScreen->Width(), w);
    EXPECT_EQ(f.WholeScreen->Height(), h);
    s.Backend().Tick(1);
    EXPECT_TRUE(s.ShowsBuiltinAt(0, 0)) << w << "x" << h;
  }
}

}  // namespace
