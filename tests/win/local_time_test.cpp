// The host's time of day: local time, with the time zone read once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/win/winapi.h"

namespace {

// Hour and minute of now, in the zone the library has read.
std::tm Now(bool utc) {
  std::time_t t = std::time(nullptr);
  std::tm out{};
  if (utc) gmtime_r(&t, &out);
  else localtime_r(&t, &out);
  return out;
}

bool SameMinute(const win::TimeOfDay& a, const std::tm& b) {
  return a.hour == b.tm_hour && a.minute == b.tm_min;
}

TEST(LocalTime, IsTheLocalTimeOfDay) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const win::TimeOfDay t = win::LocalTimeOfDay();
    if (!SameMinute(t, Now(false))) continue;  // a minute turned between the reads
    EXPECT_LT(t.second, 60);
    EXPECT_LT(t.hundredths, 100);
    return;
  }
  ADD_FAILURE() << "the time of day is not the local time";
}

// In a fresh process: the zone in force at the first call stays, so the
// calls of the ticks never look it up again.
TEST(LocalTime, ReadsTheTimeZoneOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("TZ", "UTC0", 1);
        (void)win::LocalTimeOfDay();
        setenv("TZ", "EAST-5", 1);  // five hours ahead of UTC
        for (int attempt = 0; attempt < 3; ++attempt)
          if (SameMinute(win::LocalTimeOfDay(), Now(true))) std::exit(0);
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
