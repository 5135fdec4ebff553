#pragma once
// Surroundings of the picture saver's tests: a headless screen, the
// settings file, a picture folder with real bitmap files, and readers of
// the window's pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "art/art.h"
#include "picture/saveunit.h"
#include "platform/win/bmp.h"
#include "platform/win/random.h"
#include "support/environment.h"

namespace pictest {

namespace fs = std::filesystem;

constexpr std::uint32_t kBlack = 0x000000;

// A 24-bit bitmap file's bytes: every pixel from colour(x, y), 0x00RRGGBB.
template <class F>
std::vector<std::uint8_t> BmpBytes(int w, int h, F colour) {
  win::Bitmap bm(w, h, win::PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bm.Scanline(y));
    for (int x = 0; x < w; ++x) row[x] = colour(x, y);
  }
  return win::WriteBmp(bm);
}

inline std::vector<std::uint8_t> SolidBmp(int w, int h, std::uint32_t rgb) {
  return BmpBytes(w, h, [rgb](int, int) { return rgb; });
}

// A picture whose every pixel differs from its neighbours, so a misplaced
// copy shows.
inline std::uint32_t PatternColour(int x, int y) {
  return 0x400000u | (std::uint32_t(x & 0xFF) << 8) | std::uint32_t(y & 0xFF);
}
inline std::vector<std::uint8_t> PatternBmp(int w, int h) { return BmpBytes(w, h, PatternColour); }

inline void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  testenv::WriteFile(p, std::string(bytes.begin(), bytes.end()));
}

// The built-in picture as the saver holds it, 32-bit.
inline const win::Bitmap& Builtin() {
  static std::unique_ptr<win::Bitmap> bm = win::ReadBmp(art_builtin_bmp, art_builtin_bmp_size);
  return *bm->Expanded();
}

inline std::uint32_t At(const win::Bitmap& bm, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(bm.Scanline(y))[x];
}

// A time of day whose seeding makes the next Random(n) yield k.
inline win::TimeOfDay TimeFor(int k, int n) {
  for (int s = 0; s < 60; ++s)
    for (int m = 0; m < 60; ++m) {
      win::TimeOfDay t{12, std::uint8_t(m), std::uint8_t(s), 0};
      win::RandomGenerator g;
      g.Randomize(t);
      if (g.Random(std::uint16_t(n)) == k) return t;
    }
  ADD_FAILURE() << "no time of day picks " << k << " of " << n;
  return {};
}

class SaverEnv {
 public:
  explicit SaverEnv(int w = 640, int h = 480) : m_saved_cwd(fs::current_path()), m_env(w, h) {}
  ~SaverEnv() {
    torveka::SaveForm = nullptr;
    // Setting the picture folder made it the working folder; leave it
    // before it is removed.
    std::error_code ec;
    fs::current_path(m_saved_cwd, ec);
    if (ec) ADD_FAILURE() << "cannot restore the working folder";
  }

  testenv::Environment& Env() { return m_env; }
  backend::HeadlessBackend& Backend() { return m_env.Backend(); }
  // The default picture folder, c:\bitmaps, made on demand.
  fs::path Bitmaps() {
    fs::path p = m_env.DriveC() / "bitmaps";
    fs::create_directories(p);
    return p;
  }
  // Settings: lines of "Screen Saver", then optionally the suite's folder.
  void Settings(const std::string& screen_saver, const std::string& suite_directory = "") {
    std::string text = "[Screen Saver]\n" + screen_saver;
    if (!suite_directory.empty()) text += "[Osprelle]\nDirectory=" + suite_directory + "\n";
    m_env.SetIni(text);
  }

  // Creates the saver form as the program does and shows it (activation).
  torveka::TSaveForm& Start() {
    m_env.App().CreateForm(torveka::SaveForm);
    m_form = torveka::SaveForm;
    m_form->Show();
    return *m_form;
  }
  torveka::TSaveForm& Form() { return *m_form; }

  // The window's pixels, 0x00RRGGBB.
  std::uint32_t Pixel(int x, int y) { return At(*m_form->Surface(), x, y); }
  int Width() { return m_form->Surface()->Width(); }
  int Height() { return m_form->Surface()->Height(); }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& b : m_env.Backend().Boxes()) texts.push_back(b.text);
    return texts;
  }

  // The window shows exactly picture pixels inside dest (picture(x, y) at
  // dest.left + x, dest.top + y, cut by the window) and black elsewhere.
  template <class F>
  ::testing::AssertionResult ShowsOnly(int left, int top, int w, int h, F picture) {
    int bad = 0;
    std::string first;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) {
        bool inside = x >= left && x < left + w && y >= top && y < top + h;
        std::uint32_t want = inside ? picture(x - left, y - top) : kBlack;
        std::uint32_t got = Pixel(x, y);
        if (got != want && bad++ == 0)
          first = "at (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                  std::to_string(got) + " want " + std::to_string(want);
      }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ, first " << first;
  }
  ::testing::AssertionResult ShowsBuiltinAt(int left, int top) {
    return ShowsOnly(left, top, 230, 100, [](int x, int y) { return At(Builtin(), x, y); });
  }
  ::testing::AssertionResult ShowsBlack() {
    return ShowsOnly(0, 0, 0, 0, [](int, int) { return kBlack; });
  }

 private:
  fs::path m_saved_cwd;
  testenv::Environment m_env;
  torveka::TSaveForm* m_form = nullptr;
};

inline std::string Str(const win::TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom) + ")";
}

}  // namespace pictest
