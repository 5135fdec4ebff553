#pragma once
// The run-time library's 32-bit linear congruential generator.
#include <cstdint>

namespace win {

struct TimeOfDay {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

class RandomGenerator {
 public:
  // A value from 0 to n - 1 (0 when n is 0).
  std::uint16_t Random(std::uint16_t n) {
    m_seed = m_seed * 134775813u + 1u;
    return static_cast<std::uint16_t>((std::uint64_t(m_seed) * n) >> 32);
  }
  // Low word from hours and minutes, high word from seconds and hundredths.
  void Randomize(const TimeOfDay& t) {
    std::uint32_t low = (std::uint32_t(t.hour) << 8) | t.minute;
    std::uint32_t high = (std::uint32_t(t.second) << 8) | t.hundredths;
    m_seed = (high << 16) | low;
  }
  std::uint32_t Seed() const { return m_seed; }
  void SetSeed(std::uint32_t s) { m_seed = s; }

 private:
  std::uint32_t m_seed = 0;
};

}  // namespace win
