// Row kernels: plain loops over restrict pointers, so that -O3 turns them
// into vector code. Short rows gain nothing from a library call.
#include <cstring>

#include "platform/win/raster.h"

namespace win::raster {

void CopyRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  // Long rows: the library copy is as fast as the memory allows.
  if (n >= 256) {
    std::memcpy(d, s, std::size_t(n) * 4);
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = s[i];
}

void AndRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] &= s[i];
}

void XorRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] ^= s[i];
}

void FillRow(std::uint32_t* __restrict d, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

void ExpandPal8(const std::uint8_t* __restrict row, int x0, std::uint32_t* __restrict d, int n,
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

void ExpandMono(const std::uint8_t* __restrict row, int x0, std::uint32_t* __restrict d, int n,
                std::uint32_t zero, std::uint32_t one) {
  const std::uint32_t diff = zero ^ one;
  for (int i = 0; i < n; ++i) {
    const int x = x0 + i;
    const std::uint32_t bit = (row[x >> 3] >> (7 - (x & 7))) & 1u;
    d[i] = zero ^ (diff & (0u - bit));
  }
}

}  // namespace win::raster
