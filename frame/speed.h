#pragma once
// The speed setting: its key, its writer and its mapping to the animation
// timer's interval.
#include <string>

#include "platform/vcl/extctrls.h"
#include "platform/vcl/inifiles.h"

namespace frame {

inline std::string SpeedKey(const std::string& prefix) { return prefix + "-Speed"; }

// The speed step of a saver's activation: 500 div speed ms, with the range
// and division tests.
void SetAnimationInterval(const vcl::TIniFile& ini, const std::string& prefix, vcl::TTimer& timer);

// speedscrollChange's body: writes the position to the speed key.
void WriteSpeed(const std::string& prefix, int position);

}  // namespace frame
