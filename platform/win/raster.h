#pragma once
// Row kernels of the raster core, shared by the bitmap class and the block
// transfer. They live in raster*.cpp, which is built to vectorise.
#include <cstdint>

#include "platform/win/gdi.h"

namespace win::raster {

// 0x00BBGGRR -> 0x00RRGGBB, the layout of 32-bit pixels.
inline constexpr std::uint32_t Xrgb(COLORREF c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline constexpr std::uint32_t Xrgb(const RGBQuad& q) {
  return (std::uint32_t(q.red) << 16) | (std::uint32_t(q.green) << 8) | q.blue;
}

void CopyRow(std::uint32_t* d, const std::uint32_t* s, int n);
void AndRow(std::uint32_t* d, const std::uint32_t* s, int n);
void XorRow(std::uint32_t* d, const std::uint32_t* s, int n);
void FillRow(std::uint32_t* d, std::uint32_t v, int n);
// The first index where a and b differ (n if none), the last (-1 if none).
int FirstDiff(const std::uint32_t* a, const std::uint32_t* b, int n);
int LastDiff(const std::uint32_t* a, const std::uint32_t* b, int n);
// Copies s over d; true when that changed a pixel.
bool CopyRowChanged(std::uint32_t* d, const std::uint32_t* s, int n);

// Expands n pixels starting at pixel x0 of a paletted or monochrome row.
void ExpandPal8(const std::uint8_t* row, int x0, std::uint32_t* d, int n, const std::uint32_t* lut);
void ExpandPal4(const std::uint8_t* row, int x0, std::uint32_t* d, int n, const std::uint32_t* lut);
// Bits 0 become zero, bits 1 become one.
void ExpandMono(const std::uint8_t* row, int x0, std::uint32_t* d, int n, std::uint32_t zero,
                std::uint32_t one);

}  // namespace win::raster
