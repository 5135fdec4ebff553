#include "platform/win/winapi.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/backend/backend.h"

namespace win {

namespace {
// The desktop window's handle; 0 names the screen, which is the same here.
// Other windows have no DC of their own.
constexpr HWND kDesktop = 1;
bool IsDesktop(HWND w) { return w == 0 || w == kDesktop; }

// The desktop DCs given out, so that only those are ever deleted.
std::vector<DC*>& Held() {
  static std::vector<DC*> held;
  return held;
}
}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return backend::Current().ScreenWidth();
    case SM_CYSCREEN: return backend::Current().ScreenHeight();
    default: return 0;
  }
}

HWND GetDesktopWindow() { return kDesktop; }

DC* GetDC(HWND window) {
  if (!IsDesktop(window)) return nullptr;
  DeviceSurface* desktop = backend::Current().Desktop();
  if (!desktop) return nullptr;
  auto* dc = new DC(desktop);
  Held().push_back(dc);
  return dc;
}

int ReleaseDC(HWND window, DC* dc) {
  auto& held = Held();
  auto it = std::find(held.begin(), held.end(), dc);
  if (!IsDesktop(window) || !dc || it == held.end()) return 0;
  held.erase(it);
  delete dc;
  backend::Current().DesktopReleased();
  return 1;
}

int DesktopDCsHeld() { return int(Held().size()); }

TimeOfDay LocalTimeOfDay() {
  // localtime_r keeps the zone that tzset read; localtime and the library
  // wrappers that call tzset look the zone file up again on every call.
  static const bool zone_read = (tzset(), true);
  (void)zone_read;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  if (!localtime_r(&now.tv_sec, &local)) return TimeOfDay{};
  return TimeOfDay{std::uint8_t(local.tm_hour), std::uint8_t(local.tm_min),
                   std::uint8_t(local.tm_sec > 59 ? 59 : local.tm_sec),
                   std::uint8_t(now.tv_nsec / 10000000)};
}

}  // namespace win
