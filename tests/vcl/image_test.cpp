// Canvases, bitmaps, pictures and images over the raster core.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/image.h"
#include "platform/win/bmp.h"
#include "platform/win/winapi.h"
#include "support/environment.h"

namespace {

using testenv::Environment;
using win::Bitmap;
using win::PixelFormat;
using Bytes = std::vector<std::uint8_t>;

// Reads a row as 32-bit words laid out as 0x00RRGGBB, so it fits Xrgb32 bitmaps only. Neither this
// nor SetPx checks x or y.
std::uint32_t Px(Bitmap& b, int x, int y) { return reinterpret_cast<std::uint32_t*>(b.Scanline(y))[x]; }
void SetPx(Bitmap& b, int x, int y, std::uint32_t v) { reinterpret_cast<std::uint32_t*>(b.Scanline(y))[x] = v; }

// Turns a win::Exception into its text so that a test can compare it. Without a throw the result
// is "no error", which matches none of the expected messages; other exception types pass through
// and fail the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const win::Exception& e) {
    return e.Message();
  }
  return "no error";
}

// A w x h 32-bit picture whose pixel (x, y) is 0x00XXYY00 plus a tag.
Bytes Picture(int w, int h, std::uint32_t tag = 0) {
  // Column, row and tag each need to stay below 256 to keep to their own byte. Pixel (2, 1) with
  // tag 7 becomes 0x00020107, so a copied pixel tells where it came from. The result is a complete
  // BMP file in memory.
  Bitmap b(w, h, PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPx(b, x, y, (std::uint32_t(x) << 16) | (std::uint32_t(y) << 8) | tag);
  return win::WriteBmp(b);
}

TEST(Colours, SystemColoursFollowTheStandardScheme) {
  struct Case {
    vcl::TColor colour;
    win::COLORREF rgb;
  };
  const Case cases[] = {
      {vcl::clWindowText, win::RGB(0, 0, 0)},   {vcl::clBtnFace, win::RGB(192, 192, 192)},
      {vcl::clWindow, win::RGB(255, 255, 255)}, {vcl::clRed, win::RGB(255, 0, 0)},
      {vcl::clWhite, win::RGB(255, 255, 255)},  {vcl::clSilver, win::RGB(192, 192, 192)},
      {0x00123456, 0x00123456},
  };
  // Named system colours are looked up, while a plain value such as 0x00123456 must come back
  // unchanged.
  for (const Case& c : cases) EXPECT_EQ(vcl::ColorToRGB(c.colour), c.rgb) << c.colour;
}

// --- canvases ---

class Canvas : public ::testing::Test {
 protected:
  // Four equal pixels in the target and a one-bit mask of the same size. The highest bit of a mask
  // byte is the leftmost pixel, so 0xA0 sets pixels 0 and 2.
  Canvas() : m_target(4, 1), m_mask(4, 1, PixelFormat::Mono1) {
    for (int x = 0; x < 4; ++x) SetPx(*m_target.Handle(), x, 0, 0x00123456);
    m_mask.Handle()->Scanline(0)[0] = 0xA0;  // 1 0 1 0
  }
  vcl::TBitmap m_target, m_mask;
};

TEST_F(Canvas, NewCanvasMasksWithBlackTextAndWhiteBackground) {
  vcl::TCanvas& c = m_target.Canvas();
  EXPECT_EQ(c.CopyMode, win::SRCCOPY);
  c.CopyMode = win::SRCAND;
  // One bits become the white background and zero bits the black text colour. ANDing with white
  // keeps a target pixel and ANDing with black clears it, so pixels 1 and 3 end up as 0.
  c.CopyRect(win::Rect(0, 0, 4, 1), m_mask.Canvas(), win::Rect(0, 0, 4, 1));
  Bitmap& b = *m_target.Handle();
  EXPECT_EQ(Px(b, 0, 0), 0x00123456u);
  EXPECT_EQ(Px(b, 1, 0), 0u);
  EXPECT_EQ(Px(b, 2, 0), 0x00123456u);
  EXPECT_EQ(Px(b, 3, 0), 0u);
}

TEST_F(Canvas, FontAndBrushColoursExpandTheMask) {
  vcl::TCanvas& c = m_target.Canvas();
  c.Font.Color = vcl::clRed;      // 0 bits
  c.Brush.Color = vcl::clBtnFace;  // 1 bits
  // The colours of the destination canvas count here; the mask's own canvas keeps its defaults.
  // The copy mode is still the plain copy, so the expanded mask replaces the target pixels.
  c.CopyRect(win::Rect(0, 0, 4, 1), m_mask.Canvas(), win::Rect(0, 0, 4, 1));
  Bitmap& b = *m_target.Handle();
  EXPECT_EQ(Px(b, 0, 0), 0x00C0C0C0u);
  EXPECT_EQ(Px(b, 1, 0), 0x00FF0000u);
  EXPECT_EQ(Px(b, 2, 0), 0x00C0C0C0u);
  EXPECT_EQ(Px(b, 3, 0), 0x00FF0000u);
  EXPECT_EQ(c.Handle()->TextColor(), win::RGB(255, 0, 0));
  EXPECT_EQ(c.Handle()->BkColor(), win::RGB(192, 192, 192));
}

TEST_F(Canvas, BlacknessNeedsNoSourcePicture) {
  vcl::TCanvas& c = m_target.Canvas();
  vcl::TBitmap none;
  c.CopyMode = win::BLACKNESS;
  // The source bitmap holds no picture, which is allowed because this mode only fills the
  // destination. The right edge is exclusive, so the rectangle from 1 to 3 blackens pixels 1 and
  // 2.
  c.CopyRect(win::Rect(1, 0, 3, 1), none.Canvas(), win::Rect(0, 0, 2, 1));
  Bitmap& b = *m_target.Handle();
  EXPECT_EQ(Px(b, 0, 0), 0x00123456u);
  EXPECT_EQ(Px(b, 1, 0), 0u);
  EXPECT_EQ(Px(b, 2, 0), 0u);
  EXPECT_EQ(Px(b, 3, 0), 0x00123456u);
}

TEST_F(Canvas, AnInvertedRectangleStaysInsideTheBitmap) {
  vcl::TCanvas& c = m_target.Canvas();
  vcl::TBitmap src(2, 1);
  SetPx(*src.Handle(), 0, 0, 1);
  SetPx(*src.Handle(), 1, 0, 2);
  // Left moved past right, as an abandoned move can leave it.
  c.CopyRect(win::Rect(5, 0, 3, 1), src.Canvas(), win::Rect(0, 0, 2, 1));
  Bitmap& b = *m_target.Handle();
  EXPECT_EQ(Px(b, 3, 0), 2u);
  EXPECT_EQ(Px(b, 2, 0), 0x00123456u);
}

TEST(DesktopCanvas, DrawsOnTheDesktop) {
  Environment env(4, 2);
  Bitmap& d = env.Backend().DesktopPixels();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetPx(d, x, y, 0x00777777);
  win::DC* dc = win::GetDC(win::GetDesktopWindow());
  vcl::TCanvas desktop;
  desktop.SetHandle(dc);
  vcl::TBitmap pic(2, 2);
  SetPx(*pic.Handle(), 1, 1, 0x00ABCDEF);
  // Only the top left pixel of the picture falls on the 4 x 2 desktop, at (3, 1). It was never set
  // and is therefore 0.
  desktop.CopyRect(win::Rect(3, 1, 5, 3), pic.Canvas(), win::Rect(0, 0, 2, 2));
  // Here the rectangle starts above and left of the desktop, so (0, 0) receives the picture's
  // pixel (1, 1). Clipping must not shift the source.
  desktop.CopyRect(win::Rect(-1, -1, 1, 1), pic.Canvas(), win::Rect(0, 0, 2, 2));
  EXPECT_EQ(Px(d, 3, 1), 0u);
  EXPECT_EQ(Px(d, 2, 1), 0x00777777u);
  EXPECT_EQ(Px(d, 0, 0), 0x00ABCDEFu);
  // The canvas only borrows the DC: the test that obtained it gives it back, after which no
  // desktop DC may remain held.
  win::ReleaseDC(win::GetDesktopWindow(), dc);
  EXPECT_EQ(win::DesktopDCsHeld(), 0);
}

// --- bitmaps and pictures ---

TEST(Picture, FailedLoadKeepsThePreviousPicture) {
  // A file with bad content and a missing file must both leave the old picture in place and must
  // not report a change, so the counter stays at 1 after the good load.
  testenv::TempDir dir;
  const std::string good = (dir.Path() / "good.bmp").string();
  const std::string bad = (dir.Path() / "bad.bmp").string();
  const Bytes file = Picture(3, 2, 7);
  testenv::WriteFile(good, std::string(file.begin(), file.end()));
  testenv::WriteFile(bad, "not a picture");
  vcl::TPicture p;
  int changes = 0;
  p.OnChange = [&] { ++changes; };
  EXPECT_TRUE(p.Empty());
  p.LoadFromFile(good);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(MessageOf([&] { p.LoadFromFile(bad); }), "Bitmap image is not valid");
  const std::string missing = (dir.Path() / "missing.bmp").string();
  EXPECT_EQ(MessageOf([&] { p.LoadFromFile(missing); }), "Cannot open file " + missing);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(p.Width(), 3);
  // Column 2, row 1 and tag 7: the pixels themselves survived, not just the size.
  EXPECT_EQ(Px(*p.Bitmap().Handle(), 2, 1), 0x00020107u);
}

TEST(Picture, CanvasFollowsANewPicture) {
  vcl::TBitmap b;
  const Bytes first = Picture(1, 1, 1);
  b.LoadFromMemory(first.data(), first.size());
  vcl::TCanvas& c = b.Canvas();
  // Two pixels wide where the first was one, so column 1 can be read only if the canvas draws from
  // the new picture. The reference taken earlier must stay valid across the load.
  const Bytes second = Picture(2, 1, 9);
  b.LoadFromMemory(second.data(), second.size());
  EXPECT_EQ(&b.Canvas(), &c);
  vcl::TBitmap out(2, 1);
  out.Canvas().CopyRect(win::Rect(0, 0, 2, 1), c, win::Rect(0, 0, 2, 1));
  EXPECT_EQ(Px(*out.Handle(), 1, 0), 0x00010009u);
}

TEST(Picture, PalettedPictureIsExpandedWhenLoaded) {
  Bitmap pal(2, 1, PixelFormat::Pal8);
  // An RGBQuad lists blue, green, red, so {3, 2, 1, 0} comes out as the pixel 0x00010203.
  pal.Palette()[5] = win::RGBQuad{3, 2, 1, 0};
  pal.Scanline(0)[1] = 5;
  const Bytes file = win::WriteBmp(pal);
  vcl::TBitmap b;
  b.LoadFromMemory(file.data(), file.size());
  const Bitmap* e = b.Handle()->Expanded();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(e->Scanline(0))[1], 0x00010203u);
}

