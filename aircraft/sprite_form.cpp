/*
 * Supplies the hidden images, the choice of drawing surface and the random starting heights for
 * sprite windows. A form builds its description from the images first; on activation it asks for
 * the surface, whose width and height then bound its motion.
 */
#include "aircraft/sprite_form.h"

#include "platform/vcl/forms.h"
#include "platform/win/winapi.h"

namespace sprites {

using I = std::int64_t;

vcl::ComponentDesc ImageDesc(const char* name, int width, int height, bool auto_size,
                             const std::uint8_t* data, std::size_t size) {
  vcl::ComponentDesc d{"TImage", name, "", {{"Width", I{width}}, {"Height", I{height}}}};
  if (auto_size) d.properties.push_back({"AutoSize", true});
  d.properties.push_back({"Visible", false});
  if (data) d.properties.push_back({"Picture.Data", vcl::Binary{data, size}});
  return d;
}

void MakeDrawingSurface(frame::TSaverForm& form, vcl::TCanvas*& canvas, win::Integer& width,
                        win::Integer& height) {
  if (form.AniMode) {
    canvas = form.MakeDesktopCanvas();
    width = win::RangeInt(win::GetSystemMetrics(win::SM_CXSCREEN));
    height = win::RangeInt(win::GetSystemMetrics(win::SM_CYSCREEN));
    // On a screen 1920 wide the window goes to 2920, leaving the desktop uncovered for drawing.
    form.SetLeft(win::Add16(width, 1000));
  } else {
    canvas = &form.Canvas();
    width = win::RangeInt(form.ClientWidth());
    height = win::RangeInt(form.ClientHeight());
  }
}

win::Integer DrawFrom(win::Integer bound) {
  // The bound is tested before the draw. A bound of 600 gives 0 to 599.
  return win::RangeInt(vcl::Random(win::RangeWord(bound)));
}

}  // namespace sprites
