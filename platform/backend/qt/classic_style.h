#pragma once
// Fusion with the old platform's control metrics: 13-pixel check and radio
// boxes close to their text, and a square scroll-bar thumb whatever the
// page size, so that the dialogs' stored places fit their captions; and
// the dotted focus mark always, on every control that has the focus, not
// only after a key moved it.
#include <QProxyStyle>

namespace backend::qt {

class ClassicStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit ClassicStyle(QStyle* base);
  int pixelMetric(PixelMetric m, const QStyleOption* opt = nullptr, const QWidget* w = nullptr) const override;
  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w = nullptr) const override;
  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
  void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p,
                   const QWidget* w = nullptr) const override;
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w = nullptr) const override;
};

}  // namespace backend::qt
