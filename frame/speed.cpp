/*
 * Turns the stored speed into a timer interval and writes new speeds under the same key.
 */
#include "frame/speed.h"

#include "frame/program.h"
#include "platform/win/checked.h"

namespace frame {

void SetAnimationInterval(const vcl::TIniFile& ini, const std::string& prefix, vcl::TTimer& timer) {
  win::LongInt stored = ini.ReadInteger(kSection, SpeedKey(prefix), 5);
  win::Integer speed = win::RangeInt(stored);
  // A speed of 5 gives 100 ms and 10 gives 50 ms.
  win::Integer quotient = win::Div16(500, speed);
  timer.SetInterval(win::RangeWord(quotient));
}

void WriteSpeed(const std::string& prefix, int position) {
  vcl::TIniFile ini(kIniName);
  ini.WriteInteger(kSection, SpeedKey(prefix), position);
}

}  // namespace frame
