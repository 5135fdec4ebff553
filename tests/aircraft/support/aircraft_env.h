/*
 * Builds a saver ready to be shown and gives tests direct access to its state. The constructor
 * prepares the environment before it creates the form; Show then activates it, so a test can still
 * change the form in between.
 */
#pragma once
// A QUINTARE saver window on a headless screen, and what the tests read
// from it.
#include <array>
#include <memory>
#include <string>

#include "aircraft/saveunit.h"
#include "sprites/support/sprite_screen.h"
#include "support/environment.h"

namespace testenv {

class AircraftSaver {
 public:
  explicit AircraftSaver(int width = 640, int height = 480, const std::string& ini = "",
                         bool desktop = false, win::TimeOfDay time = {10, 20, 30, 40})
      : env(width, height, "QUINTARE") {
    if (!ini.empty()) env.SetIni(ini);
    env.Backend().SetTimeOfDay(time);
    env.App().CreateForm(quintare::SaveForm);
    form = quintare::SaveForm;
    // Set before Show, because the activation reads it to choose between desktop and window.
    form->AniMode = desktop;
  }
  void Show() { form->Show(); }

  struct Sprite {
    bool* active;
    win::TRect* draw;
    win::TRect* last;
    win::TRect* pic;
    vcl::TImage* picture;
    vcl::TImage* mask;
  };
  // The pointers lead into the form itself: writing through them changes the saver's next tick.
  // Index 0 is sprite 1.
  std::array<Sprite, 5> Sprites() {
    auto* f = form;
    return {{{&f->Active1, &f->DrawRect1, &f->LastRect1, &f->PicRect1, f->Sprite1, f->Sprite1Mask},
             {&f->Active2, &f->DrawRect2, &f->LastRect2, &f->PicRect2, f->Sprite2, f->Sprite2Mask},
             {&f->Active3, &f->DrawRect3, &f->LastRect3, &f->PicRect3, f->Sprite3, f->Sprite3Mask},
             {&f->Active4, &f->DrawRect4, &f->LastRect4, &f->PicRect4, f->Sprite4, f->Sprite4Mask},
             {&f->Active5, &f->DrawRect5, &f->LastRect5, &f->PicRect5, f->Sprite5, f->Sprite5Mask}}};
  }

  Environment env;
  // Not owned here: it is a copy of the global pointer that CreateForm filled.
  quintare::TSaveForm* form = nullptr;
};

}  // namespace testenv
