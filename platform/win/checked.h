#pragma once
// Integer arithmetic with the overflow and range tests of the old compiler:
// 16-bit signed coordinates, unsigned 16-bit words, 32-bit long integers.
#include <cstdint>
#include <limits>

#include "platform/win/exceptions.h"

namespace win {

using Integer = std::int16_t;
using Word = std::uint16_t;
using LongInt = std::int32_t;

// Narrowing with the range test.
inline Integer RangeInt(std::int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) throw ERangeError();
  return static_cast<Integer>(v);
}
inline Word RangeWord(std::int64_t v) {
  if (v < 0 || v > UINT16_MAX) throw ERangeError();
  return static_cast<Word>(v);
}
inline LongInt RangeLong(std::int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) throw ERangeError();
  return static_cast<LongInt>(v);
}

// 16-bit signed arithmetic with the overflow test.
inline Integer Add16(Integer a, Integer b) {
  int v = int(a) + int(b);
  if (v < INT16_MIN || v > INT16_MAX) throw EIntOverflow();
  return static_cast<Integer>(v);
}
inline Integer Sub16(Integer a, Integer b) {
  int v = int(a) - int(b);
  if (v < INT16_MIN || v > INT16_MAX) throw EIntOverflow();
  return static_cast<Integer>(v);
}
inline Integer Neg16(Integer a) {
  if (a == INT16_MIN) throw EIntOverflow();
  return static_cast<Integer>(-a);
}
// Truncates toward zero; -32768 div -1 overflows.
inline Integer Div16(Integer a, Integer b) {
  if (b == 0) throw EDivByZero();
  int v = int(a) / int(b);
  if (v > INT16_MAX) throw EIntOverflow();
  return static_cast<Integer>(v);
}

// Unsigned 16-bit sum; a carry fails the overflow test.
inline Word AddWord(Word a, Word b) {
  unsigned v = unsigned(a) + unsigned(b);
  if (v > UINT16_MAX) throw EIntOverflow();
  return static_cast<Word>(v);
}

// 32-bit signed arithmetic with the overflow test.
inline LongInt Add32(LongInt a, LongInt b) {
  std::int64_t v = std::int64_t(a) + b;
  if (v < INT32_MIN || v > INT32_MAX) throw EIntOverflow();
  return static_cast<LongInt>(v);
}
inline LongInt Sub32(LongInt a, LongInt b) {
  std::int64_t v = std::int64_t(a) - b;
  if (v < INT32_MIN || v > INT32_MAX) throw EIntOverflow();
  return static_cast<LongInt>(v);
}
inline LongInt Mul32(LongInt a, LongInt b) {
  std::int64_t v = std::int64_t(a) * b;
  if (v < INT32_MIN || v > INT32_MAX) throw EIntOverflow();
  return static_cast<LongInt>(v);
}

}  // namespace win
