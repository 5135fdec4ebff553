#pragma once
// A MORDAVEL saver window on a headless screen.
#include <array>
#include <string>
#include <vector>

#include "sprites/support/sprite_screen.h"
#include "logo/saveunit.h"
#include "support/environment.h"

namespace testenv {

class LogoSaver {
 public:
  explicit LogoSaver(int width = 640, int height = 480, const std::string& ini = "", bool desktop = false)
      : env(width, height, "MORDAVEL") {
    if (!ini.empty()) env.SetIni(ini);
    env.App().CreateForm(mordavel::SaveForm);
    form = mordavel::SaveForm;
    form->AniMode = desktop;
  }
  void Show() { form->Show(); }

  // The places the next tick draws, with their pictures, in list order.
  std::vector<DrawnSprite> NextPlaces() const {
    return {{form->DrawRect1, form->Sprite1, form->Sprite1Mask},
            {form->DrawRect2, form->Sprite2, form->Sprite2Mask},
            {form->DrawRect3, form->Sprite1, form->Sprite1Mask}};
  }

  Environment env;
  mordavel::TSaveForm* form = nullptr;
};

}  // namespace testenv