// --- images ---

class ImageForm : public vcl::TForm {
 public:
  // Loads the description while constructing, so the components can be looked up as soon as
  // CreateForm returns.
  ImageForm(vcl::TComponent* owner, const vcl::FormDesc& d) : vcl::TForm(owner) { Load(d); }
  // Null when the name is unknown or belongs to a component that is not an image.
  vcl::TImage* Image(const char* name) { return dynamic_cast<vcl::TImage*>(FindComponent(name)); }
};

class Images : public ::testing::Test {
 protected:
  Images() {
    // Filled before the description is built, since each Binary below takes a pointer into this
    // buffer and its length.
    m_file = Picture(23, 10, 0x55);
    vcl::FormDesc d{"TImageForm", "ImageForm", {}, {}};
    using I = std::int64_t;
    // Properties are listed in the order that matters to the tests: "pic" turns AutoSize on before
    // its picture arrives, "sized" afterwards, and "fixed" never does.
    d.components = {
        {"TImage", "pic", "",
         {{"Width", I{230}}, {"Height", I{100}}, {"AutoSize", true}, {"Visible", false},
          {"Picture.Data", vcl::Binary{m_file.data(), m_file.size()}}}},
        {"TImage", "WholeScreen", "", {{"Width", I{89}}, {"Height", I{81}}, {"Visible", false}}},
        {"TImage", "sized", "",
         {{"Picture.Data", vcl::Binary{m_file.data(), m_file.size()}}, {"AutoSize", true}}},
        {"TImage", "fixed", "",
         {{"Width", I{5}}, {"Height", I{6}}, {"Picture.Data", vcl::Binary{m_file.data(), m_file.size()}}}},
    };
    m_env.App().CreateForm(m_form, d);
  }
  Environment m_env;
  Bytes m_file;
  ImageForm* m_form = nullptr;
};

