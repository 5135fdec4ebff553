#pragma once
// An image control: a picture, or without one a bitmap of the control's
// size made at the first use of its canvas.
#include <memory>

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

namespace vcl {

class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  // With AutoSize, a loaded picture whose sides are positive sets Width and
  // Height to its own.
  bool AutoSize = false;
  TPicture& Picture() { return m_picture; }
  // The picture's canvas; without a picture, a new 32-bit bitmap of the
  // control's current size, made here at first use and kept.
  TCanvas& Canvas();
  void SetProperty(const PropertyDesc& p, TForm& root) override;

 private:
  // With AutoSize, takes the picture's size when both sides are positive.
  void FitPicture();
  TPicture m_picture;
};

}  // namespace vcl
