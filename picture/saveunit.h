#pragma once
// The picture saver's window: random bitmaps from the picture folder,
// centred and still or moving diagonally with rebound, changed at a delay.
#include "frame/saveform.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/filectrl.h"
#include "platform/vcl/image.h"
#include "platform/win/checked.h"
#include "platform/win/rect.h"

namespace torveka {

using vcl::TObject;

class TSaveForm : public frame::TSaverForm {
 public:
  explicit TSaveForm(vcl::TComponent* owner);

  // Components, in the order of the stored description (AnimationTimer,
  // the first, is the frame's).
  vcl::TImage* pic = nullptr;          // the current picture; follows its size
  vcl::TImage* WholeScreen = nullptr;  // off-screen image of the client area
  vcl::TDirectoryListBox* picdir = nullptr;
  vcl::TFileListBox* pics = nullptr;   // the candidates of a change
  vcl::TTimer* newpic = nullptr;       // the change tick

  // One animation tick: black-out, draw, show, move, rebound.
  void FormAnimate() override;
  // A new random picture from the folder, placed at the corner or centred.
  void ChgPicture();
  void FormActivate(TObject* sender);
  void newpicTimer(TObject* sender);

  bool Trails() const { return m_trails; }
  bool MoveMode() const { return m_move_mode; }
  win::Integer StepX() const { return m_step_x; }
  win::Integer StepY() const { return m_step_y; }
  const win::TRect& PicRect() const { return m_pic_rect; }
  const win::TRect& DrawRect() const { return m_draw_rect; }
  const win::TRect& LastRect() const { return m_last_rect; }
  const win::TRect& ScreenRect() const { return m_screen_rect; }

 private:
  // The stored description: the frame's part, then this window's components.
  static vcl::FormDesc Description();

  bool m_trails = false;
  bool m_move_mode = false;
  win::Integer m_step_x = 0;
  win::Integer m_step_y = 0;
  win::TRect m_pic_rect;     // source of every copy from pic
  win::TRect m_draw_rect;    // where the picture goes in WholeScreen
  win::TRect m_last_rect;    // where it went the tick before
  win::TRect m_screen_rect;  // the client area at activation
};

// The program's saver form, once created.
extern TSaveForm* SaveForm;

}  // namespace torveka
