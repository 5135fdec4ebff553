#pragma once
// What the two sprite savers' windows share besides the compositing: the
// drawing canvas and its size, the composition image, the sprite list, the
// drawing surface of the activation, the close path, and the checked
// measures and draws of the motion.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/saveform.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/image.h"
#include "platform/win/checked.h"
#include "sprites/compositing.h"

namespace sprites {

class TSpriteSaverForm : public frame::TSaverForm {
 public:
  void ReleaseResources() override;

  // temp is a component of each program's stored description; the others
  // are the window's own fields. Open so that tests can read them.
  vcl::TImage* temp = nullptr;
  vcl::TCanvas* DrawCanvas = nullptr;
  win::Integer ScreenWidth = 0;
  win::Integer ScreenHeight = 0;

 protected:
  using frame::TSaverForm::TSaverForm;

  // The drawing surface: in desktop mode a canvas on the desktop's DC with
  // the screen's size and the window moved beyond the screen's right edge;
  // otherwise the window's own canvas and client size. Fields are set in
  // this order, so a failing test leaves the earlier ones set.
  void MakeDrawingSurface();
  // temp over the drawing area pixel for pixel, copying.
  void SizeTemp();
  // One drawing phase of the sprite list, when there is a canvas.
  void DrawSprites();
  void EraseFromDesktop() override;

  // The compositing's list, in drawing order; set by the constructor.
  std::vector<SpriteEntry> m_sprites;
};

// A hidden image of the stored description, with its embedded picture
// when data is given.
vcl::ComponentDesc ImageDesc(const char* name, int width, int height, bool auto_size,
                             const std::uint8_t* data = nullptr, std::size_t size = 0);

// A draw with a 16-bit signed bound, range-tested both ways.
win::Integer DrawFrom(win::Integer bound);

inline win::Integer WidthOf(const vcl::TImage* image) { return win::RangeInt(image->Width()); }
inline win::Integer HeightOf(const vcl::TImage* image) { return win::RangeInt(image->Height()); }

}  // namespace sprites
