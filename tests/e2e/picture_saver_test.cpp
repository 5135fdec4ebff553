// The built picture saver on a real X server: the built-in picture while
// the folder offers none, a real bitmap file, and the moving picture, read
// back from the server's pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/bmp.h"
#include "support/real_display.h"

namespace e2e {
namespace {

constexpr int kW = 640, kH = 480;

// A picture as 0x00RRGGBB pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Picture FromBitmap(const win::Bitmap& bm) {
  const win::Bitmap& rgb = *bm.Expanded();
  Picture p{rgb.Width(), rgb.Height(), {}};
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(rgb.Scanline(y));
    p.pixels.insert(p.pixels.end(), row, row + p.width);
  }
  return p;
}

Picture Builtin() { return FromBitmap(*win::ReadBmpFile(std::string(ART_BMP_DIR) + "/builtin.bmp")); }

// A 24-bit file whose pixels all differ from their neighbours.
Picture WritePattern(const std::string& path, int w, int h) {
  win::Bitmap bm(w, h, win::PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bm.Scanline(y));
    for (int x = 0; x < w; ++x) row[x] = 0x800000u | std::uint32_t(x * 2) << 8 | std::uint32_t(y * 3);
  }
  auto bytes = win::WriteBmp(bm);
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
  return FromBitmap(bm);
}

class PictureSaverTest : public RealDisplay {
 protected:
  // True when the screen shows pic at (left, top) on black, nothing else.
  bool ScreenShows(const Picture& pic, int left, int top) {
    std::vector<std::uint32_t> screen = X().ReadScreen(0, 0, kW, kH);
    if (screen.size() != std::size_t(kW) * kH) return false;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = x >= left && x < left + pic.width && y >= top && y < top + pic.height;
        std::uint32_t want = inside ? pic.At(x - left, y - top) : 0u;
        if ((screen[std::size_t(y) * kW + x] & 0xFFFFFF) != want) return false;
      }
    return true;
  }

  std::unique_ptr<Process> StartSaver() {
    auto p = Start(Torveka().exe);
    EXPECT_TRUE(WaitForFullScreen().has_value()) << "no full-screen window; stderr: " << p->Stderr();
    return p;
  }
};

TEST_F(PictureSaverTest, EmptyFolderShowsTheBuiltinPictureCentred) {
  ASSERT_EQ(X().ScreenWidth(), kW);
  WriteIni("[Screen Saver]\nCorvalen-Move=0\nCorvalen-Chg Delay=0\n");
  X().SetRootColor(0x336699);
  auto p = StartSaver();
  Picture builtin = Builtin();
  ASSERT_EQ(builtin.width, 230);
  EXPECT_TRUE(WaitFor([&] { return ScreenShows(builtin, 205, 190); }))
      << "the built-in picture is not centred on black; stderr: " << p->Stderr();
  EXPECT_TRUE(p->Running());
}

TEST_F(PictureSaverTest, ABitmapInTheFolderShowsUp) {
  Picture pic = WritePattern(m_drive_c + "/bitmaps/photo.bmp", 100, 50);
  WriteIni("[Screen Saver]\nCorvalen-Move=0\n");
  auto p = StartSaver();
  EXPECT_TRUE(WaitFor([&] { return ScreenShows(pic, 270, 215); }))
      << "the folder's picture is not centred on black; stderr: " << p->Stderr();
}

TEST_F(PictureSaverTest, TheMovingPictureTravelsDiagonally) {
  Picture pic = WritePattern(m_drive_c + "/bitmaps/photo.bmp", 40, 30);
  WriteIni("[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Chg Delay=0\n");
  auto p = StartSaver();
  // Wherever it is when read, the picture lies whole at some (k, k) on black.
  int seen = 0;
  int last = -1;
  EXPECT_TRUE(WaitFor([&] {
    std::vector<std::uint32_t> screen = X().ReadScreen(0, 0, kW, kH);
    for (int k = 0; k + 30 <= kH; ++k)
      if ((screen[std::size_t(k) * kW + k] & 0xFFFFFF) == pic.At(0, 0) && ScreenShows(pic, k, k)) {
        if (k != last) ++seen;
        last = k;
        break;
      }
    return seen >= 3;
  })) << "the picture was not seen at three places on the diagonal; stderr: " << p->Stderr();
}

}  // namespace
}  // namespace e2e
