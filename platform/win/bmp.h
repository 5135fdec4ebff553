#pragma once
// Bitmap files: Windows (every header up to V5) and OS/2 headers; 1, 4, 8,
// 16, 24 and 32 bits per pixel; uncompressed, RLE4, RLE8 and bit fields;
// bottom-up and top-down. 1, 4 and 8-bit files stay paletted unless read
// expanded (a 1-bit file with a black and white palette becomes a
// monochrome bitmap either way, any other 1-bit file a 4-bit one); deeper
// files become 32-bit bitmaps. RLE runs that reach into a row's padding are
// cut at the row's end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/gdi.h"

namespace win {

// Pictures larger than this are refused: a side beyond it would overflow
// the programs' 16-bit motion arithmetic.
inline constexpr int kMaxBmpSide = 32766;
// At most this many bytes of 32-bit pixels, the form a picture is drawn in.
inline constexpr std::size_t kMaxBmpPixelBytes = std::size_t(512) << 20;

// What becomes of a 1, 4 or 8-bit picture (monochrome ones stay as they
// are): kept paletted, or expanded through its colour table into the 32-bit
// form it is drawn in, straight from the file's bytes, so that a picture
// costs one copy of its pixels.
enum class BmpPalette { kKeep, kExpand };

// Reads the file bytes; raises EInvalidGraphic for anything that is not a
// valid bitmap of the kinds above. Every size is checked against the bytes
// there before room is made for the pixels.
std::unique_ptr<Bitmap> ReadBmp(const std::uint8_t* data, std::size_t size,
                                BmpPalette palette = BmpPalette::kKeep);
// Opens a regular file and reads it in pieces: besides the bitmap made, a
// read holds only the headers and one piece of the file. EFOpenError with
// the path when it cannot be opened or is no regular file (a FIFO, device
// or folder).
std::unique_ptr<Bitmap> ReadBmpFile(const std::string& path, BmpPalette palette = BmpPalette::kKeep);

// A bottom-up file with a 40-byte header: monochrome and paletted bitmaps
// keep their depth, 32-bit ones are written with 24 bits per pixel.
std::vector<std::uint8_t> WriteBmp(const Bitmap& bitmap);

}  // namespace win
