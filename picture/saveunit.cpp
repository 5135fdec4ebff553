/*
 * Shows random bitmaps from a folder, either centred or drifting and rebounding. FormActivate
 * reads the settings, sizes the off-screen WholeScreen image and calls ChgPicture, which the
 * newpic timer then repeats. ChgPicture and FormAnimate both paint into WholeScreen, but only
 * FormAnimate copies it to the window, so a new picture appears with the next animation tick. The
 * two share the draw, last and picture rectangles.
 */
#include "picture/saveunit.h"

#include <string>

#include "art/art.h"
#include "frame/program.h"
#include "picture/settings.h"
#include "frame/speed.h"
#include "platform/vcl/inifiles.h"
#include "platform/win/dospath.h"
#include "platform/win/exceptions.h"

namespace torveka {

TSaveForm* SaveForm = nullptr;

using vcl::Ident;
using win::Integer;
using I = std::int64_t;

namespace {

Integer Narrow(int v) { return win::RangeInt(v); }

// Loads the file at a DOS path; a failure to open it names the path as the
// program knows it.
void LoadPicture(vcl::TPicture& picture, const std::string& dos_path) {
  // Failure can come from resolving the path or from opening the file. Both raise the error with
  // the DOS path instead of the host path; other load errors pass through unchanged.
  win::DosResolved file = win::ResolveDosFile(dos_path);
  if (!file.ok()) throw win::EFOpenError(dos_path);
  try {
    picture.LoadFromFile(file.host);
  } catch (const win::EFOpenError&) {
    throw win::EFOpenError(dos_path);
  }
}

}  // namespace

vcl::FormDesc TSaveForm::Description() {
  vcl::FormDesc d = CommonDescription(1);
  // Maximised, so the design size plays no part; no stored place either, as
  // a place would move the window.
  d.properties.push_back({"ClientWidth", I{435}});
  d.properties.push_back({"ClientHeight", I{300}});
  // Holds a built-in bitmap, which is what gets shown when the folder has no pictures. AutoSize
  // makes Width and Height follow each loaded file.
  d.components.push_back(
      {"TImage", "pic", "",
       {{"Left", I{104}}, {"Top", I{88}}, {"Width", I{230}}, {"Height", I{100}},
        {"AutoSize", true}, {"Visible", false},
        {"Picture.Data", vcl::Binary{art_builtin_bmp, art_builtin_bmp_size}}}});
  d.components.push_back({"TImage", "WholeScreen", "",
                          {{"Left", I{8}}, {"Top", I{8}}, {"Width", I{89}}, {"Height", I{81}},
                           {"Visible", false}}});
  d.components.push_back({"TDirectoryListBox", "picdir", "",
                          {{"Left", I{8}}, {"Top", I{96}}, {"Width", I{89}}, {"Height", I{97}},
                           {"FileList", Ident{"pics"}}, {"Visible", false}}});
  d.components.push_back({"TFileListBox", "pics", "",
                          {{"Left", I{8}}, {"Top", I{200}}, {"Width", I{89}}, {"Height", I{97}},
                           {"Enabled", false}, {"Mask", std::string("*.bmp")},
                           {"Visible", false}}});
  d.components.push_back({"TTimer", "newpic", "", {{"OnTimer", Ident{"newpicTimer"}}}});
  return d;
}

TSaveForm::TSaveForm(vcl::TComponent* owner) : frame::TSaverForm(owner) {
  Field("pic", pic);
  Field("WholeScreen", WholeScreen);
  Field("picdir", picdir);
  Field("pics", pics);
  Field("newpic", newpic);
  Publish("FormActivate", &TSaveForm::FormActivate);
  Publish("newpicTimer", &TSaveForm::newpicTimer);
  Load(Description());
}

void TSaveForm::FormActivate(TObject*) {
  FirstMove = true;
  m_step_y = 1;
  m_step_x = 1;
  {
    vcl::TIniFile ini(frame::kIniName);
    frame::SetAnimationInterval(ini, kPrefix, *AnimationTimer);
    m_trails = ini.ReadBool(frame::kSection, kTrailsKey, false);
    // Also refills pics through the FileList link, so it must precede ChgPicture, which counts
    // that list.
    picdir->SetDirectory(PictureFolder(ini));
    Integer delay = win::RangeInt(ini.ReadInteger(frame::kSection, kDelayKey, 30));
    // Seconds become milliseconds: 30 gives 30000. A Word ends at 65535, so 65 seconds is the
    // longest delay that fits; the dialog stops at 60.
    newpic->SetInterval(win::RangeWord(win::Mul32(delay, 1000)));
    m_move_mode = ini.ReadBool(frame::kSection, kMoveKey, true);
  }
  m_screen_rect = win::Rect(0, 0, Narrow(ClientWidth()), Narrow(ClientHeight()));
  WholeScreen->SetWidth(ClientWidth());
  WholeScreen->SetHeight(ClientHeight());
  ChgPicture();
}

void TSaveForm::ChgPicture() {
  vcl::TCanvas& screen = WholeScreen->Canvas();
  // BLACKNESS ignores the source, so copying the image onto itself simply fills it with black and
  // clears old trails.
  screen.CopyMode = win::BLACKNESS;
  screen.CopyRect(m_screen_rect, screen, m_screen_rect);

  int count = pics->Count();
  // An empty list keeps the picture already in pic. Otherwise the index runs from 0 to count - 1,
  // and the same picture may come up again.
  if (count > 0) {
    pic->SetWidth(10);
    pic->SetHeight(10);
    vcl::Randomize();
    int k = vcl::Random(win::RangeWord(count));
    pics->SetItemIndex(k);
    LoadPicture(pic->Picture(), pics->FileName());
  }

  // Measured after loading, because AutoSize may have changed the size.
  m_pic_rect = win::Rect(0, 0, Narrow(pic->Width()), Narrow(pic->Height()));
  if (m_move_mode) {
    m_draw_rect = m_pic_rect;
    // Back at the corner, the picture sets off right and down again, so a
    // step of -1 cannot pin it there.
    m_step_x = 1;
    m_step_y = 1;
  } else {
    Integer w = Narrow(pic->Width());
    Integer h = Narrow(pic->Height());
    // A 230 by 100 picture in a 640 by 480 window gets x = 205 and y = 190. One 800 wide gets x =
    // -80 and loses equal parts on both sides.
    Integer x = win::Div16(win::Sub16(Narrow(ClientWidth()), w), 2);
    Integer y = win::Div16(win::Sub16(Narrow(ClientHeight()), h), 2);
    m_draw_rect = win::TRect{x, y, win::Add16(w, x), win::Add16(h, y)};
  }
  screen.CopyMode = win::SRCCOPY;
  screen.CopyRect(m_draw_rect, pic->Canvas(), m_pic_rect);
  // Lets the next tick black out exactly the area just painted.
  m_last_rect = m_draw_rect;
}

void TSaveForm::newpicTimer(TObject*) { ChgPicture(); }

void TSaveForm::FormAnimate() {
  vcl::TCanvas& screen = WholeScreen->Canvas();
  vcl::TCanvas& picture = pic->Canvas();
  // The old place is blacked out before the new one is drawn, since the two overlap. It happens
  // off screen, so the window never shows the gap.
  if (!m_trails) {
    screen.CopyMode = win::BLACKNESS;
    screen.CopyRect(m_last_rect, picture, m_pic_rect);
  }
  screen.CopyMode = win::SRCCOPY;
  screen.CopyRect(m_draw_rect, picture, m_pic_rect);
  Canvas().CopyRect(m_screen_rect, screen, m_screen_rect);

  if (!m_move_mode) return;
  // Saved before the step, so it names the place just drawn.
  m_last_rect = m_draw_rect;
  m_draw_rect.Left = win::Add16(m_draw_rect.Left, m_step_x);
  m_draw_rect.Right = win::Add16(m_draw_rect.Left, Narrow(pic->Width()));
  m_draw_rect.Top = win::Add16(m_draw_rect.Top, m_step_y);
  m_draw_rect.Bottom = win::Add16(m_draw_rect.Top, Narrow(pic->Height()));

  // Tested after the step, for the next tick: with width 230 in a 640 window, Left reaches 410,
  // Right meets 640 and the following Left is 409.
  if (m_draw_rect.Left <= 0 || m_draw_rect.Right >= ClientWidth()) m_step_x = win::Neg16(m_step_x);
  if (m_draw_rect.Top <= 0 || m_draw_rect.Bottom >= ClientHeight()) m_step_y = win::Neg16(m_step_y);
}

}  // namespace torveka
