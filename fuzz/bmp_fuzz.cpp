// The bitmap reader on arbitrary bytes: it must refuse or read, never read
// past the data or allocate without bound. What it reads is also drawn, so
// that the decoded bitmap's own bounds are exercised, and read expanded (as
// files are loaded) it must show exactly what the paletted reading shows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/bmp.h"
#include "platform/win/exceptions.h"
#include "platform/win/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto bitmap = win::ReadBmp(data, size);
    // Small pictures only: drawing a huge one proves nothing more.
    if (bitmap->Width() <= 512 && bitmap->Height() <= 512) {
      win::Bitmap out(64, 64, win::PixelFormat::Xrgb32);
      win::DC d(&out), s(bitmap.get());
      win::StretchBlt(d, -3, -3, 70, 70, &s, 0, 0, bitmap->Width(), bitmap->Height(), win::SRCCOPY);
      win::StretchBlt(d, 5, 5, bitmap->Width(), bitmap->Height(), &s, -1, -1, bitmap->Width(),
                      bitmap->Height(), win::SRCINVERT);
      auto expanded = win::ReadBmp(data, size, win::BmpPalette::kExpand);
      const win::Bitmap* a = bitmap->Expanded();
      const win::Bitmap* b = expanded->Expanded();
      if ((a == nullptr) != (b == nullptr)) std::abort();
      if (a)
        for (int y = 0; y < a->Height(); ++y)
          if (std::memcmp(a->Scanline(y), b->Scanline(y), std::size_t(a->Width()) * 4) != 0) {
            std::fprintf(stderr, "expanded reading differs in row %d\n", y);
            std::abort();
          }
    }
  } catch (const win::EInvalidGraphic&) {
  }
  return 0;
}
