// The picture saver's picture change: the random choice among the folder's
// bitmaps, the change delay, and what a picture that cannot be loaded
// leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "picture/support/saver_env.h"

namespace {

namespace fs = std::filesystem;
using pictest::PatternBmp;
using pictest::PatternColour;
using pictest::SaverEnv;
using pictest::SolidBmp;
using pictest::TimeFor;
using pictest::WriteBytes;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
// The whole box text for a file that can be read but holds no usable bitmap. A file that cannot be
// opened gives a different text, which names its path.
constexpr const char* kInvalid = "Bitmap image is not valid.";

// The index of name in the saver's candidate list.
int IndexOf(torveka::TSaveForm& f, const std::string& name) {
  f.pics->Count();
  const auto& items = f.pics->Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == name) return int(i);
  // The failure is recorded without stopping the test, so -1 goes on into the caller's TimeFor. A
  // misspelt name is reported here first and may bring further failures after it.
  ADD_FAILURE() << name << " is not listed";
  return -1;
}

// Makes the next change choose name: sets the time of day it seeds from.
void NextPick(SaverEnv& s, const std::string& name) {
  auto& f = s.Form();
  // Index and count both come from the running saver's own list, so this works only after Start.
  // The time must be in place before the change timer fires, since the change seeds its generator
  // from it.
  s.Backend().SetTimeOfDay(TimeFor(IndexOf(f, name), f.pics->Count()));
}

// Activates a saver for each index k, with a time of day whose first draw among three gives k, and
// tells the chosen picture by its width. d.txt holds a valid bitmap as well, so it is its name
// alone that keeps the count at 3.
TEST(PictureChange, RandomChoiceFromTheTimeOfDay) {
  const int widths[] = {20, 30, 40};
  for (int k = 0; k < 3; ++k) {
    SaverEnv s;
    auto dir = s.Bitmaps();
    WriteBytes(dir / "a.bmp", PatternBmp(20, 10));
    WriteBytes(dir / "B.BMP", PatternBmp(30, 10));  // matched whatever its case
    WriteBytes(dir / "c.Bmp", PatternBmp(40, 10));
    WriteBytes(dir / "d.txt", PatternBmp(50, 10));
    win::TimeOfDay t = TimeFor(k, 3);
    s.Backend().SetTimeOfDay(t);
    auto& f = s.Start();
    ASSERT_TRUE(s.BoxTexts().empty());
    ASSERT_EQ(f.pics->Count(), 3);
    EXPECT_EQ(f.pics->ItemIndex(), k);
    // Listed in name order here, so the index tells the picture.
    EXPECT_EQ(f.pic->Width(), widths[k]);
    EXPECT_EQ(f.pic->Height(), 10);
    EXPECT_EQ(f.PicRect(), win::Rect(0, 0, widths[k], 10));
    // The generator was seeded from the time of day, then drawn once.
    win::RandomGenerator g;
    // A second generator given the same time and a single draw must end at the same seed. A saver
    // that drew twice, or not at all, would end at another one.
    g.Randomize(t);
    g.Random(3);
    EXPECT_EQ(s.Env().App().Rng().Seed(), g.Seed());
    s.Backend().Tick(1);
    EXPECT_TRUE(s.ShowsOnly(0, 0, widths[k], 10, PatternColour));
  }
}

