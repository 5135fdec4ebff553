#pragma once
// What a tick presents against what it changed on the window: every pixel
// that changed lies in a presented rectangle, every presented rectangle is
// the bounds of changed pixels (each of its four edges holds one), and a
// tick's presents end in one flush, with none when nothing changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/vcl/forms.h"

namespace testenv {

inline std::string RectText(const win::IntRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom) + ")";
}

class PresentWatch {
 public:
  PresentWatch(backend::HeadlessBackend& backend, vcl::TForm& form) : m_backend(backend), m_form(form) {}

  // Runs the next timer tick and checks what it presented.
  ::testing::AssertionResult Tick() {
    const win::Bitmap& s = *m_form.Surface();
    const int w = s.Width(), h = s.Height();
    Snapshot(m_before);
    backend::HeadlessWindow* window = m_backend.LastWindow();
    window->ClearPresented();
    const std::uint64_t flushes = m_backend.Flushes();
    m_backend.Tick(1);
    const std::vector<win::IntRect> rects = window->Presented();
    if (window->PresentCount() != rects.size()) return ::testing::AssertionFailure() << "record overflowed";
    std::vector<std::uint8_t> covered(std::size_t(w) * h, 0);
    for (const win::IntRect& r : rects) {
      if (r.Empty() || r.left < 0 || r.top < 0 || r.right > w || r.bottom > h)
        return ::testing::AssertionFailure() << "presented " << RectText(r) << " outside the window";
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) covered[std::size_t(y) * w + x] = 1;
    }
    auto changed = [&](int x, int y) { return m_before[std::size_t(y) * w + x] != Pixel(x, y); };
    m_changed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (changed(x, y)) {
          ++m_changed;
          if (!covered[std::size_t(y) * w + x])
            return ::testing::AssertionFailure() << "(" << x << "," << y << ") changed, not presented";
        }
    m_presented = 0;
    for (const win::IntRect& r : rects) {
      m_presented += std::uint64_t(r.Area());
      bool top = false, bottom = false, left = false, right = false;
      for (int x = r.left; x < r.right; ++x) {
        top = top || changed(x, r.top);
        bottom = bottom || changed(x, r.bottom - 1);
      }
      for (int y = r.top; y < r.bottom; ++y) {
        left = left || changed(r.left, y);
        right = right || changed(r.right - 1, y);
      }
      if (!(top && bottom && left && right))
        return ::testing::AssertionFailure() << "presented " << RectText(r) << " is wider than its changes";
    }
    const std::uint64_t flushed = m_backend.Flushes() - flushes;
    if (flushed != (rects.empty() ? 0u : 1u))
      return ::testing::AssertionFailure() << rects.size() << " rectangles presented, " << flushed << " flushes";
    return ::testing::AssertionSuccess();
  }

  // Of the last tick: pixels that changed, pixels presented.
  std::uint64_t Changed() const { return m_changed; }
  std::uint64_t Presented() const { return m_presented; }

 private:
  std::uint32_t Pixel(int x, int y) const {
    return reinterpret_cast<const std::uint32_t*>(m_form.Surface()->Scanline(y))[x];
  }
  void Snapshot(std::vector<std::uint32_t>& out) const {
    const win::Bitmap& s = *m_form.Surface();
    out.resize(std::size_t(s.Width()) * s.Height());
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) out[std::size_t(y) * s.Width() + x] = Pixel(x, y);
  }

  backend::HeadlessBackend& m_backend;
  vcl::TForm& m_form;
  std::vector<std::uint32_t> m_before;
  std::uint64_t m_changed = 0, m_presented = 0;
};

}  // namespace testenv
