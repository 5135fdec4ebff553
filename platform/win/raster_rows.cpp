// Row kernels: plain loops over restrict pointers, so that -O3 turns them
// into vector code. Short rows gain nothing from a library call.
#include <cstring>

#include "platform/win/raster.h"

// Each kernel is built for AVX2 as well as for the baseline, the choice
// made once at load time; wider vectors keep a row copy near memcpy's pace.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define PELMORA_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define PELMORA_KERNEL
#endif
#if defined(__GNUC__) && !defined(__clang__)
#define PELMORA_LOOP_STAYS_A_LOOP __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define PELMORA_LOOP_STAYS_A_LOOP
#endif

namespace win::raster {

// Kept a vector loop: turned into a library call or a string move, a row
// copy is slow at short widths, and on some processors whenever source and
// destination lie a multiple of 4 KiB apart, as large bitmaps do.
PELMORA_KERNEL PELMORA_LOOP_STAYS_A_LOOP
void CopyRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[i];
}

PELMORA_KERNEL void AndRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] &= s[i];
}

PELMORA_KERNEL void XorRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] ^= s[i];
}

PELMORA_KERNEL void FillRow(std::uint32_t* __restrict d, std::uint32_t v, int n) {
  if (v == 0) {
    std::memset(d, 0, std::size_t(n > 0 ? n : 0) * 4);
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = v;
}

// Whole blocks first, their differences or-ed together so that the loop
// vectorises; the block holding the difference is then searched.
namespace {
constexpr int kDiffBlock = 32;
}

PELMORA_KERNEL int FirstDiff(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, int n) {
  int i = 0;
  for (; i + kDiffBlock <= n; i += kDiffBlock) {
    std::uint32_t acc = 0;
    for (int k = 0; k < kDiffBlock; ++k) acc |= a[i + k] ^ b[i + k];
    if (acc) break;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return i;
  return n;
}

PELMORA_KERNEL int LastDiff(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, int n) {
  int i = n;
  for (; i - kDiffBlock >= 0; i -= kDiffBlock) {
    std::uint32_t acc = 0;
    for (int k = 1; k <= kDiffBlock; ++k) acc |= a[i - k] ^ b[i - k];
    if (acc) break;
  }
  for (; i > 0; --i)
    if (a[i - 1] != b[i - 1]) return i - 1;
  return -1;
}

PELMORA_KERNEL PELMORA_LOOP_STAYS_A_LOOP
bool CopyRowChanged(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  std::uint32_t acc = 0;
  for (int i = 0; i < n; ++i) {
    acc |= d[i] ^ s[i];
    d[i] = s[i];
  }
  return acc != 0;
}

PELMORA_KERNEL void ExpandPal8(const std::uint8_t* __restrict row, int x0, std::uint32_t* __restrict d, int n,
                const std::uint32_t* __restrict lut) {
  row += x0;
  for (int i = 0; i < n; ++i) d[i] = lut[row[i]];
}

void ExpandPal4(const std::uint8_t* __restrict row, int x0, std::uint32_t* __restrict d, int n,
                const std::uint32_t* __restrict lut) {
  int i = 0;
  // A leading odd pixel, so that the loop below starts on a whole byte.
  if ((x0 & 1) && n > 0) {
    d[0] = lut[row[x0 >> 1] & 15];
    i = 1;
  }
  const std::uint8_t* b = row + ((x0 + i) >> 1);
  const int pairs = (n - i) / 2;
  for (int k = 0; k < pairs; ++k) {
    d[i + 2 * k] = lut[b[k] >> 4];
    d[i + 2 * k + 1] = lut[b[k] & 15];
  }
  i += 2 * pairs;
  if (i < n) d[i] = lut[b[pairs] >> 4];
}

namespace {
// For each byte of a monochrome row, its eight pixels as all-ones or
// all-zero words, most significant bit first: one table load a byte.
struct BitMasks {
  alignas(32) std::uint32_t m[256][8];
  constexpr BitMasks() : m{} {
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k) m[b][k] = ((b >> (7 - k)) & 1) ? 0xFFFFFFFFu : 0u;
  }
};
constexpr BitMasks kBitMasks;
}  // namespace

PELMORA_KERNEL void ExpandMono(const std::uint8_t* __restrict row, int x0, std::uint32_t* __restrict d, int n,
                               std::uint32_t zero, std::uint32_t one) {
  const std::uint32_t diff = zero ^ one;
  int i = 0;
  // Up to a byte boundary one pixel at a time, then eight pixels a byte, in
  // a form the compiler turns into vector shifts.
  for (; i < n && ((x0 + i) & 7); ++i) {
    const int x = x0 + i;
    d[i] = zero ^ (diff & (0u - ((row[x >> 3] >> (7 - (x & 7))) & 1u)));
  }
  const std::uint8_t* b = row + ((x0 + i) >> 3);
  const int bytes = (n - i) / 8;
  std::uint32_t* out = d + i;
  for (int j = 0; j < bytes; ++j) {
    const std::uint32_t* m = kBitMasks.m[b[j]];
    for (int k = 0; k < 8; ++k) out[8 * j + k] = zero ^ (diff & m[k]);
  }
  i += 8 * bytes;
  for (int k = 0; i < n; ++i, ++k) d[i] = zero ^ (diff & (0u - ((b[bytes] >> (7 - k)) & 1u)));
}

}  // namespace win::raster
