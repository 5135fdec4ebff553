#include "platform/vcl/image.h"

namespace vcl {

namespace {
// Images without a field of their form are made by class name.
struct Registration {
  Registration() {
    RegisterClass("TImage", [](TComponent* o) { return std::make_unique<TImage>(o); });
  }
} registration;
}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner) {
  m_picture.OnChange = [this] { FitPicture(); };
}

TImage::~TImage() = default;

void TImage::FitPicture() {
  if (AutoSize && m_picture.Width() > 0 && m_picture.Height() > 0)
    SetBounds(Left(), Top(), m_picture.Width(), m_picture.Height());
}

TCanvas& TImage::Canvas() {
  // Made once, at the control's size of this moment, and kept.
  if (m_picture.Empty())
    m_picture.Bitmap().Assign(std::make_unique<win::Bitmap>(Width(), Height(), win::PixelFormat::Xrgb32));
  return m_picture.Bitmap().Canvas();
}

void TImage::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "AutoSize") {
    AutoSize = AsBool(p);
    FitPicture();
  } else if (p.name == "Picture.Data") {
    const Binary& data = AsBinary(p);
    m_picture.Bitmap().LoadFromMemory(data.data, data.size);
    FitPicture();
  } else {
    TControl::SetProperty(p, root);
  }
}

}  // namespace vcl
