/*
 * Runs forms without a display, on a clock that moves when Advance or Tick is called. Timers live
 * in a map with their due times; both methods pick the earliest, move the clock to it and run its
 * callback. Loops and message boxes return at once after running the hook a test installed.
 * Windows record the rectangles presented to them, and the desktop is a bitmap made on first use.
 */
#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/forms.h"

namespace backend {

namespace {

// The desktop of the tests: a memory bitmap behind the device interface.
class MemoryDesktop : public win::DeviceSurface {
 public:
  explicit MemoryDesktop(win::Bitmap& pixels) : m_pixels(pixels) {}
  int Width() const override { return m_pixels.Width(); }
  int Height() const override { return m_pixels.Height(); }
  // The stride counts 32-bit pixels, not bytes, while memcpy takes bytes, hence the factor 4. The
  // rectangle is not clipped here, so it must lie inside the bitmap.
  void Read(const win::IntRect& r, std::uint32_t* dst, int stride) override {
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(dst + std::size_t(y - r.top) * stride,
                  reinterpret_cast<const std::uint32_t*>(m_pixels.Scanline(y)) + r.left,
                  std::size_t(r.Width()) * 4);
  }
  void Write(const win::IntRect& r, const std::uint32_t* src, int stride) override {
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(reinterpret_cast<std::uint32_t*>(m_pixels.Scanline(y)) + r.left,
                  src + std::size_t(y - r.top) * stride, std::size_t(r.Width()) * 4);
  }

 private:
  // Not owned. The backend declares its bitmap before this surface, so the surface is destroyed
  // first.
  win::Bitmap& m_pixels;
};

// The floor also keeps Advance finite: with an interval of 0 a timer would stay due at the same
// instant for ever.
unsigned Effective(unsigned interval) { return std::max(interval, 10u); }

}  // namespace

HeadlessBackend::HeadlessBackend(int screen_width, int screen_height)
    : m_width(screen_width), m_height(screen_height) {}

HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<WindowPeer> HeadlessBackend::CreateWindow(vcl::TForm& form, WindowEvents& events) {
  auto w = std::make_unique<HeadlessWindow>(*this, form, events);
  // A plain pointer beside the caller's ownership; the window's destructor clears it.
  m_last_window = w.get();
  return w;
}

int HeadlessBackend::StartTimer(unsigned interval_ms, std::function<void()> tick) {
  // Ids start at 1, so 0 can mean that no timer was free.
  if (int(m_timers.size()) >= m_timer_limit) return 0;
  int id = m_next_timer++;
  // The requested interval is kept as given, so TimerInterval reports 5 for a 5 ms timer that in
  // fact runs every 10 ms.
  m_timers[id] = Timer{interval_ms, m_now + Effective(interval_ms), std::move(tick)};
  return id;
}

void HeadlessBackend::StopTimer(int id) { m_timers.erase(id); }

unsigned HeadlessBackend::TimerInterval(int id) const {
  auto it = m_timers.find(id);
  return it == m_timers.end() ? 0 : it->second.interval;
}

win::TimeOfDay HeadlessBackend::TimeOfDay() const {
  if (!m_time_runs) return m_time;
  constexpr std::uint64_t kDay = 24ull * 60 * 60 * 100;  // in hundredths
  // Counted in hundredths of a second so that midnight wraps by the remainder. From 23:59:59.50
  // (8639950), 700 ms add 70, giving 8640020, which wraps to 20, or 00:00:00.20.
  const std::uint64_t start = ((m_time.hour * 60ull + m_time.minute) * 60 + m_time.second) * 100 + m_time.hundredths;
  const std::uint64_t t = (start + (m_now - m_time_from) / 10) % kDay;
  return {std::uint8_t(t / 360000), std::uint8_t(t / 6000 % 60), std::uint8_t(t / 100 % 60), std::uint8_t(t % 100)};
}

void HeadlessBackend::MessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  // Recorded before the hook runs, so the hook already finds this box in Boxes().
  m_boxes.push_back(RecordedBox{caption, text, icon});
  if (on_box) on_box(*this, m_boxes.back());
}

