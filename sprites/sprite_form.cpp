/*
 * Picks the surface a sprite saver draws on, sizes the composition image to it and hands both to
 * the compositing with the sprite list. MakeDrawingSurface has to run before SizeTemp, which takes
 * over the ScreenWidth and ScreenHeight it sets. DrawSprites and EraseFromDesktop do nothing while
 * DrawCanvas is null.
 */
#include "sprites/sprite_form.h"

#include "platform/vcl/forms.h"
#include "platform/win/winapi.h"

namespace sprites {

using I = std::int64_t;

void TSpriteSaverForm::MakeDrawingSurface() {
  if (AniMode) {
    DrawCanvas = MakeDesktopCanvas();
    ScreenWidth = win::RangeInt(win::GetSystemMetrics(win::SM_CXSCREEN));
    ScreenHeight = win::RangeInt(win::GetSystemMetrics(win::SM_CYSCREEN));
    // The sum must fit 16 bits: 800 gives 1800, while 32000 would give 33000, past 32767, and the
    // window is not moved.
    SetLeft(win::Add16(ScreenWidth, 1000));
  } else {
    DrawCanvas = &Canvas();
    ScreenWidth = win::RangeInt(ClientWidth());
    ScreenHeight = win::RangeInt(ClientHeight());
  }
}

void TSpriteSaverForm::SizeTemp() {
  temp->SetWidth(ScreenWidth);
  temp->SetHeight(ScreenHeight);
  temp->Canvas().CopyMode = win::SRCCOPY;
}

void TSpriteSaverForm::DrawSprites() {
  if (DrawCanvas) Compose(*DrawCanvas, *temp, m_sprites);
}

void TSpriteSaverForm::EraseFromDesktop() {
  if (DrawCanvas) EraseShown(*DrawCanvas, m_sprites);
}

void TSpriteSaverForm::ReleaseResources() {
  // In desktop mode DrawCanvas becomes null after this, so a later DrawSprites draws nothing.
  frame::TSaverForm::ReleaseResources();
  // The desktop canvas is gone with its DC.
  if (AniMode) DrawCanvas = nullptr;
}

vcl::ComponentDesc ImageDesc(const char* name, int width, int height, bool auto_size,
                             const std::uint8_t* data, std::size_t size) {
  vcl::ComponentDesc d{"TImage", name, "", {{"Width", I{width}}, {"Height", I{height}}}};
  if (auto_size) d.properties.push_back({"AutoSize", true});
  d.properties.push_back({"Visible", false});
  if (data) d.properties.push_back({"Picture.Data", vcl::Binary{data, size}});
  return d;
}

win::Integer DrawFrom(win::Integer bound) {
  return win::RangeInt(vcl::Random(win::RangeWord(bound)));
}

}  // namespace sprites
