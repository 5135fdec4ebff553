#pragma once
// The headless backend of the tests: a virtual clock, an in-memory screen
// of any size, scripted input, recorded and answered message boxes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/win/gdi.h"

namespace backend {

struct RecordedBox {
  std::string caption;
  std::string text;
  BoxIcon icon;
};

class HeadlessWindow;

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int screen_width = 640, int screen_height = 480);
  ~HeadlessBackend() override;
  const char* Name() const override { return "headless"; }

  int ScreenWidth() const override { return m_width; }
  int ScreenHeight() const override { return m_height; }
  std::unique_ptr<WindowPeer> CreateWindow(vcl::TForm& form, WindowEvents& events) override;
  int StartTimer(unsigned interval_ms, std::function<void()> tick) override;
  void StopTimer(int id) override;
  void MessageBox(const std::string& caption, const std::string& text, BoxIcon icon) override;
  void RunLoop() override;
  void QuitLoop() override { m_quit = true; }
  void RunModal(vcl::TForm& form) override;
  void EndModal(vcl::TForm& form) override;
  win::TimeOfDay TimeOfDay() const override;
  void Flush() override { ++m_flushes; }
  win::DeviceSurface* Desktop() override;
  void DesktopReleased() override { ++m_desktop_releases; }

  // --- test controls ---
  // Advances the virtual clock, firing due timers in order; a timer that is
  // late by several periods fires once (coalesced).
  void Advance(unsigned ms);
  // Advances to and fires exactly the next n timer ticks.
  void Tick(int n = 1);
  std::uint64_t Now() const { return m_now; }
  // The time of day runs with the virtual clock's milliseconds, from
  // midnight or from the time RunTimeOfDay gives; SetTimeOfDay stops it at
  // t, for tests that pin what a seeding reads.
  void SetTimeOfDay(win::TimeOfDay t) { m_time = t; m_time_runs = false; }
  void RunTimeOfDay(win::TimeOfDay t) { m_time = t; m_time_from = m_now; m_time_runs = true; }
  void SetTimerLimit(int n) { m_timer_limit = n; }
  int ActiveTimers() const { return int(m_timers.size()); }
  // The interval a running timer was started with, 0 if none.
  unsigned TimerInterval(int id) const;

  // Runs inside RunLoop/RunModal; the loop ends when it returns.
  std::function<void(HeadlessBackend&)> loop_script;
  std::function<void(HeadlessBackend&, vcl::TForm&)> modal_script;

  const std::vector<RecordedBox>& Boxes() const { return m_boxes; }
  void ClearBoxes() { m_boxes.clear(); }
  // Runs while a box is open (e.g. to advance time under it).
  std::function<void(HeadlessBackend&, const RecordedBox&)> on_box;

  // The desktop's pixels (0x00RRGGBB), screen sized.
  win::Bitmap& DesktopPixels();
  int DesktopReleases() const { return m_desktop_releases; }

  // How many batches of presents were ended.
  std::uint64_t Flushes() const { return m_flushes; }

  // The last window created (the saver window or the dialog).
  HeadlessWindow* LastWindow() const { return m_last_window; }
  WindowEvents* LastEvents() const;

 private:
  friend class HeadlessWindow;
  struct Timer {
    unsigned interval;
    std::uint64_t due;
    std::function<void()> tick;
  };
  int m_width, m_height;
  std::uint64_t m_now = 0;
  win::TimeOfDay m_time{};
  bool m_time_runs = true;
  std::uint64_t m_time_from = 0;  // m_now when m_time was the time of day
  int m_next_timer = 1;
  int m_timer_limit = 32;
  std::map<int, Timer> m_timers;
  std::vector<RecordedBox> m_boxes;
  bool m_quit = false;
  std::unique_ptr<win::Bitmap> m_desktop;
  std::unique_ptr<win::DeviceSurface> m_desktop_surface;
  int m_desktop_releases = 0;
  std::uint64_t m_flushes = 0;
  HeadlessWindow* m_last_window = nullptr;
};

// The rectangles presented to a window: the latest ones in a ring of fixed
// room, so that a long run keeps its memory, and a count of them all.
class PresentRecord {
 public:
  static constexpr std::size_t kKept = 4096;
  PresentRecord() { m_ring.reserve(kKept); }
  void Add(const win::IntRect& r) {
    if (m_ring.size() < kKept) m_ring.push_back(r);
    else m_ring[m_total % kKept] = r;
    ++m_total;
  }
  void Clear() {
    m_ring.clear();
    m_total = 0;
  }
  std::uint64_t Total() const { return m_total; }
  // The kept rectangles, oldest first.
  std::vector<win::IntRect> Rects() const;

 private:
  std::vector<win::IntRect> m_ring;
  std::uint64_t m_total = 0;
};

class HeadlessWindow : public WindowPeer {
 public:
  HeadlessWindow(HeadlessBackend& owner, vcl::TForm& form, WindowEvents& events);
  ~HeadlessWindow() override;
  void Show() override;
  void Hide() override { m_visible = false; }
  void Present(const win::IntRect& r) override { m_presented.Add(r); }
  void Move(int left, int top) override { m_left = left; m_top = top; }
  int ClientWidth() const override;
  int ClientHeight() const override;

  bool Visible() const { return m_visible; }
  int Left() const { return m_left; }
  // The rectangles presented since the last clear (the latest kKept).
  std::vector<win::IntRect> Presented() const { return m_presented.Rects(); }
  std::uint64_t PresentCount() const { return m_presented.Total(); }
  void ClearPresented() { m_presented.Clear(); }
  vcl::TForm& Form() { return m_form; }
  WindowEvents& Events() { return m_events; }

 private:
  HeadlessBackend& m_owner;
  vcl::TForm& m_form;
  WindowEvents& m_events;
  bool m_visible = false;
  int m_left = 0, m_top = 0;
  PresentRecord m_presented;
};

}  // namespace backend