// With Move=0 the picture stands centred, so both width and place tell which file is shown. On
// 640x480 the 20x10 picture lies at ((640-20)/2, (480-10)/2) = (310,235), and the 30x10 one at
// (305,235).
TEST(PictureChange, ChangesAtTheDelay) {
  SaverEnv s;
  auto dir = s.Bitmaps();
  WriteBytes(dir / "a.bmp", SolidBmp(20, 10, kRed));
  WriteBytes(dir / "b.bmp", SolidBmp(30, 10, kBlue));
  s.Settings("Corvalen-Chg Delay=2\nCorvalen-Move=0\n");
  s.Backend().SetTimeOfDay(TimeFor(0, 2));
  auto& f = s.Start();
  EXPECT_EQ(f.newpic->Interval(), 2000u);
  EXPECT_EQ(f.pic->Width(), 20);
  NextPick(s, "b.bmp");
  // Stops one millisecond short of the 2000 ms interval; the single millisecond advanced next must
  // bring the change.
  s.Backend().Advance(1999);
  EXPECT_EQ(f.pic->Width(), 20);
  EXPECT_TRUE(s.ShowsOnly(310, 235, 20, 10, [](int, int) { return kRed; }));
  s.Backend().Advance(1);
  EXPECT_EQ(f.pic->Width(), 30);
  EXPECT_EQ(f.DrawRect(), win::Rect(305, 235, 335, 245));
  // The window follows at the next tick; the old picture is gone.
  s.Backend().Advance(100);
  EXPECT_TRUE(s.ShowsOnly(305, 235, 30, 10, [](int, int) { return kBlue; }));
  NextPick(s, "a.bmp");
  // Runs from 2100 ms to 4100 ms, past the second change at 4000 ms.
  s.Backend().Advance(2000);
  EXPECT_EQ(f.pic->Width(), 20);
  EXPECT_TRUE(s.BoxTexts().empty());
}

TEST(PictureChange, DelayLimits) {
  struct Case {
    const char* settings;
    unsigned first_change_ms;  // 0: never
  };
  const Case cases[] = {
      {"Corvalen-Chg Delay=60\n", 60000},
      {"Corvalen-Chg Delay=0\n", 0},
      {"Corvalen-Chg Delay=1\n", 1000},
  };
  for (const auto& c : cases) {
    SaverEnv s;
    auto dir = s.Bitmaps();
    WriteBytes(dir / "a.bmp", SolidBmp(20, 10, kRed));
    WriteBytes(dir / "b.bmp", SolidBmp(30, 10, kBlue));
    s.Settings(c.settings);
    s.Backend().SetTimeOfDay(TimeFor(0, 2));
    auto& f = s.Start();
    // A change that happened to pick a.bmp again would leave the width at 20 and look like no
    // change, so the next pick is forced to the wider file.
    NextPick(s, "b.bmp");
    // With a delay of 0 the timer is stopped, and the width has to stay 20 through the whole
    // 200000 ms.
    unsigned until = c.first_change_ms ? c.first_change_ms : 200000;
    s.Backend().Advance(until - 1);
    EXPECT_EQ(f.pic->Width(), 20) << c.settings;
    s.Backend().Advance(1);
    EXPECT_EQ(f.pic->Width(), c.first_change_ms ? 30 : 20) << c.settings;
  }
}

// A single candidate is chosen whatever the seed, so no time of day is set. The file is rewritten
// under the same name, and the width going from 20 to 24 shows that a change reads the disk again
// instead of keeping the loaded picture.
TEST(PictureChange, OneFileIsLoadedAgainAtEveryChange) {
  SaverEnv s;
  auto dir = s.Bitmaps();
  WriteBytes(dir / "only.bmp", SolidBmp(20, 10, kRed));
  s.Settings("Corvalen-Chg Delay=1\nCorvalen-Move=0\n");
  auto& f = s.Start();
  EXPECT_EQ(f.pic->Width(), 20);
  WriteBytes(dir / "only.bmp", SolidBmp(24, 12, kBlue));
  // A file that comes later is no candidate: the list was read once.
  WriteBytes(dir / "later.bmp", SolidBmp(50, 50, kRed));
  for (int i = 0; i < 3; ++i) {
    s.Backend().Advance(1000);
    EXPECT_EQ(f.pic->Width(), 24);
    EXPECT_EQ(f.pics->Count(), 1);
  }
  s.Backend().Advance(100);
  EXPECT_TRUE(s.ShowsOnly(308, 234, 24, 12, [](int, int) { return kBlue; }));
  EXPECT_TRUE(s.BoxTexts().empty());
}

