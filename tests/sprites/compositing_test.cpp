/*
 * Checks sprites::Compose and sprites::EraseShown pixel by pixel on a 200 x 120 screen held in
 * memory. The fixture paints a computed background, records the writes its DC reports, and keeps
 * the sprites whose rectangles the entries point to. A test adds sprites, then RunAndCheck
 * composes a phase, compares the screen with a picture built separately by Expected, checks where
 * the writes fell, and only then moves the sprites. After a run, last therefore holds what is on
 * the screen and draw is already one step ahead.
 */
#include "sprites/compositing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/classes.h"
#include "platform/vcl/image.h"
#include "platform/win/gdi.h"

namespace {

using win::Bitmap;
using win::PixelFormat;
using win::TRect;

constexpr int kW = 200, kH = 120;

// No two pixels of the screen share a colour: 5 and 3 are odd, so red differs for each column and
// green for each row while both stay below 256. A background put back one pixel off therefore
// shows. At 55,60 the value is 0x13B40B.
std::uint32_t Background(int x, int y) {
  return (std::uint32_t(x * 5 & 255) << 16) | (std::uint32_t(y * 3 & 255) << 8) | std::uint32_t((x ^ y) & 255);
}

// Only for 32-bit bitmaps, since the scanline is read as whole 32-bit words.
std::uint32_t& Px(Bitmap& b, int x, int y) { return reinterpret_cast<std::uint32_t*>(b.Scanline(y))[x]; }

// A picture and its mask: an opaque diamond, coloured by palette index.
struct Art {
  std::unique_ptr<Bitmap> picture, mask;
};

Art MakeArt(int w, int h, int colour_base) {
  Art a{std::make_unique<Bitmap>(w, h, PixelFormat::Pal8), std::make_unique<Bitmap>(w, h, PixelFormat::Mono1)};
  auto& pal = a.picture->Palette();
  // Index 0 is black and serves the transparent pixels as well as some opaque ones, so only the
  // mask can tell the two apart.
  pal[0] = {};
  for (int i = 1; i < 256; ++i)
    pal[i] = win::RGBQuad{std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7), 0};
  a.picture->SetPaletteSize(256);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Offsets from the centre are doubled to stay whole for even sizes. In 40 x 30 art, pixel
      // 30,20 gives dx 21 and dy 11, and 21 * 30 + 11 * 40 = 1070 is below 1200, so it is opaque.
      const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
      const bool opaque = std::abs(dx) * h + std::abs(dy) * w < w * h;
      std::uint8_t* mrow = a.mask->Scanline(y);
      // A clear mask bit means opaque, a set one transparent, with the leftmost pixel in the top
      // bit: x = 10 is bit 0x20 of byte 1.
      if (opaque) mrow[x >> 3] &= std::uint8_t(~(0x80 >> (x & 7)));
      else mrow[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      // Some opaque pixels are black: they must show black, not background.
      a.picture->Scanline(y)[x] = opaque ? std::uint8_t((x + y) % 9 == 0 ? 0 : colour_base + (x + y) % 50) : 0;
    }
  return a;
}

