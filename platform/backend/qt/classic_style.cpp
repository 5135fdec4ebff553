/*
 * Adjusts a base style's metrics, scroll-bar geometry and focus marks, and leaves the rest of the
 * drawing to it. Scroll-bar parts are computed here in one place, which both the base's painting
 * and the focus mark rely on. For a focused control the drawing methods first have the base paint
 * a copy of the option without the focus flag, then lay a dotted rectangle on top. That order
 * matters, since the mark inverts the pixels already there.
 */
#include "platform/backend/qt/classic_style.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <algorithm>

namespace backend::qt {

namespace {
// A rectangle of alternate dots inside r that inverts what it covers, so
// that it shows on a highlighted item as on the face.
void DottedRect(QPainter* p, const QRect& r) {
  if (r.width() < 2 || r.height() < 2) return;
  p->save();
  // Exclusive-or with white inverts the pixels below. A paint engine without raster operations
  // gets plain white dots instead.
  if (p->paintEngine() && p->paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QPen pen(Qt::white, 1);
  // A cosmetic pen stays one pixel wide under a scaled painter, and the dash pattern is measured
  // in pen widths, so dots and gaps are one pixel each.
  pen.setCosmetic(true);
  pen.setDashPattern({1.0, 1.0});
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p->setRenderHint(QPainter::Antialiasing, false);
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
  // reduced to stay inside r.
  p->drawRect(r.adjusted(0, 0, -1, -1));
  p->restore();
}
}  // namespace

ClassicStyle::ClassicStyle(QStyle* base) : QProxyStyle(base) {}

int ClassicStyle::pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const {
  switch (m) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
      return 13;
    case PM_RadioButtonLabelSpacing:
    case PM_CheckBoxLabelSpacing:
      return 4;
    default:
      return QProxyStyle::pixelMetric(m, opt, w);
  }
}

QRect ClassicStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                                   const QWidget* w) const {
  const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(opt);
  // The thumb and the two page areas are worked out together so that they fill the groove without
  // gap or overlap; the arrows and the groove itself stay the base's.
  if (cc != CC_ScrollBar || !sb ||
      (sc != SC_ScrollBarSlider && sc != SC_ScrollBarAddPage && sc != SC_ScrollBarSubPage))
    return QProxyStyle::subControlRect(cc, opt, sc, w);
  QRect groove = QProxyStyle::subControlRect(cc, opt, SC_ScrollBarGroove, w);
  const bool horizontal = sb->orientation == Qt::Horizontal;
  const int room = horizontal ? groove.width() : groove.height();
  const int thickness = horizontal ? sb->rect.height() : sb->rect.width();
  // The thumb is as long as the bar is thick, but no longer than the groove. The inner max keeps
  // the clamp's upper bound from falling below 0.
  const int length = std::clamp(thickness, 0, std::max(0, room));
  // The thumb's start can travel over the groove less the thumb. In a groove of 100 with a thumb
  // of 16, value 5 of 0 to 10 gives 42: the areas are 0 to 42, 42 to 58 and 58 to 100.
  const int start = QStyle::sliderPositionFromValue(sb->minimum, sb->maximum, sb->sliderPosition,
                                                    room - length, sb->upsideDown);
  int from = 0, extent = 0;
  if (sc == SC_ScrollBarSlider) {
    from = start;
    extent = length;
  } else if (sc == SC_ScrollBarSubPage) {
    from = 0;
    extent = start;
  } else {
    from = start + length;
    extent = room - from;
  }
  QRect r = horizontal ? QRect(groove.x() + from, groove.y(), extent, groove.height())
                       : QRect(groove.x(), groove.y() + from, groove.width(), extent);
  // Mirrors the result within the whole bar for right-to-left layouts.
  return visualRect(sb->direction, sb->rect, r);
}

void ClassicStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
  if (pe == PE_FrameFocusRect) {
    DottedRect(p, opt->rect);
    return;
  }
  QProxyStyle::drawPrimitive(pe, opt, p, w);
}

// Fusion marks the focus only after a focus key, and in its own way: the
// controls are drawn without it, then the dots go on top.

void ClassicStyle::drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
  SubElement focus;
  switch (ce) {
    case CE_PushButton: focus = SE_PushButtonFocusRect; break;
    case CE_CheckBox: focus = SE_CheckBoxFocusRect; break;
    case CE_RadioButton: focus = SE_RadioButtonFocusRect; break;
    // Elements without a mark of their own here leave at once, so focus is set wherever it is read
    // below.
    default: QProxyStyle::drawControl(ce, opt, p, w); return;
  }
  if (!(opt->state & State_HasFocus)) {
    QProxyStyle::drawControl(ce, opt, p, w);
    return;
  }
  // Copied as its own type: style options have no virtual destructor.
  if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
    QStyleOptionButton plain(*b);
    // The flag is cleared on the copy, as opt is const and the focus rectangle below is still
    // taken from it.
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(ce, &plain, p, w);
  } else {
    QStyleOption plain(*opt);
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(ce, &plain, p, w);
  }
  QRect r = subElementRect(focus, opt, w);
  // A push button's mark sits inside its bevel.
  if (ce == CE_PushButton) r = opt->rect.adjusted(4, 4, -4, -4);
  DottedRect(p, r);
}

void ClassicStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                      const QWidget* w) const {
  // Other complex controls, and those without the focus, are left wholly to the base.
  if (!(opt->state & State_HasFocus) || (cc != CC_ScrollBar && cc != CC_ComboBox)) {
    QProxyStyle::drawComplexControl(cc, opt, p, w);
    return;
  }
  if (const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(opt)) {
    QStyleOptionSlider plain(*sb);
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawComplexControl(cc, &plain, p, w);
    // Uses this class's own thumb geometry, so the mark follows the square thumb: one of 16 by 16
    // gets a mark of 12 by 12.
    DottedRect(p, subControlRect(cc, opt, SC_ScrollBarSlider, w).adjusted(2, 2, -2, -2));
  } else if (const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(opt)) {
    QStyleOptionComboBox plain(*cb);
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawComplexControl(cc, &plain, p, w);
    // The mark surrounds the text field and leaves out the drop-down arrow.
    DottedRect(p, subControlRect(cc, opt, SC_ComboBoxEditField, w).adjusted(1, 1, -1, -1));
  } else {
    QProxyStyle::drawComplexControl(cc, opt, p, w);
  }
}

}  // namespace backend::qt
