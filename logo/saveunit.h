#pragma once
// The logo saver's window: three logo instances from two pictures, two on
// wrapping straight paths, one rebounding from the edges.
#include "platform/vcl/image.h"
#include "platform/win/checked.h"
#include "platform/win/rect.h"
#include "sprites/sprite_form.h"

namespace mordavel {

using vcl::TImage;
using vcl::TObject;
using win::Integer;
using win::TRect;

class TSaveForm : public sprites::TSpriteSaverForm {
 public:
  explicit TSaveForm(vcl::TComponent* owner);

  void FormAnimate() override;
  void FormActivate(TObject* sender);

  // Components, in the stored description's order (AnimationTimer is the
  // frame's).
  TImage* Sprite1 = nullptr;
  TImage* Sprite1Mask = nullptr;
  TImage* Sprite2Mask = nullptr;
  TImage* Sprite1Copy = nullptr;
  TImage* Sprite2Copy = nullptr;
  TImage* Sprite1Old = nullptr;
  TImage* Sprite2old = nullptr;
  TImage* Sprite3Copy = nullptr;
  TImage* Sprite3Old = nullptr;
  TImage* Sprite2 = nullptr;

  // The window's own fields; open so that tests can read them.
  bool Entered2 = false;
  TRect DrawRect1, PicRect1, LastRect1;
  TRect DrawRect2, PicRect2, LastRect2;
  TRect DrawRect3, PicRect3, LastRect3;
  Integer RightLimit = 0;
  Integer LeftLimit = 0;
  Integer TopLimit = 0;
  Integer BottomLimit = 0;
  Integer StepX2 = 0;
  Integer StepY2 = 0;

  // Below this width instance 2 could never come far enough in to rebound
  // from the right edge; it then counts as in once it rebounds on the left.
  static constexpr Integer kNarrowWidth = 541;

 private:
  static vcl::FormDesc Description();
  void MoveInstance1();
  void MoveInstance2();
  void MoveInstance3();
};

// The program's form variable.
extern TSaveForm* SaveForm;

}  // namespace mordavel