bool Opaque(const Bitmap& mask, int x, int y) {
  return ((mask.Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1u) == 0;
}

// Looks the index up in the palette and packs it as 0x00RRGGBB, so the result compares directly
// with Px.
std::uint32_t Colour(const Bitmap& pic, int x, int y) {
  const win::RGBQuad& q = pic.Palette()[pic.Scanline(y)[x]];
  return (std::uint32_t(q.red) << 16) | (std::uint32_t(q.green) << 8) | q.blue;
}

class Compositing : public ::testing::Test {
 protected:
  struct Sprite {
    vcl::TImage *picture, *mask, *copy, *old;
    TRect draw, last, pic;
    bool part = true;
    int dx = 0, dy = 0;
  };

  // m_root adopts the image, so the raw pointers kept in the sprites stay good as long as the
  // fixture lives.
  vcl::TImage* NewImage(int w, int h) {
    auto* img = m_root.Adopt(std::make_unique<vcl::TImage>(&m_root));
    img->SetBounds(0, 0, w, h);
    return img;
  }
  vcl::TImage* NewPicture(std::unique_ptr<Bitmap> b) {
    vcl::TImage* img = NewImage(b->Width(), b->Height());
    img->Picture().Bitmap().Assign(std::move(b));
    return img;
  }

  void SetUp() override {
    m_screen = std::make_unique<Bitmap>(kW, kH, PixelFormat::Xrgb32);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) Px(*m_screen, x, y) = Background(x, y);
    m_dc = std::make_unique<win::DC>(m_screen.get());
    // The background was painted straight into the bitmap before the DC existed, so m_writes
    // starts without it.
    m_dc->SetOnWrite([this](const win::IntRect& r) { m_writes.push_back(r); });
    m_canvas = std::make_unique<vcl::TCanvas>(m_dc.get());
    m_temp = NewImage(kW, kH);
    // Called for its effect, not its result: the image gets its bitmap here, which the test of a
    // sprite outside the screen reads directly.
    m_temp->Canvas();
  }

  // A picture and its mask as the sprites' images.
  struct Images {
    vcl::TImage *picture, *mask;
  };
  Images NewArt(int w, int h, int colour_base) {
    Art a = MakeArt(w, h, colour_base);
    return {NewPicture(std::move(a.picture)), NewPicture(std::move(a.mask))};
  }

  // A sprite whose rectangles are w x h over art of its own size or less.
  Sprite& Add(const Images& art, int w, int h, int left, int top, int dx, int dy) {
    vcl::TImage* pic = art.picture;
    Sprite s{pic, art.mask, NewImage(pic->Width(), pic->Height()), NewImage(pic->Width(), pic->Height()),
             win::Rect(left, top, left + w, top + h), {}, win::Rect(0, 0, w, h)};
    // Before the first move there is no separate old place, so last starts equal to draw.
    s.last = s.draw;
    s.dx = dx;
    s.dy = dy;
    m_sprites.push_back(s);
    // The reference is good only until m_sprites grows, which is why the tests reserve room before
    // adding.
    return m_sprites.back();
  }

  // The entries hold addresses inside m_sprites. Adding a sprite later could move them, so entries
  // are built after the last Add.
  void BuildEntries() {
    m_entries.clear();
    for (Sprite& s : m_sprites)
      m_entries.push_back({s.picture, s.mask, s.copy, s.old, &s.draw, &s.last, &s.pic, &s.part});
  }

  void Move() {
    for (Sprite& s : m_sprites) {
      if (!s.part) continue;
      // The old place must be saved before draw is overwritten. A sprite that takes no part keeps
      // both rectangles.
      s.last = s.draw;
      s.draw = win::Rect(s.draw.Left + s.dx, s.draw.Top + s.dy, s.draw.Right + s.dx, s.draw.Bottom + s.dy);
    }
  }

  // What the screen must show: the background with each sprite that took
  // part drawn through its mask at its place, later ones over earlier ones.
  std::vector<std::uint32_t> Expected(const std::vector<TRect>& places) const {
    std::vector<std::uint32_t> e(std::size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) e[std::size_t(y) * kW + x] = Background(x, y);
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
      const Sprite& s = m_sprites[i];
      if (!s.part) continue;
      Bitmap* pic = s.picture->Picture().Bitmap().Handle();
      Bitmap* mask = s.mask->Picture().Bitmap().Handle();
      for (int y = 0; y < pic->Height(); ++y)
        for (int x = 0; x < pic->Width(); ++x) {
          const int sx = places[i].Left + x, sy = places[i].Top + y;
          // Art is never scaled: a rectangle smaller than the bitmap cuts it, and a larger one
          // leaves the surplus as background.
          if (x >= places[i].Right - places[i].Left || y >= places[i].Bottom - places[i].Top) continue;
          if (sx < 0 || sy < 0 || sx >= kW || sy >= kH || !Opaque(*mask, x, y)) continue;
          e[std::size_t(sy) * kW + sx] = Colour(*pic, x, y);
        }
    }
    return e;
  }

  // Runs phases with moves between them, checking the screen after each.
  void RunAndCheck(int ticks) {
    BuildEntries();
    for (int t = 0; t < ticks; ++t) {
      std::vector<TRect> places, olds;
      // Places are copied before Compose runs, so the checks below do not depend on what it does
      // to the rectangles.
      for (const Sprite& s : m_sprites) {
        places.push_back(s.draw);
        olds.push_back(s.last);
      }
      m_writes.clear();
      sprites::Compose(*m_canvas, *m_temp, m_entries);
      const std::vector<std::uint32_t> e = Expected(places);
      // Up to three wrong pixels are listed, but all are counted; the assertion then ends this run
      // at the first bad tick.
      int wrong = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (Px(*m_screen, x, y) != e[std::size_t(y) * kW + x] && wrong++ < 3)
            ADD_FAILURE() << "tick " << t + 1 << " pixel " << x << "," << y << ": "
                          << std::hex << Px(*m_screen, x, y) << " expected " << e[std::size_t(y) * kW + x];
      ASSERT_EQ(wrong, 0) << "tick " << t + 1;
      // The screen is written only at old and new places.
      for (const win::IntRect& w : m_writes) {
        // A write must lie wholly within one old or new rectangle of a sprite taking part. One box
        // spanning both places would fail.
        bool inside = false;
        for (std::size_t i = 0; i < m_sprites.size(); ++i)
          for (const TRect& r : {places[i], olds[i]})
            if (m_sprites[i].part && w.left >= r.Left && w.top >= r.Top && w.right <= r.Right &&
                w.bottom <= r.Bottom)
              inside = true;
        EXPECT_TRUE(inside) << "tick " << t + 1 << " wrote " << w.left << "," << w.top << "-" << w.right
                            << "," << w.bottom;
      }
      Move();
    }
  }

  void ExpectBackgroundEverywhere() {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(Px(*m_screen, x, y), Background(x, y)) << x << "," << y;
  }

  vcl::TComponent m_root{nullptr};
  // Order matters: the canvas is built on a pointer to the DC and the DC on one to the bitmap, and
  // members are destroyed in reverse order.
  std::unique_ptr<Bitmap> m_screen;
  std::unique_ptr<win::DC> m_dc;
  std::unique_ptr<vcl::TCanvas> m_canvas;
  vcl::TImage* m_temp = nullptr;
  std::vector<Sprite> m_sprites;
  std::vector<sprites::SpriteEntry> m_entries;
  std::vector<win::IntRect> m_writes;
};