TEST_F(Images, StoredPicturesAndAutoSize) {
  vcl::TImage* pic = m_form->Image("pic");
  ASSERT_NE(pic, nullptr);
  EXPECT_FALSE(pic->Visible());
  EXPECT_EQ(pic->Picture().Width(), 23);
  // The stored 230 x 100 gives way to the 23 x 10 of the picture, because AutoSize was already on
  // when the picture was read.
  EXPECT_EQ(pic->Width(), 23);
  EXPECT_EQ(pic->Height(), 10);
  // AutoSize set after the picture takes its size as well.
  EXPECT_EQ(m_form->Image("sized")->Width(), 23);
  // Without AutoSize the control keeps its own size.
  EXPECT_EQ(m_form->Image("fixed")->Width(), 5);
  EXPECT_EQ(m_form->Image("fixed")->Height(), 6);
}

TEST_F(Images, CanvasWithoutPictureIsMadeOnceAtTheControlsSize) {
  vcl::TImage* whole = m_form->Image("WholeScreen");
  ASSERT_TRUE(whole->Picture().Empty());
  whole->SetWidth(640);
  whole->SetHeight(480);
  // The first call makes the bitmap at the control's present size, 640 x 480, not at the stored 89
  // x 81. Later changes of size leave both bitmap and canvas as they are.
  vcl::TCanvas& c = whole->Canvas();
  EXPECT_EQ(whole->Picture().Width(), 640);
  EXPECT_EQ(whole->Picture().Height(), 480);
  EXPECT_EQ(whole->Picture().Bitmap().Handle()->Format(), PixelFormat::Xrgb32);
  whole->SetWidth(10);
  EXPECT_EQ(&whole->Canvas(), &c);
  EXPECT_EQ(whole->Picture().Width(), 640);
}

