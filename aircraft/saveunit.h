#pragma once
// The aircraft saver's window: five masked aircraft crossing the screen,
// or the live desktop in desktop mode.
#include <array>

#include "platform/vcl/image.h"
#include "platform/win/checked.h"
#include "platform/win/rect.h"
#include "sprites/sprite_form.h"

namespace quintare {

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
  TImage* Sprite2 = nullptr;
  TImage* Sprite1Mask = nullptr;
  TImage* Sprite2Mask = nullptr;
  TImage* Sprite1Copy = nullptr;
  TImage* Sprite2Copy = nullptr;
  TImage* Sprite1Old = nullptr;
  TImage* Sprite2old = nullptr;
  TImage* Sprite3 = nullptr;
  TImage* Sprite3Mask = nullptr;
  TImage* Sprite3Copy = nullptr;
  TImage* Sprite3Old = nullptr;
  TImage* Sprite4 = nullptr;
  TImage* Sprite4Mask = nullptr;
  TImage* Sprite4Copy = nullptr;
  TImage* Sprite4Old = nullptr;
  TImage* Sprite5 = nullptr;
  TImage* Sprite5Mask = nullptr;
  TImage* Sprite5Copy = nullptr;
  TImage* Sprite5Old = nullptr;

  // The window's own fields; open so that tests can read them.
  bool Active1 = false, Active2 = false, Active3 = false, Active4 = false, Active5 = false;
  TRect DrawRect1, PicRect1, LastRect1;
  TRect DrawRect2, PicRect2, LastRect2;
  TRect DrawRect3, PicRect3, LastRect3;
  TRect DrawRect4, PicRect4, LastRect4;
  TRect DrawRect5, PicRect5, LastRect5;
  Integer RightLimit = 0;
  Integer LeftLimit = 0;

 private:
  static vcl::FormDesc Description();
  // Each aircraft's flight, in list order.
  void Move();
  std::array<bool*, 5> m_active{&Active1, &Active2, &Active3, &Active4, &Active5};
};

// The program's form variable.
extern TSaveForm* SaveForm;

}  // namespace quintare