TEST(PictureChange, BadOnlyFileAtActivation) {
  SaverEnv s;
  // Five bytes end inside the 14-byte file header of a bitmap, so the load fails before there is
  // any size or pixel to use.
  WriteBytes(s.Bitmaps() / "bad.bmp", std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});
  // A delay of 0 stops the change timer. Otherwise a later change would try the same bad file and
  // add a second box.
  s.Settings("Corvalen-Trails=1\nCorvalen-Chg Delay=0\n");
  auto& f = s.Start();
  EXPECT_EQ(s.BoxTexts(), std::vector<std::string>{kInvalid});
  // The rest of the activation is in force; no change has completed.
  EXPECT_EQ(f.ScreenRect(), win::Rect(0, 0, 640, 480));
  EXPECT_TRUE(f.MoveMode());
  EXPECT_TRUE(f.Trails());
  // The component and its picture part ways after a failed load: pic itself is 10x10 while the
  // picture it holds keeps its own size.
  EXPECT_EQ(f.pic->Width(), 10);
  EXPECT_EQ(f.pic->Height(), 10);
  EXPECT_EQ(f.pic->Picture().Width(), 230);  // still the built-in picture
  EXPECT_EQ(f.PicRect(), win::TRect{});
  EXPECT_EQ(f.DrawRect(), win::TRect{});
  EXPECT_EQ(f.LastRect(), win::TRect{});
  // DrawRect is still empty, so the ticks run but put nothing on the black window.
  s.Backend().Tick(3);
  EXPECT_TRUE(s.ShowsBlack());
  EXPECT_EQ(s.BoxTexts().size(), 1u);
}

// Ways to spoil b.bmp after the list was read.
enum class Spoil { Corrupt, Truncated, Removed, Folder, Fifo, Unreadable, FolderRemoved };

struct SpoilCase {
  const char* name;
  Spoil spoil;
  const char* box;
};

// ASSERT_EQ needs a function returning void. If mkfifo fails it leaves this helper only, and the
// calling test goes on.
void DoSpoil(Spoil how, const fs::path& dir) {
  fs::path p = dir / "b.bmp";
  switch (how) {
    case Spoil::Corrupt: WriteBytes(p, std::vector<std::uint8_t>(100, 0xAB)); break;
    // The header still announces 30x30 pixels, but half of the file is gone.
    case Spoil::Truncated: {
      auto bytes = SolidBmp(30, 30, kBlue);
      bytes.resize(bytes.size() / 2);
      WriteBytes(p, bytes);
      break;
    }
    case Spoil::Removed: fs::remove(p); break;
    case Spoil::Folder: fs::remove(p); fs::create_directory(p); break;
    // Opening a fifo for reading normally waits for a writer, and none comes here. A load that
    // opened it that way would hang the test instead of showing the box.
    case Spoil::Fifo: fs::remove(p); ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); break;
    case Spoil::Unreadable: fs::permissions(p, fs::perms::none); break;
    case Spoil::FolderRemoved: fs::remove_all(dir); break;
  }
}

// Bad contents give the invalid bitmap text, while a path that cannot be opened as a file gives
// the text with the saver's DOS path in it, not the path on the host.
std::vector<SpoilCase> SpoilCases() {
  std::vector<SpoilCase> cases = {
      {"corrupt", Spoil::Corrupt, kInvalid},
      {"truncated", Spoil::Truncated, kInvalid},
      {"removed", Spoil::Removed, "Cannot open file c:\\bitmaps\\b.bmp."},
      {"became a folder", Spoil::Folder, "Cannot open file c:\\bitmaps\\b.bmp."},
      {"became a fifo", Spoil::Fifo, "Cannot open file c:\\bitmaps\\b.bmp."},
      {"folder removed", Spoil::FolderRemoved, "Cannot open file c:\\bitmaps\\b.bmp."},
  };
  // Permissions do not stop the superuser.
  if (geteuid() != 0) cases.push_back({"unreadable", Spoil::Unreadable, "Cannot open file c:\\bitmaps\\b.bmp."});
  return cases;
}

