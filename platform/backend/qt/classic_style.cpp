/*
 * Answers two layout questions itself, the size of check and radio indicators and the areas of a
 * scroll bar's thumb and page parts, and leaves the rest to the base style. The three scroll-bar
 * parts come from one thumb start and length, so they fill the groove without gap or overlap.
 */
#include "platform/backend/qt/classic_style.h"

#include <QStyleOptionSlider>
#include <algorithm>

namespace backend::qt {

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
  if (cc != CC_ScrollBar || !sb ||
      (sc != SC_ScrollBarSlider && sc != SC_ScrollBarAddPage && sc != SC_ScrollBarSubPage))
    return QProxyStyle::subControlRect(cc, opt, sc, w);
  QRect groove = QProxyStyle::subControlRect(cc, opt, SC_ScrollBarGroove, w);
  const bool horizontal = sb->orientation == Qt::Horizontal;
  const int room = horizontal ? groove.width() : groove.height();
  const int thickness = horizontal ? sb->rect.height() : sb->rect.width();
  // The thumb is as long as the bar is thick, cut to the groove. With a groove of 68 and a
  // thickness of 16 it travels 52: halfway through the range it starts at 26, with 26 pixels of
  // page area on both sides.
  const int length = std::clamp(thickness, 0, std::max(0, room));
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
  // Mirrors the result for right-to-left layouts.
  return visualRect(sb->direction, sb->rect, r);
}

}  // namespace backend::qt