void HeadlessBackend::RunLoop() {
  m_quit = false;
  if (loop_script) loop_script(*this);
}

void HeadlessBackend::RunModal(vcl::TForm& form) {
  if (modal_script) modal_script(*this, form);
}

void HeadlessBackend::EndModal(vcl::TForm&) {}

win::Bitmap& HeadlessBackend::DesktopPixels() {
  if (!m_desktop) m_desktop = std::make_unique<win::Bitmap>(m_width, m_height, win::PixelFormat::Xrgb32);
  return *m_desktop;
}

win::DeviceSurface* HeadlessBackend::Desktop() {
  if (!m_desktop_surface) m_desktop_surface = std::make_unique<MemoryDesktop>(DesktopPixels());
  return m_desktop_surface.get();
}

WindowEvents* HeadlessBackend::LastEvents() const {
  return m_last_window ? &m_last_window->Events() : nullptr;
}

void HeadlessBackend::Advance(unsigned ms) {
  std::uint64_t target = m_now + ms;
  for (;;) {
    auto next = m_timers.end();
    // The strict comparison between due times lets the lower id go first on a tie, as the map is
    // walked in id order. A 50 ms timer started at 0 fires at 50, 100 and 150 in Advance(175), and
    // the clock ends at 175.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
      if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
        next = it;
    if (next == m_timers.end()) break;
    m_now = std::max(m_now, next->second.due);
    // Counted from the clock, not from the old due time, so missed periods are not made up. It is
    // set before the tick, which may erase this entry.
    next->second.due = m_now + Effective(next->second.interval);
    auto tick = next->second.tick;  // the tick may stop or restart its timer
    tick();
  }
  m_now = target;
}

void HeadlessBackend::Tick(int n) {
  for (int i = 0; i < n; ++i) {
    auto next = m_timers.end();
    // Unlike Advance there is no end time: the clock jumps to whichever timer is next. With fresh
    // timers of 30 and 50 ms, Tick(3) fires at 30, 50 and 60.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
      if (next == m_timers.end() || it->second.due < next->second.due) next = it;
    // With no timer running the clock stays where it is.
    if (next == m_timers.end()) return;
    m_now = std::max(m_now, next->second.due);
    next->second.due = m_now + Effective(next->second.interval);
    auto tick = next->second.tick;
    tick();
  }
}

// --- PresentRecord ---

std::vector<win::IntRect> PresentRecord::Rects() const {
  if (m_total <= kKept) return m_ring;
  std::vector<win::IntRect> out;
  // Once the ring has wrapped, the next slot to be overwritten holds the oldest entry. After 4098
  // additions that is slot 2; slots 0 and 1 hold the newest two, so they go last.
  const std::size_t start = std::size_t(m_total % kKept);
  out.insert(out.end(), m_ring.begin() + std::ptrdiff_t(start), m_ring.end());
  out.insert(out.end(), m_ring.begin(), m_ring.begin() + std::ptrdiff_t(start));
  return out;
}

// --- HeadlessWindow ---

HeadlessWindow::HeadlessWindow(HeadlessBackend& owner, vcl::TForm& form, WindowEvents& events)
    : m_owner(owner), m_form(form), m_events(events) {}

HeadlessWindow::~HeadlessWindow() {
  // A window created later may have taken the place already, and must keep it.
  if (m_owner.m_last_window == this) m_owner.m_last_window = nullptr;
}

void HeadlessWindow::Show() { m_visible = true; }

int HeadlessWindow::ClientWidth() const {
  // A maximized form takes the virtual screen's size; another keeps the size stored in its
  // description.
  if (m_form.WindowState == vcl::TWindowState::wsMaximized) return m_owner.ScreenWidth();
  return m_form.StoredClientWidth();
}

int HeadlessWindow::ClientHeight() const {
  if (m_form.WindowState == vcl::TWindowState::wsMaximized) return m_owner.ScreenHeight();
  return m_form.StoredClientHeight();
}

}  // namespace backend
