#pragma once
// A saver form with the frame's common part only: its activation sets the
// first-move flag and takes the speed step; its step counts ticks.
#include <functional>

#include "frame/program.h"
#include "frame/saveform.h"
#include "frame/speed.h"
#include "platform/vcl/inifiles.h"

namespace testenv {

class ProbeSaver : public frame::TSaverForm {
 public:
  ProbeSaver(vcl::TComponent* owner, unsigned design_interval = 1, std::string prefix = "Corvalen")
      : frame::TSaverForm(owner), m_prefix(std::move(prefix)) {
    Publish("FormActivate", &ProbeSaver::FormActivate);
    Load(CommonDescription(design_interval));
  }
  void FormActivate(vcl::TObject*) {
    FirstMove = true;
    ++activations;
    vcl::TIniFile ini(frame::kIniName);
    frame::SetAnimationInterval(ini, m_prefix, *AnimationTimer);
  }
  void FormAnimate() override {
    ++ticks;
    if (step) step();
  }
  int activations = 0;
  int ticks = 0;
  std::function<void()> step;

 private:
  std::string m_prefix;
};

}  // namespace testenv
