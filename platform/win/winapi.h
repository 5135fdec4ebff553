#pragma once
// Screen metrics and the desktop window's device context.
#include "platform/win/gdi.h"
#include "platform/win/random.h"

namespace win {

using HWND = unsigned;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

int GetSystemMetrics(int index);
HWND GetDesktopWindow();
// A device context over the live desktop, clipped to the primary screen.
DC* GetDC(HWND window);
int ReleaseDC(HWND window, DC* dc);
// How many desktop DCs are held now.
int DesktopDCsHeld();

// The host's local time of day. The time zone is read at the first call
// only, so that a call per tick costs no file lookup.
TimeOfDay LocalTimeOfDay();

}  // namespace win