// After a failed load the rectangles keep the previous picture's 20x16 size, but pic is 10x10.
// DrawRect takes the new size only at the next move, so one more tick shows the picture whole
// before it is scaled down.
TEST(PictureChange, FailedLoadMovingScalesThePreviousPicture) {
  for (const auto& c : SpoilCases()) {
    SaverEnv s(100, 60);
    auto dir = s.Bitmaps();
    WriteBytes(dir / "a.bmp", SolidBmp(20, 16, kRed));
    WriteBytes(dir / "b.bmp", SolidBmp(30, 30, kBlue));
    s.Settings("Corvalen-Chg Delay=2\nCorvalen-Speed=10\n");
    s.Backend().SetTimeOfDay(TimeFor(0, 2));
    auto& f = s.Start();
    ASSERT_EQ(f.pic->Width(), 20) << c.name;
    NextPick(s, "b.bmp");
    // Spoiled only after Start, so b.bmp is already listed and can still be chosen, even when it
    // no longer exists.
    DoSpoil(c.spoil, dir);
    s.Backend().Advance(2000);  // 40 ticks, the last drawn at (39,39); then the change
    ASSERT_EQ(s.BoxTexts(), std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(f.pic->Width(), 10) << c.name;
    EXPECT_EQ(f.pic->Height(), 10) << c.name;
    EXPECT_EQ(f.PicRect(), win::Rect(0, 0, 20, 16)) << c.name;
    EXPECT_EQ(f.DrawRect(), win::Rect(40, 40, 60, 56)) << c.name;
    EXPECT_EQ(f.LastRect(), win::Rect(39, 39, 59, 55)) << c.name;
    // The next tick draws the previous picture whole, the one after that
    // into a moving 10x10 square.
    s.Backend().Advance(50);
    EXPECT_TRUE(s.ShowsOnly(40, 40, 20, 16, [](int, int) { return kRed; })) << c.name;
    EXPECT_EQ(f.DrawRect(), win::Rect(41, 41, 51, 51)) << c.name;
    s.Backend().Advance(50);
    EXPECT_TRUE(s.ShowsOnly(41, 41, 10, 10, [](int, int) { return kRed; })) << c.name;
    EXPECT_EQ(s.BoxTexts().size(), 1u) << c.name;
    EXPECT_FALSE(s.Env().App().Terminated()) << c.name;
    // A change that loads restores the normal course.
    if (c.spoil == Spoil::FolderRemoved) continue;
    // Needs a.bmp on disk, which is why the case that removed the folder has left the loop by now.
    NextPick(s, "a.bmp");
    // The two ticks above brought the clock to 2100 ms, so this lands exactly on the next change
    // at 4000 ms. That change puts the picture back at the corner.
    s.Backend().Advance(1900);
    EXPECT_EQ(f.pic->Width(), 20) << c.name;
    EXPECT_EQ(f.pic->Height(), 16) << c.name;
    EXPECT_EQ(f.DrawRect(), win::Rect(0, 0, 20, 16)) << c.name;
    s.Backend().Advance(50);
    EXPECT_TRUE(s.ShowsOnly(0, 0, 20, 16, [](int, int) { return kRed; })) << c.name;
    EXPECT_EQ(s.BoxTexts().size(), 1u) << c.name;
  }
}

// Without motion no move recomputes DrawRect, so pic's 10x10 size never reaches the drawing. The
// 20x16 picture stays at ((100-20)/2, (60-16)/2) = (40,22).
TEST(PictureChange, FailedLoadCentredStaysWhole) {
  for (const auto& c : SpoilCases()) {
    SaverEnv s(100, 60);
    auto dir = s.Bitmaps();
    WriteBytes(dir / "a.bmp", SolidBmp(20, 16, kRed));
    WriteBytes(dir / "b.bmp", SolidBmp(30, 30, kBlue));
    s.Settings("Corvalen-Chg Delay=1\nCorvalen-Move=0\n");
    s.Backend().SetTimeOfDay(TimeFor(0, 2));
    auto& f = s.Start();
    NextPick(s, "b.bmp");
    DoSpoil(c.spoil, dir);
    s.Backend().Advance(1000);
    ASSERT_EQ(s.BoxTexts(), std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(f.pic->Width(), 10) << c.name;
    // Three ticks at 100 ms each, all before the next change would come at 2000 ms.
    for (int i = 0; i < 3; ++i) {
      s.Backend().Advance(100);
      EXPECT_TRUE(s.ShowsOnly(40, 22, 20, 16, [](int, int) { return kRed; })) << c.name;
    }
    EXPECT_EQ(f.DrawRect(), win::Rect(40, 22, 60, 38)) << c.name;
  }
}

// Works on its own copy, so good can be patched again and again. The four bytes from at must lie
// inside the data, as nothing checks it, and they are written in the host's byte order, which has
// to be little-endian to suit a bitmap.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::int32_t v) {
  std::memcpy(bytes.data() + at, &v, 4);
  return bytes;
}

TEST(PictureChange, HostileFolder) {
  SaverEnv s(200, 100);
  auto dir = s.Bitmaps();
  auto good = SolidBmp(8, 8, kRed);
  struct File {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
  };
  // The patched offsets are fields of the bitmap headers: 10 is where the pixels start, 18 the
  // width, 22 the height and 28 the bits per pixel. Each patched file differs from good only
  // there; the pixel data still belongs to an 8x8 picture.
  const File files[] = {
      {"good.bmp", good, true},
      {"upper.bmp", SolidBmp(9, 9, kBlue), true},
      {"empty.bmp", {}, false},
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}, false},
      {"header.bmp", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), false},
      {"wide.bmp", Patched(good, 18, 40000), false},
      {"tall.bmp", Patched(good, 22, -40000), false},
      {"zero.bmp", Patched(good, 18, 0), false},
      {"giant.bmp", Patched(Patched(good, 18, 30000), 22, 30000), false},
      {"depth.bmp", Patched(good, 28, 7), false},
      {"offset.bmp", Patched(good, 10, 0x7FFFFFF0), false},
      {"noise.bmp", std::vector<std::uint8_t>(5000, 0x42), false},
  };
  for (const auto& file : files) WriteBytes(dir / file.name, file.bytes);
  // Names no DOS path can carry are no candidates; neither are folders.
  WriteBytes(dir / "back\\slash.bmp", good);
  WriteBytes(dir / "bad\xff.bmp", good);
  fs::create_directory(dir / "folder.bmp");
  // A large picture that is valid.
  WriteBytes(dir / "large.bmp", SolidBmp(3000, 2000, kBlue));
  s.Settings("Corvalen-Chg Delay=1\nCorvalen-Move=0\n");
  auto& f = s.Start();
  int count = f.pics->Count();
  // The 12 files of the table and large.bmp make 13. The two odd names and the folder must not be
  // counted.
  ASSERT_EQ(count, int(std::size(files)) + 1);
  // No time was set before Start, so the activation may have picked a bad file and shown a box.
  // That box is no part of the checks below.
  s.Backend().ClearBoxes();
  // Each file is forced in turn by one change. A failed load must not stop the change timer, or
  // the files after it would not be tried.
  for (const auto& file : files) {
    NextPick(s, file.name);
    s.Backend().Advance(1000);
    std::vector<std::string> want;
    if (!file.valid) want.push_back(kInvalid);
    EXPECT_EQ(s.BoxTexts(), want) << file.name;
    s.Backend().ClearBoxes();
    EXPECT_FALSE(s.Env().App().Terminated());
  }
  NextPick(s, "large.bmp");
  s.Backend().Advance(1000);
  EXPECT_TRUE(s.BoxTexts().empty());
  EXPECT_EQ(f.pic->Width(), 3000);
  // Centring a larger picture gives a negative corner: (200-3000)/2 = -1400 and (100-2000)/2 =
  // -950. Adding 3000 and 2000 gives the right and bottom edges, 1600 and 1050.
  EXPECT_EQ(f.DrawRect(), win::Rect(-1400, -950, 1600, 1050));
  s.Backend().Advance(100);
  // The picture covers the screen on every side, so the whole 200x100 window is blue.
  EXPECT_TRUE(s.ShowsOnly(0, 0, 200, 100, [](int, int) { return kBlue; }));
}

}  // namespace
