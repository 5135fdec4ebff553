/*
 * Turns Qt's keys, modifiers and mouse buttons into the codes and bits the forms work with. Key
 * codes are found by ranges first and by a table last, and the order of those tests settles keys
 * that Qt reports with one code for two places on the keyboard. The functions keep no state, so
 * each result rests on the arguments alone.
 */
#include "platform/backend/qt/input_map.h"

#include <QKeyEvent>

namespace backend::qt {

namespace {
struct KeyPair {
  int qt;
  std::uint16_t vk;
};

// Qt reports the symbol a key produced, so the plain and shifted symbols of one key are both
// listed with the same code: a semicolon and a colon both give 0xBA. The pairs follow the US
// layout.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},     {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},     {Qt::Key_Pause, 0x13},    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},    {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},       {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},      {Qt::Key_Select, 0x29},   {Qt::Key_Print, 0x2C},
    {Qt::Key_Execute, 0x2B},   {Qt::Key_Insert, 0x2D},   {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},      {Qt::Key_Meta, 0x5B},     {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},   {Qt::Key_Menu, 0x5D},     {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},     {Qt::Key_Plus, 0xBB},     {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},      {Qt::Key_Minus, 0xBD},    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},    {Qt::Key_Greater, 0xBE},  {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},  {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},       {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
};

// Shifted digits keep the digit's key.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
}  // namespace

std::uint16_t VirtualKey(const QKeyEvent& e) {
  int k = e.key();
  bool keypad = e.modifiers() & Qt::KeypadModifier;
  if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return std::uint16_t(0x60 + (k - Qt::Key_0));
  // Keypad operators are settled before the general tests: a keypad asterisk would otherwise match
  // the shifted 8 and give 0x38 instead of 0x6A. Other keypad keys, such as Enter, go on to the
  // table.
  if (keypad) {
    switch (k) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return std::uint16_t('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return std::uint16_t('0' + (k - Qt::Key_0));
  // The index in the string is the digit: % is at index 5 and gives '5', 0x35.
  for (int i = 0; i < 10; ++i)
    if (k == kShiftedDigits[i]) return std::uint16_t('0' + i);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return std::uint16_t(0x70 + (k - Qt::Key_F1));
  for (const KeyPair& p : kKeys)
    if (p.qt == k) return p.vk;
  return 0;
}

unsigned ShiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  unsigned s = 0;
  if (mods & Qt::ShiftModifier) s |= kShift;
  if (mods & Qt::AltModifier) s |= kAlt;
  if (mods & Qt::ControlModifier) s |= kCtrl;
  if (buttons & Qt::LeftButton) s |= kLeft;
  if (buttons & Qt::RightButton) s |= kRight;
  if (buttons & Qt::MiddleButton) s |= kMiddle;
  return s;
}

// Leaves out unchanged when it returns false, so the result must be tested before out is used.
bool ButtonOf(Qt::MouseButton b, MouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = MouseButton::Left; return true;
    case Qt::RightButton: out = MouseButton::Right; return true;
    case Qt::MiddleButton: out = MouseButton::Middle; return true;
    case Qt::BackButton: out = MouseButton::Extra1; return true;
    case Qt::ForwardButton: out = MouseButton::Extra2; return true;
    default: return false;
  }
}

}  // namespace backend::qt
