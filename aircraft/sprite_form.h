#pragma once
// What the two sprite savers' windows share besides the compositing: their
// hidden image components, the drawing surface of the activation, and the
// checked measures and draws of the motion.
#include <cstddef>
#include <cstdint>

#include "frame/saveform.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/image.h"
#include "platform/win/checked.h"

namespace sprites {

// A hidden image of the stored description, with its embedded picture
// when data is given.
vcl::ComponentDesc ImageDesc(const char* name, int width, int height, bool auto_size,
                             const std::uint8_t* data = nullptr, std::size_t size = 0);

// The drawing surface: in desktop mode a canvas on the desktop's DC with
// the screen's size and the window moved beyond the screen's right edge;
// otherwise the window's own canvas and client size. Fields are set in
// this order, so a failing test leaves the earlier ones set.
void MakeDrawingSurface(frame::TSaverForm& form, vcl::TCanvas*& canvas, win::Integer& width,
                        win::Integer& height);

// A draw with a 16-bit signed bound, range-tested both ways.
win::Integer DrawFrom(win::Integer bound);

inline win::Integer WidthOf(const vcl::TImage* image) { return win::RangeInt(image->Width()); }
inline win::Integer HeightOf(const vcl::TImage* image) { return win::RangeInt(image->Height()); }

}  // namespace sprites