TEST_F(Compositing, CrossingOverlappingSpritesLeaveOnlyBackgroundBehind) {
  const Images a = NewArt(40, 30, 1), c = NewArt(46, 18, 100);
  m_sprites.reserve(3);
  // Two entries share one picture and mask; the middle one's rectangles
  // reach beyond its 46 x 18 bitmap, as some aircraft's do.
  Add(a, 40, 30, -45, 10, 5, 1);
  Add(c, 50, 20, 205, 20, -5, 1);
  Add(a, 40, 30, 80, -35, 1, 3);
  // Sixty phases carry all three sprites from outside the screen, across it and out again. After
  // 25 moves their rectangles are (80,35,120,65), (80,45,130,65) and (105,40,145,70), so all three
  // overlap at once.
  RunAndCheck(60);
  sprites::EraseShown(*m_canvas, m_entries);
  ExpectBackgroundEverywhere();
}

TEST_F(Compositing, LaterSpriteIsDrawnOverEarlierOne) {
  const Images a = NewArt(40, 30, 1), b = NewArt(40, 30, 150);
  m_sprites.reserve(2);
  // Flying in step, the second stays 10 right and 5 down of the first.
  Add(a, 40, 30, -50, 40, 5, 0);
  Add(b, 40, 30, -40, 45, 5, 0);
  RunAndCheck(16);  // the last phase drew them at 25,40 and 35,45
  // Both are opaque at 55,60; the second one shows.
  ASSERT_TRUE(Opaque(*a.mask->Picture().Bitmap().Handle(), 30, 20));
  // Screen pixel 55,60 is 30,20 in the first sprite and 20,15 in the second. Their coordinate sums
  // 50 and 35 give indices 1 and 185, so 0x03FE07 lies under 0x2B460F.
  EXPECT_EQ(Px(*m_screen, 55, 60), Colour(*b.picture->Picture().Bitmap().Handle(), 20, 15));
  EXPECT_NE(Colour(*a.picture->Picture().Bitmap().Handle(), 30, 20),
            Colour(*b.picture->Picture().Bitmap().Handle(), 20, 15));
}

