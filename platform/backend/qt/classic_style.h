#pragma once
// Fusion with the old platform's control metrics: 13-pixel check and radio
// boxes close to their text, and a square scroll-bar thumb whatever the
// page size, so that the dialogs' stored places fit their captions.
#include <QProxyStyle>

namespace backend::qt {

class ClassicStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit ClassicStyle(QStyle* base);
  int pixelMetric(PixelMetric m, const QStyleOption* opt = nullptr, const QWidget* w = nullptr) const override;
  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w = nullptr) const override;
};

}  // namespace backend::qt