// A change whose load fails: the old picture stays while the control
// measures 10 x 10, and a copy from the old size onto 10 x 10 scales it.
TEST_F(Images, FailedChangeScalesTheOldPictureIntoTenByTen) {
  testenv::TempDir dir;
  const std::string bad = (dir.Path() / "broken.bmp").string();
  testenv::WriteFile(bad, "BM broken");
  vcl::TImage* pic = m_form->Image("pic");
  vcl::TImage* whole = m_form->Image("WholeScreen");
  // Taken while the control still has the picture's size, 23 x 10; after the next two lines it
  // would be 10 x 10.
  const win::TRect pic_rect = win::Rect(0, 0, pic->Width(), pic->Height());
  pic->SetWidth(10);
  pic->SetHeight(10);
  EXPECT_EQ(MessageOf([&] { pic->Picture().LoadFromFile(bad); }), "Bitmap image is not valid");
  // A failed load reports no change, so AutoSize does not step in and the size set by hand stays.
  EXPECT_EQ(pic->Width(), 10);
  EXPECT_EQ(pic->Height(), 10);
  EXPECT_EQ(pic->Picture().Width(), 23);

  // The size has to be set before the first use of the canvas, because that use fixes the size of
  // the bitmap behind it.
  whole->SetWidth(40);
  whole->SetHeight(30);
  vcl::TCanvas& c = whole->Canvas();
  c.CopyMode = win::SRCCOPY;
  c.CopyRect(win::Rect(5, 5, 15, 15), pic->Canvas(), pic_rect);
  Bitmap& b = *whole->Picture().Bitmap().Handle();
  // Column t of 10 takes source column (2t + 1) * 23 / 20, row t source
  // row (2t + 1) * 10 / 20.
  EXPECT_EQ(Px(b, 5, 5), 0x00010055u);
  // The last column, t = 9, gives 19 * 23 / 20 = 21 and the last row 19 * 10 / 20 = 9, both
  // rounded down.
  EXPECT_EQ(Px(b, 14, 14), (21u << 16) | (9u << 8) | 0x55u);
  // Column 9 is t = 4, so 9 * 23 / 20 = 10; row 7 is t = 2, so 5 * 10 / 20 = 2.
  EXPECT_EQ(Px(b, 9, 7), (10u << 16) | (2u << 8) | 0x55u);
  // The destination covers 5 to 14 in both directions; the neighbours outside keep the 0 of a new
  // bitmap.
  EXPECT_EQ(Px(b, 4, 5), 0u);
  EXPECT_EQ(Px(b, 15, 15), 0u);

  // The next load that works restores the picture's own size.
  const Bytes next = Picture(7, 3);
  const std::string good = (dir.Path() / "next.bmp").string();
  testenv::WriteFile(good, std::string(next.begin(), next.end()));
  pic->Picture().LoadFromFile(good);
  EXPECT_EQ(pic->Width(), 7);
  EXPECT_EQ(pic->Height(), 3);
}

TEST_F(Images, BadStoredPictureFailsTheProperty) {
  vcl::TImage image(nullptr);
  // Starts with the BMP mark but ends long before a header is complete, so the mark alone must not
  // be enough.
  const std::uint8_t junk[] = {'B', 'M', 0, 0};
  EXPECT_EQ(MessageOf([&] {
              image.SetProperty({"Picture.Data", vcl::Binary{junk, sizeof junk}}, *m_form);
            }),
            "Bitmap image is not valid");
  EXPECT_TRUE(image.Picture().Empty());
}

}  // namespace