TEST_F(Compositing, SpriteThatTakesNoPartMakesNoCopy) {
  const Images a = NewArt(40, 30, 1), b = NewArt(40, 30, 150);
  m_sprites.reserve(2);
  Add(a, 40, 30, -45, 10, 6, 2);
  Sprite& idle = Add(b, 40, 30, 100, 50, 0, 0);
  // The idle sprite stands in the other one's path: in the last phase that one covers 69 to 109
  // across and 48 to 78 down, reaching over the idle place at 100,50.
  idle.part = false;
  // Mark the idle sprite's save-unders so that any copy into them shows.
  for (vcl::TImage* img : {idle.copy, idle.old}) {
    img->Canvas();
    Bitmap* bm = img->Picture().Bitmap().Handle();
    for (int y = 0; y < bm->Height(); ++y)
      for (int x = 0; x < bm->Width(); ++x) Px(*bm, x, y) = 0x123456;
  }
  const TRect draw = idle.draw, last = idle.last;
  RunAndCheck(20);
  for (vcl::TImage* img : {idle.copy, idle.old}) {
    Bitmap* bm = img->Picture().Bitmap().Handle();
    for (int y = 0; y < bm->Height(); ++y)
      for (int x = 0; x < bm->Width(); ++x) ASSERT_EQ(Px(*bm, x, y), 0x123456u);
  }
  EXPECT_EQ(idle.draw, draw);
  EXPECT_EQ(idle.last, last);
}

TEST_F(Compositing, SpriteWhollyOutsideChangesNothing) {
  const Images a = NewArt(40, 30, 1);
  m_sprites.reserve(1);
  Add(a, 40, 30, -300, -200, 3, 0);
  BuildEntries();
  for (int t = 0; t < 5; ++t) {
    m_writes.clear();
    sprites::Compose(*m_canvas, *m_temp, m_entries);
    EXPECT_TRUE(m_writes.empty());
    Move();
  }
  ExpectBackgroundEverywhere();
  // The work bitmap must stay untouched too, not just the screen.
  Bitmap* tb = m_temp->Picture().Bitmap().Handle();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(Px(*tb, x, y), 0u);
}

TEST_F(Compositing, EraseShownPutsBackTheLastBackgrounds) {
  const Images a = NewArt(40, 30, 1), b = NewArt(40, 30, 150);
  m_sprites.reserve(2);
  Add(a, 40, 30, -45, 30, 9, 0);
  Add(b, 40, 30, 205, 40, -9, 0);
  // Twelve moves put them at 63,30 and 97,40, so their rectangles share six columns. The closing
  // Move has set draw to 72 and 88 across, while last keeps the shown 63 and 97.
  RunAndCheck(13);  // they overlap near the middle now
  sprites::EraseShown(*m_canvas, m_entries);
  ExpectBackgroundEverywhere();
  // A second erase has nothing left to do.
  m_writes.clear();
  sprites::EraseShown(*m_canvas, m_entries);
  EXPECT_TRUE(m_writes.empty());
}

}  // namespace
