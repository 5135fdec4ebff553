#pragma once
// Qt input in the platform's terms: virtual-key codes and shift states.
#include <Qt>
#include <cstdint>

#include "platform/backend/backend.h"

class QKeyEvent;

namespace backend::qt {

// The virtual-key code of a key (VK_ values); 0 for a key without one.
std::uint16_t VirtualKey(const QKeyEvent& e);
unsigned ShiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
// False for buttons the forms do not know (the wheel's, tilts, others).
bool ButtonOf(Qt::MouseButton b, MouseButton& out);

}  // namespace backend::qt
